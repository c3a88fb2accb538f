// The device library against real SQLite files: the demo library built by the
// fixture builder and small files made for one case each.
#include "GUI/SqliteMethods/librarycontext.h"
#include "GUI/SqliteMethods/sqlitehandles.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/blockcalculations.h"

#include "demolibrary.h"
#include "testenv.h"
#include "testnames.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace test_sqlitelibrary {

namespace {

using dolvi::testlib::libraryFolder;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Full_Table's sixteen columns are all TEXT and come in this order, which deviceRow, the
// positional INSERTs and the demo checks all rely on. Each of the three CREATE statements ends
// with ';', so makeLibrary can join them and append further SQL as one script.
const std::string kFullTable =
    "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Manuf TEXT, Mod TEXT, Sysname TEXT, INs TEXT, OUTs TEXT, "
    "Power TEXT, Options TEXT, Type TEXT, Options_Hard TEXT, User TEXT, Comment TEXT, Width TEXT, Height TEXT, "
    "Depth TEXT);";
// Options columns in order: Manufacturer, Model, Comment, OptName. The positional Options INSERT
// in the quotes test relies on this: its third value is the comment and its fourth the option
// name.
const std::string kOptions = "CREATE TABLE Options (Manufacturer TEXT, Model TEXT, Comment TEXT, OptName TEXT);";
// Options_Hard columns in order: Manufacturer, Model, INs, OUTs, Comment, Power, OptName. The
// positional rows in the shared option test fill them in this order, so 'card of M-2' lands in
// Comment and 'CARD' in OptName.
const std::string kOptionsHard =
    "CREATE TABLE Options_Hard (Manufacturer TEXT, Model TEXT, INs TEXT, OUTs TEXT, Comment TEXT, Power TEXT, "
    "OptName TEXT);";

// A Full_Table row with every device column filled (a NULL one makes the row an
// incomplete entry): model, the copied model text and the description.
std::string deviceRow(const std::string& model, const std::string& mod, const std::string& comment)
{
    // The values follow kFullTable's order: empty Manufacturer, the model, Manuf 'M', the copied
    // model, Sysname 'S', empty INs and OUTs, Power '0', empty Options, Type, Options_Hard and
    // User, then the comment and empty Width, Height and Depth. The arguments go between single
    // quotes as given, so callers pass text with no quote in it.
    return "('', '" + model + "', 'M', '" + mod + "', 'S', '', '', '0', '', '', '', '', '" + comment + "', '', '', '')";
}

// A maker's library is the file named after the maker with ".xml" in the library folder, although
// the tests fill it as an SQLite database. For example, "Vireo" gives "<library
// folder>/Vireo.xml".
QString libraryFile(const QString& maker) { return libraryFolder() + "/" + maker + ".xml"; }

// Adds a library file for maker made of the three standard tables and extra SQL.
void makeLibrary(const QString& maker, const std::string& extraSql)
{
    // The tables and the extra SQL run as one script on the file. A failed ASSERT here returns
    // only from this helper and marks the test failed; the calling test carries on.
    ASSERT_TRUE(dolvi::testlib::runSql(libraryFile(maker), kFullTable + kOptions + kOptionsHard + extraSql));
}

// Counts a table's rows with sqlite3 directly rather than through SqliteMethods, so the tests'
// view of a file is independent of the code under test. The result is -1 when the file cannot be
// opened or the count cannot be run, for example when the table is missing.
long long rowCount(const QString& path, const std::string& table)
{
    sqlite3* db = nullptr;
    long long n = -1;
    // The file is opened read-only and without SQLITE_OPEN_CREATE, so a missing file fails to open
    // instead of being created. Counting therefore never adds a file to the folder.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        // Finalizing runs even when prepare failed, because finalizing a null statement does
        // nothing. Closing runs even when the open failed, because sqlite3_open_v2 may return a
        // handle that must still be released.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// Collects the display text of column 0 of each row of the view's model. A view with no model
// gives an empty list, because the loop stops when the model is null.
QStringList viewTexts(QListView& view)
{
    QStringList texts;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        texts.append(model->index(row, 0).data().toString());
    return texts;
}

// Each test in this fixture starts from a freshly installed demo library. libraryEntries also
// lists hidden files, so a test that compares it before and after sees any file created under a
// dot name, such as ".xml".
class Library : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dolvi::testlib::installDemoLibrary()); }
    QStringList libraryEntries() const { return QDir(libraryFolder()).entryList(QDir::Files | QDir::Hidden); }
};

// The demo library is built into a temporary home rather than the shared one. A second build into
// the same home must give the same four files and the same Vireo row count, so rebuilding does not
// add rows.
TEST(DemoLibrary, BuildsIntoAGivenHomeAndRebuildsTheSameFiles)
{
    QTemporaryDir home;
    QString log;
    ASSERT_TRUE(dolvi::testlib::buildDemoLibrary(home.path(), &log)) << log.toStdString();
    const QString folder = libraryFolder(home.path());
    // Sorted by name, the build gives three maker libraries and a Parameters.sqlite3 file.
    const QStringList expected{"Altamira Audio.xml", "Northlake.xml", "Parameters.sqlite3", "Vireo.xml"};
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    const long long rows = rowCount(folder + "/Vireo.xml", "Full_Table");
    EXPECT_GT(rows, 4);
    ASSERT_TRUE(dolvi::testlib::buildDemoLibrary(home.path(), &log)) << log.toStdString();
    EXPECT_EQ(rowCount(folder + "/Vireo.xml", "Full_Table"), rows);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

TEST_F(Library, DeviceWithItsHardAndSoftOptions)
{
    // The model is asked for in lower case and found as VMX-88, with Mod keeping the stored case.
    // The first argument is "ignored" here and "" elsewhere, with the same kind of results.
    const Device d = SqliteMethods::GetDeviceInfo("ignored", "Full_Table", "Vireo", "vmx-88");
    EXPECT_EQ(d.Manuf, "Vireo");
    EXPECT_EQ(d.Mod, "VMX-88");
    EXPECT_EQ(d.Sysname, "VMX");
    // A connector list holds entries separated by backslashes, each starting with its signal type.
    // The raw string keeps the backslashes literal.
    EXPECT_EQ(d.INs, R"(VideoD:8_HDMI(In)\AudioD:1_Toslink(SPDIF In)\CTRL:1_DB9(RS-232)\LAN:1_RJ45(Control)\PWR:1_IEC C14(Mains))");
    // Power is stored as text and comes back as a double.
    EXPECT_EQ(d.Power, 48.0);
    EXPECT_EQ(d.Type, "Matrix Switcher");
    EXPECT_EQ(d.Comment, "8x8 HDMI 2.0 matrix switcher, 2 card slots");
    EXPECT_EQ(d.IP, "");
    EXPECT_EQ(d.Location, "");
    // GetDeviceInfo leaves HardOptions empty; a device's hard options come from GetHardOptions,
    // called separately below.
    EXPECT_TRUE(d.HardOptions.empty());

    const auto hard = SqliteMethods::GetHardOptions("Vireo", "vmx-88");
    ASSERT_EQ(hard.size(), 2u);
    EXPECT_EQ(hard[0].OptName, "VMX-IN-HDBT4");
    EXPECT_EQ(hard[0].INs, "Hybrid:4_RJ45(HDBaseT In)");
    EXPECT_EQ(hard[0].OUTs, "");
    // An option's power stays text as stored, with a decimal comma. GetDouble reads the comma as a
    // decimal point: "12,5" gives 12.5.
    EXPECT_EQ(hard[0].Power, "12,5");
    EXPECT_EQ(SqliteMethods::GetDouble(hard[0].Power, 0), 12.5);
    EXPECT_EQ(hard[1].OptName, "VMX-OUT-SDI4");
    EXPECT_EQ(hard[1].Manufacturer, "Vireo");
    EXPECT_EQ(hard[1].Model, "VMX-88");

    const auto soft = SqliteMethods::GetSoftOptions("Vireo", "vmx-88");
    ASSERT_EQ(soft.size(), 2u);
    EXPECT_EQ(soft[0].OptName, "VMX-LIC-DANTE");
    EXPECT_EQ(soft[1].Comment, "Third-party control API licence");

    // A single hard or soft option is found by its name alone, folding case: "vmx-out-sdi4" finds
    // VMX-OUT-SDI4.
    EXPECT_EQ(SqliteMethods::GetHardOption("Vireo", "vmx-out-sdi4").OUTs,
              R"(VideoD:4_BNC(12G-SDI Out)\Sync:1_BNC(Ref Loop))");
    EXPECT_EQ(SqliteMethods::GetSoftOption("Altamira Audio", "AX-LIC-MATRIX").Model, "AX-1608");
    // An unknown option name gives a default option whose OptName is empty.
    EXPECT_EQ(SqliteMethods::GetHardOption("Vireo", "NO-SUCH").OptName, "");
}

// Every connector list of the demo library reads entry for entry and uses only the
// signal types the system knows; together they use all of them.
TEST_F(Library, DemoConnectorListsFollowTheGrammarAndCoverEverySignalType)
{
    // The fourteen signal types the connector lists may use. After the loop, `used` must equal
    // this set, so each type appears at least once somewhere in the demo library.
    const QSet<QString> known{"VideoD", "AudioD", "VideoA", "AudioA", "LAN",    "CTRL",   "Sync",
                              "Fibre",  "PWR",    "Data",   "PoE",    "RF",     "Hybrid", "Intercom"};
    QSet<QString> used;
    int devices = 0;
    // For each maker, every INs and OUTs text is gathered from both the device table and the hard
    // option table before any of them is parsed.
    for (const QString maker : {"Vireo", "Northlake", "Altamira Audio"}) {
        const std::string path = SqliteMethods::GetDatabasePath(maker.toStdString());
        std::vector<std::string> lists;
        for (const char* column : {"INs", "OUTs"}) {
            for (const char* table : {"Full_Table", "Options_Hard"}) {
                for (const auto& l : SqliteMethods::ReturnList(path, std::string("SELECT ") + column + " FROM " + table, column))
                    lists.push_back(l);
            }
        }
        // Every model of each maker reads back with its own Mod and a non-empty Comment. `devices`
        // counts across all three makers and must reach 12.
        for (const auto& model : SqliteMethods::ReturnList(path, "SELECT Model FROM Full_Table", "Model")) {
            const Device d = SqliteMethods::GetDeviceInfo("", "Full_Table", maker.toStdString(), model);
            EXPECT_EQ(d.Mod, model);
            EXPECT_FALSE(d.Comment.empty()) << model;
            ++devices;
        }
        for (const std::string& list : lists) {
            const QString text = QString::fromStdString(list);
            const auto connectors = BlockCalculations::GetConnectors(text, {});
            // n backslashes make n+1 entries, and an empty list has none. For example,
            // "A:1_X(a)\B:2_Y(b)" has one backslash and must give 2 connectors.
            EXPECT_EQ(connectors.size(), text.isEmpty() ? 0 : text.count('\\') + 1) << list;
            for (const Connector& c : connectors) {
                EXPECT_TRUE(known.contains(c.Type)) << c.Type.toStdString() << " in " << list;
                used.insert(c.Type);
            }
        }
    }
    EXPECT_EQ(used, known);
    EXPECT_GE(devices, 12);
}

// A library value may hold any character: quotes, '?' and ';' come back as stored,
// and a model text holding SQL matches literally and runs nothing.
TEST_F(Library, ValuesWithQuotesQuestionMarksAndSemicolonsComeBackUnchanged)
{
    // The text holds a quote, a question mark (SQLite's parameter marker) and a semicolon (its
    // statement separator). Inside the SQL literals below a quote is doubled, so 'Q''?;1' stores
    // Q'?;1.
    const std::string odd = "Q'?;1";
    makeLibrary("Odd", "INSERT INTO Full_Table VALUES ('Odd', 'Q''?;1', 'O''d?d', 'Q''?;1', 'S?Y;S''', "
                       "'LAN:1_RJ45(A?B)', 'CTRL:1_DB9(it''s; ok)', '12,5', 'x?y', 'T''ype', '?', 'U;?', "
                       "'it''s; DROP TABLE Full_Table; --?', '19', '2', '');"
                       "INSERT INTO Options_Hard VALUES ('Odd', 'Q''?;1', 'LAN:1_RJ45(?)', '', 'c''?;', '1', 'O''PT?');"
                       "INSERT INTO Options VALUES ('Odd', 'Q''?;1', 'soft''?;', 'S;O''FT?');");
    // The lookup uses a lower-case q and still finds the row stored as Q'?;1, returning every
    // column exactly as stored.
    const Device d = SqliteMethods::GetDeviceInfo("", "Full_Table", "Odd", "q'?;1");
    EXPECT_EQ(d.Manuf, "O'd?d");
    EXPECT_EQ(d.Mod, odd);
    EXPECT_EQ(d.Sysname, "S?Y;S'");
    EXPECT_EQ(d.INs, "LAN:1_RJ45(A?B)");
    EXPECT_EQ(d.OUTs, "CTRL:1_DB9(it's; ok)");
    // '12,5' in the Power column reads as 12.5, as GetDouble does.
    EXPECT_EQ(d.Power, 12.5);
    EXPECT_EQ(d.Options, "x?y");
    EXPECT_EQ(d.Type, "T'ype");
    EXPECT_EQ(d.Options_Hard, "?");
    EXPECT_EQ(d.User, "U;?");
    EXPECT_EQ(d.Comment, "it's; DROP TABLE Full_Table; --?");

    const auto hard = SqliteMethods::GetHardOptions("Odd", odd);
    ASSERT_EQ(hard.size(), 1u);
    EXPECT_EQ(hard[0].OptName, "O'PT?");
    EXPECT_EQ(SqliteMethods::GetHardOption("Odd", "o'pt?").Comment, "c'?;");
    ASSERT_EQ(SqliteMethods::GetSoftOptions("Odd", odd).size(), 1u);
    EXPECT_EQ(SqliteMethods::GetSoftOption("Odd", "s;o'ft?").Comment, "soft'?;");
    // Width '19' and Height '2' are read; the empty Depth reads as 0.
    const Dimensions dims = SqliteMethods::GetDeviceDimensions("", "Full_Table", "Odd", odd);
    EXPECT_EQ(dims.Width, 19);
    EXPECT_EQ(dims.Height, 2);
    EXPECT_EQ(dims.Depth, 0);

    // Texts shaped as SQL find nothing and change nothing.
    const Device none = SqliteMethods::GetDeviceInfo("", "Full_Table", "Odd", "x' OR '1'='1");
    // A text shaped as an always-true SQL condition matches no model, so the lookup gives the
    // default device.
    EXPECT_EQ(none.Mod, "");
    EXPECT_TRUE(SqliteMethods::GetHardOptions("Odd", "') OR 1=1; DELETE FROM Options_Hard; --").empty());
    EXPECT_EQ(SqliteMethods::GetSoftOption("Odd", "' OR ''='").OptName, "");
    // Both tables still hold their single row, so the DELETE inside the model and option texts
    // above ran nowhere.
    EXPECT_EQ(rowCount(libraryFile("Odd"), "Full_Table"), 1);
    EXPECT_EQ(rowCount(libraryFile("Odd"), "Options_Hard"), 1);
}

// The first two rows differ only in ASCII case. "tx-100" returns the first inserted row ("first"),
// so the match folds case and the first matching row wins. Ä and ä are not folded: "ärger" finds
// no row and gives the default's empty comment.
TEST_F(Library, DeviceLookupFoldsAsciiCaseOnlyAndTakesTheFirstRow)
{
    makeLibrary("Case", "INSERT INTO Full_Table VALUES " + deviceRow("TX-100", "TX-100", "first") + ", " +
                            deviceRow("tx-100", "tx-100", "second") + ", " + deviceRow("ÄRGER", "ÄRGER", "umlaut") +
                            ";");
    EXPECT_EQ(SqliteMethods::GetDeviceInfo("", "Full_Table", "Case", "tx-100").Comment, "first");
    EXPECT_EQ(SqliteMethods::GetDeviceInfo("", "Full_Table", "Case", "ÄRGER").Comment, "umlaut");
    EXPECT_EQ(SqliteMethods::GetDeviceInfo("", "Full_Table", "Case", "ärger").Comment, "");
}

// A row with any of the device's columns NULL gives the default device; an empty
// text is a value like any other.
struct NullCase {
    // The name of the column set to NULL in the N-2 row; it is pasted straight into the UPDATE.
    const char* column;
};

void PrintTo(const NullCase& c, std::ostream* os) { *os << c.column; }

// Runs once for each listed column, each time in a library freshly installed by Library's SetUp.
class NullColumn : public Library, public ::testing::WithParamInterface<NullCase> {};

TEST_P(NullColumn, GivesTheDefaultDevice)
{
    // The script inserts the complete row N-1 and copies it with INSERT ... SELECT, so rowid 2 is
    // an identical row. That copy is renamed N-2, and only its chosen column is set to NULL. N-1's
    // OUTs is the empty text '', which still counts as a value.
    makeLibrary("Nulls", "INSERT INTO Full_Table VALUES ('Nulls', 'N-1', 'Nulls', 'N-1', 'N', 'LAN:1_RJ45(LAN)', "
                         "'', '40', '', '', '', '', 'complete', '19', '2', '1');"
                         "INSERT INTO Full_Table SELECT * FROM Full_Table;"
                         "UPDATE Full_Table SET Model = 'N-2', Mod = 'N-2', Comment = 'one NULL' WHERE rowid = 2;"
                         "UPDATE Full_Table SET " +
                             std::string(GetParam().column) + " = NULL WHERE Model = 'N-2';");
    const Device complete = SqliteMethods::GetDeviceInfo("", "Full_Table", "Nulls", "N-1");
    EXPECT_EQ(complete.Mod, "N-1");
    EXPECT_EQ(complete.OUTs, "");
    EXPECT_EQ(complete.Power, 40);
    EXPECT_EQ(complete.Comment, "complete");

    // Whichever single column was set to NULL, every text field of N-2 comes back empty and Power
    // 0. The whole device is the default, not only the nulled field.
    const Device d = SqliteMethods::GetDeviceInfo("", "Full_Table", "Nulls", "N-2");
    for (const std::string& field : {d.Manuf, d.Mod, d.Sysname, d.INs, d.OUTs, d.Options, d.Type, d.Options_Hard,
                                     d.User, d.Comment})
        EXPECT_EQ(field, "");
    EXPECT_EQ(d.Power, 0);
}

// Eleven cases, one per device column the lookup needs. Manufacturer, Model, Width, Height and
// Depth are not in the list.
INSTANTIATE_TEST_SUITE_P(Columns, NullColumn,
                         ::testing::Values(NullCase{"Manuf"}, NullCase{"Mod"}, NullCase{"Sysname"}, NullCase{"INs"},
                                           NullCase{"OUTs"}, NullCase{"Power"}, NullCase{"Options"}, NullCase{"Type"},
                                           NullCase{"Options_Hard"}, NullCase{"User"}, NullCase{"Comment"}),
                         [](const auto& info) { return std::string(info.param.column); });

// width, height and depth are pasted into the INSERT as they stand, so a case can give NULL, a
// quoted text or a bare number.
struct SizeCase {
    const char* name;
    const char* width;  // SQL literals
    const char* height;
    const char* depth;
    Dimensions expected;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class Sizes : public Library, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Sizes, ReadEachDimensionOrZerosForANullOne)
{
    const SizeCase& c = GetParam();
    // Only Model and the three dimensions are set; every other column is NULL. Dimensions are
    // still read, so unlike the device lookup, a NULL in another column does not spoil them.
    makeLibrary("Sizes", std::string("INSERT INTO Full_Table (Model, Width, Height, Depth) VALUES ('S-1', ") + c.width +
                             ", " + c.height + ", " + c.depth + ");");
    // The lookup is in lower case ("s-1" for S-1).
    const Dimensions d = SqliteMethods::GetDeviceDimensions("", "Full_Table", "Sizes", "s-1");
    EXPECT_EQ(d.Width, c.expected.Width);
    EXPECT_EQ(d.Height, c.expected.Height);
    EXPECT_EQ(d.Depth, c.expected.Depth);
}

// '10,5' reads as 10.5. An empty Depth reads as 0 and keeps the other two. A NULL in any one
// dimension gives all three as zero. Values stored as numbers rather than text are read too (2.5).
INSTANTIATE_TEST_SUITE_P(
    Cases, Sizes,
    ::testing::Values(SizeCase{"AllThree", "'19'", "'2'", "'10,5'", {19, 2, 10.5}},
                      SizeCase{"EmptyDepthReadsAsZero", "'19'", "'2'", "''", {19, 2, 0}},
                      SizeCase{"NullDepthGivesZeros", "'19'", "'2'", "NULL", {0, 0, 0}},
                      SizeCase{"NullWidthGivesZeros", "NULL", "'2'", "'3'", {0, 0, 0}},
                      SizeCase{"NumbersStoredAsNumbers", "19", "2.5", "3", {19, 2.5, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Library, DimensionsOfADemoDevice)
{
    // VD-55Q's dimensions as the demo library stores them.
    const Dimensions d = SqliteMethods::GetDeviceDimensions("", "Full_Table", "Vireo", "VD-55Q");
    EXPECT_EQ(d.Width, 1232);
    EXPECT_EQ(d.Height, 710);
    EXPECT_EQ(d.Depth, 62);
    const Dimensions none = SqliteMethods::GetDeviceDimensions("", "Full_Table", "Vireo", "NOPE");
    // An unknown model gives zero dimensions; the sum checks all three together.
    EXPECT_EQ(none.Width + none.Height + none.Depth, 0);
}

// Both rows' names match "Card" when case is folded. The one inserted first, belonging to M-2, is
// returned, whichever model the caller might have in mind.
TEST_F(Library, HardOptionByNameIsTheFirstRowWhateverTheModel)
{
    makeLibrary("Shared", "INSERT INTO Options_Hard VALUES ('Shared', 'M-2', '', '', 'card of M-2', '1', 'CARD'),"
                          "('Shared', 'M-1', '', '', 'card of M-1', '1', 'card');");
    EXPECT_EQ(SqliteMethods::GetHardOption("Shared", "Card").Comment, "card of M-2");
}

// A text for GetDouble and the value it must give when -1 is the default.
struct DoubleCase {
    const char* text;
    double expected;
};

class GetDouble : public ::testing::TestWithParam<DoubleCase> {};

// Each case passes -1 as the default, so -1 in a case means the text was not a number.
TEST_P(GetDouble, ReadsTheLongestDecimalPrefix)
{
    EXPECT_EQ(SqliteMethods::GetDouble(GetParam().text, -1), GetParam().expected);
}

// Traced cases: "40W" and "12.5 W" read the leading number and drop the rest. "  7" skips leading
// spaces. "1e3" reads the exponent (1000). "0x10" reads only the "0". "1e999" overflows and "nan"
// is refused; both give the default. ",5" reads as 0.5. "W40" gives the default because the number
// must start the text. Names come from testnames::spelled, since the texts hold characters a test
// name cannot.
INSTANTIATE_TEST_SUITE_P(Texts, GetDouble,
                         ::testing::Values(DoubleCase{"12,5", 12.5}, DoubleCase{"40W", 40}, DoubleCase{"12.5 W", 12.5},
                                           DoubleCase{"", -1}, DoubleCase{"n/a", -1}, DoubleCase{"  7", 7},
                                           DoubleCase{"-3,25", -3.25}, DoubleCase{"+2", 2}, DoubleCase{"1e3", 1000},
                                           DoubleCase{"0x10", 0}, DoubleCase{"1e999", -1}, DoubleCase{"nan", -1},
                                           DoubleCase{",5", 0.5}, DoubleCase{"W40", -1}),
                         [](const auto& info) { return dolvi::testnames::spelled(info.param.text); });

// A number has one sign at most: two signs make a text that is not a number.
TEST(GetDoubleSigns, TwoSignsGiveTheDefault)
{
    // Two signs in a row give the default in every order, and also after leading spaces and with a
    // decimal comma.
    for (const char* text : {"+-5", "-+5", "++5", "--5", " +-5", "+-0,5"})
        EXPECT_EQ(SqliteMethods::GetDouble(text, -1), -1) << text;
    EXPECT_EQ(SqliteMethods::GetDouble("+5", -1), 5);
    EXPECT_EQ(SqliteMethods::GetDouble("-5", -1), -5);
    // A single sign is accepted even directly before the comma: "+,5" is 0.5.
    EXPECT_EQ(SqliteMethods::GetDouble("+,5", -1), 0.5);
}

// Names read from drawings must not reach files outside the library folder.
TEST_F(Library, ManufacturerNamesThatAreNotPlainFileNamesFindNoFile)
{
    // `outside` is the library folder's parent. A copy of the Inside library placed there as
    // Outside.xml gives a name that escaped the folder a real file to find.
    const QString outside = QFileInfo(libraryFolder() + "/..").absoluteFilePath();
    makeLibrary("Inside", "INSERT INTO Full_Table VALUES " + deviceRow("X-1", "X-1", "inside") + ";");
    ASSERT_TRUE(QFile::copy(libraryFile("Inside"), outside + "/Outside.xml"));

    // The names climb up, are "." or "..", hold either kind of separator, are absolute or empty,
    // or hold a NUL. The last one is built with a length so that the NUL and what follows it stay
    // in the string: 6 characters of "Inside", the NUL and the 11 of "/../Outside" make 18.
    for (const std::string& name : {std::string("../Outside"), std::string(".."), std::string("."), std::string("a/b"),
                                    std::string("a\\b"), std::string("/Outside"), std::string(),
                                    std::string("Inside\0/../Outside", 18)}) {
        // A refused name gives an empty path, and a device lookup under it gives the default
        // device, even though Outside.xml holds X-1.
        EXPECT_EQ(SqliteMethods::GetDatabasePath(name), "") << name;
        EXPECT_EQ(SqliteMethods::GetDeviceInfo("", "Full_Table", name, "X-1").Mod, "") << name;
    }
    EXPECT_EQ(SqliteMethods::GetDeviceInfo("", "Full_Table", "Inside", "X-1").Mod, "X-1");
    EXPECT_EQ(QString::fromStdString(SqliteMethods::GetDatabasePath("Altamira Audio")),
              libraryFolder() + "/Altamira Audio.xml");
    // A leading space is kept as part of the file name, not trimmed.
    EXPECT_EQ(SqliteMethods::GetDatabasePath(" Vireo"), libraryFolder().toStdString() + "/ Vireo.xml");
}

// Whatever the name, the path lies in the library folder as the name's own
// file, or the name is refused: a name another reader takes for an absolute
// path (":" first, a drive, a resource) stays a plain file name in the folder.
TEST_F(Library, EveryPathLiesInTheLibraryFolder)
{
    // Names that look like a drive, a resource, a URI, SQLite's in-memory name, a home folder or a
    // variable each become the literal file "<folder>/<name>.xml". The path's directory must be
    // the library folder itself, so nothing is expanded.
    for (const std::string name : {":Evil", "::Evil", ":", "C:Evil", "C:", "qrc:Evil", "file:Evil", ":memory:", "~",
                                   "~Evil", "$HOME", "a:b:c", ".:", "..:", " ..", "Evil "}) {
        const QString path = QString::fromStdString(SqliteMethods::GetDatabasePath(name));
        EXPECT_EQ(path, libraryFolder() + "/" + QString::fromStdString(name) + ".xml") << name;
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(libraryFolder()).absoluteFilePath()) << name;
    }
    // These names are refused: each holds a separator, whether after a colon, after a drive
    // letter, or as a double-slash share path.
    for (const std::string name : {":/Evil", ":\\Evil", "C:\\Evil", "C:/Evil", "\\\\server\\share", "//server/share"})
        EXPECT_EQ(SqliteMethods::GetDatabasePath(name), "") << name;
}

// Dots inside a name are ordinary characters: only "." and ".." themselves, a
// path separator or a NUL make a name that could leave the folder.
TEST_F(Library, NamesWithDotsInsideFindTheirLibrary)
{
    // A maker named with two dots inside gets its own file, and its device can be read.
    makeLibrary("Acme..Pro", "INSERT INTO Full_Table VALUES " + deviceRow("X-1", "X-1", "dots") + ";");
    EXPECT_EQ(QString::fromStdString(SqliteMethods::GetDatabasePath("Acme..Pro")), libraryFolder() + "/Acme..Pro.xml");
    EXPECT_EQ(SqliteMethods::GetDeviceInfo("", "Full_Table", "Acme..Pro", "X-1").Mod, "X-1");
    // Dots at the start, at the end, or making up the whole name beyond "." and ".." also map to
    // "<folder>/<name>.xml".
    for (const std::string name : {"..Acme", "Acme..", "...", ".Acme", "Acme."})
        EXPECT_EQ(QString::fromStdString(SqliteMethods::GetDatabasePath(name)),
                  libraryFolder() + "/" + QString::fromStdString(name) + ".xml")
            << name;
}

// The folder listing is taken first, so the final comparison shows that no lookup on the missing
// maker created a file.
TEST_F(Library, MissingLibraryGivesEmptyResultsAndCreatesNoFile)
{
    const QStringList before = libraryEntries();
    CaptureStderr();
    EXPECT_TRUE(SqliteMethods::GetHardOptions("Nobody", "X").empty());
    const std::string hardError = GetCapturedStderr();
    // rfind(..., 0) == 0 means the captured text starts with the message. GetHardOptions is the
    // call that writes it.
    EXPECT_EQ(hardError.rfind("Cannot open database: ", 0), 0u) << hardError;

    // The other lookups on the missing maker give their defaults and write nothing to stderr.
    CaptureStderr();
    EXPECT_TRUE(SqliteMethods::GetSoftOptions("Nobody", "X").empty());
    EXPECT_EQ(SqliteMethods::GetHardOption("Nobody", "X").OptName, "");
    EXPECT_EQ(SqliteMethods::GetSoftOption("Nobody", "X").OptName, "");
    EXPECT_EQ(SqliteMethods::GetDeviceInfo("", "Full_Table", "Nobody", "X").Mod, "");
    EXPECT_EQ(SqliteMethods::GetDeviceDimensions("", "Full_Table", "Nobody", "X").Width, 0);
    EXPECT_EQ(GetCapturedStderr(), "");

    // The statement helpers treat a library path the same way.
    const std::string missing = SqliteMethods::GetDatabasePath("Nobody");
    // ReturnValue on a missing file gives an empty text, with or without a bound parameter (?1
    // takes "X").
    EXPECT_EQ(SqliteMethods::ReturnValue(missing, "SELECT count(*) FROM Full_Table"), "");
    EXPECT_EQ(SqliteMethods::ReturnValue(missing, "SELECT count(*) FROM Full_Table WHERE Model=?1", {"X"}), "");
    CaptureStderr();
    // RunQuery reports failure and ReturnList an empty list. The "Can't open database: " text is
    // searched for anywhere in what they wrote together.
    EXPECT_FALSE(SqliteMethods::RunQuery(missing, "CREATE TABLE t (a);"));
    EXPECT_TRUE(SqliteMethods::ReturnList(missing, "SELECT Model FROM Full_Table", "Model").empty());
    EXPECT_NE(GetCapturedStderr().find("Can't open database: "), std::string::npos);
    // Both streams are captured and discarded; for CheckIfTableExistsAssignments, the test checks
    // only that no file appears.
    CaptureStdout();
    CaptureStderr();
    SqliteMethods::CheckIfTableExistsAssignments(missing);
    GetCapturedStderr();
    GetCapturedStdout();

    EXPECT_EQ(libraryEntries(), before);
}

// Each helper is handed a statement that would delete every device. RunQuery returns false, and
// the readers running DELETE ... RETURNING leave the row count as it was, so library files are
// opened only for reading.
TEST_F(Library, LibraryFilesAreNeverWritten)
{
    const std::string vireo = SqliteMethods::GetDatabasePath("Vireo");
    const long long rows = rowCount(libraryFile("Vireo"), "Full_Table");
    CaptureStderr();
    EXPECT_FALSE(SqliteMethods::RunQuery(vireo, "DELETE FROM Full_Table;"));
    EXPECT_FALSE(SqliteMethods::RunQuery(vireo, "DELETE FROM Full_Table WHERE Model=?1", {"VMX-88"}));
    SqliteMethods::ReturnValue(vireo, "DELETE FROM Full_Table RETURNING Model");
    SqliteMethods::ReturnList(vireo, "DELETE FROM Full_Table RETURNING Model", "Model");
    SqliteMethods::ReturnKits(vireo, "DELETE FROM Full_Table RETURNING Model");
    GetCapturedStderr();
    EXPECT_EQ(rowCount(libraryFile("Vireo"), "Full_Table"), rows);
    // ReturnValue binds "VMX%" to ?1 and returns the count as text: the two VMX models.
    EXPECT_EQ(SqliteMethods::ReturnValue(vireo, "SELECT count(*) FROM Full_Table WHERE Model LIKE ?1", {"VMX%"}), "2");
}

// A text file saved as a maker's library gives default results to every lookup. ReturnList reports
// "SQL prepare error: " on stderr.
TEST_F(Library, CorruptFileGivesEmptyResultsAndStaysAsItWas)
{
    const QByteArray garbage = "this is not an SQLite database, just some text in an .xml file\n";
    ASSERT_TRUE(dolvi::testlib::writeFile(libraryFile("Broken"), garbage));
    CaptureStderr();
    EXPECT_EQ(SqliteMethods::GetDeviceInfo("", "Full_Table", "Broken", "X").Mod, "");
    EXPECT_TRUE(SqliteMethods::GetHardOptions("Broken", "X").empty());
    EXPECT_TRUE(SqliteMethods::GetSoftOptions("Broken", "X").empty());
    EXPECT_EQ(SqliteMethods::GetDeviceDimensions("", "Full_Table", "Broken", "X").Depth, 0);
    const auto list = SqliteMethods::ReturnList(SqliteMethods::GetDatabasePath("Broken"), "SELECT Model FROM Full_Table",
                                                "Model");
    const std::string err = GetCapturedStderr();
    EXPECT_TRUE(list.empty());
    EXPECT_NE(err.find("SQL prepare error: "), std::string::npos) << err;

    std::vector<DeviceCache> devices;
    std::vector<OptionCache> options;
    SqliteMethods::GetDatabaseCache(devices, options);
    // The cache still reads the demo files: 15 devices, the demo library's count in the cache test
    // below.
    EXPECT_EQ(devices.size(), 15u);

    QComboBox combo;
    combo.addItems({"Broken", "Vireo"});
    QListView view;
    // The search over all libraries skips Broken and still lists Vireo's VF models in model order.
    SqliteMethods::GetModelsFromAllDatabases("VF", &combo, &view);
    EXPECT_EQ(viewTexts(view), (QStringList{"VF-RX1", "VF-TX1"}));

    QFile file(libraryFile("Broken"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The broken file's bytes are unchanged after being read.
    EXPECT_EQ(file.readAll(), garbage);
}

// The vectors start with stale entries; after the call they hold only what the demo files give, 15
// devices and 13 options, so the cache clears them first.
TEST_F(Library, CacheReadsEveryLibraryFile)
{
    std::vector<DeviceCache> devices{{"stale", "stale", "stale"}};
    std::vector<OptionCache> options{{"stale", "stale", "stale", "stale"}};
    SqliteMethods::GetDatabaseCache(devices, options);
    EXPECT_EQ(devices.size(), 15u);
    EXPECT_EQ(options.size(), 13u);
    bool foundDsp = false;
    for (const auto& d : devices)
        foundDsp = foundDsp || (d.Model == "AX-1608" && d.Manufacturer == "Altamira Audio" &&
                                d.Comment == "16x8 conferencing DSP with Dante, 2 card slots");
    EXPECT_TRUE(foundDsp);
    bool foundCard = false;
    for (const auto& o : options)
        foundCard = foundCard || (o.OptName == "NL-CP4-IO8" && o.Comment == "8-channel digital I/O expansion card");
    EXPECT_TRUE(foundCard);
}

// Upper.XML has a capital extension and ".xml" has an empty maker name; neither is read. OnlyFull
// has a Full_Table but no option tables. The 16 devices are the demo's 15 plus OF-1, while options
// stay at 13, so a file lacking option tables still gives its devices.
TEST_F(Library, CacheSkipsCapitalExtensionsAndMissingTables)
{
    ASSERT_TRUE(dolvi::testlib::runSql(libraryFolder() + "/Upper.XML",
                                       kFullTable + "INSERT INTO Full_Table (Model) VALUES ('UP-1');"));
    ASSERT_TRUE(dolvi::testlib::runSql(libraryFolder() + "/.xml",
                                       kFullTable + "INSERT INTO Full_Table (Model) VALUES ('DOT-1');"));
    ASSERT_TRUE(dolvi::testlib::runSql(libraryFile("OnlyFull"),
                                       kFullTable + "INSERT INTO Full_Table (Model) VALUES ('OF-1');"));
    std::vector<DeviceCache> devices;
    std::vector<OptionCache> options;
    SqliteMethods::GetDatabaseCache(devices, options);
    EXPECT_EQ(devices.size(), 16u);
    EXPECT_EQ(options.size(), 13u);
    for (const auto& d : devices) {
        EXPECT_NE(d.Model, "UP-1");
        EXPECT_NE(d.Model, "DOT-1");
    }
}

// A plain TEST without the Library fixture, so no demo library is installed. With the folder
// removed, the cache empties both vectors of their prior contents.
TEST(LibraryFolder, CacheWithoutFolderIsEmpty)
{
    dolvi::testlib::removeLibraryFolder();
    std::vector<DeviceCache> devices{{"a", "b", "c"}};
    std::vector<OptionCache> options{{"a", "b", "c", "d"}};
    SqliteMethods::GetDatabaseCache(devices, options);
    EXPECT_TRUE(devices.empty());
    EXPECT_TRUE(options.empty());
}

// A search text for the current maker and the models it must list.
struct SearchCase {
    const char* name;
    const char* search;
    QStringList expected;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SearchOneLibrary : public Library, public ::testing::WithParamInterface<SearchCase> {};

// Vireo is the combo's current text, and only that library is searched. The list view must own its
// model as a Qt child, so the model is freed with the view.
TEST_P(SearchOneLibrary, ListsMatchingModelsInModelOrder)
{
    QComboBox combo;
    combo.addItems({"Northlake", "Vireo"});
    combo.setCurrentText("Vireo");
    QListView view;
    SqliteMethods::GetModelsFromFull(GetParam().search, &combo, &view);
    EXPECT_EQ(viewTexts(view), GetParam().expected);
    EXPECT_EQ(view.model()->parent(), &view);
}

// The search text works as a LIKE pattern: "_" stands for one character and "%" for any run.
// Matching is case-folded and on any part of the model. An empty text lists all six Vireo models.
// A quote or SQL-shaped text matches literally and finds nothing in Vireo.
INSTANTIATE_TEST_SUITE_P(
    Searches, SearchOneLibrary,
    ::testing::Values(SearchCase{"Part", "vmx", {"VMX-44S", "VMX-88"}},
                      SearchCase{"Empty", "", {"VC-30X", "VD-55Q", "VF-RX1", "VF-TX1", "VMX-44S", "VMX-88"}},
                      SearchCase{"UnderscoreIsAWildcard", "VF-_X", {"VF-RX1", "VF-TX1"}},
                      SearchCase{"PercentIsAWildcard", "V%8", {"VMX-88"}},
                      SearchCase{"QuoteMatchesLiterally", "it's", {}},
                      SearchCase{"SqlTextMatchesLiterally", "' OR 1=1 --", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Library, SearchOneLibraryMatchesAQuoteLiterally)
{
    // IT'S-1 matches "it's" with case folded; ITS-2, which lacks the quote, does not.
    makeLibrary("Quote", "INSERT INTO Full_Table (Model) VALUES ('IT''S-1'), ('ITS-2');");
    QComboBox combo;
    combo.addItem("Quote");
    QListView view;
    SqliteMethods::GetModelsFromFull("it's", &combo, &view);
    EXPECT_EQ(viewTexts(view), QStringList{"IT'S-1"});
}

// Even for a missing maker the view gets a model, with no rows, and no file is created for the
// maker.
TEST_F(Library, SearchOfAMissingManufacturerGivesAnEmptyList)
{
    QComboBox combo;
    combo.addItem("Nobody");
    QListView view;
    CaptureStderr();
    SqliteMethods::GetModelsFromFull("", &combo, &view);
    GetCapturedStderr();
    ASSERT_NE(view.model(), nullptr);
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_FALSE(QFile::exists(libraryFile("Nobody")));
}

// A, B and a library named Parameters each hold DUP-1, and the combo lists them in the order A,
// Parameters, B, Vireo. An entry is added to the map by hand to check that the search clears it.
TEST_F(Library, SearchAllLibrariesListsDuplicatesAndMapsToTheLaterMaker)
{
    makeLibrary("A", "INSERT INTO Full_Table (Model) VALUES ('DUP-1'), ('A-ONLY');");
    makeLibrary("B", "INSERT INTO Full_Table (Model) VALUES ('DUP-1');");
    makeLibrary("Parameters", "INSERT INTO Full_Table (Model) VALUES ('DUP-1');");
    SqliteMethods::_searchEverywhere["stale"] = "stale";

    QComboBox combo;
    combo.addItems({"A", "Parameters", "B", "Vireo"});
    QListView view;
    SqliteMethods::GetModelsFromAllDatabases("dup", &combo, &view);
    // Only A's and B's DUP-1 are listed, so the library named Parameters is not searched. The map
    // keeps one maker per model, the later one, B.
    EXPECT_EQ(viewTexts(view), (QStringList{"DUP-1", "DUP-1"}));
    EXPECT_EQ(view.model()->columnCount(), 1);
    EXPECT_EQ(view.model()->parent(), &view);
    EXPECT_EQ(SqliteMethods::_searchEverywhere, (std::map<std::string, std::string>{{"DUP-1", "B"}}));

    SqliteMethods::GetModelsFromAllDatabases("", &combo, &view);
    // An empty search lists A's two models, B's one and Vireo's six: 9 rows. The map is rebuilt
    // for each search.
    EXPECT_EQ(viewTexts(view).size(), 2 + 1 + 6);
    EXPECT_EQ(SqliteMethods::_searchEverywhere.at("VMX-88"), "Vireo");
    EXPECT_EQ(SqliteMethods::_searchEverywhere.at("A-ONLY"), "A");
}

// Every keystroke searches; before, each search parented a new model to the
// list view and never freed the one before, so the window grew with every
// search. After many searches of both kinds the view holds one model and one
// selection model.
TEST_F(Library, ManySearchesLeaveOneModelOnTheView)
{
    // Two makers with Vireo current, so the one-library searches read Vireo.
    QComboBox combo;
    combo.addItems({"Northlake", "Vireo"});
    combo.setCurrentText("Vireo");
    QListView view;
    // Deferred deletions are flushed before counting, so a model given to deleteLater counts as
    // gone. Only direct children of the view are counted: its item model and its selection model.
    const auto liveModels = [&view] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return std::make_pair(view.findChildren<QAbstractItemModel*>(Qt::FindDirectChildrenOnly).size(),
                              view.findChildren<QItemSelectionModel*>(Qt::FindDirectChildrenOnly).size());
    };
    // Even i runs a one-library search ("vmx" when i is a multiple of 4, otherwise "vf"); odd i
    // runs the all-library search "cp4". The counts are checked after every thousandth search. The
    // last search, i = 9999, is odd, so the view ends with the "cp4" result.
    for (int i = 0; i < 10000; ++i) {
        if (i % 2 == 0)
            SqliteMethods::GetModelsFromFull(i % 4 == 0 ? "vmx" : "vf", &combo, &view);
        else
            SqliteMethods::GetModelsFromAllDatabases("cp4", &combo, &view);
        if (i % 1000 == 999) {
            ASSERT_EQ(liveModels(), std::make_pair(qsizetype(1), qsizetype(1))) << "after " << i + 1 << " searches";
        }
    }
    EXPECT_EQ(viewTexts(view), QStringList{"NL-CP4"});
}

// The path is given with a "Data Source=" prefix, and ReturnList still opens the Vireo file. The
// query lists the group tables by leaving out the standard and backup tables by name.
TEST_F(Library, ReturnListReadsGroupTablesByQuotedName)
{
    const std::string vireo = SqliteMethods::GetDatabasePath("Vireo");
    const auto groups = SqliteMethods::ReturnList(
        "Data Source=" + vireo,
        "SELECT name FROM sqlite_master WHERE type='table' AND name IS NOT 'sqlite_sequence' AND name IS NOT 'Options' "
        "AND name IS NOT 'Options_Hard' AND name IS NOT 'Full_Table' AND name IS NOT 'Options_Backup' AND name IS NOT "
        "'Parameters' AND name IS NOT 'OptionsHard_Backup' ORDER BY name",
        "name");
    EXPECT_EQ(groups, (std::vector<std::string>{"Cameras", "Displays", "Extenders", "Matrix Switchers"}));
    // A group name containing a space is read once QuoteIdentifier has quoted it.
    EXPECT_EQ(SqliteMethods::ReturnList(vireo, "SELECT Model FROM " + SqliteMethods::QuoteIdentifier("Matrix Switchers"),
                                        "Model"),
              (std::vector<std::string>{"VMX-44S", "VMX-88"}));
    // QuoteIdentifier wraps a name in double quotes and doubles any quote inside: a"b becomes
    // "a""b".
    EXPECT_EQ(SqliteMethods::QuoteIdentifier("a\"b"), "\"a\"\"b\"");
    // A column name absent from the result gives an empty text for the row rather than an empty
    // list.
    EXPECT_EQ(SqliteMethods::ReturnList(vireo, "SELECT Model FROM Displays", "NoSuchColumn"),
              (std::vector<std::string>{""}));
    // This overload takes the bound values before the column name: ?1 is "VF%".
    EXPECT_EQ(SqliteMethods::ReturnList(vireo, "SELECT Model FROM Full_Table WHERE Model LIKE ?1 ORDER BY Model",
                                        {"VF%"}, "Model"),
              (std::vector<std::string>{"VF-RX1", "VF-TX1"}));
}

// A path in a missing directory is reported with the directory in quotes, and its own quotes
// escaped with backslashes.
TEST_F(Library, ReturnListReportsItsFailures)
{
    CaptureStderr();
    EXPECT_TRUE(SqliteMethods::ReturnList("/no/such \"dir\"/x.xml", "SELECT 1", "1").empty());
    EXPECT_EQ(GetCapturedStderr(), "Error: Directory does not exist: \"/no/such \\\"dir\\\"\"\n");

    CaptureStderr();
    EXPECT_TRUE(SqliteMethods::ReturnList(SqliteMethods::GetDatabasePath("Vireo"), "SELECT * FROM Nope", "x").empty());
    // A missing table is reported as SQLite's prepare message after "SQL prepare error: ".
    EXPECT_EQ(GetCapturedStderr(), "SQL prepare error: no such table: Nope\n");
}

// The shared information file is found relative to the working folder of the
// process; the test runs in a folder of its own and restores the former one.
struct InfoCase {
    // A shared-file name, a statement, and the text GetInfoSQLite must return.
    const char* name;
    std::string file;
    std::string sql;
    std::string expected;
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

// The shared folder's path begins "C:/". On a platform with no drive letters that is a relative
// path, and it resolves inside the run folder once that folder is current.
class SharedInfo : public ::testing::TestWithParam<InfoCase> {
protected:
    void SetUp() override
    {
        // The former working folder is saved before any change, so TearDown can restore it. The
        // folders are made before switching into "run", so the relative paths below resolve there.
        ASSERT_TRUE(work_.isValid());
        former_ = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(work_.path() + "/run/C:/Users/Public/SharedLibrary"));
        ASSERT_TRUE(QDir::setCurrent(work_.path() + "/run"));
        // Info.db holds two rows: 'first' with a NULL b, and 'second' with 'x'.
        ASSERT_TRUE(dolvi::testlib::runSql("C:/Users/Public/SharedLibrary/Info.db",
                                           "CREATE TABLE t (a, b); INSERT INTO t VALUES ('first', NULL), "
                                           "('second', 'x');"));
        // A database one level above the shared folder, which no name may reach.
        ASSERT_TRUE(dolvi::testlib::runSql("C:/Users/Public/Outside.db",
                                           "CREATE TABLE t (a, b); INSERT INTO t VALUES ('outside', NULL);"));
    }
    // Restores the working folder. The temporary folder is deleted afterwards, when the fixture
    // itself is destroyed.
    void TearDown() override { QDir::setCurrent(former_); }
    QStringList sharedEntries() const { return QDir("C:/Users/Public/SharedLibrary").entryList(QDir::Files); }

    QTemporaryDir work_;
    QString former_;
};

// After each case, the shared folder holds the same files and t still has its two rows. The name
// "Info" finds Info.db.
TEST_P(SharedInfo, GivesTheFirstColumnOfTheFirstRowOrEmptyText)
{
    const QStringList before = sharedEntries();
    EXPECT_EQ(SqliteMethods::GetInfoSQLite(GetParam().file, GetParam().sql), GetParam().expected);
    EXPECT_EQ(sharedEntries(), before) << "no file is created or left behind";
    EXPECT_EQ(SqliteMethods::GetInfoSQLite("Info", "SELECT count(*) FROM t"), "2") << "nothing was changed";
}

// NULL, no row, a bad statement and a missing file each give "". "../Outside" gives "" even though
// Outside.db exists one level up. Only the first statement of a script runs, so the DELETE after
// it does nothing. A DELETE ... RETURNING returns nothing, because the file is not written.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedInfo,
    ::testing::Values(InfoCase{"FirstRow", "Info", "SELECT a FROM t", "first"},
                      InfoCase{"NullValue", "Info", "SELECT b FROM t", ""},
                      InfoCase{"NoRow", "Info", "SELECT a FROM t WHERE a = 'none'", ""},
                      InfoCase{"BadStatement", "Info", "SELECT FROM", ""},
                      InfoCase{"MissingFile", "Nobody", "SELECT 1", ""},
                      InfoCase{"NameLeavingTheFolder", "../Outside", "SELECT a FROM t", ""},
                      InfoCase{"FirstStatementOnly", "Info", "SELECT a FROM t; DELETE FROM t;", "first"},
                      InfoCase{"ReadOnly", "Info", "DELETE FROM t RETURNING a", ""}),
    [](const auto& info) { return std::string(info.param.name); });


// ---- Bounds on what a query on a library file may cost

using dolvi::sql::Access;
using dolvi::sql::Connection;
using dolvi::sql::Statement;

// The longest value, in bytes, that a read accepts; the refusal message below calls it 16 MiB.
constexpr int kLongest = Connection::kLongestValueBytes;

// A library of the three tables and a group, with n models whose rows are
// made by SQLite itself (one statement, quick for hundreds of thousands).
void makeManyModels(const QString& maker, int n)
{
    // The recursive CTE counts x from 1 to n. Each device gets Model 'M'||x and comment 'model x'.
    // Group1 copies the models, and Options gets one option per model named 'O'||Model. With n =
    // 300000, the last option is OM300000.
    makeLibrary(maker, "CREATE TABLE Group1 (Model TEXT);"
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                           std::to_string(n) +
                           ") INSERT INTO Full_Table SELECT '" + maker.toStdString() +
                           "', 'M' || x, 'M', 'M' || x, 'S', 'AUDIO:2_XLR(In)', '', '5', '', '', '', '', 'model ' || x,"
                           " '19', '1', '200' FROM c;"
                           "INSERT INTO Group1 SELECT Model FROM Full_Table;"
                           "INSERT INTO Options SELECT Manufacturer, Model, 'card', 'O' || Model FROM Full_Table;");
}

// The step budget of a statement is counted by the progress handler in
// virtual machine steps, with no clock: an endless query stops after exactly
// its budget (to the handler's period), the same on every run, and the
// statement's own count of steps agrees.
TEST_F(Library, AnEndlessQueryStopsAtItsStepBudgetTheSameOnEveryRun)
{
    // The page count is read in its own scope, so that connection is closed before the timed runs
    // open theirs.
    makeManyModels("Counted", 200);
    const std::string path = libraryFile("Counted").toStdString();
    long long pages = 0;
    {
        const Connection db(path, Access::ReadOnly);
        Statement count(db, "PRAGMA page_count");
        ASSERT_EQ(count.step(), SQLITE_ROW);
        pages = std::stoll(count.text(0));
    }
    // The budget grows with file size. For example, with 10 pages it is kStepFloor + 10 ×
    // kStepsPerPage.
    const long long budget = Connection::kStepFloor + Connection::kStepsPerPage * pages;  // 4 KiB pages
    long long counted[2] = {0, 0};
    // Each run opens a fresh connection and runs a recursive CTE with no end, which only the step
    // budget can stop.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Connection db(path, Access::ReadOnly);
        {
            Statement st(db, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
            ASSERT_TRUE(st.ok()) << db.error();
            EXPECT_EQ(st.step(), SQLITE_INTERRUPT);
            EXPECT_TRUE(db.timedOut());
            EXPECT_EQ(db.stepBudget(), budget);
            // The statement's own count of virtual machine steps, read without being reset. It
            // lands above the budget and at most one handler period past it, because the handler
            // is called once per kStepPeriod steps.
            const long long steps = sqlite3_stmt_status(st.get(), SQLITE_STMTSTATUS_VM_STEP, 0);
            EXPECT_GT(steps, budget);
            EXPECT_LE(steps, budget + Connection::kStepPeriod);
            // The handler's own count: the first whole period past the budget.
            counted[run] = db.stepsCounted();
            EXPECT_GT(counted[run], budget);
            EXPECT_LE(counted[run], steps) << "the handler is asked after the steps it counts";
        }
        // Each statement counts from zero: a query after the stopped one answers.
        Statement next(db, "SELECT count(*) FROM Full_Table");
        ASSERT_EQ(next.step(), SQLITE_ROW);
        EXPECT_EQ(next.text(0), "200");
        EXPECT_FALSE(db.timedOut());
    }
    // Both runs stop at the same step count, as counting steps without a clock requires.
    EXPECT_EQ(counted[0], counted[1]);
}

// Typeless columns "NOT NULL DEFAULT 0" from c<has> up to the column count.
std::string zeroColumns(int has, int columns)
{
    std::string sql;
    for (int c = has; c < columns; ++c)
        sql += ", c" + std::to_string(c) + " NOT NULL DEFAULT 0";
    return sql;
}

// Counts x from 1 to 28000 and is followed by an INSERT that uses c.
const std::string kManyRows = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 28000) ";

// A maker's group table of 28,000 rows stored before it grew to 2,000
// columns, and a maker whose Full_Table and Options have that same shape: a
// few hundred KiB whose statements that read every column (the whole-file
// check, SELECT * of the device and option tables) step through 56 million
// columns. Both are read whole: checked, their devices and options listed
// and read. An endless query on the wide file stops within the budget of a
// statement that names its columns, as on any file of its size.
TEST_F(Library, WideTablesOfRowsStoredShortAreReadWholeAndAnEndlessQueryStillStops)
{
    using dolvi::testlib::addColumnsToStoredRows;
    // Wideco holds one device W-1 and a group table Wide of 28000 rows, stored with Model alone.
    // It is then widened to Model plus c1 to c1999, 2000 columns in all.
    ASSERT_TRUE(dolvi::testlib::runSql(
        libraryFile("Wideco"),
        kFullTable + kOptions + kOptionsHard +
            "INSERT INTO Full_Table VALUES ('Wideco', 'W-1', 'Wideco', 'W-1', 'W', '', '', '5', '', '', '', '', "
            "'wide one', '19', '1', '200');"
            "CREATE TABLE Wide (Model TEXT);" +
            kManyRows + "INSERT INTO Wide SELECT 'W-1' FROM c;" +
            addColumnsToStoredRows("Wide", "Model TEXT" + zeroColumns(1, 2000))));
    // Twinco's Full_Table and Options are filled with 28000 two-column rows, then widened.
    // Full_Table gets its 16 named columns with defaults plus c16 to c1999, which is 1984 more.
    // Options gets 4 named columns plus c4 to c1999. Each ends at 2000. Twins is a small group of
    // two models.
    ASSERT_TRUE(dolvi::testlib::runSql(
        libraryFile("Twinco"),
        "CREATE TABLE Full_Table (Model TEXT, Mod TEXT);" + kManyRows +
            "INSERT INTO Full_Table SELECT 'T-' || x, 'T-' || x FROM c;"
            "CREATE TABLE Options (Model TEXT, OptName TEXT);" +
            kManyRows + "INSERT INTO Options SELECT 'T-' || x, 'TO-' || x FROM c;" + kOptionsHard +
            "CREATE TABLE Twins (Model TEXT); INSERT INTO Twins VALUES ('T-1'), ('T-28000');" +
            addColumnsToStoredRows(
                "Full_Table", "Model TEXT, Mod TEXT, Manufacturer TEXT DEFAULT 'Twinco', Manuf TEXT DEFAULT 'Twinco', "
                              "Sysname TEXT DEFAULT 'T', INs TEXT DEFAULT 'AUDIO:2_XLR(In)', OUTs TEXT DEFAULT '', "
                              "Power TEXT DEFAULT '5', Options TEXT DEFAULT '', Type TEXT DEFAULT 'Amplifier', "
                              "Options_Hard TEXT DEFAULT '', User TEXT DEFAULT '', Comment TEXT DEFAULT 'twin', "
                              "Width TEXT DEFAULT '19', Height TEXT DEFAULT '1', Depth TEXT DEFAULT '200'" +
                                  zeroColumns(16, 2000)) +
            addColumnsToStoredRows("Options", "Model TEXT, OptName TEXT, Manufacturer TEXT DEFAULT 'Twinco', "
                                              "Comment TEXT DEFAULT 'card'" +
                                                  zeroColumns(4, 2000))));
    // Wideco stays under 512 KiB, although its rows read as 2000 columns each.
    EXPECT_LT(QFileInfo(libraryFile("Wideco")).size(), 512 * 1024);

    for (const char* maker : {"Wideco", "Twinco"}) {
        SCOPED_TRACE(maker);
        // An empty problem text means the file passed the whole-file check.
        EXPECT_EQ(SqliteMethods::LibraryFileProblem(maker), "");
        const Connection db(libraryFile(maker).toStdString(), Access::ReadOnly);
        ASSERT_TRUE(db.admit());
        EXPECT_EQ(db.widestTable(), 2000);
        // units is the file size rounded up to whole 4 KiB: 409600 bytes give 100, and 409601 give
        // 101. The budget for statements that read whole rows adds a term scaled by the widest
        // table's 2000 columns.
        const long long units = (db.fileBytes() + 4095) / 4096;
        EXPECT_EQ(db.wholeRowBudget(),
                  db.stepBudget() + 2000 * Connection::kRowsPer4KiB * Connection::kStepsPerColumn * units);
        // The budget of a statement that names its columns is as it was.
        EXPECT_EQ(db.stepBudget(), Connection::kStepFloor + Connection::kStepsPerPage * units);
        // The endless query names no table columns, so it is stopped at the ordinary budget even
        // on this wide file.
        Statement st(db, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
        EXPECT_EQ(st.step(), SQLITE_INTERRUPT);
        EXPECT_TRUE(db.timedOut());
        EXPECT_LE(db.stepsCounted(), db.stepBudget() + Connection::kStepPeriod);
    }
    // `stopped` starts true, so reading false afterwards shows the call set it.
    bool stopped = true;
    // The group table is read whole, all 28000 rows, without being stopped.
    EXPECT_EQ(SqliteMethods::ReturnList(libraryFile("Wideco").toStdString(), "SELECT Model FROM Wide", {}, "Model",
                                        &stopped)
                  .size(),
              28000u);
    EXPECT_FALSE(stopped);

    std::string problem;
    // ReadDevice reports through its out-parameter; empty means no problem.
    EXPECT_EQ(SqliteMethods::ReadDevice("Wideco", "W-1", problem).Comment, "wide one");
    EXPECT_EQ(problem, "");
    CaptureStderr();
    // LibraryContext finds devices with case folded ("t-28000"), takes Depth 200 from the column
    // default, and finds an option's description. The cache call below also stays silent on
    // stderr.
    LibraryContext library;
    EXPECT_EQ(library.GetDevice("Wideco", "W-1").Comment, "wide one");
    EXPECT_EQ(library.GetDevice("Twinco", "t-28000").Mod, "T-28000");
    EXPECT_EQ(library.GetDimensions("Twinco", "T-2").Depth, 200);
    EXPECT_EQ(library.GetOptionDescription("Twinco", "TO-27999"), std::optional<std::string>("card"));
    std::vector<DeviceCache> devices;
    std::vector<OptionCache> options;
    SqliteMethods::GetDatabaseCache(devices, options);
    EXPECT_EQ(GetCapturedStderr(), "");
    size_t twins = 0;
    // The cache holds all 28000 Twinco devices and all 28000 options, with values taken from the
    // column defaults.
    for (const DeviceCache& d : devices)
        twins += d.Manufacturer == "Twinco" && d.Comment == "twin";
    EXPECT_EQ(twins, 28000u);
    size_t cards = 0;
    for (const OptionCache& o : options)
        cards += o.Manufacturer == "Twinco" && o.Comment == "card";
    EXPECT_EQ(cards, 28000u);
}

// A file system that stalls once, on the first read of a page past the first
// one of a file whose name ends as armed: what a loaded machine or a file
// that left the page cache does to a query.
struct StallingVfs {
    // The default VFS at construction, which every call is forwarded to.
    static inline sqlite3_vfs* real = nullptr;
    // A copy of the real VFS with its own name, its own open function and a larger file size.
    static inline sqlite3_vfs vfs{};
    // One method table shared by every wrapped file, filled on the first successful open.
    static inline sqlite3_io_methods methods{};
    // A one-shot flag: the first watched read clears it, so only one read stalls, even if several
    // threads read at once.
    static inline std::atomic<bool> armed{false};
    // Only a file whose name ends with this text is watched.
    static inline std::string suffix;
    static inline std::chrono::milliseconds stall{0};

    struct File {
        // base is the first member, so the sqlite3_file pointer SQLite holds and the File are at
        // the same address, and the casts in the methods are valid.
        sqlite3_file base;  // first: SQLite sees this one
        sqlite3_file* inner;
        bool watched;
    };

    // SQLite allocates szOsFile bytes per file, which the constructor sets to sizeof(File) plus
    // the real VFS's size. The real file's state is placed right after the File.
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* file = reinterpret_cast<File*>(f);
        file->inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
        const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
        const std::string n = name ? name : "";
        file->watched = n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0;
        // When the real open leaves no methods, none are set on the wrapper either, so SQLite will
        // not call xClose on a file that was never opened.
        if (file->inner->pMethods == nullptr) {
            file->base.pMethods = nullptr;
            return rc;
        }
        // iVersion 0 marks the table as not yet built. The copy is capped at version 1, so SQLite
        // never calls the shared-memory or memory-map methods, which this table does not forward.
        if (methods.iVersion == 0) {
            methods = *file->inner->pMethods;
            methods.iVersion = std::min(methods.iVersion, 1);
            methods.xClose = [](sqlite3_file* f) {
                return inner(f)->pMethods->xClose(inner(f));
            };
            // Only a watched file stalls, and only on a read that does not start at offset 0. The
            // stall happens before the real read, so the read is delayed without being changed.
            methods.xRead = [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
                if (reinterpret_cast<File*>(f)->watched && offset > 0 && armed.exchange(false))
                    std::this_thread::sleep_for(stall);
                return inner(f)->pMethods->xRead(inner(f), buffer, amount, offset);
            };
            methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
                return inner(f)->pMethods->xWrite(inner(f), b, n, o);
            };
            methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
                return inner(f)->pMethods->xTruncate(inner(f), n);
            };
            methods.xSync = [](sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); };
            methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
                return inner(f)->pMethods->xFileSize(inner(f), n);
            };
            methods.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
            methods.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
            methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
                return inner(f)->pMethods->xCheckReservedLock(inner(f), r);
            };
            methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return inner(f)->pMethods->xFileControl(inner(f), op, arg);
            };
            methods.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
            methods.xDeviceCharacteristics = [](sqlite3_file* f) {
                return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
            };
        }
        file->base.pMethods = &methods;
        return rc;
    }

    // The real file stored in the wrapper.
    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

    StallingVfs(const std::string& fileSuffix, std::chrono::milliseconds howLong)
    {
        // The default VFS is copied, and then only the name, the version, the file size and xOpen
        // are changed.
        real = sqlite3_vfs_find(nullptr);
        vfs = *real;
        vfs.iVersion = std::min(real->iVersion, 3);
        vfs.zName = "stalling";
        vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        vfs.xOpen = &StallingVfs::open;
        suffix = fileSuffix;
        stall = howLong;
        armed = true;
        // The 1 registers the VFS as the default, so the library code's own opens pass through it
        // without being told.
        sqlite3_vfs_register(&vfs, 1);
    }
    ~StallingVfs()
    {
        // Unregistering restores the former default. Disarming keeps a stall from reaching a later
        // test if none happened.
        sqlite3_vfs_unregister(&vfs);
        armed = false;
    }
};

// A valid library whose first page read stalls for longer than any clock
// limit would allow (the machine busy, the file out of the page cache) is read
// whole all the same: the budget counts work, and a stalled query does none.
TEST_F(Library, AQueryStalledLongerThanAnyClockLimitIsStillAnswered)
{
    // 3000 models, and the first read past offset 0 of Stalled.xml waits 2.5 seconds.
    makeManyModels("Stalled", 3000);
    bool stopped = true;
    std::vector<std::string> models;
    {
        const StallingVfs stalling("/Stalled.xml", std::chrono::milliseconds(2500));
        models = SqliteMethods::ReturnList(libraryFile("Stalled").toStdString(), "SELECT Model FROM Group1", {},
                                           "Model", &stopped);
        // The flag is false once the stall has happened, so the test shows the read really waited.
        EXPECT_FALSE(StallingVfs::armed) << "the read did stall";
    }
    // Despite the wait, the query is not stopped and reads all 3000 models, since the budget
    // counts steps and a stalled query takes none.
    EXPECT_FALSE(stopped);
    EXPECT_EQ(models.size(), 3000u);
}

// A library of a few hundred thousand models is a valid file: it passes the
// checks and every reading of it reads it whole.
TEST_F(Library, AValidLibraryOfThreeHundredThousandModelsIsReadWhole)
{
    // 300000 models, built by SQLite in one statement.
    constexpr int kModels = 300000;
    makeManyModels("Large", kModels);
    EXPECT_EQ(SqliteMethods::LibraryFileProblem("Large"), "");
    const std::string path = libraryFile("Large").toStdString();
    bool stopped = true;
    EXPECT_EQ(SqliteMethods::ReturnList(path, "SELECT Model FROM Group1", {}, "Model", &stopped).size(),
              size_t(kModels));
    EXPECT_FALSE(stopped);
    QComboBox makers;
    makers.addItem("Large");
    QListView view;
    std::string problems;
    // The search reads every model: the hits of its pattern are the last ones.
    SqliteMethods::GetModelsFromAllDatabases("m29999", &makers, &view, &problems);
    EXPECT_EQ(viewTexts(view), QStringList({"M29999", "M299990", "M299991", "M299992", "M299993", "M299994",
                                            "M299995", "M299996", "M299997", "M299998", "M299999"}));
    EXPECT_EQ(problems, "");
    std::vector<DeviceCache> devices;
    std::vector<OptionCache> options;
    // The cache holds every one of the 300000 devices.
    SqliteMethods::GetDatabaseCache(devices, options);
    size_t large = 0;
    for (const DeviceCache& d : devices)
        large += d.Manufacturer == "Large";
    EXPECT_EQ(large, size_t(kModels));
    LibraryContext library;
    // Lookups through LibraryContext fold case ("m299999"), and the last option, OM300000, is
    // found.
    EXPECT_EQ(library.GetDevice("Large", "m299999").Comment, "model 299999");
    EXPECT_EQ(library.GetOptionDescription("Large", "OM300000"), std::optional<std::string>("card"));
}

// A value of the longest length is read; one byte more refuses the file, in
// words that name it, wherever the value is read.
TEST_F(Library, AValueOfTheLongestLengthIsReadAndOneByteMoreRefusesTheFile)
{
    // hex() of n zero bytes is 2n characters '0'.
    const std::string longest = "hex(zeroblob(" + std::to_string(kLongest / 2) + "))";
    // The comment in Longest is exactly kLongest characters. Longer appends one more '0'.
    makeLibrary("Longest", "INSERT INTO Full_Table VALUES ('', 'L-1', 'M', 'L-1', 'S', '', '', '0', '', '', '', '', " +
                               longest + ", '', '', '');");
    makeLibrary("Longer", "INSERT INTO Full_Table VALUES ('', 'L-1', 'M', 'L-1', 'S', '', '', '0', '', '', '', '', " +
                              longest + " || '0', '', '', '');");
    std::string problem;
    // The full length comes back, and `problem` is empty.
    EXPECT_EQ(SqliteMethods::ReadDevice("Longest", "L-1", problem).Comment.size(), size_t(kLongest));
    EXPECT_EQ(problem, "");

    // One byte over the limit, the device comes back as the default, and the problem names the
    // file.
    EXPECT_TRUE(SqliteMethods::ReadDevice("Longer", "L-1", problem).Mod.empty());
    const std::string said = "the file \"" + libraryFile("Longer").toStdString() +
                             "\" holds a value or row longer than 16 MiB, the longest the plug-in reads";
    EXPECT_NE(problem.find(said), std::string::npos) << problem;
    CaptureStderr();
    // LibraryContext writes the same words to stderr, and Longest can still be read through it
    // afterwards.
    LibraryContext library;
    EXPECT_TRUE(library.GetDevice("Longer", "L-1").Mod.empty());
    EXPECT_NE(GetCapturedStderr().find(said), std::string::npos);
    EXPECT_EQ(library.GetDevice("Longest", "L-1").Comment.size(), size_t(kLongest));
}

// A column added with a long default repeats it in every row without storing
// it: a small file whose rows would cost many times its size is not read past
// what one read may keep.
TEST_F(Library, RowsRepeatingALongDefaultAreNotKeptPastTheBound)
{
    // 10000 rows are stored with two columns, and then a column is added whose default is 16384
    // characters. Every row reads with that comment, 163840000 bytes in all, although the file
    // stays under 512 KiB.
    ASSERT_TRUE(dolvi::testlib::runSql(
        libraryFile("Defaults"),
        "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT);" + kOptions + kOptionsHard +
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000)"
            " INSERT INTO Full_Table SELECT 'Defaults', 'D' || x FROM c;"
            "ALTER TABLE Full_Table ADD COLUMN Comment TEXT DEFAULT '" +
            std::string(16384, 'd') + "';"));
    // The small size on disk is what makes the rows' cost many times the file's.
    EXPECT_LT(QFileInfo(libraryFile("Defaults")).size(), 512 * 1024);
    std::vector<DeviceCache> devices;
    std::vector<OptionCache> options;
    CaptureStderr();
    // The cache leaves out every Defaults device and says on stderr why the file is not read.
    SqliteMethods::GetDatabaseCache(devices, options);
    const std::string said = GetCapturedStderr();
    for (const DeviceCache& d : devices)
        EXPECT_NE(d.Manufacturer, "Defaults");
    EXPECT_NE(said.find("The library file \"" + libraryFile("Defaults").toStdString() +
                        "\" is not read: a query on it went past the work or the memory that a library of its size "
                        "needs."),
              std::string::npos)
        << said;
}

// The whole-file check runs once for a file as it is: its verdict is kept
// while the host runs, by path, size and time, and a changed file is checked
// again. A large file's check is announced first.
TEST_F(Library, TheWholeFileVerdictIsKeptUntilTheFileChanges)
{
    // Three values of 11 MiB: a file past the announcement size, each value
    // within the longest length.
    makeLibrary("Big", "CREATE TABLE Blobs (b); INSERT INTO Blobs VALUES (zeroblob(11534336)), (zeroblob(11534336)),"
                       " (zeroblob(11534336));");
    // The file holds three values of 11 × 1048576 bytes, 11534336 each.
    const std::string path = libraryFile("Big").toStdString();
    // The size in whole MiB, rounded down, as the notice prints it.
    const auto mib = QFileInfo(libraryFile("Big")).size() / (1024 * 1024);
    // No verdict is kept before the first check, so the notice announces the check with the file's
    // size.
    EXPECT_EQ(SqliteMethods::KnownLibraryProblem(path), std::nullopt);
    EXPECT_EQ(SqliteMethods::LibraryCheckNotice("Big"),
              "Checking the library file \"" + path + "\" (" + std::to_string(mib) + " MiB)");
    // After the check, the empty verdict is kept, and the notice is empty for this file. "Demo"
    // has no file, so there is nothing to announce.
    EXPECT_EQ(SqliteMethods::LibraryFileProblem("Big"), "");
    EXPECT_EQ(SqliteMethods::KnownLibraryProblem(path), std::optional<std::string>(""));
    EXPECT_EQ(SqliteMethods::LibraryCheckNotice("Big"), "") << "checked already";
    EXPECT_EQ(SqliteMethods::LibraryCheckNotice("Demo"), "") << "no such file";

    // Cut short, the file is another file: it is checked again, and its
    // verdict is kept for the search over all libraries.
    QFile cut(libraryFile("Big"));
    // Cutting three 4096-byte pages (12288 bytes) changes the file's size, so the kept verdict no
    // longer applies and KnownLibraryProblem gives nullopt.
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cut.resize(cut.size() - 4096 * 3));
    cut.close();
    EXPECT_EQ(SqliteMethods::KnownLibraryProblem(path), std::nullopt);
    // The cut file fails the check. Its verdict says the file cannot be read, and that verdict is
    // kept.
    const std::string verdict = SqliteMethods::LibraryFileProblem("Big");
    EXPECT_NE(verdict.find("\"" + path + "\" cannot be read: "), std::string::npos) << verdict;
    EXPECT_EQ(SqliteMethods::KnownLibraryProblem(path), std::optional<std::string>(verdict));
}

// The schema check: a table the product reads that is a view, a virtual table
// or has a generated column refuses the file, naming it and the table; the
// device groups are read tables too.
struct SchemaCase {
    // A short name for the case.
    const char* name;
    std::string sql;  // besides the three standard tables, or instead of one
    // The expected message after the lead, which names the file.
    std::string said;
};

void PrintTo(const SchemaCase& c, std::ostream* os) { *os << c.name; }

// Each case runs in a freshly installed library and builds its own Refused file.
class SchemaRefused : public Library, public ::testing::WithParamInterface<SchemaCase> {};

// The exact problem text is the lead plus the case's words. ReturnList refuses even "SELECT 1" on
// the file and writes the same words to stderr.
TEST_P(SchemaRefused, NamesTheFileAndTheTableAndReadsNothing)
{
    ASSERT_TRUE(dolvi::testlib::runSql(libraryFile("Refused"), GetParam().sql));
    const std::string lead = "The library file \"" + libraryFile("Refused").toStdString() + "\" cannot be read: its ";
    EXPECT_EQ(SqliteMethods::LibraryFileProblem("Refused"), lead + GetParam().said);
    bool stopped = false;
    CaptureStderr();
    EXPECT_TRUE(SqliteMethods::ReturnList(libraryFile("Refused").toStdString(), "SELECT 1", {}, "1", &stopped).empty());
    EXPECT_NE(GetCapturedStderr().find(lead + GetParam().said), std::string::npos);
}

// Every refusal message ends with this sentence.
const std::string kTail = "; a library keeps its devices and options in tables.";

// The cases are a VIRTUAL generated column in Full_Table, a STORED one in a replacement
// Options_Hard, an fts5 virtual group table, and a generated column in a group table. The last is
// a view named full_table in lower case: it still stands for Full_Table, and the message uses the
// name as stored.
INSTANTIATE_TEST_SUITE_P(
    Tables, SchemaRefused,
    ::testing::Values(
        SchemaCase{"GeneratedDeviceColumn",
                   "CREATE TABLE Full_Table (Manufacturer TEXT, Model TEXT, Comment TEXT GENERATED ALWAYS AS "
                   "(hex(zeroblob(1000))) VIRTUAL);" +
                       kOptions + kOptionsHard,
                   "Full_Table has a generated column (Comment), computed anew at every read, not a stored value" +
                       kTail},
        SchemaCase{"StoredGeneratedOptionColumn",
                   kFullTable + kOptions +
                       "CREATE TABLE Options_Hard (Model TEXT, OptName TEXT AS (upper(Model)) STORED);",
                   "Options_Hard has a generated column (OptName), computed anew at every read, not a stored value" +
                       kTail},
        SchemaCase{"VirtualGroup", kFullTable + kOptions + kOptionsHard + "CREATE VIRTUAL TABLE Cameras USING fts5(Model);",
                   "Cameras is a virtual table, not an ordinary table" + kTail},
        SchemaCase{"GeneratedGroupColumn",
                   kFullTable + kOptions + kOptionsHard + "CREATE TABLE Cameras (n INTEGER, Model AS ('M' || n));",
                   "Cameras has a generated column (Model), computed anew at every read, not a stored value" + kTail},
        SchemaCase{"EndlessDeviceView",
                   "CREATE VIEW full_table AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT "
                   "x AS Model FROM c;" +
                       kOptions + kOptionsHard,
                   "full_table is a view, not an ordinary table" + kTail}),
    [](const auto& info) { return std::string(info.param.name); });

// Tables no operation reads may be anything.
TEST_F(Library, TablesThatAreNeverReadAreNotChecked)
{
    // Options_Backup has a generated column, Everything is a view, and Kept is a trigger, yet the
    // file passes. Options_Backup is one of the tables the group listing leaves out.
    makeLibrary("Backups", "CREATE TABLE Options_Backup (Model TEXT, Big AS (hex(zeroblob(100))));"
                           "CREATE VIEW Everything AS SELECT * FROM Full_Table;"
                           "CREATE TRIGGER Kept AFTER INSERT ON Full_Table BEGIN SELECT 1; END;");
    EXPECT_EQ(SqliteMethods::LibraryFileProblem("Backups"), "");
}

// The search over all libraries checks each file's schema and uses the kept
// verdict of the whole-file check, never checking a whole file itself; each
// refused file is said once while the host runs, not at every key.
TEST_F(Library, SearchOverAllLibrariesSaysEachRefusedFileOnce)
{
    // Viewed's Full_Table is a view, which the schema check refuses without reading the whole
    // file.
    ASSERT_TRUE(dolvi::testlib::runSql(libraryFile("Viewed"),
                                       "CREATE VIEW Full_Table AS SELECT 'V-1' AS Model;" + kOptions + kOptionsHard));
    // Damaged past its schema: a page in the middle overwritten.
    makeManyModels("Damaged", 3000);
    // One 4096-byte block near the middle is overwritten with 0xFF bytes. The offset is half the
    // size rounded down to a multiple of 4096; a file of 1000000 bytes would be hit at 499712.
    QFile damage(libraryFile("Damaged"));
    ASSERT_TRUE(damage.open(QIODevice::ReadWrite));
    ASSERT_TRUE(damage.seek(damage.size() / 2 / 4096 * 4096));
    ASSERT_EQ(damage.write(QByteArray(4096, '\xff')), 4096);
    damage.close();
    QComboBox makers;
    for (const char* maker : {"Damaged", "Vireo", "Viewed"})
        makers.addItem(maker);
    QListView view;
    std::string problems;
    // Not checked yet: the search reads what it can of the damaged file.
    SqliteMethods::GetModelsFromAllDatabases("M1", &makers, &view, &problems);
    const std::string viewed = "The library file \"" + libraryFile("Viewed").toStdString() +
                               "\" cannot be read: its Full_Table is a view, not an ordinary table" + kTail;
    EXPECT_EQ(problems, viewed);
    EXPECT_EQ(SqliteMethods::KnownLibraryProblem(libraryFile("Damaged").toStdString()), std::nullopt)
        << "the search checks no whole file";

    // Checking Damaged explicitly keeps its verdict. The next search reports that verdict alone,
    // since Viewed has already been reported. Each listed row's UserRole is "Vireo", so no model
    // of Damaged is listed.
    const std::string damaged = SqliteMethods::LibraryFileProblem("Damaged");
    ASSERT_NE(damaged, "");
    SqliteMethods::GetModelsFromAllDatabases("M", &makers, &view, &problems);
    EXPECT_EQ(problems, damaged);
    for (int row = 0; row < view.model()->rowCount(); ++row)
        EXPECT_EQ(view.model()->index(row, 0).data(Qt::UserRole).toString(), "Vireo");
    // A third search reports nothing: each refused file is reported only on the first search that
    // meets it, and `problems` holds only that search's new messages.
    SqliteMethods::GetModelsFromAllDatabases("MX", &makers, &view, &problems);
    EXPECT_EQ(problems, "") << "said once";
}

}  // namespace

}  // namespace test_sqlitelibrary

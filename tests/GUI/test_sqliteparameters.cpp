// The shared parameters database and project databases: statement helpers,
// parameter readers, the assignment tables and their guards, kits.
#include "GUI/SqliteMethods/sqlitemethods.h"

#include "demolibrary.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_sqliteparameters {

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

const char* const kProjectParameters =
    "CREATE TABLE IF NOT EXISTS Parameters (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter VARCHAR(200));";
const char* const kProjectDevices =
    "CREATE TABLE IF NOT EXISTS Devices (id INTEGER PRIMARY KEY AUTOINCREMENT, sysname STRING, manufacturer STRING, "
    "model STRING, value STRING, parameter INTEGER, FOREIGN KEY(parameter) REFERENCES Parameters(id));";

// A fresh folder for project files, and the demo library's shared file.
class Databases : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The demo library must install before anything reads `shared_`. An `ASSERT` failing in
        // `SetUp` skips the test body.
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
        // `QTemporaryDir` can fail to create its folder. When valid, the folder and every file the
        // test put in it are removed when the fixture is destroyed.
        ASSERT_TRUE(dir_.isValid());
        // Read once per test. The first test pins it to the library folder plus
        // "/Parameters.sqlite3".
        shared_ = SqliteMethods::ParametersDatabasePath();
    }
    // Only builds a path; nothing is created. SQLite creates the file on first open, and only when
    // its folder exists, which the "no/dir" paths in later tests rely on.
    std::string file(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }
    std::string project() const { return file("DolviParameters.sqlite3"); }
    // Creates Parameters before Devices, the table whose parameter column names it. An `ASSERT`
    // failing here returns from this helper only, so the calling test keeps running.
    void makeProject()
    {
        ASSERT_TRUE(SqliteMethods::RunQuery(project(), kProjectParameters));
        ASSERT_TRUE(SqliteMethods::RunQuery(project(), kProjectDevices));
    }

    // Owned by the fixture, so each test starts with an empty folder.
    QTemporaryDir dir_;
    std::string shared_;
};

TEST_F(Databases, DemoParametersFileHoldsTemplatesKitAndParameters)
{
    // The shared database lives directly in the library folder installed by `SetUp`.
    EXPECT_EQ(shared_, dolvi::testlib::libraryFolder().toStdString() + "/Parameters.sqlite3");

    // An empty filter returns every template row, in table order.
    const auto templates = SqliteMethods::LoadDeviceAssignments(shared_, "");
    ASSERT_EQ(templates.size(), 4u);
    EXPECT_EQ(templates[0].Family, "Mounting");
    EXPECT_EQ(templates[0].Manufacturer, "Vireo");
    EXPECT_EQ(templates[0].Model, "VD-55Q");
    EXPECT_EQ(templates[0].Description, "Tilting wall bracket");

    const auto kits = SqliteMethods::ReturnKits(shared_, "SELECT * FROM Kits");
    ASSERT_EQ(kits.size(), 1u);
    EXPECT_EQ(kits[0].id, "1");
    EXPECT_EQ(kits[0].kit_title, "Small meeting room");
    EXPECT_EQ(kits[0].kit_version, "1.0");

    // The bound form: `?1` takes the kit id read just above, here "1".
    const auto devices = SqliteMethods::ReturnKitDevices(shared_, "SELECT * FROM KitsDevices WHERE kit_id=?1", {kits[0].id});
    ASSERT_EQ(devices.size(), 5u);
    EXPECT_EQ(devices[2].manufacturer, "Altamira Audio");
    EXPECT_EQ(devices[2].model, "AX-1608");
    EXPECT_EQ(devices[2].quantity, "1");
    EXPECT_EQ(devices[2].kit_id, "1");
    // The reader leaves `state` empty and `placed` at 0 for these rows.
    EXPECT_EQ(devices[2].state, "");
    EXPECT_EQ(devices[2].placed, 0);
    // Every kit device must be known to the device lookup (empty path, "Full_Table"): the lookup's
    // `Mod` must come back equal to the kit row's model.
    for (const auto& d : devices)
        EXPECT_EQ(SqliteMethods::GetDeviceInfo("", "Full_Table", d.manufacturer, d.model).Mod, d.model);

    // The kit id is spliced into the text here rather than bound, which the bare form accepts.
    const auto extra = SqliteMethods::ReturnKitAdditional(shared_, "SELECT * FROM KitsAdditional WHERE kit_id='1'");
    ASSERT_EQ(extra.size(), 2u);
    EXPECT_EQ(extra[0].description, "HDMI cable 2 m");
    EXPECT_EQ(extra[0].quantity, "2");

    // Parameters of one device, matched by manufacturer and model through two bound values.
    const auto params = SqliteMethods::ReturnParameters(
        shared_, "SELECT * FROM Devices WHERE manufacturer = ?1 AND model = ?2", {"Vireo", "VD-55Q"});
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].name, "Weight, kg");
    EXPECT_EQ(params[0].value, "17.5");
    // Rows keep the Devices table's order. Each row also carries the manufacturer of its Devices
    // row.
    EXPECT_EQ(params[2].name, "Heat dissipation, BTU/h");
    EXPECT_EQ(params[2].manufacturer, "Vireo");

    // `names` lists every Parameters name in order. `idsByName` maps a name to its id, and
    // `valuesById` maps an id to this device's value.
    const AllParametersResult all = SqliteMethods::GetAllParameters(QString::fromStdString(shared_), "Altamira Audio",
                                                                    "AX-1608");
    EXPECT_EQ(all.names, (QList<QString>{"Weight, kg", "Warranty, years", "Heat dissipation, BTU/h"}));
    EXPECT_EQ(all.valuesById.value(all.idsByName.value("Warranty, years")), "5");
    // A parameter this device has no Devices row for is absent from `valuesById`; it is not
    // present with an empty value.
    EXPECT_FALSE(all.valuesById.contains(all.idsByName.value("Heat dissipation, BTU/h")));
}

// Without bound values, `RunQuery` runs the statements of one text in order and stops at the first
// that fails.
TEST_F(Databases, RunQueryRunsEveryStatementUntilTheFirstFailure)
{
    EXPECT_TRUE(SqliteMethods::RunQuery(file("a.db"), "CREATE TABLE t (a); INSERT INTO t VALUES (1);"));
    // `ReturnValue` gives the first column of the first row as text.
    EXPECT_EQ(SqliteMethods::ReturnValue(file("a.db"), "SELECT count(*) FROM t"), "1");

    CaptureStderr();
    // The first statement fails, so the second insert never runs: the count stays at 1 and the
    // call returns false.
    EXPECT_FALSE(SqliteMethods::RunQuery(file("a.db"), "INSERT INTO nope VALUES (1); INSERT INTO t VALUES (2);"));
    const std::string err = GetCapturedStderr();
    // The exact error form: "SQLite Error: ", SQLite's own message, then a newline.
    EXPECT_EQ(err, "SQLite Error: no such table: nope\n");
    EXPECT_EQ(SqliteMethods::ReturnValue(file("a.db"), "SELECT count(*) FROM t"), "1");

    // A folder that does not exist makes the open fail, and the call returns false.
    EXPECT_FALSE(SqliteMethods::RunQuery(file("missing-dir/a.db"), "CREATE TABLE t (a);"));
}

TEST_F(Databases, ReturnValueGivesTheFirstColumnOrEmptyText)
{
    ASSERT_TRUE(SqliteMethods::RunQuery(file("v.db"), "CREATE TABLE t (a, b); INSERT INTO t VALUES (NULL, 'x');"));
    // A NULL in the first column reads as empty text, exactly like the no-row case below.
    EXPECT_EQ(SqliteMethods::ReturnValue(file("v.db"), "SELECT a FROM t"), "");
    EXPECT_EQ(SqliteMethods::ReturnValue(file("v.db"), "SELECT b FROM t WHERE b = 'y'"), "");
    // `count(*)` always returns a row, so a failed match reads "0" here, not "".
    EXPECT_EQ(SqliteMethods::ReturnValue(file("v.db"), "SELECT count(*) FROM t WHERE b = ?1", {"y"}), "0");
    EXPECT_EQ(SqliteMethods::ReturnValue(file("v.db"), "SELECT b FROM t"), "x");
    // A syntax error gives "" too; nothing is thrown. Callers cannot tell a failure from a missing
    // row by the result.
    EXPECT_EQ(SqliteMethods::ReturnValue(file("v.db"), "SELECT nonsense FROM"), "");
    // Two values for one placeholder: the count of values must match what the statement takes, or
    // it is not run.
    EXPECT_EQ(SqliteMethods::ReturnValue(file("v.db"), "SELECT b FROM t WHERE b = ?1", {"x", "extra"}), "")
        << "a statement that does not take the values runs not at all";
}

// A value from outside holding quotes, '?' and ';' is stored and read back as it
// is, and never runs as SQL.
TEST_F(Databases, OutsideValuesAreBoundAndRunNoExtraStatement)
{
    makeProject();
    // Holds a quote, a semicolon, two SQL statements, a comment marker and a '?'. Each must
    // survive binding as plain text.
    const std::string hostile = "x'); DELETE FROM Devices; DROP TABLE Parameters; --?;";
    // Bound through `?1`, so the whole string is stored as one value.
    ASSERT_TRUE(SqliteMethods::RunQuery(project(), "INSERT INTO Parameters (parameter) VALUES (?1)", {hostile}));
    // Found again by the same bound value. The id is "1" because this is the first row of a fresh
    // AUTOINCREMENT table.
    const std::string id = SqliteMethods::ReturnValue(project(), "SELECT id FROM Parameters WHERE parameter = ?1", {hostile});
    ASSERT_EQ(id, "1");
    // The id goes in as text "1"; the INTEGER column's affinity stores it as the number 1, so name
    // lookups by id still match.
    ASSERT_TRUE(SqliteMethods::RunQuery(
        project(), "INSERT INTO Devices (sysname, manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4, ?5);",
        {"DSP'1", "Altamira Audio", "AX-1608", hostile, id}));
    ASSERT_TRUE(SqliteMethods::RunQuery(
        project(), "INSERT INTO Devices (sysname, manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4, ?5);",
        {"DSP2", "Altamira Audio", "AX-1608", "plain", id}));

    // Three bound values, one holding a quote, select exactly the first Devices row.
    const auto attributes = SqliteMethods::ReturnProjectAttributes(
        project(), "SELECT * FROM Devices WHERE manufacturer = ?1 AND model = ?2 AND sysname = ?3",
        {"Altamira Audio", "AX-1608", "DSP'1"});
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].value, hostile);
    // The name comes from Parameters by the row's parameter id, so it is the stored hostile text
    // too.
    EXPECT_EQ(attributes[0].name, hostile);
    EXPECT_EQ(attributes[0].sysname, "DSP'1");
    // Still two rows: the DELETE inside the value never ran.
    EXPECT_EQ(SqliteMethods::ReturnValue(project(), "SELECT count(*) FROM Devices"), "2");

    // A text of several statements is refused by the bound form: nothing runs.
    CaptureStderr();
    EXPECT_FALSE(SqliteMethods::RunQuery(project(), "UPDATE Devices SET value = ?1; DELETE FROM Devices;", {"v"}));
    EXPECT_NE(GetCapturedStderr().find("SQLite Error: "), std::string::npos);
    // The refusal covers the first statement as well: no row took the value 'v'.
    EXPECT_EQ(SqliteMethods::ReturnValue(project(), "SELECT count(*) FROM Devices WHERE value = 'v'"), "0");
    EXPECT_EQ(SqliteMethods::ReturnValue(project(), "SELECT count(*) FROM Devices"), "2");
    // A trailing comment and a lone semicolon do not count as a second statement. Only the DSP2
    // row is updated, so the count below is 1.
    EXPECT_TRUE(SqliteMethods::RunQuery(project(), "UPDATE Devices SET value = ?1 WHERE sysname = ?2; -- note\n ;",
                                        {"v", "DSP2"}));
    EXPECT_EQ(SqliteMethods::ReturnValue(project(), "SELECT count(*) FROM Devices WHERE value = 'v'"), "1");

    // The readers that take a whole text run its first statement only.
    SqliteMethods::ReturnValue(project(), "SELECT 1; DELETE FROM Devices;");
    // Results are ignored; only the table counts that follow matter.
    SqliteMethods::ReturnParameters(project(), "SELECT * FROM Devices; DELETE FROM Devices;");
    SqliteMethods::ReturnKits(project(), "SELECT * FROM Parameters; DROP TABLE Parameters;");
    // Both counts unchanged show that neither the trailing DELETE nor the DROP ran.
    EXPECT_EQ(SqliteMethods::ReturnValue(project(), "SELECT count(*) FROM Devices"), "2");
    EXPECT_EQ(SqliteMethods::ReturnValue(project(), "SELECT count(*) FROM Parameters"), "1");

    // The project form also matches on sysname. Its values are keyed by parameter id, here "1".
    const AllParametersResult all =
        SqliteMethods::GetAllProjectAttributes(QString::fromStdString(project()), "Altamira Audio", "AX-1608", "DSP'1");
    EXPECT_EQ(all.valuesById.value("1"), QString::fromStdString(hostile));
    EXPECT_EQ(all.names, QList<QString>{QString::fromStdString(hostile)});
}

// The bound readers take exactly one statement, as the bound RunQuery does: a
// text holding more is refused and none of it runs. The bare forms keep running
// the first statement of a text.
TEST_F(Databases, BoundReadersRefuseATextOfSeveralStatements)
{
    makeProject();
    // One unbound text sets up a parameter row and three kit tables of TEXT columns, with one row
    // each, all linked to kit "1".
    ASSERT_TRUE(SqliteMethods::RunQuery(
        project(), "INSERT INTO Parameters (parameter) VALUES ('Room');"
                   "CREATE TABLE Kits (id TEXT, kit_title TEXT, kit_version TEXT);"
                   "CREATE TABLE KitsDevices (id TEXT, kit_id TEXT, manufacturer TEXT, model TEXT, quantity TEXT);"
                   "CREATE TABLE KitsAdditional (id TEXT, kit_id TEXT, description TEXT, quantity TEXT);"
                   "INSERT INTO Kits VALUES ('1', 'Room', '1');"
                   "INSERT INTO KitsDevices VALUES ('1', '1', 'Vireo', 'VD-55Q', '2');"
                   "INSERT INTO KitsAdditional VALUES ('1', '1', 'Cable', '4');"));
    // Builds an unbound count query; the table names passed are fixed words in this test.
    auto count = [&](const char* table) {
        return SqliteMethods::ReturnValue(project(), std::string("SELECT count(*) FROM ") + table);
    };

    CaptureStderr();
    // Refused before running, so "" comes back, although the first statement alone would give "1".
    EXPECT_EQ(SqliteMethods::ReturnValue(project(), "SELECT id FROM Parameters WHERE parameter = ?1; DELETE FROM Parameters;",
                                         {"Room"}),
              "");
    EXPECT_TRUE(SqliteMethods::ReturnKits(project(), "SELECT * FROM Kits WHERE id = ?1; DELETE FROM Kits;", {"1"}).empty());
    EXPECT_TRUE(SqliteMethods::ReturnKitDevices(project(), "SELECT * FROM KitsDevices WHERE kit_id = ?1; DELETE FROM Kits;",
                                                {"1"})
                    .empty());
    EXPECT_TRUE(SqliteMethods::ReturnKitAdditional(
                    project(), "SELECT * FROM KitsAdditional WHERE kit_id = ?1; DROP TABLE Parameters;", {"1"})
                    .empty());
    const std::string errors = GetCapturedStderr();
    // Counts each refusal message once. The search restarts one character past the last hit, so a
    // match is never counted twice.
    size_t refusals = 0;
    for (size_t at = errors.find("one statement per call"); at != std::string::npos;
         at = errors.find("one statement per call", at + 1))
        ++refusals;
    // Four refusals, one from each bound reader call above.
    EXPECT_EQ(refusals, 4u) << errors;
    // Neither the DELETE nor the DROP in the refused texts ran.
    EXPECT_EQ(count("Parameters"), "1");
    EXPECT_EQ(count("Kits"), "1");

    // One statement followed only by blanks, semicolons or a comment is one statement.
    EXPECT_EQ(SqliteMethods::ReturnValue(project(), "SELECT id FROM Parameters WHERE parameter = ?1; -- note\n ;", {"Room"}),
              "1");
    // A single trailing semicolon is accepted by the bound form.
    EXPECT_EQ(SqliteMethods::ReturnKits(project(), "SELECT * FROM Kits WHERE id = ?1;", {"1"}).size(), 1u);
    EXPECT_EQ(SqliteMethods::ReturnKitDevices(project(), "SELECT * FROM KitsDevices WHERE kit_id = ?1", {"1"}).size(), 1u);
    EXPECT_EQ(SqliteMethods::ReturnKitAdditional(project(), "SELECT * FROM KitsAdditional WHERE kit_id = ?1", {"1"}).size(),
              1u);

    // The bare forms run the first statement and leave the rest.
    EXPECT_EQ(SqliteMethods::ReturnValue(project(), "SELECT count(*) FROM Kits; DELETE FROM Kits;"), "1");
    // Each bare form returns the single kit row and leaves the trailing DELETE unrun.
    EXPECT_EQ(SqliteMethods::ReturnKits(project(), "SELECT * FROM Kits; DELETE FROM Kits;").size(), 1u);
    EXPECT_EQ(SqliteMethods::ReturnKitDevices(project(), "SELECT * FROM KitsDevices; DELETE FROM Kits;").size(), 1u);
    EXPECT_EQ(SqliteMethods::ReturnKitAdditional(project(), "SELECT * FROM KitsAdditional; DELETE FROM Kits;").size(), 1u);
    // Kits still holds its row after four texts that each ended in DELETE FROM Kits.
    EXPECT_EQ(count("Kits"), "1");
}

TEST_F(Databases, ParameterWithoutANameRowHasAnEmptyName)
{
    makeProject();
    // The second device row names parameter id 9, which has no Parameters row. The insert still
    // succeeds, so the reference is not enforced on this connection.
    ASSERT_TRUE(SqliteMethods::RunQuery(project(), "INSERT INTO Parameters (parameter) VALUES ('Room');"
                                                   "INSERT INTO Devices (manufacturer, model, value, parameter) VALUES "
                                                   "('M', 'X', 'a', 1), ('M', 'X', 'b', 9);"));
    const auto params = SqliteMethods::ReturnParameters(project(), "SELECT * FROM Devices WHERE manufacturer = 'M'");
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].name, "Room");
    // A missing name reads as empty text; the row is still returned with its own value.
    EXPECT_EQ(params[1].name, "");
    EXPECT_EQ(params[1].value, "b");
}

// The readers look each parameter id up once and find the columns by name
// once per statement: every row still gets the name of its own id (ids
// repeated, interleaved, unknown, given as text), a column the statement lacks
// reads as "", the first of two columns of one name is read, and a file
// without a Parameters table gives every row with an empty name.
TEST_F(Databases, ReadersNameEveryRowByItsOwnIdAndColumnsByName)
{
    makeProject();
    // Parameter ids per row are 1, 2, 1, 9, '2' as text, and 2. Ids repeat and interleave, 9 names
    // no row, and the text '2' is stored as the integer 2.
    ASSERT_TRUE(SqliteMethods::RunQuery(
        project(), "INSERT INTO Parameters (parameter) VALUES ('Room'), ('Colour');"
                   "INSERT INTO Devices (sysname, manufacturer, model, value, parameter) VALUES "
                   "('S1', 'M', 'X', 'a', 1), ('S2', 'M', 'X', 'b', 2), ('S1', 'M', 'Y', 'c', 1), "
                   "('S3', 'M', 'X', 'd', 9), ('S2', 'N', 'X', 'e', '2'), ('S4', 'M', 'X', 'f', 2);"));
    const auto attributes = SqliteMethods::ReturnProjectAttributes(project(), "SELECT * FROM Devices ORDER BY id");
    ASSERT_EQ(attributes.size(), 6u);
    // Each row reads as sysname, manufacturer, model, value, name. Id 9 gives an empty name, and
    // the text '2' still gives "Colour".
    const std::vector<std::vector<std::string>> expected = {
        {"S1", "M", "X", "a", "Room"}, {"S2", "M", "X", "b", "Colour"}, {"S1", "M", "Y", "c", "Room"},
        {"S3", "M", "X", "d", ""},     {"S2", "N", "X", "e", "Colour"}, {"S4", "M", "X", "f", "Colour"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const ProjectAttribute& a = attributes[i];
        EXPECT_EQ((std::vector<std::string>{a.sysname, a.manufacturer, a.model, a.value, a.name}), expected[i])
            << "row " << i;
    }

    // `ReturnParameters` must agree with the project reader on every row, minus sysname.
    const auto parameters = SqliteMethods::ReturnParameters(project(), "SELECT * FROM Devices ORDER BY id");
    ASSERT_EQ(parameters.size(), 6u);
    for (size_t i = 0; i < expected.size(); ++i) {
        const Parameter& p = parameters[i];
        EXPECT_EQ((std::vector<std::string>{p.manufacturer, p.model, p.value, p.name}),
                  (std::vector<std::string>{expected[i][1], expected[i][2], expected[i][3], expected[i][4]}))
            << "row " << i;
    }

    // The statement has two columns named value, "b" and then "later", and has no sysname,
    // manufacturer or model columns.
    const auto bare = SqliteMethods::ReturnProjectAttributes(
        project(), "SELECT value, parameter, 'later' AS value FROM Devices WHERE id = 2");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].value, "b") << "the first column of the name";
    EXPECT_EQ(bare[0].name, "Colour");
    EXPECT_EQ(bare[0].sysname + bare[0].manufacturer + bare[0].model, "") << "columns the statement lacks";

    // With Parameters dropped, the readers still return every Devices row instead of failing.
    ASSERT_TRUE(SqliteMethods::RunQuery(project(), "DROP TABLE Parameters;"));
    const auto nameless = SqliteMethods::ReturnProjectAttributes(project(), "SELECT * FROM Devices ORDER BY id");
    ASSERT_EQ(nameless.size(), 6u);
    for (const ProjectAttribute& a : nameless)
        EXPECT_EQ(a.name, "") << a.value;
    EXPECT_EQ(nameless[5].value, "f");
}

TEST_F(Databases, AllParametersListRepeatedNamesAndKeepTheLaterId)
{
    // Only Parameters exists here; Devices is added later in the test.
    ASSERT_TRUE(SqliteMethods::RunQuery(project(), kProjectParameters));
    // 'Room' is inserted twice and gets ids 1 and 3; 'Colour' gets id 2.
    ASSERT_TRUE(SqliteMethods::RunQuery(project(), "INSERT INTO Parameters (parameter) VALUES ('Room'), ('Colour'), ('Room');"));
    const QString path = QString::fromStdString(project());
    AllParametersResult r = SqliteMethods::GetAllParameters(path, "", "");
    // `names` keeps both 'Room' entries in insertion order. `idsByName` holds the later id, 3, for
    // the repeated name.
    EXPECT_EQ(r.names, (QList<QString>{"Room", "Colour", "Room"}));
    EXPECT_EQ(r.idsByName.value("Room"), "3");
    // Without a Devices table the values are just empty, while `names` is still filled.
    EXPECT_TRUE(r.valuesById.isEmpty()) << "no Devices table";

    ASSERT_TRUE(SqliteMethods::RunQuery(project(), kProjectDevices));
    // The doubled quotes make the stored texts S'1, O'Brien and M'1. Two of those rows share
    // parameter 3, with 'quoted' before 'later'; the unquoted row is a near miss.
    ASSERT_TRUE(SqliteMethods::RunQuery(
        project(), "INSERT INTO Devices (sysname, manufacturer, model, value, parameter) VALUES "
                   "('S''1', 'O''Brien', 'M''1', 'quoted', 3), ('S1', 'OBrien', 'M1', 'plain', 3),"
                   "('S''1', 'O''Brien', 'M''1', 'later', 3);"));
    r = SqliteMethods::GetAllProjectAttributes(path, "O'Brien", "M'1", "S'1");
    // For one id, the later Devices row overwrites the earlier one. The quoted arguments match
    // their own rows only, never the unquoted near miss.
    EXPECT_EQ(r.valuesById.value("3"), "later");
    r = SqliteMethods::GetAllParameters(path, "O'Brien", "M'1");
    // Without sysname, the same two rows match and the later one wins again.
    EXPECT_EQ(r.valuesById.value("3"), "later");

    // An unopenable path gives an empty result, and the open does not create the missing folder.
    const AllParametersResult none = SqliteMethods::GetAllParameters(QString::fromStdString(file("no/dir/x.db")), "a", "b");
    EXPECT_TRUE(none.names.isEmpty());
    EXPECT_TRUE(none.idsByName.isEmpty());
    EXPECT_FALSE(QDir(dir_.path() + "/no").exists());
}

// One guard function, the table it manages, and three schemas that probe how it reacts to a table
// that is already there.
struct GuardCase {
    const char* name;
    // Returns nothing; its results are seen in standard output, standard error and the file's
    // `sqlite_master`.
    void (*guard)(const std::string&);
    const char* table;
    // Every schema string is run as given, so each needs its own trailing semicolon.
    const char* wrongTable;  // lacks a required column
    const char* wrongType;   // a required column of another type
    // For this schema the guard still reports all required columns present, so Family is not among
    // the columns it checks.
    const char* withoutFamily;
};

// Lets GoogleTest print a case by its name in failure messages instead of dumping raw bytes.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

// The first case pairs `CheckIfTableExistsDeviceAssignments` with the table Assignments, and the
// second pairs `CheckIfTableExistsAssignments` with EquipmentAssignments. The wrong-type schemas
// use VARCHAR(250) and STRING where TEXT is required.
const GuardCase guardCases[] = {
    {"DeviceAssignments", &SqliteMethods::CheckIfTableExistsDeviceAssignments, "Assignments",
     "CREATE TABLE Assignments (Family TEXT, Manufacturer TEXT, Model TEXT);",
     "CREATE TABLE Assignments (Family TEXT, Manufacturer VARCHAR(250), Model TEXT, Description TEXT);",
     "CREATE TABLE Assignments (Manufacturer TEXT, Model TEXT, Description TEXT);"},
    {"Assignments", &SqliteMethods::CheckIfTableExistsAssignments, "EquipmentAssignments",
     "CREATE TABLE EquipmentAssignments (Family TEXT, Quantity TEXT);",
     "CREATE TABLE EquipmentAssignments (Family TEXT, Description TEXT, Quantity STRING);",
     "CREATE TABLE EquipmentAssignments (Description TEXT, Quantity TEXT);"},
};

class TableGuards : public Databases, public ::testing::WithParamInterface<GuardCase> {
protected:
    // Runs the guard on path; returns what it wrote to standard output and error.
    std::pair<std::string, std::string> guard(const std::string& path)
    {
        // Both streams are captured around the one guard call. The returned pair is {standard
        // output, standard error}.
        CaptureStdout();
        CaptureStderr();
        GetParam().guard(path);
        std::string err = GetCapturedStderr();
        return {GetCapturedStdout(), err};
    }
    std::string table() const { return GetParam().table; }
};

TEST_P(TableGuards, CreateTheTableOnceThenReportItExists)
{
    // The first run on a new file creates the table and writes nothing to standard error.
    auto [out, err] = guard(file("new.sqlite3"));
    EXPECT_EQ(out, "Table '" + table() + "' has been created.\nAll required columns are present.\n");
    EXPECT_EQ(err, "");
    std::tie(out, err) = guard(file("new.sqlite3"));
    EXPECT_EQ(out, "Table '" + table() + "' already exists.\nAll required columns are present.\n");
    // `sqlite_master` keeps the CREATE text as issued, so this pins the exact statement, with no
    // space after each comma. The table name picks which statement applies.
    EXPECT_EQ(SqliteMethods::ReturnValue(file("new.sqlite3"), "SELECT sql FROM sqlite_master WHERE name = ?1", {table()}),
              table() == "Assignments"
                  ? "CREATE TABLE Assignments (Family TEXT,Manufacturer TEXT,Model TEXT,Description TEXT)"
                  : "CREATE TABLE EquipmentAssignments (Family TEXT,Description TEXT,Quantity TEXT)");
}

TEST_P(TableGuards, ReportMissingOrMistypedColumnsAndLeaveTheTable)
{
    // For each schema: start from a fresh file (removing a missing file is harmless), create the
    // bad table, then run the guard.
    for (const char* create : {GetParam().wrongTable, GetParam().wrongType}) {
        QFile::remove(QString::fromStdString(file("t.sqlite3")));
        ASSERT_TRUE(SqliteMethods::RunQuery(file("t.sqlite3"), create));
        const auto [out, err] = guard(file("t.sqlite3"));
        EXPECT_EQ(out, "Table '" + table() + "' already exists.\nSome required columns are missing or have wrong types.\n")
            << create;
        // The stored CREATE text lacks the trailing semicolon, hence the appended ";". An
        // unchanged schema shows the guard neither drops nor alters the table.
        EXPECT_EQ(SqliteMethods::ReturnValue(file("t.sqlite3"), "SELECT sql FROM sqlite_master WHERE name = ?1", {table()}) + ";",
                  create);
    }
    QFile::remove(QString::fromStdString(file("t.sqlite3")));
    // The last file holds the schema without Family, checked after both bad schemas.
    ASSERT_TRUE(SqliteMethods::RunQuery(file("t.sqlite3"), GetParam().withoutFamily));
    EXPECT_EQ(guard(file("t.sqlite3")).first,
              "Table '" + table() + "' already exists.\nAll required columns are present.\n");
}

TEST_P(TableGuards, ReportAFileThatCannotBeOpenedOrWritten)
{
    // A failed open reports on standard error only and prints no table status.
    auto [out, err] = guard(file("no/such/dir/x.sqlite3"));
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Error opening database: unable to open database file\n");

    // Not a SQLite file. The open itself succeeds, and the failure only shows once the guard tries
    // to create its table.
    ASSERT_TRUE(dolvi::testlib::writeFile(QString::fromStdString(file("junk.sqlite3")), "not a database at all......"));
    std::tie(out, err) = guard(file("junk.sqlite3"));
    // After the failed create the guard still prints a column verdict, but without any "already
    // exists" or "has been created" line.
    EXPECT_EQ(err, "Failed to create table.\n");
    EXPECT_EQ(out, "Some required columns are missing or have wrong types.\n");
}

// Test names end in the case name, for example "/DeviceAssignments", instead of an index.
INSTANTIATE_TEST_SUITE_P(Tables, TableGuards, ::testing::ValuesIn(guardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Databases, LoaderOnATableWithoutItsColumnReportsTheQueryError)
{
    // An Assignments table with no Description column.
    ASSERT_TRUE(SqliteMethods::RunQuery(file("p.sqlite3"), "CREATE TABLE Assignments (Family TEXT, Manufacturer TEXT, Model TEXT);"));
    CaptureStderr();
    EXPECT_TRUE(SqliteMethods::LoadDeviceAssignments(file("p.sqlite3"), "").empty());
    // The loader selects Description by name, so SQLite's message comes through after "Query
    // error: ".
    EXPECT_EQ(GetCapturedStderr(), "Query error: no such column: Description\n");
    CaptureStderr();
    EXPECT_TRUE(SqliteMethods::LoadAssignments(file("p.sqlite3"), "x").empty());
    // `LoadAssignments` reads EquipmentAssignments, which this file lacks.
    EXPECT_EQ(GetCapturedStderr(), "Query error: no such table: EquipmentAssignments\n");
    CaptureStderr();
    EXPECT_TRUE(SqliteMethods::LoadAssignments(file("no/dir/p.sqlite3"), "").empty());
    // The loaders' open error starts "Error opening DB:", unlike the guards' "Error opening
    // database:".
    EXPECT_EQ(GetCapturedStderr(), "Error opening DB: unable to open database file\n");
}

TEST_F(Databases, AssignmentFiltersMatchAnywhereIgnoringAsciiCase)
{
    // Both guards create their tables in the same file; their status lines are captured and
    // discarded.
    CaptureStdout();
    SqliteMethods::CheckIfTableExistsAssignments(file("f.sqlite3"));
    SqliteMethods::CheckIfTableExistsDeviceAssignments(file("f.sqlite3"));
    GetCapturedStdout();
    // Rows include NULL families, descriptions, quantities and models, plus one row of
    // EquipmentAssignments and one of Assignments that are NULL except for the quantity or
    // entirely NULL.
    ASSERT_TRUE(SqliteMethods::RunQuery(
        file("f.sqlite3"),
        "INSERT INTO EquipmentAssignments VALUES ('Microphones', 'Handheld', '2'), ('Cables', NULL, '4'), "
        "(NULL, NULL, '1'), ('Cables', 'Mic cable 5 m', NULL);"
        "INSERT INTO Assignments VALUES ('Mounting', 'Vireo', NULL, 'Bracket'), (NULL, NULL, NULL, NULL);"));

    // Each row becomes Family|Description|Quantity|Id. `Id` is empty in every expectation below.
    auto families = [&](const std::string& filter) {
        std::vector<std::string> out;
        for (const Assignment& a : SqliteMethods::LoadAssignments(file("f.sqlite3"), filter))
            out.push_back((a.Family + "|" + a.Description + "|" + a.Quantity + "|" + a.Id).toStdString());
        return out;
    };
    // "mic" matches "Microphones" in Family and "Mic cable" in Description regardless of case. The
    // Cables row with a NULL description does not match.
    EXPECT_EQ(families("mic"), (std::vector<std::string>{"Microphones|Handheld|2|", "Cables|Mic cable 5 m||"}));
    // "%" matches every row with a non-NULL family or description; the row that is NULL in both is
    // left out.
    EXPECT_EQ(families("%"), (std::vector<std::string>{"Microphones|Handheld|2|", "Cables||4|", "Cables|Mic cable 5 m||"}));
    EXPECT_EQ(families("").size(), 4u);
    // The third row, NULL in both family and description, reads as empty text in both.
    EXPECT_EQ(families("").at(2), "||1|");
    // A filter holding a quote and SQL words is matched as plain text, and no row contains it.
    EXPECT_TRUE(families("' OR 1=1 --").empty());

    const auto all = SqliteMethods::LoadDeviceAssignments(file("f.sqlite3"), "");
    ASSERT_EQ(all.size(), 2u);
    // A NULL family reads as empty text.
    EXPECT_EQ(all[1].Family, "");
    // "VIR" finds the row through its Manufacturer, regardless of case.
    const auto vireo = SqliteMethods::LoadDeviceAssignments(file("f.sqlite3"), "VIR");
    ASSERT_EQ(vireo.size(), 1u);
    EXPECT_EQ(vireo[0].Description, "Bracket");
    EXPECT_EQ(vireo[0].Model, "");
}

TEST_F(Databases, SharedFileIsCreatedOnlyWhenTheLibraryFolderExists)
{
    // With the library folder gone, neither the guard nor the loader can open the shared path.
    dolvi::testlib::removeLibraryFolder();
    CaptureStdout();
    CaptureStderr();
    SqliteMethods::CheckIfTableExistsDeviceAssignments(shared_);
    EXPECT_TRUE(SqliteMethods::LoadDeviceAssignments(shared_, "").empty());
    // The guard's open error comes first, then the loader's, each on its own line.
    EXPECT_EQ(GetCapturedStderr(),
              "Error opening database: unable to open database file\nError opening DB: unable to open database file\n");
    GetCapturedStdout();
    // Neither call created the file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(shared_)));

    // Once the folder exists again, the guard creates the file and its table, and the loader then
    // reads an empty table.
    ASSERT_TRUE(QDir().mkpath(dolvi::testlib::libraryFolder()));
    CaptureStdout();
    SqliteMethods::CheckIfTableExistsDeviceAssignments(shared_);
    EXPECT_EQ(GetCapturedStdout(), "Table 'Assignments' has been created.\nAll required columns are present.\n");
    EXPECT_TRUE(SqliteMethods::LoadDeviceAssignments(shared_, "").empty());
}

TEST_F(Databases, KitTablesCreatedByTheirStatementsReadBack)
{
    const std::string kits = file("kits.sqlite3");
    // The Kits and KitsDevices tables, created here by their own CREATE statements.
    ASSERT_TRUE(SqliteMethods::RunQuery(
        kits, "CREATE TABLE IF NOT EXISTS Kits ( id INTEGER PRIMARY KEY AUTOINCREMENT, kit_title VARCHAR(250), "
              "kit_version VARCHAR(250))"));
    ASSERT_TRUE(SqliteMethods::RunQuery(
        kits, "CREATE TABLE IF NOT EXISTS KitsDevices ( id INTEGER PRIMARY KEY AUTOINCREMENT, kit_id VARCHAR(250), "
              "manufacturer VARCHAR(250), model VARCHAR(250), quantity VARCHAR(250))"));
    // A title holding a quote, a semicolon and a '?' is bound, so it is stored verbatim.
    ASSERT_TRUE(SqliteMethods::RunQuery(kits, "INSERT INTO Kits (kit_title, kit_version) VALUES (?1, ?2)",
                                        {"Room 'A'; big?", "2"}));
    ASSERT_TRUE(SqliteMethods::RunQuery(
        kits, "INSERT INTO KitsDevices (kit_id, manufacturer, model, quantity) VALUES (?1, ?2, ?3, ?4)",
        {"1", "Vireo", "VD-55Q", "2"}));
    // The bound title matches exactly one row; its autoincrement id reads back as text "1".
    const auto k = SqliteMethods::ReturnKits(kits, "SELECT * FROM Kits WHERE kit_title = ?1", {"Room 'A'; big?"});
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(k[0].kit_version, "2");
    // The id read back is spliced into the text of the bare form.
    const auto d = SqliteMethods::ReturnKitDevices(kits, "SELECT * FROM KitsDevices WHERE kit_id='" + k[0].id + "'");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].model, "VD-55Q");
    // A missing KitsAdditional table gives an empty list, not a failure.
    EXPECT_TRUE(SqliteMethods::ReturnKitAdditional(kits, "SELECT * FROM KitsAdditional").empty());
    // An unopenable path gives an empty list too.
    EXPECT_TRUE(SqliteMethods::ReturnKits(file("nodir/x/kits.sqlite3"), "SELECT * FROM Kits").empty());
}


// The project and parameters databases are read and written by the product:
// a table it reads or writes there that is a view (an endless one never
// answers), a virtual table, has generated columns or carries a trigger
// (which would run inside the product's own writes) refuses the file, naming
// it and the table, before anything is read or written.
struct RefusedCase {
    const char* name;
    // A setup script, run before the test, that builds one of the refused layouts.
    std::string sql;
    // The reason text expected after "its table " in the refusal message.
    std::string said;  // after "its table "
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedDatabase : public Databases, public ::testing::WithParamInterface<RefusedCase> {};

// The recursion has no stopping condition, so a view selecting from c yields rows without end. The
// refusal must come from the schema alone, without reading the view.
const std::string kEndless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)";
const std::string kNothing = ". Nothing was read from it or written to it.";

// Raw file bytes let a test show nothing was written. An unreadable file yields a fixed marker, so
// the comparison still runs.
QByteArray bytesOf(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

TEST_P(RefusedDatabase, IsNamedWithItsTableAndNothingIsReadOrWritten)
{
    // Builds the refused layout in a fresh project file.
    ASSERT_TRUE(dolvi::testlib::runSql(QString::fromStdString(project()), GetParam().sql));
    const QByteArray before = bytesOf(project());
    // The full message: the file path in double quotes, the table's reason, then the "Nothing was
    // read" sentence.
    const QString said = QString::fromStdString("The database \"" + project() + "\" is not used: its table " +
                                                GetParam().said + kNothing);
    // `DatabaseProblem` returns this message; an ordinary database gives "" (see the last test).
    EXPECT_EQ(SqliteMethods::DatabaseProblem(QString::fromStdString(project())), said);
    // Asked to create both tables, it returns the refusal instead.
    EXPECT_EQ(SqliteMethods::EnsureProjectTables(QString::fromStdString(project()),
                                                 std::string(kProjectParameters) + kProjectDevices),
              said);
    // The refusal comes back in `error`, with no names and no rows.
    const ProjectDatabaseRows rows = SqliteMethods::ReadProjectDatabase(QString::fromStdString(project()));
    EXPECT_EQ(rows.error, said);
    EXPECT_TRUE(rows.names.empty());
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_EQ(SqliteMethods::GetAllProjectAttributes(QString::fromStdString(project()), "A", "B", "C").error, said);
    CaptureStderr();
    // Writers return false for both bound and unbound texts.
    EXPECT_FALSE(SqliteMethods::RunQuery(project(), "INSERT INTO Parameters(parameter) VALUES (?1)", {"Room"}));
    EXPECT_FALSE(SqliteMethods::RunQuery(project(), "UPDATE Devices SET value = 'x'"));
    GetCapturedStderr();
    // Even a count reads as "", the same as any refused read.
    EXPECT_EQ(SqliteMethods::ReturnValue(project(), "SELECT count(*) FROM Devices"), "");
    // Byte-for-byte equality shows the file was not touched.
    EXPECT_EQ(bytesOf(project()), before) << "nothing was written";
}

// Four layouts: an endless Devices view, a trigger on Parameters (named in the message), a Devices
// column computed at each read, and a virtual Parameters table. `hex(zeroblob(1000))` yields 2000
// characters per read.
INSTANTIATE_TEST_SUITE_P(
    Tables, RefusedDatabase,
    ::testing::Values(
        RefusedCase{"EndlessDevicesView",
                    std::string(kProjectParameters) + "CREATE VIEW Devices AS " + kEndless +
                        " SELECT x AS id, 'S' || x AS sysname, '' AS manufacturer, '' AS model, '' AS value,"
                        " 1 AS parameter FROM c;",
                    "Devices is a view, not an ordinary table"},
        RefusedCase{"TriggerOnParameters",
                    std::string(kProjectParameters) + kProjectDevices +
                        "CREATE TABLE Log (t TEXT); CREATE TRIGGER Copy AFTER UPDATE ON Parameters BEGIN INSERT INTO "
                        "Log VALUES (new.parameter); END;",
                    "Parameters carries a trigger (Copy) that would run inside the plug-in's own changes"},
        RefusedCase{"GeneratedDevicesColumn",
                    std::string(kProjectParameters) +
                        "CREATE TABLE Devices (id INTEGER PRIMARY KEY, sysname TEXT, manufacturer TEXT, model TEXT,"
                        " parameter INTEGER, value AS (hex(zeroblob(1000))));",
                    "Devices has a generated column (value), computed anew at every read, not a stored value"},
        RefusedCase{"VirtualParameters",
                    std::string(kProjectDevices) + "CREATE VIRTUAL TABLE Parameters USING fts5(id, parameter);",
                    "Parameters is a virtual table, not an ordinary table"}),
    [](const auto& info) { return std::string(info.param.name); });

// The library folder's parameters database: a kits table that is an endless
// view refuses the file for every reader and writer of it.
TEST_F(Databases, AnEndlessKitsViewRefusesTheParametersDatabase)
{
    // Replaces the demo library's Kits table with the endless view, after dropping the installed
    // KitsDevices and Kits tables.
    ASSERT_TRUE(dolvi::testlib::runSql(QString::fromStdString(shared_),
                                       "DROP TABLE IF EXISTS KitsDevices; DROP TABLE IF EXISTS Kits; CREATE VIEW Kits AS " +
                                           kEndless + " SELECT x AS id, 'Kit ' || x AS kit_title, '1' AS kit_version FROM c;"));
    const QByteArray before = bytesOf(shared_);
    const QString said =
        QString::fromStdString("The database \"" + shared_ + "\" is not used: its table Kits is a view, not an ordinary "
                               "table" + kNothing);
    // The same refusal form, naming the shared file and its Kits table.
    EXPECT_EQ(SqliteMethods::DatabaseProblem(QString::fromStdString(shared_)), said);
    EXPECT_TRUE(SqliteMethods::ReturnKits(shared_, "SELECT * FROM Kits").empty());
    CaptureStderr();
    // A create aimed at a different table is refused too: the whole file is refused, not one
    // table.
    EXPECT_FALSE(SqliteMethods::RunQuery(shared_, "CREATE TABLE IF NOT EXISTS KitsDevices ( id INTEGER PRIMARY KEY "
                                                  "AUTOINCREMENT, kit_id VARCHAR(250))"));
    // The refusal message reaches standard error.
    EXPECT_NE(GetCapturedStderr().find(said.toStdString()), std::string::npos);
    // The assignments loader reads yet another table, and the file is refused for it as well.
    EXPECT_TRUE(SqliteMethods::LoadAssignments(shared_, "").empty());
    EXPECT_EQ(SqliteMethods::GetAllParameters(QString::fromStdString(shared_), "A", "B").error, said);
    EXPECT_EQ(bytesOf(shared_), before) << "nothing was written";
}

// A database of ordinary tables is never refused, however long its values: a
// value of the longest length the plug-in reads round-trips.
TEST_F(Databases, AValueOfTheLongestLengthRoundTripsThroughTheProjectDatabase)
{
    makeProject();
    // 16 × 1024 × 1024 − 64 = 16,777,152 characters, bound as one value.
    const std::string longest(16 * 1024 * 1024 - 64, 'v');
    ASSERT_TRUE(SqliteMethods::RunQuery(project(), "INSERT INTO Parameters(parameter) VALUES ('Notes')"));
    ASSERT_TRUE(SqliteMethods::RunQuery(
        project(), "INSERT INTO Devices (sysname, manufacturer, model, value, parameter) VALUES (?1, ?2, ?3, ?4, 1)",
        {"AMP1", "Vireo", "VA-2", longest}));
    // A database of ordinary tables reports no problem, whatever the length of its values.
    EXPECT_EQ(SqliteMethods::DatabaseProblem(QString::fromStdString(project())), "");
    const ProjectDatabaseRows rows = SqliteMethods::ReadProjectDatabase(QString::fromStdString(project()));
    EXPECT_EQ(rows.error, "");
    ASSERT_EQ(rows.rows.size(), 1u);
    // Comparing the length checks the whole value came back without copying it into the message on
    // failure.
    EXPECT_EQ(rows.rows[0].value.size(), longest.size());
    // The row's name comes from parameter id 1, the only Parameters row.
    EXPECT_EQ(rows.rows[0].name, "Notes");
}

}  // namespace

}  // namespace test_sqliteparameters

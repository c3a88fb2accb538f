// The library browser over libraries whose model names are tens of kilobytes
// long: a column added with a long default reads that text in every row while
// the file holds it once. Each list (a group, the maker's search, the search
// in all libraries over three and over fifty files) shows such a name cut, and
// choosing a cut row still reads that very model. What each list costs is
// counted: its rows, the bytes of names it keeps, and the text its view lays
// out. Beside them: the search over all stopped at what one search keeps, a
// link to a device and a library whose Model column names a collation this
// program lacks, each said in words.
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/kuvo/dolvidevicesselectwidget.h"

#include "demolibrary.h"
#include "longnamelibraries.h"
#include "peakmemory.h"
#include "widgetfind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QTextEdit>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace test_librarylongnames {

namespace {

// The most one library action may add to the process's peak, in KiB: 512 MiB,
// and four times that in an address-sanitizer build, whose shadow memory and
// quarantine of freed blocks add to every allocation.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kPeakGrowthBoundKiB = 4L * 512 * 1024;
#else
constexpr long kPeakGrowthBoundKiB = 512L * 1024;
#endif

using dolvi::fixtures::Child;

using dolvi::testlib::countTo;
using dolvi::testlib::groupLongNameLibrary;
using dolvi::testlib::kLongNameRows;
using dolvi::testlib::longNameDeviceColumns;
using dolvi::testlib::longNameOptionTables;
using dolvi::testlib::searchedLongNameLibrary;

constexpr int kStoredRows = kLongNameRows;
// A name is shown as at most its first 256 characters and an ellipsis.
constexpr qsizetype kShownMost = 256 + 1;

// Counts the text the view's items are measured and painted with: the style
// lays it out, whichever delegate asks.
class CountingStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_ItemViewItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                laidOut += item->text.size();
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ItemViewItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                laidOut += item->text.size();
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable long long laidOut = 0;
};

// What one list cost, counted.
struct Cost {
    int rows = 0;
    long long kept = 0;        // bytes of UTF-8 of the names the list holds
    qsizetype longest = 0;     // the longest row's shown text, in UTF-16 units
    long long laidOut = 0;     // UTF-16 units measured and painted
    long peakGrowthKiB = 0;
};

class LongNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        dolvi::testlib::removeLibraryFolder();
        folder = dolvi::testlib::libraryFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override { dolvi::testlib::removeLibraryFolder(); }

    void MakeSearched(const QString& maker)
    {
        ASSERT_TRUE(
            dolvi::testlib::runSql(folder + "/" + maker + ".xml", searchedLongNameLibrary(maker.toStdString())));
    }

    // Runs step on the shown window and counts what the list it leaves cost:
    // the view is laid out and painted whole before the count.
    Cost Measure(DolviDevicesSelectWidget& w, const std::function<void()>& step)
    {
        auto* view = Child<QListView>(&w, "devicesListView");
        CountingStyle style;
        view->setStyle(&style);
        Cost cost;
        cost.peakGrowthKiB = dolvi::testing::PeakGrowthKiB([&] {
            step();
            view->doItemsLayout();
            view->viewport()->grab();
        });
        cost.laidOut = style.laidOut;
        view->setStyle(nullptr);
        const QAbstractItemModel* list = view->model();
        cost.rows = list->rowCount();
        for (int row = 0; row < cost.rows; ++row) {
            const QString shown = list->index(row, 0).data().toString();
            cost.longest = std::max(cost.longest, shown.size());
            cost.kept += shown.toUtf8().size();
        }
        return cost;
    }

    // The bounds every list keeps: no row shows more than the cut name, the
    // list holds no more than the cut names, and the view lays out no more
    // than the rows it shows and each text once, however many rows share it.
    static void ExpectBounded(const Cost& cost, int rows)
    {
        EXPECT_EQ(cost.rows, rows);
        EXPECT_LE(cost.longest, kShownMost);
        EXPECT_LE(cost.kept, static_cast<long long>(rows) * 4 * kShownMost);
        EXPECT_LE(cost.laidOut, 100 * kShownMost) << "UTF-16 units laid out";
        EXPECT_LT(cost.peakGrowthKiB, kPeakGrowthBoundKiB) << "KiB";
    }

    // Chooses the list's first and last rows, both cut and shown alike: each
    // reads its own model, the last the second name's.
    static void ExpectChoosingReadsThatModel(DolviDevicesSelectWidget& w, const std::string& manyMod,
                                             const std::string& secondMod)
    {
        auto* view = Child<QListView>(&w, "devicesListView");
        const int last = view->model()->rowCount() - 1;
        ASSERT_GT(last, 0);
        EXPECT_EQ(view->model()->index(0, 0).data(), view->model()->index(last, 0).data());
        EXPECT_TRUE(view->model()->index(last, 0).data().toString().endsWith(QChar(0x2026)));
        for (const auto& [row, mod, description] :
             {std::tuple<int, std::string, QString>{last, secondMod, "the second"}, {0, manyMod, "one of many"}}) {
            SCOPED_TRACE(row);
            const QModelIndex index = view->model()->index(row, 0);
            view->setCurrentIndex(index);
            emit view->clicked(index);
            EXPECT_EQ(w.ReturnDevice().Mod, mod);
            EXPECT_EQ(w.LoadFailure(), QString());
            EXPECT_EQ(Child<QTextEdit>(&w, "descriptionTextEdit")->toPlainText(), description);
        }
    }

    QString folder;
};

// The group of 2,300 long names: its list shows them cut, and the two rows
// that show the same beginning open the two devices.
TEST_F(LongNames, AGroupOfLongNamesIsListedCutAndEachRowOpensItsModel)
{
    ASSERT_TRUE(dolvi::testlib::runSql(folder + "/Groupco.xml", groupLongNameLibrary()));
    ASSERT_TRUE(dolvi::testlib::runSql(folder + "/Shortco.xml", "CREATE TABLE Full_Table (Model TEXT);"));
    DolviDevicesSelectWidget w;
    w.resize(600, 700);
    w.show();
    auto* makers = Child<QComboBox>(&w, "manufacturersComboBox");
    ASSERT_EQ(makers->currentText(), "Groupco");
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        const Cost cost = Measure(w, [&] {
            makers->setCurrentIndex(1);
            makers->setCurrentIndex(0);
        });
        ExpectBounded(cost, kStoredRows + 1);
        ExpectChoosingReadsThatModel(w, "GC-MANY", "GC-TWO");
    }
}

// The maker's search over 2,300 long names, three keys: each matches the
// names' first 256 characters only.
TEST_F(LongNames, TheMakersSearchListsLongNamesCutAndEachRowOpensItsModel)
{
    MakeSearched("Longco");
    DolviDevicesSelectWidget w;
    w.resize(600, 700);
    w.show();
    ASSERT_EQ(Child<QComboBox>(&w, "manufacturersComboBox")->currentText(), "Longco");
    auto* search = Child<QPlainTextEdit>(&w, "SearchDeviceTextBox");
    for (const char* key : {"a", "ab", "abc"}) {
        SCOPED_TRACE(key);
        const Cost cost = Measure(w, [&] { search->setPlainText(key); });
        ExpectBounded(cost, kStoredRows + 1);
        ExpectChoosingReadsThatModel(w, "LC-MANY", "LC-TWO");
    }
    // Found only past the first 256 characters: no hit.
    search->setPlainText("-two");
    EXPECT_EQ(Child<QListView>(&w, "devicesListView")->model()->rowCount(), 0);
}

// "Search in all databases" over three and over fifty such libraries, three
// keys each: every hit keeps its maker, and the cut rows open their models.
TEST_F(LongNames, TheSearchInAllListsLongNamesCutAndEachHitOpensItsMakersModel)
{
    for (const int files : {3, 50}) {
        SCOPED_TRACE(files);
        dolvi::testlib::removeLibraryFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 1; i <= files; ++i)
            MakeSearched(QString("Longco%1").arg(i, 2, 10, QChar('0')));
        DolviDevicesSelectWidget w;
        w.resize(600, 700);
        w.show();
        Child<QCheckBox>(&w, "SearchEverywhereCheckBox")->setChecked(true);
        auto* search = Child<QPlainTextEdit>(&w, "SearchDeviceTextBox");
        auto* view = Child<QListView>(&w, "devicesListView");
        for (const char* key : {"a", "ab", "abc"}) {
            SCOPED_TRACE(key);
            Child<QTextEdit>(&w, "descriptionTextEdit")->clear();
            const Cost cost = Measure(w, [&] { search->setPlainText(key); });
            ExpectBounded(cost, files * (kStoredRows + 1));
            EXPECT_EQ(Child<QTextEdit>(&w, "descriptionTextEdit")->toPlainText(), "") << "nothing to say";
            // The last maker's last row: its second name, from its own file.
            const int last = view->model()->rowCount() - 1;
            const QString maker = QString("Longco%1").arg(files, 2, 10, QChar('0'));
            EXPECT_EQ(view->model()->index(last, 0).data(Qt::UserRole).toString(), maker);
            const QModelIndex index = view->model()->index(last, 0);
            view->setCurrentIndex(index);
            emit view->clicked(index);
            EXPECT_EQ(w.ReturnDevice().Mod, "LC-TWO");
            EXPECT_EQ(w.ReturnDevice().Manuf, maker.toStdString());
            EXPECT_EQ(Child<QTextEdit>(&w, "descriptionTextEdit")->toPlainText(), "the second");
            EXPECT_EQ(Child<QComboBox>(&w, "manufacturersComboBox")->currentText(), maker);
            // The first maker's first row: one of its many.
            view->setCurrentIndex(view->model()->index(0, 0));
            emit view->clicked(view->model()->index(0, 0));
            EXPECT_EQ(w.ReturnDevice().Mod, "LC-MANY");
            EXPECT_EQ(w.ReturnDevice().Manuf, "Longco01");
        }
    }
}

// Ten libraries of 4-byte characters whose 20,000 rows each give a 257
// character name of about 1 KiB: past the text one search keeps (64 MiB and
// eight times the files' sizes, over all the files it reads) the search stops,
// lists the hits found and names the makers it did not search. The stop is
// the search's, not a file's: the next key searches them again.
TEST_F(LongNames, TheSearchInAllStopsAtWhatOneSearchKeepsAndNamesTheMakersNotSearched)
{
    std::string wide;
    for (int i = 0; i < 7000; ++i)
        wide += "\U0001F600";  // four bytes of UTF-8
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(dolvi::testlib::runSql(
            folder + QString("/Bulk%1.xml").arg(i, 2, 10, QChar('0')),
            "CREATE TABLE Full_Table (Manufacturer TEXT);" + countTo(20000) +
                " INSERT INTO Full_Table SELECT NULL FROM c;"
                "ALTER TABLE Full_Table ADD COLUMN Model TEXT DEFAULT 'ab" + wide + "';"));
    }
    long long filesBytes = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"*.xml"}))
        filesBytes += file.size();
    const long long bound = 64LL * 1024 * 1024 + 8 * filesBytes;
    DolviDevicesSelectWidget w;
    Child<QCheckBox>(&w, "SearchEverywhereCheckBox")->setChecked(true);
    auto* search = Child<QPlainTextEdit>(&w, "SearchDeviceTextBox");
    auto* view = Child<QListView>(&w, "devicesListView");
    auto* description = Child<QTextEdit>(&w, "descriptionTextEdit");
    for (const char* key : {"a", "ab"}) {
        SCOPED_TRACE(key);
        description->clear();
        const long growth = dolvi::testing::PeakGrowthKiB([&] { search->setPlainText(key); });
        const QAbstractItemModel* list = view->model();
        EXPECT_GT(list->rowCount(), 60000);
        EXPECT_LT(list->rowCount(), 10 * 20000);
        long long kept = 0;
        for (int row = 0; row < list->rowCount(); ++row)
            kept += list->index(row, 0).data().toString().toUtf8().size();
        EXPECT_LE(kept, bound);
        EXPECT_LT(growth, kPeakGrowthBoundKiB) << "KiB";
        const QString said = description->toPlainText();
        EXPECT_TRUE(said.startsWith("The search stopped: the model names it found passed what one search keeps (64 "
                                    "MiB and eight times the size of the files read). The hits found so far are "
                                    "listed. Not searched: Bulk04 (in part), Bulk05, Bulk06, Bulk07, Bulk08, Bulk09, "
                                    "Bulk10."))
            << said.toStdString();
        EXPECT_EQ(list->index(list->rowCount() - 1, 0).data(Qt::UserRole).toString(), "Bulk04");
    }
}

// Creates a library whose Model column names a collation only the program that
// made it had.
bool MakeCollationLibrary(const QString& path)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK;
    ok = ok && sqlite3_create_collation(db, "MAKERS_OWN", SQLITE_UTF8, nullptr,
                                        [](void*, int a, const void* x, int b, const void* y) {
                                            const int n = std::memcmp(x, y, static_cast<size_t>(std::min(a, b)));
                                            return n != 0 ? n : a - b;
                                        }) == SQLITE_OK;
    const std::string sql = longNameOptionTables() + "CREATE TABLE Full_Table (" + longNameDeviceColumns() +
                            ", Model TEXT COLLATE MAKERS_OWN);"
                            "INSERT INTO Full_Table VALUES ('Collco', 'Collco', 'CC-1', 'CC', '', '', '5', '', '', '',"
                            " '', 'sorted its own way', 'ab-1');"
                            "CREATE TABLE Group1 (Model TEXT); INSERT INTO Group1 VALUES ('ab-1');";
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A link to a device, and a library whose search cannot run, are said in words
// in both searches; the other libraries' hits are listed.
TEST_F(LongNames, ALinkToADeviceAndALibraryWhoseSearchCannotRunAreSaidInWords)
{
    ASSERT_TRUE(QFile::link("/dev/zero", folder + "/Zero.xml"));
    ASSERT_TRUE(MakeCollationLibrary(folder + "/Collco.xml"));
    MakeSearched("Longco");
    const QString zero = "The library file \"" + folder + "/Zero.xml\" cannot be read: it does not exist or is not a "
                                                        "file.";
    const QString collation = "The library file \"" + folder + "/Collco.xml\" cannot be searched: its Model column is "
                              "compared by the collation \"MAKERS_OWN\", which this program does not have.";
    DolviDevicesSelectWidget w;
    auto* makers = Child<QComboBox>(&w, "manufacturersComboBox");
    auto* search = Child<QPlainTextEdit>(&w, "SearchDeviceTextBox");
    auto* description = Child<QTextEdit>(&w, "descriptionTextEdit");
    auto* view = Child<QListView>(&w, "devicesListView");

    // Each maker's own search.
    for (const auto& [maker, said] : {std::pair<QString, QString>{"Zero", zero}, {"Collco", collation}}) {
        SCOPED_TRACE(maker.toStdString());
        search->clear();
        makers->setCurrentIndex(makers->findText(maker));
        description->clear();
        search->setPlainText("ab");
        EXPECT_EQ(description->toPlainText(), said);
        EXPECT_EQ(view->model()->rowCount(), 0);
    }
    // The group of the library whose search cannot run is listed and opens.
    search->clear();
    makers->setCurrentIndex(makers->findText("Longco"));
    makers->setCurrentIndex(makers->findText("Collco"));
    ASSERT_EQ(view->model()->rowCount(), 1);
    view->setCurrentIndex(view->model()->index(0, 0));
    emit view->clicked(view->model()->index(0, 0));
    EXPECT_EQ(w.ReturnDevice().Mod, "CC-1") << w.LoadFailure().toStdString();

    // The search in all: both said, once while the host runs; Longco's hits listed.
    Child<QCheckBox>(&w, "SearchEverywhereCheckBox")->setChecked(true);
    description->clear();
    search->setPlainText("ab");
    const QString said = description->toPlainText();
    EXPECT_TRUE(said.contains(zero)) << said.toStdString();
    EXPECT_TRUE(said.contains(collation)) << said.toStdString();
    EXPECT_EQ(view->model()->rowCount(), kStoredRows + 1);
    description->clear();
    search->setPlainText("abc");
    EXPECT_EQ(description->toPlainText(), "") << "each file is said once";
    EXPECT_EQ(view->model()->rowCount(), kStoredRows + 1);
}

}  // namespace

}  // namespace test_librarylongnames

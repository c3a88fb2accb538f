// The Excel device list of the main window's "External Sources" tab, driven on
// a stand-in window with the same table: a workbook written by libxlsxwriter is
// loaded through the file dialog, its rows checked against the demo library and
// classified, rows placed with scripted drags (the remainder after a cancelled
// drag), and workbooks that give no list explained in a warning box.
#include "GUI/excelimport/exceldevicelist.h"

#include "GUI/SqliteMethods/sqlitemethods.h"
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "modalwatch.h"
#include "workbooks.h"

#include <hostsdk/testing.h>

#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace test_exceldevicelist {

using dolvi::fixtures::ModalWatcher;
using dolvi::workbooks::Cell;

namespace {

// Text cells go in as strings. Number cells carry an optional number format, and that format
// decides the shown text: with "0.00" the number 1 appears as "1.00" in the Quantity column.
Cell T(const char* text) { return Cell::Text(text); }
Cell N(double n, const char* format = "") { return Cell::Number(n, format); }

// These index the nine data rows that DeviceList writes below its header, in the same order: Known
// is 0 and Fraction is 8. They are used both as row numbers in the model and as selections for
// Add.
enum Row { Known, Formatted, Unknown, Apostrophe, OtherCase, Traversal, KitRow, AdditionalRow, Fraction };

// Each test gets a drawing database (db) and scripted input (input()) from BlankDrawingTest, the
// demo library, a temporary folder for workbooks, and a shown window holding only the table view.
class ExcelListTest : public dolvi::fixtures::BlankDrawingTest {
protected:
    void SetUp() override
    {
        BlankDrawingTest::SetUp();
        // A fatal assertion in SetUp skips the test body, so no test runs without the demo library
        // or a usable temporary folder.
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
        ASSERT_TRUE(folder.isValid());
        window.setObjectName("KUVO");
        auto* layout = new QVBoxLayout(&window);
        view = new QTableView(&window);
        view->setObjectName("devicesTableView");
        layout->addWidget(view);
        // The window is shown so that Add's later isVisible check means the window stayed visible
        // through AddSelected.
        window.show();
    }

    // EXPECT rather than ASSERT keeps returning the path when writing fails, and the load that
    // follows then reports the failure through its own checks.
    QString Write(const QString& name, const std::vector<std::vector<Cell>>& rows)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(dolvi::workbooks::writeWithXlsxwriter(path, rows));
        return path;
    }

    QString DeviceList()
    {
        // The header order here (Remarks, Quantity, Model, Manufacturer) differs from the view's
        // order (Manufacturer, Model, State, Quantity). Columns are therefore matched by header
        // text, and Remarks is not shown.
        return Write("devices.xlsx", {{T("Remarks"), T("Quantity"), T("Model"), T("Manufacturer")},
                                      {T("ceiling"), N(2), T("VF-TX1"), T("Vireo")},
                                      {E(), N(1, "0.00"), T("VF-TX1"), T("Vireo")},
                                      {E(), N(1), T("VF-TX9"), T("Vireo")},
                                      {E(), N(1), T("VF-TX1' OR '1'='1"), T("Vireo")},
                                      {E(), N(1), T("vf-tx1"), T("Vireo")},
                                      {E(), N(1), T("VF-TX1"), T("../Databases/Vireo")},
                                      {E(), E(), E(), T("Stage kit")},
                                      {E(), N(4), E(), T("Cable tray")},
                                      {E(), N(2.5), T("VF-TX1"), T("Vireo")}});
    }
    static Cell E() { return Cell::Empty(); }

    // The answer is queued before Load opens the dialog. An empty path acts as a cancelled dialog,
    // as the first test's last step relies on.
    void Load(ModalWatcher& watcher, const QString& path)
    {
        watcher.answerFileDialog(path);
        ExcelDeviceList::Load(&window, view);
    }

    void Add(ModalWatcher& watcher, int row, const QString& sysname)
    {
        // Every dialog with this name that opens during AddSelected is answered here. The handler
        // first records the quantity it offered, then types the sysname and confirms. A row
        // refused before that dialog appears adds nothing to offered.
        watcher.on("CheckUniqueNameMultiple", [this, sysname](QWidget* d) {
            offered << d->findChild<QLineEdit*>("QuantityTextBox")->text();
            ModalWatcher::type(d, "SysnameTextBox", sysname);
            ModalWatcher::click(d, "pushButton_2");
        });
        view->setCurrentIndex(view->model()->index(row, 0));
        ExcelDeviceList::AddSelected(&window, view, {});
        EXPECT_TRUE(window.isVisible());
        // These hold after every call, placed or refused, so AddSelected must leave no lock held
        // and no object open on any path.
        EXPECT_EQ(hostsdk::testing::totalLockDepth(), 0);
        EXPECT_EQ(hostsdk::testing::openObjects(), 0);
    }

    QStringList Column(int column) const
    {
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << view->model()->index(r, column).data().toString();
        return out;
    }
    // Kit and additional rows are coloured across the whole row, so each of columns 1 to 3 must
    // match column 0. Only the column-0 colour is returned.
    QColor Background(int row) const
    {
        const QColor first = view->model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color();
        for (int c = 1; c < 4; ++c)
            EXPECT_EQ(view->model()->index(row, c).data(Qt::BackgroundRole).value<QBrush>().color(), first);
        return first;
    }

    QTemporaryDir folder;
    QWidget window;
    QTableView* view = nullptr;
    // Grows across every Add in a test, in call order. The tests compare it whole, for example
    // {"2", "1", "1"}.
    QStringList offered;
};

TEST_F(ExcelListTest, RowsCheckedAgainstTheLibraryAndClassified)
{
    ModalWatcher watcher;
    Load(watcher, DeviceList());
    ASSERT_EQ(watcher.fileDialogs.size(), 1u);
    EXPECT_EQ(watcher.fileDialogs[0].caption, "Choose an Excel file");
    EXPECT_TRUE(watcher.boxes.empty());

    // Column 0 shows the Manufacturer text exactly as written, including "../Databases/Vireo".
    EXPECT_EQ(Column(0), QStringList({"Vireo", "Vireo", "Vireo", "Vireo", "Vireo", "../Databases/Vireo", "Stage kit",
                                      "Cable tray", "Vireo"}));
    // Quantity keeps the sheet's shown text: "1.00" from the number format, "" for the kit row
    // with no quantity, and "2.5" unchanged.
    EXPECT_EQ(Column(3), QStringList({"2", "1.00", "1", "1", "1", "1", "", "4", "2.5"}));
    // Only exact matches in the demo library leave State empty. Lower-case "vf-tx1", the
    // apostrophe model and the path-like maker all count as Not In Database. A row with neither
    // model nor quantity is "Kit", and one with a quantity but no model is "Additional to Kit".
    // The 2.5 row is not flagged at load.
    EXPECT_EQ(Column(2), QStringList({"", "", "Not In Database", "Not In Database", "Not In Database",
                                      "Not In Database", "Kit", "Additional to Kit", ""}));
    EXPECT_EQ(Background(KitRow), QColor(200, 180, 255));
    EXPECT_EQ(Background(AdditionalRow), QColor(255, 220, 150));
    QStringList headers;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        headers << view->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Manufacturer", "Model", "State", "Quantity"}));

    // Cancelling the next file dialog keeps the list.
    Load(watcher, QString());
    // Nine data rows were loaded, and the cancelled dialog leaves the same list in place.
    EXPECT_EQ(view->model()->rowCount(), 9);
}

TEST_F(ExcelListTest, RowPlacedInFullThenOnlyTheRemainderAfterACancelledDrag)
{
    ModalWatcher watcher;
    // With this set, a dialog that has no handler is rejected and recorded, so the final check on
    // unexpected proves no other dialog opened.
    watcher.rejectUnexpected();
    Load(watcher, DeviceList());

    // Known has quantity 2, so two drags are queued, one at x=0 and one at x=100. Both are placed,
    // which gives the count of 2 below.
    input().dragTo({AcGePoint3d(0, 0, 0)}, AcGePoint3d(0, 0, 0));
    input().dragTo({AcGePoint3d(100, 0, 0)}, AcGePoint3d(100, 0, 0));
    Add(watcher, Known, "TX");
    EXPECT_EQ(Column(2).at(Known), "OK");
    EXPECT_EQ(Background(Known), QColor(200, 255, 200));
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), 2);

    // "1.00" from a number format is one copy; its drag is cancelled, so the row
    // stays open, and the next run offers it again.
    input().drag({AcGePoint3d(200, 0, 0)}, hostsdk::InputAnswer::escape());
    Add(watcher, Formatted, "RX");
    EXPECT_EQ(Column(2).at(Formatted), "");
    input().dragTo({AcGePoint3d(300, 0, 0)}, AcGePoint3d(300, 0, 0));
    Add(watcher, Formatted, "RX");
    EXPECT_EQ(Column(2).at(Formatted), "OK");
    EXPECT_EQ(offered, QStringList({"2", "1", "1"}));
    // The total of 3 is the 2 copies from Known plus 1 from Formatted's second run. The cancelled
    // run added nothing.
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), 3);
    EXPECT_TRUE(watcher.unexpected.isEmpty());
}

TEST_F(ExcelListTest, RowsThatCannotBePlaced)
{
    ModalWatcher watcher;
    watcher.rejectUnexpected();
    Load(watcher, DeviceList());
    // Each of these rows is refused silently, with no box and no naming dialog.
    for (int row : {Unknown, Apostrophe, OtherCase, Traversal, KitRow, AdditionalRow})
        Add(watcher, row, "X");
    EXPECT_TRUE(watcher.boxes.empty());
    EXPECT_TRUE(offered.isEmpty());

    // The fractional quantity reaches AddSelected, which refuses it in a box quoting "2.5". State
    // stays empty and nothing is placed.
    Add(watcher, Fraction, "X");
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_TRUE(watcher.boxes[0].text.contains("\"2.5\"")) << watcher.boxes[0].text.toStdString();
    EXPECT_EQ(Column(2).at(Fraction), "");
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), 0);
    EXPECT_TRUE(watcher.unexpected.isEmpty());
}

// A maker whose library is not read (its device table a view over an endless
// recursion, which the file's schema check refuses before any query): its rows are not said to be missing from the library
// but to be unread, one box names the file, and "Add Device" refuses them
// with that reason.
TEST_F(ExcelListTest, RowsOfALibraryWhoseQueryWasStoppedAreMarkedUnreadAndRefused)
{
    const QString endless = dolvi::testlib::libraryFolder() + "/Endless.xml";
    // The recursive view has no stopping condition, so the library file can never return a full
    // row set.
    ASSERT_TRUE(dolvi::testlib::runSql(
        endless, "CREATE VIEW Full_Table AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c)"
                 " SELECT 'Endless' AS Manufacturer, 'M' || x AS Model FROM c;"));
    ModalWatcher watcher;
    watcher.rejectUnexpected();
    Load(watcher, Write("endless.xlsx", {{T("Manufacturer"), T("Model"), T("Quantity")},
                                         {T("Endless"), T("M1"), N(1)},
                                         {T("Vireo"), T("VF-TX1"), N(1)},
                                         {T("Endless"), T("M2"), N(2)}}));
    // Only the unreadable maker's rows are marked. The Vireo row between them still matches the
    // demo library and stays empty.
    EXPECT_EQ(Column(2), QStringList({"Library not read", "", "Library not read"}));
    ASSERT_EQ(watcher.boxes.size(), 1u) << watcher.texts().join("\n").toStdString();
    EXPECT_EQ(watcher.boxes[0].title, "Load Excel");
    EXPECT_EQ(watcher.boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(watcher.boxes[0].text.contains(QDir::toNativeSeparators(endless)))
        << watcher.boxes[0].text.toStdString();
    // Two rows come from the same unread file, yet the file is named once, in one box.
    EXPECT_EQ(watcher.boxes[0].text.count("Endless.xml"), 1) << watcher.boxes[0].text.toStdString();

    // Row 2 is Endless M2. The refusal comes in its own box before any naming dialog, so offered
    // stays empty and State is unchanged.
    Add(watcher, 2, "X");
    ASSERT_EQ(watcher.boxes.size(), 2u);
    EXPECT_EQ(watcher.boxes[1].title, "Add Device");
    EXPECT_TRUE(watcher.boxes[1].text.contains("Endless M2")) << watcher.boxes[1].text.toStdString();
    EXPECT_TRUE(watcher.boxes[1].text.contains(QDir::toNativeSeparators(endless)))
        << watcher.boxes[1].text.toStdString();
    EXPECT_TRUE(watcher.boxes[1].text.contains("Nothing was placed.")) << watcher.boxes[1].text.toStdString();
    EXPECT_EQ(Column(2).at(2), "Library not read");
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), 0);
    EXPECT_TRUE(watcher.unexpected.isEmpty());
}

// The name selects the failing file in the test body and becomes the test's name. The reason is a
// text that the warning must contain.
struct FailedLoad {
    const char* name;
    const char* reason;
};

// Lets gtest print the case by its name in failure output instead of as raw bytes.
void PrintTo(const FailedLoad& c, std::ostream* os) { *os << c.name; }

class ExcelListFailure : public ExcelListTest, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(ExcelListFailure, WarnsWithTheReasonAndKeepsTheListLoadedBefore)
{
    ModalWatcher watcher;
    Load(watcher, DeviceList());
    // One row placed in full: it shows "OK" and keeps its placed count.
    input().dragTo({AcGePoint3d(0, 0, 0)}, AcGePoint3d(0, 0, 0));
    input().dragTo({AcGePoint3d(100, 0, 0)}, AcGePoint3d(100, 0, 0));
    Add(watcher, Known, "TX");
    ASSERT_EQ(Column(2).at(Known), "OK");
    // Kept so that the check after the failed load can show the same model object is still set,
    // not a rebuilt copy.
    const QAbstractItemModel* loaded = view->model();
    const QStringList states = Column(2);

    QString path;
    // MissingHeader writes a real workbook whose quantity header is "Qty". The other case writes
    // semicolon text under an .xlsx name.
    if (std::string(GetParam().name) == "MissingHeader") {
        path = Write("noheader.xlsx", {{T("Manufacturer"), T("Model"), T("Qty")}, {T("Vireo"), T("VF-TX1"), N(1)}});
    } else {
        path = folder.filePath("notes.xlsx");
        ASSERT_TRUE(dolvi::testlib::writeFile(path, "Manufacturer;Model;Quantity\n"));
    }
    Load(watcher, path);
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].title, "Load Excel");
    EXPECT_EQ(watcher.boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(watcher.boxes[0].text.contains(GetParam().reason)) << watcher.boxes[0].text.toStdString();

    // The list loaded before is the one shown, done row and all: "Add Device"
    // on the done row places nothing a second time.
    EXPECT_EQ(view->model(), loaded);
    EXPECT_EQ(Column(2), states);
    EXPECT_EQ(Column(0).size(), 9);
    // No drags are queued here. The done row must open no naming dialog, so offered keeps only the
    // "2" from the first Add and the drawing still holds 2 entities.
    Add(watcher, Known, "TX");
    EXPECT_TRUE(offered == QStringList({"2"})) << offered.join(",").toStdString();
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, ExcelListFailure,
                         ::testing::Values(FailedLoad{"MissingHeader",
                                                      "Excel must contain Manufacturer, Model and Quantity columns"},
                                           FailedLoad{"NotAWorkbook", "not an Excel workbook"}),
                         [](const ::testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_exceldevicelist

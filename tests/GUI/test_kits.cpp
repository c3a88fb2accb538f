// The kits dialog on kit rows of a fixture parameters database and the demo
// library: kits listed, line states, device lines placed through the naming
// dialog and scripted drags (a cancelled drag is no success, a partly placed
// line offers the remainder), quantities that are no whole numbers refused,
// additional lines assigned to a selected object. Names from the kit rows reach
// neither a file outside the library folder nor SQL text.
#include "GUI/kits/kitlines.h"
#include "GUI/kits/kits.h"
#include "GUI/kuvo/kuvo.h"

#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "modalwatch.h"
#include "testenv.h"

#include <hostsdk/testing.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace test_kits {

using dolvi::fixtures::ModalWatcher;

namespace {

// The first two statements empty the three kit tables and reset their AUTOINCREMENT counters in
// sqlite_sequence, so the two kits are given ids 1 and 2 again, which the kit_id values below
// depend on. Kit 1's device rows are inserted in the order of the Row enum. Inside the SQL
// literal, each doubled single quote is one quote character, so the Quoted row's model text itself
// holds quotes and an OR clause.
const char* const kKitRows = R"(
DELETE FROM KitsDevices; DELETE FROM KitsAdditional; DELETE FROM Kits;
DELETE FROM sqlite_sequence WHERE name IN ('Kits', 'KitsDevices', 'KitsAdditional');
INSERT INTO Kits (kit_title, kit_version) VALUES ('Stage A', '1'), ('Stage B', '2');
INSERT INTO KitsDevices (kit_id, manufacturer, model, quantity) VALUES
 ('1', 'Vireo', 'VF-TX1', '3'),
 ('1', 'Vireo', 'NO-SUCH-MODEL', '1'),
 ('1', 'Nobody', 'VF-TX1', '1'),
 ('1', '../Databases/Vireo', 'VF-TX1', '1'),
 ('1', 'Vireo', 'VF-TX1'' OR ''1''=''1', '1'),
 ('1', 'Vireo', 'vf-tx1', '1'),
 ('1', 'Vireo', 'VF-TX1', '2.5'),
 ('1', 'Vireo', 'VF-TX1', '4 pcs'),
 ('2', 'Northlake', 'NL-CP4', '1');
INSERT INTO KitsAdditional (kit_id, description, quantity) VALUES
 ('1', 'Cable tray', '10'),
 ('2', 'Lectern', '1');
)";

// Row numbers of kit 1's device lines as the table view lists them, from Full at 0 to Words at 7.
// The tests pass these values as view rows, so the enum must stay in the INSERT order of kKitRows.
enum Row { Full, UnknownModel, UnknownMaker, Traversal, Quoted, OtherCase, Fraction, Words };

// Fixture for the kits dialog. BlankDrawingTest supplies the drawing db and the scripted input().
// SetUp seeds the library and the parameters database. Open() must run before any helper that
// touches devices, additional or dialog.
class KitsTest : public dolvi::fixtures::BlankDrawingTest {
protected:
    void SetUp() override
    {
        BlankDrawingTest::SetUp();
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
        // The path is kept so that a test can delete the file or query it after the dialog has
        // worked on it.
        parameters = QString::fromStdString(SqliteMethods::ParametersDatabasePath());
        // The seed runs on every test, so each test starts from the same two kits whatever an
        // earlier test wrote.
        ASSERT_TRUE(dolvi::testlib::runSql(parameters, kKitRows));
    }

    // Creates and shows a fresh dialog and looks up its two table views by object name. A test
    // that never calls this leaves all three pointers null.
    void Open()
    {
        dialog = std::make_unique<Kits>();
        dialog->show();
        devices = dialog->findChild<QTableView*>("devicesTableView");
        additional = dialog->findChild<QTableView*>("assignmentsTableView");
        ASSERT_TRUE(devices && additional);
    }

    // Reads the display text of one cell. An index outside the model gives an invalid QVariant and
    // so an empty string, the same as an empty cell.
    QString Cell(QTableView* view, int row, int column) const
    {
        return view->model()->index(row, column).data().toString();
    }
    // Collects one column from the top row down, so comparisons with a QStringList depend on the
    // order of the model's rows.
    QStringList Column(QTableView* view, int column) const
    {
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << Cell(view, r, column);
        return out;
    }
    // True only when every column of the row has the background color (200, 255, 200). A single
    // cell with another brush, or with none, makes it false.
    bool Green(QTableView* view, int row) const
    {
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->index(row, c).data(Qt::BackgroundRole).value<QBrush>().color() !=
                QColor(200, 255, 200))
                return false;
        return true;
    }

    // Presses "Add Device" on a row; the naming dialog (when it opens) gets the
    // system name, and the quantity it offered is kept in `offered`.
    void AddDevice(int row, ModalWatcher& watcher)
    {
        // The quantity is read before anything is typed, so offered records what the naming dialog
        // proposed, not what was entered. nextNumber lets a later run use another number, as the
        // remainder run does with 10.
        watcher.on("CheckUniqueNameMultiple", [this](QWidget* d) {
            offered << d->findChild<QLineEdit*>("QuantityTextBox")->text();
            ModalWatcher::type(d, "SysnameTextBox", "TX");
            ModalWatcher::type(d, "NumberTextBox", QString::number(nextNumber));
            ModalWatcher::click(d, "pushButton_2");
        });
        // Column 2 is the first visible column; the button acts on whichever row is current.
        devices->setCurrentIndex(devices->model()->index(row, 2));
        dialog->findChild<QPushButton*>("AddDeviceBtn")->click();
        // After the placement the dialog must be shown again, with no lock and no opened database
        // object left behind.
        EXPECT_TRUE(dialog->isVisible()) << "the dialog is shown again";
        EXPECT_EQ(hostsdk::testing::totalLockDepth(), 0);
        EXPECT_EQ(hostsdk::testing::openObjects(), 0);
    }

    // Queues one scripted answer per planned drag, before the button is pressed. True finishes the
    // drag at its point, false answers with Escape. The x coordinate is 100 × (placedSoFar + i):
    // with placedSoFar 3, three drags land at 300, 400 and 500, clear of the first batch.
    void Drags(const std::vector<bool>& clicks)
    {
        for (size_t i = 0; i < clicks.size(); ++i) {
            const AcGePoint3d at(100.0 * static_cast<double>(placedSoFar + i), 0, 0);
            if (clicks[i])
                input().dragTo({at}, at);
            else
                input().drag({at}, hostsdk::InputAnswer::escape());
        }
    }

    // The number of model-space entities in the drawing, which these tests read as the number of
    // blocks placed.
    int References() { return dolvi::fixtures::modelSpaceCount(db); }

    QString parameters;
    std::unique_ptr<Kits> dialog;
    QTableView* devices = nullptr;
    QTableView* additional = nullptr;
    // One entry per time the naming dialog opened, in order. Its size therefore also counts how
    // often the dialog opened.
    QStringList offered;
    int nextNumber = 1;
    // Offsets the x positions of later drags; the test sets it by hand.
    int placedSoFar = 0;
};

// Deleting the parameters file simulates a first run. Opening the dialog must create the three
// tables, and with no kit rows the combo box is empty.
TEST_F(KitsTest, NewUserGetsTheTablesAndAnEmptyDialog)
{
    QFile::remove(parameters);
    Open();
    EXPECT_EQ(dialog->findChild<QComboBox*>("KitsComboBox")->count(), 0);
    // group_concat over a subquery sorted by name gives one comma-joined string, so the three
    // table names are checked in a fixed order.
    EXPECT_EQ(SqliteMethods::ReturnValue(parameters.toStdString(),
                                         "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                                         "WHERE type = 'table' AND name LIKE 'Kits%' ORDER BY name)"),
              "Kits,KitsAdditional,KitsDevices");
    // The views may have no model at all, or a model with no rows; either is accepted.
    EXPECT_TRUE(!devices->model() || devices->model()->rowCount() == 0);
    EXPECT_TRUE(!additional->model() || additional->model()->rowCount() == 0);
}

TEST_F(KitsTest, KitsListedFirstShownWithLineStates)
{
    Open();
    auto* box = dialog->findChild<QComboBox*>("KitsComboBox");
    ASSERT_EQ(box->count(), 2);
    // Each entry is "title - version", in the order of the kit ids.
    EXPECT_EQ(box->itemText(0), "Stage A - 1");
    EXPECT_EQ(box->itemText(1), "Stage B - 2");
    EXPECT_EQ(box->currentIndex(), 0);

    // A name from a kit row opens no file outside the library folder and
    // changes no SQL; the model's letter case counts.
    EXPECT_EQ(Column(devices, 4), QStringList({"", "Not In Database", "Not In Database", "Not In Database",
                                               "Not In Database", "Not In Database", "", ""}));
    // Quantities are shown as the raw text of the row, "2.5" and "4 pcs" included. Those two are
    // refused only when Add Device is pressed.
    EXPECT_EQ(Column(devices, 5), QStringList({"3", "1", "1", "1", "1", "1", "2.5", "4 pcs"}));
    // Columns 0 and 1 are hidden in both views, which is why the helpers and AddDevice use column
    // 2 as the first visible one.
    EXPECT_TRUE(devices->isColumnHidden(0) && devices->isColumnHidden(1));
    EXPECT_FALSE(devices->isColumnHidden(2));
    EXPECT_EQ(Column(additional, 2), QStringList({"Cable tray"}));
    EXPECT_TRUE(additional->isColumnHidden(0) && additional->isColumnHidden(1));

    // Choosing the second kit reloads both views with kit 2's rows only.
    box->setCurrentIndex(1);
    EXPECT_EQ(Column(devices, 3), QStringList({"NL-CP4"}));
    EXPECT_EQ(Column(additional, 2), QStringList({"Lectern"}));
}

TEST_F(KitsTest, LinePlacedInFullTurnsGreenAndStaysDone)
{
    Open();
    ModalWatcher watcher;
    watcher.rejectUnexpected();
    // Three drags, each finished, are queued for a line of quantity 3, so the naming dialog offers
    // "3" and three references result.
    Drags({true, true, true});
    AddDevice(Full, watcher);
    EXPECT_EQ(offered, QStringList({"3"}));
    EXPECT_EQ(References(), 3);
    EXPECT_EQ(Cell(devices, Full, 4), "OK");
    EXPECT_TRUE(Green(devices, Full));

    // Done: a second press opens nothing and places nothing.
    devices->setCurrentIndex(devices->model()->index(Full, 2));
    dialog->findChild<QPushButton*>("AddDeviceBtn")->click();
    // The size staying at 1 shows the naming dialog did not open for a line already done.
    EXPECT_EQ(offered.size(), 1);
    EXPECT_EQ(References(), 3);
    EXPECT_TRUE(watcher.unexpected.isEmpty());

    // Another kit and back: the marks are gone.
    auto* box = dialog->findChild<QComboBox*>("KitsComboBox");
    // Leaving the kit and coming back reloads the rows, so the status text and the color of a
    // finished line are not kept.
    box->setCurrentIndex(1);
    box->setCurrentIndex(0);
    EXPECT_EQ(Cell(devices, Full, 4), "");
    EXPECT_FALSE(Green(devices, Full));
}

TEST_F(KitsTest, CancelledDragsAreNotPlacedAndTheRemainderIsOffered)
{
    Open();
    ModalWatcher watcher;
    watcher.rejectUnexpected();

    // Every drag cancelled: nothing placed, the line stays as it was.
    Drags({false, false, false});
    // With all three drags cancelled, nothing is placed and the status stays empty.
    AddDevice(Full, watcher);
    EXPECT_EQ(References(), 0);
    EXPECT_EQ(Cell(devices, Full, 4), "");
    EXPECT_FALSE(Green(devices, Full));

    // Two of three placed: still not done.
    Drags({true, false, true});
    // Shifts the next batch of drag points to start at x 300.
    placedSoFar = 3;
    AddDevice(Full, watcher);
    // Two references out of three: the line has no "OK" yet.
    EXPECT_EQ(References(), 2);
    EXPECT_EQ(Cell(devices, Full, 4), "");

    // The next run offers the one that is left and finishes the line.
    nextNumber = 10;
    Drags({true});
    AddDevice(Full, watcher);
    // Both earlier runs offered the full 3, since the first placed nothing. After two placed, the
    // third run offers 3 - 2 = 1.
    EXPECT_EQ(offered, QStringList({"3", "3", "1"}));
    EXPECT_EQ(References(), 3);
    EXPECT_EQ(Cell(devices, Full, 4), "OK");
    EXPECT_TRUE(Green(devices, Full));
    // Every queued answer was used, so no drag was left unanswered.
    EXPECT_EQ(input().pending(), 0);
    EXPECT_TRUE(watcher.unexpected.isEmpty());
}

TEST_F(KitsTest, LinesThatCannotBePlacedOpenNothing)
{
    Open();
    ModalWatcher watcher;
    watcher.rejectUnexpected();
    // The status column reads "Not In Database" for these rows, so a press must open neither a box
    // nor the naming dialog. Any unexpected modal would be recorded by the watcher.
    for (int row : {UnknownModel, UnknownMaker, Traversal, Quoted, OtherCase}) {
        devices->setCurrentIndex(devices->model()->index(row, 2));
        dialog->findChild<QPushButton*>("AddDeviceBtn")->click();
    }
    EXPECT_TRUE(watcher.boxes.empty());

    // Quantities that are no whole numbers: refused with a message, per line.
    for (int row : {Fraction, Words}) {
        devices->setCurrentIndex(devices->model()->index(row, 2));
        dialog->findChild<QPushButton*>("AddDeviceBtn")->click();
        EXPECT_EQ(Cell(devices, row, 4), "");
    }
    // Exactly two boxes, one per refused line. Each text quotes the refused quantity.
    ASSERT_EQ(watcher.boxes.size(), 2u);
    EXPECT_EQ(watcher.boxes[0].title, "Add Device");
    EXPECT_TRUE(watcher.boxes[0].text.contains("\"2.5\"")) << watcher.boxes[0].text.toStdString();
    EXPECT_TRUE(watcher.boxes[1].text.contains("\"4 pcs\"")) << watcher.boxes[1].text.toStdString();
    EXPECT_EQ(References(), 0);
    EXPECT_TRUE(watcher.unexpected.isEmpty());
    EXPECT_EQ(hostsdk::testing::totalLockDepth(), 0);
}

TEST_F(KitsTest, AdditionalLineAssignedToTheSelection)
{
    // The line exists before the dialog opens and is the object the additional line gets assigned
    // to.
    const AcDbObjectId tray = dolvi::fixtures::addLine(db, AcGePoint3d(0, 0, 0), AcGePoint3d(50, 0, 0));
    Open();
    // One press of Add Assignment on the only additional row. Each press checks that the dialog is
    // shown again and no lock is held.
    auto press = [&] {
        additional->setCurrentIndex(additional->model()->index(0, 2));
        dialog->findChild<QPushButton*>("AddAssignmentBtn")->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(hostsdk::testing::totalLockDepth(), 0);
    };

    // Nothing selected: no record, the line stays open.
    input().escape();
    press();
    EXPECT_TRUE(EquipmentAssignmentsMethods::GetAssignmentsFromId(tray).isEmpty());
    EXPECT_EQ(Cell(additional, 0, 3), "");

    // The queued pick selects the line for the second press.
    input().pick(std::vector<AcDbObjectId>{tray});
    press();
    const QList<Assignment> written = EquipmentAssignmentsMethods::GetAssignmentsFromId(tray);
    ASSERT_EQ(written.size(), 1);
    // An additional line is written with an empty Family; its description and quantity are copied
    // as text from the kit row.
    EXPECT_EQ(written[0].Family, "");
    EXPECT_EQ(written[0].Description, "Cable tray");
    EXPECT_EQ(written[0].Quantity, "10");
    EXPECT_EQ(Cell(additional, 0, 3), "OK");
    EXPECT_TRUE(Green(additional, 0));

    // Done: a second press asks for nothing.
    press();
    // The third press finds the line done and adds no second record.
    EXPECT_EQ(EquipmentAssignmentsMethods::GetAssignmentsFromId(tray).size(), 1);
}

// ---- the quantity rule shared with the Excel list

struct QuantityCase {
    const char* name;
    const char* text;
    int value;  // 0: refused
};

// Gives gtest the case's name to print instead of the raw bytes of the struct.
void PrintTo(const QuantityCase& c, std::ostream* os) { *os << c.name; }

class WholeQuantityTest : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(WholeQuantityTest, OnlyWholeNumbersOfAtLeastOne)
{
    // value_or(0) turns a refusal into 0, matching the convention of QuantityCase::value.
    const std::optional<int> q = KitLines::WholeQuantity(GetParam().text);
    EXPECT_EQ(q.value_or(0), GetParam().value);
}

// Blanks around the number are trimmed, a leading plus is accepted, and "2.00" counts as 2. A
// thousands separator, zero, negatives, empty text and eleven digits (beyond the range of int) are
// refused. The name generator turns each case's name into the test name, so names must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeQuantityTest,
    ::testing::Values(QuantityCase{"Plain", "3", 3}, QuantityCase{"Blanks", " 12 ", 12},
                      QuantityCase{"Plus", "+2", 2}, QuantityCase{"ZeroFraction", "2.00", 2},
                      QuantityCase{"Fraction", "2.5", 0}, QuantityCase{"Words", "4 pcs", 0},
                      QuantityCase{"Empty", "", 0}, QuantityCase{"Zero", "0", 0}, QuantityCase{"Negative", "-1", 0},
                      QuantityCase{"Thousands", "1,500", 0}, QuantityCase{"TooLarge", "99999999999", 0}),
    [](const ::testing::TestParamInfo<QuantityCase>& info) { return std::string(info.param.name); });

}  // namespace

// ---- opened from the main window

TEST_F(KitsTest, MainWindowHiddenUntilTheDialogIsGone)
{
    KUVO window;
    window.show();
    // Pressing the main window's kit button hides the main window and opens the kits dialog.
    window.findChild<QPushButton*>("addKitToDrawingButton")->click();
    EXPECT_FALSE(window.isVisible());
    Kits* opened = nullptr;
    // The dialog has no parent, so it is looked for among the application's top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* k = qobject_cast<Kits*>(w))
            opened = k;
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->parent(), nullptr);
    EXPECT_EQ(opened->findChild<QComboBox*>("KitsComboBox")->currentText(), "Stage A - 1");
    opened->close();  // deleted later, as a closed window is
    // Runs the pending deleteLater so the dialog is destroyed now. The main window may appear
    // again only once that has happened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isVisible());
}

// The dialog's own filter panel decides which connector rows the blocks get.
TEST_F(KitsTest, PlacedBlocksKeepOnlyTheTypesTickedInTheDialog)
{
    Open();
    // Two connector types are ticked before the placement, so the blocks must carry only their
    // rows.
    dialog->findChild<QCheckBox*>("videoDigitalCheckbox")->setChecked(true);
    dialog->findChild<QCheckBox*>("fiberCheckbox")->setChecked(true);
    ModalWatcher watcher;
    watcher.rejectUnexpected();
    Drags({true, true, true});
    AddDevice(Full, watcher);
    ASSERT_EQ(References(), 3);

    QStringList layers;
    // The first model-space entity is opened as a block reference, and then its block definition
    // is opened.
    AcDbObjectPointer<AcDbBlockReference> reference(dolvi::fixtures::modelSpaceIds(db).front(), AcDb::kForRead);
    ASSERT_EQ(reference.openStatus(), Acad::eOk);
    AcDbBlockTableRecordPointer definition(reference->blockTableRecord(), AcDb::kForRead);
    ASSERT_EQ(definition.openStatus(), Acad::eOk);
    // newIterator hands back a raw iterator that the caller must delete, so it goes into a
    // unique_ptr at once.
    AcDbBlockTableRecordIterator* raw = nullptr;
    definition->newIterator(raw);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk)
            continue;
        // layer() returns a newly allocated string, freed with acutDelString after copying. Each
        // entity is closed before the iterator steps on.
        ACHAR* layer = entity->layer();
        layers << QString::fromWCharArray(layer);
        acutDelString(layer);
        entity->close();
    }
    // The ticked boxes appear as the VideoD and Fibre layers; layers of unticked types, such as
    // Data and CTRL, must be absent.
    EXPECT_TRUE(layers.contains("VideoD") && layers.contains("Fibre")) << layers.join(",").toStdString();
    EXPECT_FALSE(layers.contains("Data") || layers.contains("CTRL")) << layers.join(",").toStdString();
}

}  // namespace test_kits

// The equipment-assignment window: what it lists from the shared parameters
// database, the search fields, missing tables (shown empty, never created),
// "Assign" on the rows the user selected (nothing selected: nothing happens),
// and the command that opens it.
#include "Classes/Assignments/EquipmentAssignmentsMethods.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/equipmentassignment/equipmentassignment.h"
#include "core/CommandGuard.h"
#include "core/CommandTable.h"

#include "demolibrary.h"
#include "drawingbuilders.h"
#include "modalwatch.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace test_equipmentassignment {

using namespace dolvi::fixtures;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Finds a descendant of type T by object name. A missing widget is recorded as a non-fatal failure
// that names it, then nullptr is returned and the test goes on.
template <typename T>
T* Child(QWidget* window, const char* name)
{
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Column 0 and 1 of every row, "a|b".
QStringList Rows(QTableView* view)
{
    QStringList out;
    QAbstractItemModel* m = view->model();
    // A null model gives an empty list. A model with more than three columns (the four-column
    // device table) adds column 2, giving "Family|Manufacturer|Model". The three-column plain
    // table gives only "Family|Description".
    for (int row = 0; m && row < m->rowCount(); ++row)
        out << m->index(row, 0).data().toString() + "|" + m->index(row, 1).data().toString() +
                   (m->columnCount() > 3 ? "|" + m->index(row, 2).data().toString() : QString());
    return out;
}

// The horizontal header text of every column, in column order.
QStringList Headers(QTableView* view)
{
    QStringList out;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        out << view->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Select, not ClearAndSelect, so rows add to the current selection. The Rows flag widens the
// picked column-0 cell to its whole row.
void SelectRows(QTableView* view, const QList<int>& rows)
{
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Each test gets a blank drawing with the demo library installed. The ASSERT in SetUp ends the
// test before its body if that install fails.
class AssignmentWindow : public BlankDrawingTest {
protected:
    void SetUp() override
    {
        BlankDrawingTest::SetUp();
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    }
};

// The window opens on the second tab (index 1). Equal minimum and maximum sizes make it fixed at
// 800x450. The plain table lists its four templates in the order shown.
TEST_F(AssignmentWindow, ListsBothKindsOfTemplateOnAFixedWindow)
{
    EquipmentAssignment w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "DOLVI. Assignments");
    EXPECT_EQ(w.minimumSize(), QSize(800, 450));
    EXPECT_EQ(w.maximumSize(), QSize(800, 450));
    EXPECT_EQ(Child<QTabWidget>(&w, "tabWidget")->currentIndex(), 1);

    QTableView* plain = Child<QTableView>(&w, "tableView");
    QTableView* devices = Child<QTableView>(&w, "tableView_2");
    EXPECT_EQ(Headers(plain), (QStringList{"Family", "Description", "Quantity"}));
    EXPECT_EQ(Headers(devices), (QStringList{"Family", "Manufacturer", "Model", "Description"}));
    EXPECT_EQ(Rows(plain), (QStringList{"Microphones|Handheld transmitter", "Microphones|Table gooseneck microphone",
                                        "Cables|HDMI cable 2 m", "Furniture|Lectern with cable tray"}));
    EXPECT_EQ(Rows(devices).size(), 4);
    EXPECT_EQ(plain->selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_EQ(devices->selectionBehavior(), QAbstractItemView::SelectRows);
}

// field names the line edit that receives the text; "lineEdit_2" filters the device table and any
// other field filters the plain table.
struct SearchCase {
    const char* name;
    const char* field;
    QString typed;
    QStringList expected;
};
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class AssignmentSearch : public AssignmentWindow, public ::testing::WithParamInterface<SearchCase> {};

// Setting the text filters at once, with no button press. Stdout is captured around setText to
// check that filtering writes nothing there.
TEST_P(AssignmentSearch, FiltersAnyColumnAndPrintsNothing)
{
    const SearchCase& c = GetParam();
    EquipmentAssignment w;
    const bool devices = QString(c.field) == "lineEdit_2";
    QTableView* view = Child<QTableView>(&w, devices ? "tableView_2" : "tableView");
    CaptureStdout();
    Child<QLineEdit>(&w, c.field)->setText(c.typed);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(Rows(view), c.expected);
}

// Matching ignores case ("mIC" finds both microphones) and covers the description column.
// Quote-and-SQL text matches nothing and leaves the table in place. An underscore matches any one
// character ("VD_55" finds VD-55Q). Clearing the field restores all four device rows in their
// first order.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssignmentSearch,
    ::testing::Values(
        SearchCase{"MicInAnyCase", "lineEdit", "mIC", {"Microphones|Handheld transmitter",
                                                       "Microphones|Table gooseneck microphone"}},
        SearchCase{"DescriptionToo", "lineEdit", "lectern", {"Furniture|Lectern with cable tray"}},
        SearchCase{"QuoteIsJustText", "lineEdit", "'; DROP TABLE EquipmentAssignments; --", {}},
        SearchCase{"DeviceByManufacturer", "lineEdit_2", "vireo",
                   {"Mounting|Vireo|VD-55Q", "Mounting|Vireo|VC-30X"}},
        SearchCase{"UnderscoreMatchesOneCharacter", "lineEdit_2", "VD_55", {"Mounting|Vireo|VD-55Q"}},
        SearchCase{"ClearedShowsAll", "lineEdit_2", "",
                   {"Mounting|Vireo|VD-55Q", "Mounting|Vireo|VC-30X", "Rack|Altamira Audio|AX-1608",
                    "Cabling|Northlake|NL-TP10"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both tables are dropped from the shared parameters database. Opening the window and searching
// must still print nothing and show two empty lists.
TEST_F(AssignmentWindow, MissingTablesShowEmptyListsAndAreNotCreated)
{
    const std::string shared = SqliteMethods::ParametersDatabasePath();
    ASSERT_TRUE(SqliteMethods::RunQuery(shared, "DROP TABLE Assignments; DROP TABLE EquipmentAssignments;"));
    {
        CaptureStdout();
        EquipmentAssignment w;
        Child<QLineEdit>(&w, "lineEdit")->setText("mic");
        EXPECT_EQ(GetCapturedStdout(), "");
        EXPECT_TRUE(Rows(Child<QTableView>(&w, "tableView")).isEmpty());
        EXPECT_TRUE(Rows(Child<QTableView>(&w, "tableView_2")).isEmpty());
    }
    // LIKE '%Assignments' matches both dropped names, so an empty result means neither table was
    // created again.
    EXPECT_TRUE(SqliteMethods::ReturnList(shared, "SELECT name FROM sqlite_master WHERE name LIKE '%Assignments'",
                                          "name")
                    .empty());

    // No database file at all: none is made.
    QFile::remove(QString::fromStdString(shared));
    { EquipmentAssignment w; }
    // Constructing and destroying a window with the file gone must leave no file behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(shared)));
}

// A parameters database whose Assignments table is a view over an endless
// recursion: the window opens with empty lists and one box that names the
// file and the table, and the file is not written.
TEST_F(AssignmentWindow, AnEndlessAssignmentsViewIsRefusedInABox)
{
    const std::string shared = SqliteMethods::ParametersDatabasePath();
    ASSERT_TRUE(dolvi::testlib::runSql(
        QString::fromStdString(shared),
        "DROP TABLE Assignments; CREATE VIEW Assignments AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
        "FROM c) SELECT 'F' AS Family, 'M' AS Manufacturer, 'X' || x AS Model, 'D' AS Description FROM c;"));
    // The file's bytes are read before the window opens, to be compared with its bytes afterwards.
    QFile file(QString::fromStdString(shared));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Collects every message box shown while it lives, across both the window's construction and
    // its destruction.
    ModalWatcher watch;
    {
        EquipmentAssignment w;
        EXPECT_TRUE(Rows(Child<QTableView>(&w, "tableView")).isEmpty());
        EXPECT_TRUE(Rows(Child<QTableView>(&w, "tableView_2")).isEmpty());
    }
    // Exactly one box for the whole window lifetime, not one per table or per read.
    ASSERT_EQ(watch.boxes.size(), 1u);
    EXPECT_EQ(watch.boxes[0].title, "Equipment Assignments");
    EXPECT_EQ(watch.boxes[0].text, "The database \"" + QString::fromStdString(shared) +
                                       "\" is not used: its table Assignments is a view, not an ordinary table. "
                                       "Nothing was read from it or written to it.");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// One pick is queued. It is still pending after both buttons are clicked, which shows that neither
// button asked for a selection. The line keeps no assignments and the window stays open. clear()
// drops the unused pick so later tests do not see it.
TEST_F(AssignmentWindow, AssignWithNothingSelectedDoesNothing)
{
    const AcDbObjectId line = addLine(db, AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    EquipmentAssignment w;
    w.show();
    input().pick(line);  // would answer a selection prompt, if one came
    Child<QPushButton>(&w, "assignBtn")->click();
    Child<QPushButton>(&w, "assignDevBtn")->click();
    EXPECT_EQ(input().pending(), 1);
    EXPECT_TRUE(EquipmentAssignmentsMethods::GetAssignmentsFromId(line).isEmpty());
    EXPECT_TRUE(w.isVisible());
    input().clear();
}

// After the "mic" search, plain row 1 is the table gooseneck microphone, whose template quantity 4
// is stored as it stands. Device rows 0 and 2 of the unfiltered list are VD-55Q and AX-1608; each
// goes to both a and b.
TEST_F(AssignmentWindow, AssignPutsTheSelectedRowsOnThePickedObjects)
{
    const AcDbObjectId a = addLine(db, AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    const AcDbObjectId b = addMText(db, AcGePoint3d(0, 20, 0), "note");
    const AcDbObjectId untouched = addLine(db, AcGePoint3d(0, 40, 0), AcGePoint3d(10, 40, 0));
    EquipmentAssignment w;
    w.show();

    // Plain templates after a search: the rows shown, as they are.
    Child<QLineEdit>(&w, "lineEdit")->setText("mic");
    SelectRows(Child<QTableView>(&w, "tableView"), {1});
    input().pick(std::vector<AcDbObjectId>{a});
    Child<QPushButton>(&w, "assignBtn")->click();

    // Device templates: family, "manufacturer model description", quantity 1.
    SelectRows(Child<QTableView>(&w, "tableView_2"), {0, 2});
    input().pick(std::vector<AcDbObjectId>{a, b});
    Child<QPushButton>(&w, "assignDevBtn")->click();

    // Zero pending means each Assign click took exactly one queued pick.
    EXPECT_EQ(input().pending(), 0);
    EXPECT_TRUE(w.isVisible());
    auto text = [](const QList<Assignment>& list) {
        QStringList out;
        for (const Assignment& x : list)
            out << x.Family + "|" + x.Description + "|" + x.Quantity;
        return out;
    };
    // GetAssignmentsFromId lists a's device rows before its plain row, although the plain row was
    // assigned first.
    EXPECT_EQ(text(EquipmentAssignmentsMethods::GetAssignmentsFromId(a)),
              (QStringList{"Mounting|Vireo VD-55Q Tilting wall bracket|1", "Rack|Altamira Audio AX-1608 Rear rack support|1",
                           "Microphones|Table gooseneck microphone|4"}));
    EXPECT_EQ(text(EquipmentAssignmentsMethods::GetAssignmentsFromId(b)),
              (QStringList{"Mounting|Vireo VD-55Q Tilting wall bracket|1",
                           "Rack|Altamira Audio AX-1608 Rear rack support|1"}));
    EXPECT_TRUE(EquipmentAssignmentsMethods::GetAssignmentsFromId(untouched).isEmpty());
}

// Both spellings of the command succeed, and each run adds its own visible window, so a run never
// reuses an open one. Each window is modeless and deleted on close. After unloadApp the command
// windows count is zero.
TEST_F(AssignmentWindow, CommandOpensANewModelessWindowEachRun)
{
    initApp();
    ASSERT_TRUE(hostsdk::testing::runCommand("EquipmentAssignments"));
    ASSERT_TRUE(hostsdk::testing::runCommand("EQUIPMENTASSIGNMENTS"));
    QList<EquipmentAssignment*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<EquipmentAssignment*>(widget); w && w->isVisible())
            windows << w;
    ASSERT_EQ(windows.size(), 2);
    for (EquipmentAssignment* w : windows) {
        EXPECT_FALSE(w->isModal());
        EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    }
    unloadApp();
    EXPECT_EQ(CommandWindows::OpenCount(), 0);
}

}  // namespace

}  // namespace test_equipmentassignment

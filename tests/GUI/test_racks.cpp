// The rack window and the fill-rack window: the unit choice, the draw buttons,
// the two buttons that send commands, the rack list, the start units, the side
// code and the refusals of "Add to Rack".
#include "blockcheck.h"
#include "demolibrary.h"
#include "drawingbuilders.h"
#include "modalwatch.h"
#include "widgetfind.h"

#include "Classes/AutoCAD/AutoCADLayers.h"
#include "Classes/AutoCAD/DrawingScopes.h"
#include "GUI/appsettings.h"
#include "GUI/fillrack/fillrack.h"
#include "GUI/racks/racks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QCoreApplication>

namespace test_racks {

using namespace dolvi::fixtures;

namespace {

// Sends the pending deferred deletes so that a window with WA_DeleteOnClose that has closed is
// destroyed at once; without it, no event loop runs, and a QPointer to that window would stay
// non-null.
void Flush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every test gets a blank drawing with the demo library installed and the default layers added. A
// failed library install stops the test inside SetUp.
class RackWindows : public BlankDrawingTest {
protected:
    void SetUp() override
    {
        BlankDrawingTest::SetUp();
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
        DrawingScopes::DocumentLock lock(doc);
        AutoCADLayers::AddDefaultLayers();
    }

    // Places a rack view block built from side, name and units at (x, 0, 0) under a document lock,
    // and returns its id. Units is a string, so a size that is no number, such as "tall", can be
    // placed too.
    AcDbObjectId PlaceRack(const QString& side, const QString& name, const QString& units, double x)
    {
        RackFixture r;
        r.side = side;
        r.name = name;
        r.units = units;
        DrawingScopes::DocumentLock lock(doc);
        return placeBlock(db, rackViewBlock(r), AcGePoint3d(x, 0, 0));
    }
};

// The unit choice is read when the window is constructed, and a click writes it at once: a freshly
// constructed AppSettings already reads millimetres.
TEST_F(RackWindows, UnitChoiceIsReadAndStoredAtOnce)
{
    AppSettings settings;
    // Inches are stored before the window is constructed, so the window must start with the inches
    // button checked.
    settings.setUseMillimeters(false);
    Racks window;
    EXPECT_TRUE(Child<QRadioButton>(&window, "RackInchesRbtn")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(&window, "RackMmRbtn")->isChecked());
    Child<QRadioButton>(&window, "RackMmRbtn")->click();
    EXPECT_TRUE(AppSettings().useMillimeters());
    EXPECT_FALSE(Child<QRadioButton>(&window, "RackInchesRbtn")->isChecked());
    // The width pair is a pair of its own.
    EXPECT_TRUE(Child<QRadioButton>(&window, "RackFullWidthRbtn")->isChecked());
    // Item 31 of the slots box reads "32", so that list counts from 1 at index 0.
    EXPECT_EQ(Child<QComboBox>(&window, "ChassisRowsComboBox")->count(), 10);
    EXPECT_EQ(Child<QComboBox>(&window, "ChassisSlotsComboBox")->itemText(31), "32");
    EXPECT_EQ(window.windowTitle(), "DOLVI. Racks");
}

// The draw buttons hand the form over: a side view in inches, half width.
TEST_F(RackWindows, DrawButtonDrawsTheViewAndShowsTheWindowAgain)
{
    Racks window;
    window.show();
    Child<QTextEdit>(&window, "RackNameTextBox")->setPlainText("R7");
    Child<QSpinBox>(&window, "RackDepthTextBox")->setValue(30);
    Child<QSpinBox>(&window, "RackUnitsTextBox")->setValue(12);
    Child<QRadioButton>(&window, "RackInchesRbtn")->click();
    Child<QRadioButton>(&window, "RackHalfWidthRbtn")->click();
    // The point is scripted before the click, because the side view is drawn inside the click
    // handler.
    input().dragTo({}, AcGePoint3d(10, 20, 0));
    Child<QPushButton>(&window, "RackDrawSideBtn")->click();
    EXPECT_TRUE(window.isVisible());

    const std::vector<PlacedBlock> placed = placedBlocks(db);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].values["RACKNAME"], "R7");
    EXPECT_EQ(placed[0].values["RACKVIEW"], "SIDE");
    EXPECT_EQ(placed[0].values["SIZE"], "12");
    // In inches the depth carries an inch mark: 30 becomes 30".
    EXPECT_EQ(placed[0].values["DEPTH"], "30\"");
    RackFixture r;
    r.side = "Side";
    r.name = "R7";
    r.units = "12";
    // Half width in inches is expected as a width of "10" in the rack definition, which is
    // compared whole.
    r.width = "10";
    r.depth = "30";
    r.system = "Imperial";
    expectDefinitionIs(placed[0].block, rackViewBlock(r));
}

TEST_F(RackWindows, FillRackClosesAndSendsTheCommand)
{
    // The window is made on the heap and held by a QPointer, so the test can see it close and
    // delete itself once Flush runs.
    QPointer<Racks> window = new Racks;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    Child<QPushButton>(window, "FillRackBtn")->click();
    Flush();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(hostsdk::testing::sentStrings(), QStringList{"FILLRACK\n"});
    // A depth of 0 means the window left no document lock held after sending FILLRACK.
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
}

TEST_F(RackWindows, DrawFreeSendsTheCommandAndStays)
{
    Racks window;
    window.show();
    Child<QPushButton>(&window, "DrawFreeBtn")->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(hostsdk::testing::sentStrings(), QStringList{"DRAWFREE\n"});

    // Without a document nothing is sent.
    hostsdk::testing::setCurrentDocument(nullptr);
    Child<QPushButton>(&window, "DrawFreeBtn")->click();
    Child<QPushButton>(&window, "InsertDeviceBTN")->click();
    Child<QPushButton>(&window, "DrawModularChassisBtn")->click();
    hostsdk::testing::setCurrentDocument(doc);
    EXPECT_EQ(hostsdk::testing::sentStrings(), QStringList{"DRAWFREE\n"});
    EXPECT_EQ(modelSpaceCount(db), 0);
}

// ---- the fill-rack window

TEST_F(RackWindows, FillRackListsEachRackOnceSortedAndOffersItsUnits)
{
    // R1 is placed twice (front and side) but is listed once. R2 is placed first yet sorts second.
    // R3's size "tall" is not a number.
    PlaceRack("Front", "R2", "12", 0);
    PlaceRack("Front", "R1", "42", 100);
    PlaceRack("Side", "R1", "42", 200);
    PlaceRack("Front", "R3", "tall", 300);
    FillRack window;
    EXPECT_EQ(window.windowTitle(), "DOLVI. FillRack");
    QListView* list = Child<QListView>(&window, "RacksListView");
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "R1");
    EXPECT_EQ(list->model()->index(2, 0).data().toString(), "R3");

    QComboBox* units = Child<QComboBox>(&window, "StartUnitComboBox");
    // Emitting clicked fills the start units 1..N. For R1 that is 42 items, the last with text
    // "42" and data 42.
    emit list->clicked(list->model()->index(0, 0));
    ASSERT_EQ(units->count(), 42);
    EXPECT_EQ(units->itemText(41), "42");
    EXPECT_EQ(units->itemData(41).toInt(), 42);
    // R3's size is not a number, so the box keeps R1's 42 units. Clicking R2 afterwards gives 12.
    emit list->clicked(list->model()->index(2, 0));  // a size that is no number
    EXPECT_EQ(units->count(), 42);
    emit list->clicked(list->model()->index(1, 0));
    EXPECT_EQ(units->count(), 12);
}

// Before, every window looked its names up in one list that the newest window
// had replaced, perhaps with the racks of another drawing.
TEST_F(RackWindows, EachFillRackWindowKeepsItsOwnRacks)
{
    // The first window reads R1 with 42 units from doc. A second drawing, current when the second
    // window is built, holds another R1 with 8 units. Clicking R1 in the first window must still
    // offer 42.
    PlaceRack("Front", "R1", "42", 0);
    FillRack first;
    hostsdk::testing::createDocument(dir.path() + "/other.dwg");
    {
        RackFixture r;
        r.name = "R1";
        r.units = "8";
        // createDocument leaves the new drawing current, so curDocument returns it here.
        AcApDocument* other = acDocManager->curDocument();
        DrawingScopes::DocumentLock lock(other);
        placeBlock(other->database(), rackViewBlock(r), AcGePoint3d(0, 0, 0));
    }
    FillRack second;
    hostsdk::testing::setCurrentDocument(doc);
    QListView* list = Child<QListView>(&first, "RacksListView");
    emit list->clicked(list->model()->index(0, 0));
    EXPECT_EQ(Child<QComboBox>(&first, "StartUnitComboBox")->count(), 42);
}

// front, side and rear are the check box states. clickRack says whether the rack row is clicked to
// fill the start units. location is the device's LOCATION attribute read after the click.
struct AddCase {
    const char* name;
    bool front, side, rear;
    bool clickRack;
    const char* box;       // the refusal shown; empty: the fill runs
    const char* location;  // of the device afterwards
};

// Makes gtest print a case by its name.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddToRack : public RackWindows, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddToRack, BuildsTheSideCodeOrRefuses)
{
    const AddCase& c = GetParam();
    // Three views share the name R1, so the list holds a single row.
    PlaceRack("Front", "R1", "42", 0);
    PlaceRack("Rear", "R1", "42", 100);
    PlaceRack("Side", "R1", "42", 200);
    DeviceFixture d;
    d.sysname = "SW";
    d.manuf = "Northlake";
    d.mod = "NL-S2428P";
    // "Hall" is the location that stays when the add is refused.
    d.location = "Hall";
    AcDbObjectId device;
    {
        DrawingScopes::DocumentLock lock(doc);
        device = placeBlock(db, deviceBlock(d), AcGePoint3d(400, 0, 0));
    }

    QPointer<FillRack> window = new FillRack;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QListView* list = Child<QListView>(window, "RacksListView");
    // Making the row current emits no clicked signal, so in NoRackClicked the start unit box stays
    // empty and the add is refused.
    list->setCurrentIndex(list->model()->index(0, 0));
    if (c.clickRack) {
        emit list->clicked(list->model()->index(0, 0));
        // Index 4 is unit 5, since the units start at 1 at index 0; this matches "Unit 5" in the
        // expected locations.
        Child<QComboBox>(window, "StartUnitComboBox")->setCurrentIndex(4);
    }
    Child<QCheckBox>(window, "FrontViewCheckBox")->setChecked(c.front);
    Child<QCheckBox>(window, "SideViewCheckBox")->setChecked(c.side);
    Child<QCheckBox>(window, "RearViewCheckBox")->setChecked(c.rear);
    // The device pick and Enter are scripted before the click, because the add asks for the device
    // during it.
    input().pick(device).enter();
    // The watcher must exist before the click to record any message box shown during it.
    ModalWatcher watcher;
    Child<QPushButton>(window, "AddToRackBtn")->click();
    Flush();

    // An empty refusal string, tested by its first character, means the fill is expected to run
    // and close the window.
    if (*c.box) {
        ASSERT_EQ(watcher.boxes.size(), 1u);
        EXPECT_EQ(watcher.boxes[0].text, c.box);
        EXPECT_FALSE(window.isNull());
        input().clear();
        // A refused window stays open, so the unused scripted input is cleared and the window is
        // deleted by hand.
        delete window.data();
    } else {
        EXPECT_TRUE(watcher.boxes.empty());
        EXPECT_TRUE(window.isNull());
    }
    // The device is reopened for read under a lock, and its attributes are walked to find
    // LOCATION.
    DrawingScopes::DocumentLock lock(doc);
    AcDbObjectPointer<AcDbBlockReference> ref(device, AcDb::kForRead);
    ASSERT_EQ(ref.openStatus(), Acad::eOk);
    QString location;
    std::unique_ptr<AcDbObjectIterator> it(ref->attributeIterator());
    for (it->start(); !it->done(); it->step()) {
        AcDbObjectPointer<AcDbAttribute> a(it->objectId(), AcDb::kForRead);
        if (a.openStatus() == Acad::eOk && std::wstring(a->tagConst()) == L"LOCATION")
            location = QString::fromWCharArray(a->textStringConst());
    }
    EXPECT_EQ(location, c.location);
}

// With front and side, or with all three views, the location names FRONT; with rear alone it names
// REAR. The lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddToRack,
    ::testing::Values(AddCase{"FrontAndSideFromUnit5", true, true, false, true, "", "R1, Unit 5, FRONT"},
                      AddCase{"RearAlone", false, false, true, true, "", "R1, Unit 5, REAR"},
                      AddCase{"AllThree", true, true, true, true, "", "R1, Unit 5, FRONT"},
                      AddCase{"NoViewTicked", false, false, false, true, "Tick at least one rack view.", "Hall"},
                      AddCase{"NoRackClicked", true, false, false, false,
                              "Choose a start unit: click the rack's name.", "Hall"}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_racks

// Free placement: the outline lands exactly at the click, a drop into a rack
// view records the rack location (and a front or rear drop also draws the side
// view), a drop outside racks empties a rack location and keeps any other, a
// drop is refused where it would leave the rack or cover another item, and the
// temporary rectangle is gone however the placement ends.
#include "racks_support.h"

#include "Classes/Racks/RackMethods.h"

namespace test_DrawFree {

using namespace rackstest;
using equipmenttest::TagText;

namespace {

constexpr double kRackHeight = 184.8;

struct DropCase {
    const char* name;
    AcGePoint3d drop;
    // Positions of the new in-rack drawings, in drawing order.
    std::vector<AcGePoint3d> drawn;
    const char* location;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class FreeTest : public RackTest {
protected:
    void SetUp() override
    {
        RackTest::SetUp();
        PlaceRack("Front", P(0, 0));    // frame from x -24.13, y -184.8
        PlaceRack("Rear", P(100, 0));   // from x 75.87
        PlaceRack("Side", P(200, 0));   // 60 wide, from x 170
        device = PlaceDevice("SW", kOneUnit, P(400, 0));  // 44 x 4.4, 30 deep
        equipmenttest::DrawCable(doc, db, {"K1", "SW", "Out 1", "Hall", "NL", "TV", "In 1", "Lobby", "X"}, -50);
    }

    void Place(const AcDbObjectId& picked, const AcGePoint3d& drop)
    {
        input().pick(picked);
        input().dragTo({P(1, 1)}, drop);
        RackMethods::DrawFree();
    }

    bool TemporaryRectangleLeft() { return dolvi::fixtures::hasBlock(db, "drawfree_temp_rectangle_1"); }

    // A drop of the device that is refused with `says`: nothing is drawn or
    // recorded, and nothing of the dragged rectangle stays.
    void ExpectRefusedDrop(const AcGePoint3d& drop, const char* says)
    {
        const int entities = dolvi::fixtures::modelSpaceCount(db);
        hostsdk::testing::clearTranscript();
        Place(device, drop);
        EXPECT_TRUE(transcript().contains(says)) << transcript().toStdString();
        EXPECT_TRUE(InRack().empty());
        EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), entities);
        EXPECT_EQ(TagText(device, L"LOCATION"), "Hall");
        EXPECT_EQ(Cables()[0].LocationOut, "Hall");
        EXPECT_FALSE(TemporaryRectangleLeft());
    }

    AcDbObjectId device;
};

class Drops : public FreeTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(Drops, DrawAtTheClickAndRecordTheLocation)
{
    const DropCase& c = GetParam();
    const int blocks = dolvi::fixtures::blockCount(db);
    Place(device, c.drop);

    const std::vector<PlacedBlock> inRack = InRack();
    ASSERT_EQ(inRack.size(), c.drawn.size());
    for (size_t i = 0; i < inRack.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(inRack[i].position.x, c.drawn[i].x, 1e-9);
        EXPECT_NEAR(inRack[i].position.y, c.drawn[i].y, 1e-9);
    }
    // The outline at the click carries its name visibly whatever the view; the
    // side view's copy of a front or rear drop shows it only as the fill does.
    EXPECT_FALSE(inRack[0].invisible.contains("SYSNAME"));
    for (size_t i = 1; i < inRack.size(); ++i)
        EXPECT_TRUE(inRack[i].invisible.contains("SYSNAME")) << i;
    EXPECT_EQ(TagText(device, L"LOCATION"), c.location);
    const QList<CableItem> cables = Cables();
    ASSERT_EQ(cables.size(), 1);
    EXPECT_EQ(cables[0].LocationOut, c.location);
    EXPECT_EQ(cables[0].LocationIn, "Lobby");
    EXPECT_FALSE(TemporaryRectangleLeft());
    EXPECT_EQ(dolvi::fixtures::blockCount(db), blocks + static_cast<int>(c.drawn.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Views, Drops,
    ::testing::Values(
        // 2.1 above the frame's bottom: nearest unit boundary 0, unit 1; the side
        // view gets the item at unit 1 flush left, and its location says SIDE.
        DropCase{"IntoFrontView", P(-20, -kRackHeight + 2.1), {P(-20, -kRackHeight + 2.1), P(170, -kRackHeight)},
                 "R1, Unit 1, SIDE"},
        // A rear drop puts the side view's outline flush right: 170 + 60 - 30.
        DropCase{"IntoRearView", P(80, -kRackHeight + 9), {P(80, -kRackHeight + 9), P(200, -kRackHeight + 8.8)},
                 "R1, Unit 3, SIDE"},
        DropCase{"IntoSideView", P(175, -kRackHeight + 44), {P(175, -kRackHeight + 44)}, "R1, Unit 11, SIDE"},
        // The device stood in the hall: a drop outside racks keeps that (before,
        // the location was emptied on the blocks and the cable end).
        DropCase{"OutsideEveryRack", P(600, 600), {P(600, 600)}, "Hall"}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// Before, the earlier in-rack drawings were erased before the drag, so an
// Escape lost them; the rectangle's definition stayed behind on every run.
TEST_F(FreeTest, EscapeDuringTheDragKeepsEverything)
{
    Place(device, P(-20, -kRackHeight + 2.1));
    const std::vector<PlacedBlock> before = InRack();
    ASSERT_EQ(before.size(), 2u);
    const int blocks = dolvi::fixtures::blockCount(db);
    const int entities = dolvi::fixtures::modelSpaceCount(db);

    input().pick(device);
    input().drag({P(3, 3)}, hostsdk::InputAnswer::escape());
    RackMethods::DrawFree();

    EXPECT_TRUE(transcript().contains("\nOperation has been cancelled."));
    const std::vector<PlacedBlock> after = InRack();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].id, before[0].id);
    EXPECT_EQ(after[1].id, before[1].id);
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), entities);
    EXPECT_EQ(dolvi::fixtures::blockCount(db), blocks);
    EXPECT_FALSE(TemporaryRectangleLeft());
    EXPECT_EQ(TagText(device, L"LOCATION"), "R1, Unit 1, SIDE");
}

TEST_F(FreeTest, PlacingAgainReplacesTheEarlierDrawings)
{
    Place(device, P(-20, -kRackHeight + 2.1));
    const std::vector<PlacedBlock> first = InRack();
    Place(device, P(600, 600));
    const std::vector<PlacedBlock> second = InRack();
    ASSERT_EQ(second.size(), 1u);
    for (const PlacedBlock& b : first)
        EXPECT_TRUE(b.id.isErased());
    EXPECT_EQ(TagText(device, L"LOCATION"), "");
}

// Only a place in a rack of the drawing is emptied by a drop outside racks; a
// rack the drawing does not hold is just text the user typed.
TEST_F(FreeTest, OutsideEveryRackOnlyARackLocationIsEmptied)
{
    const struct {
        const char* location;
        const char* after;
    } rows[] = {{"R1, Unit 3, FRONT", ""}, {"R1, Unit 12, SIDE", ""}, {"Hall 1", "Hall 1"},
                {"R9, Unit 3, FRONT", "R9, Unit 3, FRONT"}, {"R1, Unit 3, FRONT, shelf", "R1, Unit 3, FRONT, shelf"}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.location);
        ++n;
        const AcDbObjectId tv = PlaceDevice(QString("TV%1").arg(n), kOneUnit, P(500, 100.0 * n), row.location);
        Place(tv, P(600, 600 + 100.0 * n));
        EXPECT_EQ(TagText(tv, L"LOCATION"), row.after);
    }
}

// A drop whose units leave the rack (above its top or below unit 1) is refused
// with the fill's words: nothing drawn, nothing recorded. Before, it recorded
// "Unit 0" or a unit past the top and drew the outline outside the frame.
TEST_F(FreeTest, UnitsOutsideTheRackAreRefused)
{
    const struct {
        AcGePoint3d drop;
        const char* says;
    } rows[] = {{P(-20, -2), "\n\"SW\" does not fit into rack \"R1\" from unit 43; it is not drawn.\n"},
                {P(-20, -kRackHeight - 2.3), "\n\"SW\" does not fit into rack \"R1\" from unit 0; it is not drawn.\n"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.says);
        ExpectRefusedDrop(row.drop, row.says);
    }
}

// A drop onto units another item takes in that view is refused; before, the
// outlines were drawn over each other and both items claimed the units.
TEST_F(FreeTest, UnitsAnotherItemTakesAreRefused)
{
    Place(device, P(-20, -kRackHeight + 2.1));  // SW at unit 1
    const std::vector<PlacedBlock> before = InRack();
    const AcDbObjectId tv = PlaceDevice("TV", kTwoUnits, P(500, 0));
    hostsdk::testing::clearTranscript();
    Place(tv, P(-20, -kRackHeight + 2.1));
    EXPECT_TRUE(transcript().contains("\n\"TV\" would take units 1-2 of rack \"R1\", where \"SW\" is; it is not "
                                      "drawn.\n"))
        << transcript().toStdString();
    EXPECT_EQ(InRack().size(), before.size());
    EXPECT_EQ(TagText(tv, L"LOCATION"), "Hall");
    // Above SW the units are free.
    Place(tv, P(-20, -kRackHeight + 2.1 + 4.4));
    EXPECT_EQ(TagText(tv, L"LOCATION"), "R1, Unit 2, SIDE");
}

// Dropped at the front and at the rear of one unit, two items share it when
// their outlines in the side view do not meet (95 + 95 mm of a 600 mm rack);
// two deeper than half the rack (320 and 300 mm) clash there. Before, the side
// view refused any two items at one unit.
TEST_F(FreeTest, FrontAndRearShareAUnitWhenTheyFitInDepth)
{
    const struct {
        Model front, rear;
        int unit;
        bool shared;
    } rows[] = {{{"Vireo", "VF-TX1"}, {"Vireo", "VF-RX1"}, 3, true}, {kTwoUnits, kOneUnit, 10, false}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.unit);
        const QString frontName = QString("F%1").arg(n), rearName = QString("B%1").arg(n);
        const AcDbObjectId front = PlaceDevice(frontName, row.front, P(500, 100.0 * n));
        const AcDbObjectId rear = PlaceDevice(rearName, row.rear, P(600, 100.0 * n));
        ++n;
        const double y = -kRackHeight + (row.unit - 1) * 4.4 + 0.1;
        Place(front, P(-20, y));
        hostsdk::testing::clearTranscript();
        Place(rear, P(80, y));
        const QString at = QString("R1, Unit %1, SIDE").arg(row.unit);
        EXPECT_EQ(TagText(front, L"LOCATION"), at);
        EXPECT_EQ(TagText(rear, L"LOCATION"), row.shared ? at : QString("Hall"));
        if (!row.shared) {
            EXPECT_TRUE(transcript().contains(QString("\n\"%1\" would take units %2-%2 of rack \"R1\", where \"%3\" "
                                                      "is; it is not drawn.\n")
                                                  .arg(rearName)
                                                  .arg(row.unit)
                                                  .arg(frontName)))
                << transcript().toStdString();
        }
        EXPECT_FALSE(TemporaryRectangleLeft());
    }
    EXPECT_EQ(InRack().size(), 2u + 2u + 2u);
}

// A drop whose item has a block that refuses the new location draws and
// records nothing and says why; before, the outlines were drawn and the cable
// end moved while the block kept its old location.
TEST_F(FreeTest, AnItemThatRefusesItsLocationIsNotPlaced)
{
    hostsdk::testing::refuseWriteOpens(device, Acad::eWasOpenForWrite);
    const struct {
        AcGePoint3d drop;
        const char* says;
    } rows[] = {{P(-20, -kRackHeight + 2.1),
                 "\n\"SW\" is not drawn into rack \"R1\": the block of \"SW\": it is in use elsewhere.\n"},
                {P(600, 600), "\n\"SW\" is not placed: the block of \"SW\": it is in use elsewhere.\n"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.says);
        ExpectRefusedDrop(row.drop, row.says);
    }
}

TEST_F(FreeTest, PickingWhatIsNoDeviceDrawsNothing)
{
    const std::vector<AcDbObjectId> views = dolvi::fixtures::modelSpaceIds(db);
    const int entities = dolvi::fixtures::modelSpaceCount(db);
    input().pick(views.front());
    RackMethods::DrawFree();
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), entities);
    EXPECT_FALSE(TemporaryRectangleLeft());

    // Unknown to the library: refused before any drag.
    const AcDbObjectId unknown = PlaceDevice("X1", kUnknown, P(700, 0));
    hostsdk::testing::clearTranscript();
    input().pick(unknown);
    RackMethods::DrawFree();
    EXPECT_TRUE(transcript().contains("\n\"X1\" has no height in the device library; it is not placed.\n"));
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), entities + 1);
}

}  // namespace

}  // namespace test_DrawFree

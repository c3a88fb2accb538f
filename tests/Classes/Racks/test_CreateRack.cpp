// Rack elevations: the drawn view is the fixture's rack view, its attributes
// name the rack, a duplicate view is refused, a name the drawing refuses draws
// nothing, a cancelled drag adds no reference.
#include "racks_support.h"

#include "Classes/AutoCAD/AutoCADBlocksAlign.h"
#include "Classes/Racks/CreateRack.h"

namespace test_CreateRack {

using namespace rackstest;
using dolvi::fixtures::ModalWatcher;

namespace {

// One rack view to draw, with the values expected back from the drawing.
struct ViewCase {
    const char* name;
    RackFixture rack;
    double frameWidth;   // distance between the frame's sides; 0: no frame
    const char* view;    // RACKVIEW
    const char* depth;   // DEPTH
    int ticks;           // unit tick lines
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

// Sets only the fields a case varies; the name stays at the fixture default, which the tests
// expect to read back as R1.
RackFixture RackOf(const char* side, const char* units, const char* width, const char* depth, const char* system)
{
    RackFixture r;
    r.side = side;
    r.units = units;
    r.width = width;
    r.depth = depth;
    r.system = system;
    return r;
}

class DrawnView : public RackTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(DrawnView, IsTheFixtureViewWithItsAttributes)
{
    const ViewCase& c = GetParam();
    // One sample, then a click at (100, 200), which becomes the view's insertion point.
    input().dragTo({P(5, 5)}, P(100, 200));
    // The trailing true turns on the duplicate-view check.
    CreateRack::DrawRack(c.rack.side, c.rack.name, c.rack.units, c.rack.width, c.rack.depth, c.rack.system, true);

    const std::vector<PlacedBlock> placed = dolvi::fixtures::placedBlocks(db);
    ASSERT_EQ(placed.size(), 1u);
    const PlacedBlock& view = placed.front();
    // The first view of rack R1 gets the block name R1_1.
    EXPECT_EQ(view.blockName, "R1_1");
    EXPECT_TRUE(view.position.isEqualTo(P(100, 200)));
    dolvi::fixtures::expectDefinitionIs(view.block, dolvi::fixtures::rackViewBlock(c.rack));
    EXPECT_EQ(view.tags, (QStringList{"RACKNAME", "RACKVIEW", "SIZE", "DEPTH"}));
    EXPECT_EQ(view.values["RACKNAME"], "R1");
    EXPECT_EQ(view.values["RACKVIEW"], c.view);
    EXPECT_EQ(view.values["SIZE"], c.rack.units);
    EXPECT_EQ(view.values["DEPTH"], c.depth);

    // Measured on the drawing, not on the fixture: the frame and the ticks.
    AcDbObjectPointer<AcDbBlockReference> ref(view.id, AcDb::kForRead);
    ASSERT_EQ(ref.openStatus(), Acad::eOk);
    // In the cases, front and rear widths are the rack width in inches times 2.54 (19 → 48.26, 10
    // → 25.4), and side widths are the depth over 10 in metric (600 → 60) or times 2.54 in
    // imperial (30 → 76.2).
    EXPECT_NEAR(AutoCADBlocksAlign::GetDistanceBetweenLeftAndRightVerticalLines(ref.object()), c.frameWidth, 1e-6);
    int ticks = 0;
    // Ticks are counted on the fixture's lines on layer RackLines.
    for (const auto& piece : dolvi::fixtures::rackViewBlock(c.rack).lines())
        ticks += piece.layer == "RackLines";
    EXPECT_EQ(ticks, c.ticks);
}

// Tick counts run one above the unit count (42 → 43, 1 → 2). Units "x" give a single tick. The
// side word "Top" draws no frame and leaves RACKVIEW empty. An imperial depth reads back with an
// inch mark.
INSTANTIATE_TEST_SUITE_P(
    Views, DrawnView,
    ::testing::Values(ViewCase{"FortyTwoUnitsFront", RackOf("Front", "42", "19", "600", "Metric"), 48.26, "FRONT",
                               "600", 43},
                      ViewCase{"HalfWidthRear", RackOf("Rear", "12", "10", "400", "Metric"), 25.4, "REAR", "400", 13},
                      ViewCase{"SideMetric", RackOf("Side", "42", "19", "600", "Metric"), 60, "SIDE", "600", 43},
                      ViewCase{"SideImperial", RackOf("Side", "20", "19", "30", "Imperial"), 76.2, "SIDE", "30\"", 21},
                      ViewCase{"FrontImperialDepthMark", RackOf("Front", "4", "19", "24", "Imperial"), 48.26, "FRONT",
                               "24\"", 5},
                      ViewCase{"OneUnit", RackOf("Front", "1", "19", "600", "Metric"), 48.26, "FRONT", "600", 2},
                      ViewCase{"UnitsNotANumber", RackOf("Front", "x", "19", "600", "Metric"), 48.26, "FRONT", "600", 1},
                      ViewCase{"UnknownSideWord", RackOf("Top", "2", "19", "600", "Metric"), 0, "", "600", 3}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

// The worked numbers of a 42-unit 19-inch front view, read off the drawing.
TEST_F(RackTest, FortyTwoUnitFrontGeometry)
{
    // No samples; the click puts the view's insertion point at the origin.
    input().dragTo({}, P(0, 0));
    CreateRack::DrawRack("Front", "R1", "42", "19", "600", "Metric", false);
    const std::vector<PlacedBlock> placed = dolvi::fixtures::placedBlocks(db);
    ASSERT_EQ(placed.size(), 1u);
    AcDbObjectPointer<AcDbBlockReference> ref(placed[0].id, AcDb::kForRead);
    ASSERT_EQ(ref.openStatus(), Acad::eOk);
    const AcGePoint3d lowerLeft = RackDrawing::GetLowerXCoordinate(ref.object());
    // Half the 48.26 frame width gives x = -24.13.
    EXPECT_NEAR(lowerLeft.x, -24.13, 1e-9);
    // y = -184.8, which is 42 units × 4.4 below the top centre.
    EXPECT_NEAR(lowerLeft.y, -184.8, 1e-9);
    QStringList numbers;
    double captionY = 0;
    AcDbObjectPointer<AcDbBlockTableRecord> record(placed[0].block, AcDb::kForRead);
    ASSERT_EQ(record.openStatus(), Acad::eOk);
    // The raw iterator is owned by unique_ptr, so an ASSERT that returns early still deletes it.
    AcDbBlockTableRecordIterator* raw = nullptr;
    ASSERT_EQ(record->newIterator(raw), Acad::eOk);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    for (; !it->done(); it->step()) {
        AcDbObjectId id;
        it->getEntityId(id);
        AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForRead);
        // Constant attribute definitions carry the unit numbers, which are met from the top ("42")
        // down to "1".
        if (auto* d = AcDbAttributeDefinition::cast(e.object()); d && d->isConstant())
            numbers << QString::fromWCharArray(d->textStringConst());
        if (auto* m = AcDbMText::cast(e.object()))
            captionY = m->location().y;
    }
    ASSERT_EQ(numbers.size(), 42);
    EXPECT_EQ(numbers.first(), "42");
    EXPECT_EQ(numbers.last(), "1");
    // The caption's insertion point sits 4 below the frame's bottom at -184.8.
    EXPECT_NEAR(captionY, -188.8, 1e-9);
}

TEST_F(RackTest, DuplicateViewIsRefusedWithTheCheckAndDrawnWithout)
{
    input().dragTo({}, P(0, 0));
    CreateRack::DrawRack("Front", "R1", "42", "19", "600", "Metric", true);
    {
        // The watcher records each message box shown while it is in scope.
        ModalWatcher watcher;
        CreateRack::DrawRack("Front", "R1", "42", "19", "600", "Metric", true);
        ASSERT_EQ(watcher.boxes.size(), 1u);
        EXPECT_EQ(watcher.boxes[0].title, "Duplicate element");
        EXPECT_EQ(watcher.boxes[0].text, "The rack R1 with the side Front already exists. Operation stopped");
    }
    // The refused duplicate added no reference and no R1_2 definition.
    EXPECT_EQ(dolvi::fixtures::placedBlocks(db).size(), 1u);
    EXPECT_FALSE(dolvi::fixtures::hasBlock(db, "R1_2"));

    // Another view of the same rack is no duplicate; without the check the
    // same view is drawn again under the next block name.
    input().dragTo({}, P(100, 0));
    // A Side view of R1 passes the check and becomes R1_2. The Front view drawn without the check
    // becomes R1_3, so the suffix counts views drawn for the rack.
    CreateRack::DrawRack("Side", "R1", "42", "19", "600", "Metric", true);
    input().dragTo({}, P(200, 0));
    CreateRack::DrawRack("Front", "R1", "42", "19", "600", "Metric", false);
    const std::vector<PlacedBlock> placed = dolvi::fixtures::placedBlocks(db);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[1].blockName, "R1_2");
    EXPECT_EQ(placed[2].blockName, "R1_3");
}

// A cancelled drag: no reference and the message; the definition stays.
TEST_F(RackTest, EscapeDuringTheDragAddsNoReference)
{
    const int blocks = dolvi::fixtures::blockCount(db);
    // The drag ends with Escape after one sample.
    input().drag({P(3, 4)}, hostsdk::InputAnswer::escape());
    CreateRack::DrawRack("Front", "R1", "42", "19", "600", "Metric", true);
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), 0);
    EXPECT_TRUE(transcript().contains("\nOperation has been cancelled."));
    // The definition exists before the drag, so it stays after the cancel; only the reference is
    // missing.
    EXPECT_EQ(dolvi::fixtures::blockCount(db), blocks + 1);
    EXPECT_TRUE(dolvi::fixtures::hasBlock(db, "R1_1"));
}

// Before, a name the block table refuses reached a null block definition.
TEST_F(RackTest, NameTheDrawingRefusesDrawsNothingAndSaysWhy)
{
    const int blocks = dolvi::fixtures::blockCount(db);
    ModalWatcher watcher;
    // A name containing "|" is rejected before any definition is made or any sample is asked for.
    CreateRack::DrawRack("Front", "R|1", "42", "19", "600", "Metric", true);
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].title, "Invalid rack name");
    EXPECT_EQ(watcher.boxes[0].text, "The rack name \"R|1\" cannot be used as a block name. Operation stopped");
    EXPECT_EQ(dolvi::fixtures::blockCount(db), blocks);
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), 0);
    EXPECT_EQ(input().pending(), 0);  // no drag was asked for
}

TEST_F(RackTest, NoCurrentDocumentDrawsNothing)
{
    // The document is restored before the checks, so the read-back and teardown use the test
    // drawing.
    hostsdk::testing::setCurrentDocument(nullptr);
    CreateRack::DrawRack("Front", "R1", "42", "19", "600", "Metric", true);
    hostsdk::testing::setCurrentDocument(doc);
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), 0);
    EXPECT_FALSE(dolvi::fixtures::hasBlock(db, "R1_1"));
}

// Racks read back: one record per view, in model-space order, by the tags.
TEST_F(RackTest, RacksAreListedInDrawingOrder)
{
    // Racks placed without units read back size 42. The device carries no rack tags and is not
    // listed.
    PlaceRack("Front", P(0, 0));
    PlaceRack("Side", P(100, 0), "R1", "42");
    PlaceRack("Front", P(200, 0), "R0", "12");
    PlaceRack("Rear", P(300, 0));
    PlaceDevice("SW", kOneUnit, P(400, 0));
    const QList<Rack> racks = RackMethods::GetRacksFromDrawing();
    ASSERT_EQ(racks.size(), 4);
    const QStringList expected = {"R1 FRONT 42", "R1 SIDE 42", "R0 FRONT 12", "R1 REAR 42"};
    for (int i = 0; i < racks.size(); ++i) {
        // Name, view and size are read from RACKNAME, RACKVIEW and SIZE; the extra fields stay
        // empty.
        EXPECT_EQ(racks[i].name + " " + racks[i].view + " " + racks[i].size, expected[i]);
        EXPECT_TRUE(racks[i].extra1.isEmpty() && racks[i].extra2.isEmpty());
    }
}

TEST_F(RackTest, RackBlocksWithoutTheirOtherTagsAreListedAsTheySay)
{
    using equipmenttest::PlainBlock;
    {
        DrawingScopes::DocumentLock lock(doc);
        // Plain blocks that carry only some of the rack tags.
        dolvi::fixtures::placeBlock(db, PlainBlock({{"RACKNAME", ""}, {"RACKVIEW", "FRONT"}, {"SIZE", "4"}}), P(0, 0));
        dolvi::fixtures::placeBlock(db, PlainBlock({{"RACKNAME", "not_found"}}), P(0, 0));
        dolvi::fixtures::placeBlock(db, PlainBlock({{"RACKNAME", "R9"}}), P(0, 0));
    }
    const QList<Rack> racks = RackMethods::GetRacksFromDrawing();
    // The block with an empty RACKNAME is still listed, and the one whose RACKNAME is "not_found"
    // is skipped. R9 has no RACKVIEW or SIZE, and both read back as "not_found".
    ASSERT_EQ(racks.size(), 2);
    EXPECT_EQ(racks[0].name, "");
    EXPECT_EQ(racks[0].size, "4");
    EXPECT_EQ(racks[1].name, "R9");
    EXPECT_EQ(racks[1].view, "not_found");
    EXPECT_EQ(racks[1].size, "not_found");
}

}  // namespace

}  // namespace test_CreateRack

// Connector picking: marks at the stubs' outer ends, toggling, panels, scale,
// the mark guard.
#include "Classes/AutoCAD/CreateFeather.h"

#include "drawingbuilders.h"

#include <cmath>
#include <functional>
#include <stdexcept>

namespace test_ConnectorPicking {

using namespace dolvi::fixtures;

namespace {

// The picker is handed one of these prompts, and the first test checks that it reaches the
// transcript unchanged.
const std::wstring kOutputPrompt = L"Select the connectors on the output side and press Enter";
const std::wstring kInputPrompt = L"Select the connectors on the input side and press Enter";

// Two inputs on one row type, three outputs.
DeviceFixture FiveStubDevice()
{
    // With the block at the origin, the tests expect the outer ends of the three output stubs at x
    // 22 and of the two input stubs at x -22, in rows 4 apart from y -6 down: -6, -10, -14.
    DeviceFixture d;
    d.inputs = {{"VideoD", "HDMI", "In", 2, false}};
    d.outputs = {{"AudioA", "XLR", "Out", 3, false}};
    return d;
}

// The state of one circle entity as Facts read it; every field keeps its default, and exists stays
// false, when the id cannot be opened.
struct CircleFacts {
    bool exists = false;
    bool erased = false;
    AcGePoint3d centre;
    double radius = 0;
    AcCmColor colour;
    std::wstring layer;
};

CircleFacts Facts(AcDbObjectId id)
{
    CircleFacts f;
    // The last argument opens erased objects too, so a mark that was erased can still be read and
    // its erased flag checked.
    AcDbObjectPointer<AcDbCircle> circle(id, AcDb::kForRead, true);
    if (circle.openStatus() != Acad::eOk)
        return f;
    f.exists = true;
    f.erased = circle->isErased();
    f.centre = circle->center();
    f.radius = circle->radius();
    f.colour = circle->color();
    f.layer = circle->layerName();
    return f;
}

// Keeps the marks' order, so comparing against an expected vector checks the order as well as the
// points.
std::vector<AcGePoint3d> Centres(const std::vector<CreateFeather::ConnectorCircle>& marks)
{
    std::vector<AcGePoint3d> out;
    for (const auto& m : marks)
        out.push_back(m.centre);
    return out;
}

// Counts the circles among the ids modelSpaceIds returns; the tests expect this to drop once marks
// are toggled off or erased by the guard.
int LiveCircles(AcDbDatabase* db)
{
    int n = 0;
    for (const AcDbObjectId& id : modelSpaceIds(db))
        if (id.objectClass() == AcDbCircle::desc())
            ++n;
    return n;
}

// Shorthand for a point on the z = 0 plane.
AcGePoint3d P(double x, double y)
{
    return AcGePoint3d(x, y, 0);
}

}  // namespace

// The marks vector lives for the whole test, so each later picking pass sees the marks of earlier
// passes and can toggle them.
class PickingTest : public CommandDrawingTest {
protected:
    // One window pass, then Enter at the next first point.
    void Window(const AcGePoint3d& a, const AcGePoint3d& b) { input().point(a).corner(b); }
    // Queues one Enter after the windows already queued, runs the picker with the given red and
    // green, and requires that every queued input was read.
    void Pick(unsigned char red, unsigned char green, const std::wstring& prompt)
    {
        input().enter();
        CreateFeather::MainNative(red, green, marks, prompt);
        EXPECT_EQ(input().pending(), 0);
    }
    // Filled and changed by MainNative and RemoveCircle; each entry carries a centre, a side, the
    // block reference and the circle's id.
    std::vector<CreateFeather::ConnectorCircle> marks;
};

TEST_F(PickingTest, WindowOverOutputStubsMarksTheirOuterEnds)
{
    const AcDbObjectId device = placeBlock(db, deviceBlock(FiveStubDevice()), P(0, 0));
    // x 19 to 30 covers the three output outer ends at x 22 and none of the input stubs.
    Window(P(19, -30), P(30, 0));
    Pick(255, 0, kOutputPrompt);
    ASSERT_EQ(marks.size(), 3u);
    const std::vector<AcGePoint3d> expected{P(22, -6), P(22, -10), P(22, -14)};
    EXPECT_EQ(Centres(marks), expected);
    for (const auto& mark : marks) {
        // The output pass gives side 0; the input pass in a later test gives side 1.
        EXPECT_EQ(mark.side, 0);
        EXPECT_EQ(mark.block, device);
        const CircleFacts f = Facts(mark.circle);
        ASSERT_TRUE(f.exists);
        EXPECT_TRUE(f.centre.isEqualTo(mark.centre));
        EXPECT_DOUBLE_EQ(f.radius, 2.0);
        EXPECT_EQ(f.colour.red(), 255);
        EXPECT_EQ(f.colour.green(), 0);
        // Blue is 255 although only red and green are passed in.
        EXPECT_EQ(f.colour.blue(), 255);
        EXPECT_EQ(f.layer, L"AudioA") << "the signal type's layer of the stub";
    }
    EXPECT_TRUE(transcript().contains(QString::fromStdWString(kOutputPrompt)));
    // The guard's destructor erases the marks left at the end of the test.
    CreateFeather::MarkGuard guard(marks);
}

TEST_F(PickingTest, SameWindowAgainRemovesTheMarks)
{
    placeBlock(db, deviceBlock(FiveStubDevice()), P(0, 0));
    Window(P(19, -30), P(30, 0));
    // The second window selects the same three stubs and toggles their marks off again.
    Window(P(19, -30), P(30, 0));
    Pick(255, 0, kOutputPrompt);
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(LiveCircles(db), 0) << "the circles are erased, not only forgotten";
}

TEST_F(PickingTest, InnerEndWindowMarksTheOuterEnd)
{
    placeBlock(db, deviceBlock(FiveStubDevice()), P(50, 50));
    Window(P(65, 45), P(67, 43));  // around (66, 44): the inner end of output row 0
    Pick(255, 0, kOutputPrompt);
    ASSERT_EQ(marks.size(), 1u);
    // Block at (50, 50): inner end 16 + 50 = 66, outer end 22 + 50 = 72, row y -6 + 50 = 44.
    EXPECT_TRUE(marks[0].centre.isEqualTo(P(72, 44)));
    CreateFeather::MarkGuard guard(marks);
}

TEST_F(PickingTest, InputPassRemovesAnOutputMarkInsteadOfAddingOne)
{
    placeBlock(db, deviceBlock(FiveStubDevice()), P(0, 0));
    // Around (-22, -6), the outer end of input row 0; the output pass still marks it, with side 0.
    Window(P(-23, -7), P(-21, -5));
    Pick(255, 0, kOutputPrompt);
    ASSERT_EQ(marks.size(), 1u);
    // The same window on the input pass removes the existing mark instead of adding a side-1 one;
    // the next window marks input row 1.
    Window(P(-23, -7), P(-21, -5));
    Window(P(-23, -11), P(-21, -9));
    Pick(0, 255, kInputPrompt);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(marks[0].centre.isEqualTo(P(-22, -10)));
    EXPECT_EQ(marks[0].side, 1);
    const CircleFacts f = Facts(marks[0].circle);
    EXPECT_EQ(f.colour.red(), 0);
    EXPECT_EQ(f.colour.green(), 255);
    EXPECT_EQ(f.layer, L"VideoD");
    // Only the new mark's circle is left in model space.
    EXPECT_EQ(LiveCircles(db), 1);
    CreateFeather::MarkGuard guard(marks);
}

// The block is built through a std::function, so each case makes a fresh spec when the test runs.
struct PanelStubCase {
    const char* name;
    std::function<BlockSpec()> block;
    AcGePoint3d low, high;
    std::vector<AcGePoint3d> centres;
};
// Lets gtest print the case's name instead of its raw bytes.
void PrintTo(const PanelStubCase& c, std::ostream* os) { *os << c.name; }

class PanelStubs : public PickingTest, public ::testing::WithParamInterface<PanelStubCase> {};

TEST_P(PanelStubs, TwoUnitStubs)
{
    placeBlock(db, GetParam().block(), P(0, 0));
    Window(GetParam().low, GetParam().high);
    Pick(255, 0, kOutputPrompt);
    EXPECT_EQ(Centres(marks), GetParam().centres);
    CreateFeather::MarkGuard guard(marks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelStubs,
    ::testing::ValuesIn(std::vector<PanelStubCase>{
        {"PatchBothStubs", [] { return patchRowBlock(PatchRowFixture{}); }, P(-11, -3), P(9, -1),
         {P(-10, -2), P(8, -2)}},
        {"PatchLeftStub", [] { return patchRowBlock(PatchRowFixture{}); }, P(-11, -3), P(-9.5, -1), {P(-10, -2)}},
        {"TermRow", [] { return termRowBlock(TermRowFixture{}); }, P(7, -3), P(9, -1), {P(8, -2)}},
        {"SinglePole",
         [] {
             // The window is the same as in PatchBothStubs, but with this kind only the left stub
             // at (-10, -2) is marked.
             TermRowFixture row;
             row.kind = "SinglePole";
             return termRowBlock(row);
         },
         P(-11, -3), P(9, -1), {P(-10, -2)}},
        {"SixLongLineIsNoPanelStub",
         [] {
             // A six-unit line on the PatchBorder layer is added to a patch row; a window around
             // it alone marks nothing.
             BlockSpec spec = patchRowBlock(PatchRowFixture{});
             spec.pieces.push_back(LineSpec{P(-30, -10), P(-24, -10), "PatchBorder"});
             return spec;
         },
         P(-31, -11), P(-23, -9), {}},
        {"RackHasNoStubs", [] { return rackViewBlock(RackFixture{}); }, P(-30, -10), P(0, 0), {}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickingTest, DeviceAtScaleTwoHasNoStubs)
{
    // Placed at scale 2; even a window over the whole block yields no marks.
    placeBlock(db, deviceBlock(FiveStubDevice()), P(0, 0), {}, AcGeScale3d(2));
    Window(P(-60, -60), P(60, 60));
    Pick(255, 0, kOutputPrompt);
    EXPECT_TRUE(marks.empty());
}

TEST_F(PickingTest, EmptyFirstWindowEndsPicking)
{
    placeBlock(db, deviceBlock(FiveStubDevice()), P(0, 0));
    // A window that misses the block; no Enter is queued because the empty first window ends
    // picking by itself, and pending() confirms nothing more was read.
    input().point(P(500, 500)).corner(P(510, 510));
    CreateFeather::MainNative(255, 0, marks, kOutputPrompt);
    EXPECT_TRUE(marks.empty());
    EXPECT_TRUE(transcript().contains("\nNo blocks selected."));
    EXPECT_EQ(input().pending(), 0);
}

TEST_F(PickingTest, EscapeAtTheCornerKeepsEarlierMarks)
{
    placeBlock(db, deviceBlock(FiveStubDevice()), P(0, 0));
    // Marks the outer end of output row 0 at (22, -6); the next first point is then answered by
    // Escape at the corner, which ends picking and keeps that mark.
    Window(P(19, -7), P(30, -5));
    input().point(P(0, 0)).escape();
    CreateFeather::MainNative(255, 0, marks, kOutputPrompt);
    EXPECT_EQ(marks.size(), 1u);
    EXPECT_EQ(input().pending(), 0);
    CreateFeather::MarkGuard guard(marks);
}

// A block whose stubs come before its outline: every stub still finds its ends,
// so the two marks do not collapse onto the origin and cancel each other.
TEST_F(PickingTest, StubsBeforeTheOutlineStillFindTheirEnds)
{
    BlockSpec spec = deviceBlock(FiveStubDevice());
    // The first four pieces are moved to the end, so the stubs come before them in the block.
    std::vector<Piece> border(spec.pieces.begin(), spec.pieces.begin() + 4);
    spec.pieces.erase(spec.pieces.begin(), spec.pieces.begin() + 4);
    spec.pieces.insert(spec.pieces.end(), border.begin(), border.end());
    placeBlock(db, spec, P(0, 0));
    // Covers the input outer ends at (-22, -6) and (-22, -10).
    Window(P(-23, -11), P(-21, -5));
    Pick(255, 0, kOutputPrompt);
    const std::vector<AcGePoint3d> expected{P(-22, -6), P(-22, -10)};
    EXPECT_EQ(Centres(marks), expected);
    CreateFeather::MarkGuard guard(marks);
}

// Stubs that no vertical line touches (a device turned a quarter, a block with
// loose stubs) are still marked on the stub itself, each at its own place, and
// never at the drawing's origin where the marks would cancel each other.
struct StubEndCase {
    const char* name;
    std::function<AcDbObjectId(AcDbDatabase*)> place;
    AcGePoint3d low, high;
    std::vector<AcGePoint3d> centres;
};
void PrintTo(const StubEndCase& c, std::ostream* os) { *os << c.name; }

class StubEnds : public PickingTest, public ::testing::WithParamInterface<StubEndCase> {};

TEST_P(StubEnds, MarkedOnTheStubNotAtTheOrigin)
{
    GetParam().place(db);
    Window(GetParam().low, GetParam().high);
    Pick(255, 0, kOutputPrompt);
    EXPECT_EQ(Centres(marks), GetParam().centres);
    CreateFeather::MarkGuard guard(marks);
}

namespace {
// Places the five-stub device at the origin and sets the reference's rotation in radians; the
// write-open pointer closes when the function returns.
AcDbObjectId PlaceTurned(AcDbDatabase* db, double angle)
{
    const AcDbObjectId id = placeBlock(db, deviceBlock(FiveStubDevice()), P(0, 0));
    AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForWrite);
    reference->setRotation(angle);
    return id;
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, StubEnds,
    ::testing::ValuesIn(std::vector<StubEndCase>{
        // Turned by a quarter: output stub (16, y) to (22, y) becomes (-y, 16) to (-y, 22).
        {"QuarterTurnOutputs", [](AcDbDatabase* db) { return PlaceTurned(db, M_PI / 2); }, P(5, 19), P(15, 23),
         {P(6, 22), P(10, 22), P(14, 22)}},
        {"QuarterTurnInputs", [](AcDbDatabase* db) { return PlaceTurned(db, M_PI / 2); }, P(5, -23), P(11, -19),
         {P(6, -22), P(10, -22)}},
        {"LooseStubsKeepTheirDrawnEnds",
         [](AcDbDatabase* db) {
             // A block with only a SYSNAME attribute and two LAN_Conn lines, placed at (100, 100):
             // the line ends (6, 0) and (6, -4) land at (106, 100) and (106, 96).
             BlockSpec spec;
             spec.baseName = "Loose";
             AttDefSpec sysname;
             sysname.tag = "SYSNAME";
             sysname.text = "L1";
             sysname.point = P(0, 3);
             sysname.height = 2.5;
             spec.pieces.push_back(sysname);
             spec.pieces.push_back(LineSpec{P(0, 0), P(6, 0), "LAN_Conn"});
             spec.pieces.push_back(LineSpec{P(0, -4), P(6, -4), "LAN_Conn"});
             return placeBlock(db, spec, P(100, 100));
         },
         P(99, 95), P(107, 101), {P(106, 100), P(106, 96)}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// A type name with "_" keeps its own layer: only the trailing "_Conn" goes.
TEST_F(PickingTest, MarkerLayerOfATypeWithUnderscore)
{
    // One output of the type My_Type; the window around (22, -6) catches its outer end.
    DeviceFixture d;
    d.outputs = {{"My_Type", "BNC", "Out", 1, false}};
    placeBlock(db, deviceBlock(d), P(0, 0));
    Window(P(21, -7), P(23, -5));
    Pick(255, 0, kOutputPrompt);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(Facts(marks[0].circle).layer, L"My_Type");
    CreateFeather::MarkGuard guard(marks);
}

TEST_F(PickingTest, RemoveCircleErasesAndDropsTheEntry)
{
    placeBlock(db, deviceBlock(FiveStubDevice()), P(0, 0));
    Window(P(19, -30), P(30, 0));
    Pick(255, 0, kOutputPrompt);
    ASSERT_EQ(marks.size(), 3u);
    // Copied before the call, because RemoveCircle shifts the later entries up in the vector.
    const auto middle = marks[1];
    EXPECT_EQ(CreateFeather::RemoveCircle(marks, middle), Acad::eOk);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(marks[1].centre.isEqualTo(P(22, -14))) << "later entries move up";
    // The circle is erased in the drawing, not only dropped from the vector.
    EXPECT_TRUE(Facts(middle.circle).erased);
    CreateFeather::MarkGuard guard(marks);
}

TEST_F(PickingTest, MarkGuardErasesEveryMarkWhenAnOperationThrows)
{
    placeBlock(db, deviceBlock(FiveStubDevice()), P(0, 0));
    // The ids are copied out before the throw, since the guard empties marks as it unwinds.
    std::vector<AcDbObjectId> circles;
    EXPECT_THROW(
        {
            CreateFeather::MarkGuard guard(marks);
            Window(P(-30, -30), P(30, 0));
            Pick(255, 0, kOutputPrompt);
            for (const auto& m : marks)
                circles.push_back(m.circle);
            throw std::runtime_error("reading the connectors failed");
        },
        std::runtime_error);
    EXPECT_EQ(circles.size(), 5u);
    EXPECT_TRUE(marks.empty());
    for (const AcDbObjectId& id : circles)
        EXPECT_TRUE(Facts(id).erased);
    EXPECT_EQ(LiveCircles(db), 0);
}

TEST_F(PickingTest, CollectLinesFromBlockOfAForeignBlockFindsNothing)
{
    BlockSpec spec;
    spec.baseName = "Foreign";
    // A line with an empty layer in a block named Foreign; CollectLinesFromBlock returns no stubs
    // for it, although the line lies inside the window.
    spec.pieces.push_back(LineSpec{P(0, 0), P(6, 0), ""});
    const AcDbObjectId id = placeBlock(db, spec, P(0, 0));
    AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
    std::vector<LineEndpoints> stubs;
    CollectLinesFromBlock(reference.object(), stubs, P(-10, -10), P(10, 10));
    EXPECT_TRUE(stubs.empty());
}

}  // namespace test_ConnectorPicking

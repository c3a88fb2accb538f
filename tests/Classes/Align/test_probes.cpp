// The line probes the aligner (and the rack drawing) measure blocks with. Each
// looks only at the block's straight lines, in world coordinates, and leaves
// nothing behind: no piece in the drawing, no object open.
#include "Classes/AutoCAD/AutoCADBlocksAlign.h"
#include "align_support.h"

namespace test_probes {

namespace {

using namespace aligntest;
using namespace BlocksAlignProbes;
using dolvi::fixtures::BlockSpec;
using dolvi::fixtures::LineSpec;
using dolvi::fixtures::MTextSpec;

constexpr double kEps = 1e-9;

struct ProbeCase {
    const char* name;
    BlockSpec block;
    AcGePoint3d at;
    double leftmostX;
    double topmostY;
    AcGePoint3d bottom;
    AcGePoint3d right;
    double bottomLength;
    double leftToRight;
};

// Failure messages name the case rather than dumping its bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

LineSpec L(double x1, double y1, double x2, double y2)
{
    return LineSpec{AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0), ""};
}

BlockSpec Lines(std::vector<LineSpec> lines)
{
    BlockSpec spec;
    spec.baseName = "Shape";
    for (const LineSpec& l : lines)
        spec.pieces.push_back(l);
    return spec;
}

std::vector<ProbeCase> Cases()
{
    BlockSpec textOnly;
    textOnly.baseName = "Note";
    textOnly.pieces.push_back(MTextSpec{AcGePoint3d(0, 0, 0), "no lines here", 2.5, "", 0});

    return {
        // Border x -16..16, y -14..2; input stubs reach x -22; bottom border 32 long.
        {"HdmiInXlrOutDevice", dolvi::fixtures::deviceBlock(dolvi::fixtures::hdmiInXlrOutDevice()), {10, 20, 0}, -12, 22,
         {-6, 6, 0}, {26, 22, 0}, 32, 32},
        // One vertical line: both ends of the range are the same line.
        {"SingleVerticalLine", Lines({L(0, 0, 0, 5)}), {0, 0, 0}, 0, 5, {0, 0, 0}, {0, 5, 0}, 0, 0},
        // Lower end level with the kept one: the left end wins; right ends in line:
        // the upper one wins; starts at x 5, 2, 5 are 3 apart.
        {"TiesBetweenVerticalLines", Lines({L(5, 0, 5, 3), L(2, 3, 2, 0), L(5, 10, 5, 4)}), {0, 0, 0}, 2, 10,
         {2, 0, 0}, {5, 4, 0}, 0, 3},
        // Only horizontal lines: no vertical line gives the origin; of the two
        // lowest lines the longer one counts.
        {"HorizontalLinesOnly", Lines({L(0, 0, 4, 0), L(0, -3, 2, -3), L(1, -3, 8, -3)}), {0, 0, 0}, 0, 0,
         {0, 0, 0}, {0, 0, 0}, 7, 0},
        // Off by less than the tolerance still counts as vertical.
        {"NearlyVertical", Lines({L(1, 0, 1 + 5e-7, 4)}), {0, 0, 0}, 1, 4, {1, 0, 0}, {1 + 5e-7, 4, 0}, 0, 0},
        // A translated block is measured where it stands.
        {"Translated", Lines({L(0, 0, 0, -6), L(0, -6, 10, -6), L(10, -6, 10, 0)}), {-50, 7, 0}, -50, 7,
         {-50, 1, 0}, {-40, 7, 0}, 10, 10},
        {"NoLines", textOnly, {3, 3, 0}, 0, 0, {0, 0, 0}, {0, 0, 0}, 0, 0},
    };
}

class ProbeTest : public EmptyLibraryDrawingTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeTest, MeasuresTheLines)
{
    const ProbeCase& c = GetParam();
    const AcDbObjectId id = dolvi::fixtures::placeBlock(db, c.block, c.at);
    const int entitiesBefore = dolvi::fixtures::modelSpaceCount(db);
    {
        AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
        ASSERT_EQ(ref.openStatus(), Acad::eOk);
        AcDbBlockReference* block = ref.object();

        EXPECT_NEAR(GetLeftmostX(block), c.leftmostX, kEps);
        EXPECT_NEAR(GetTopmostY(block), c.topmostY, kEps);
        const AcGePoint3d bottom = GetBottomLineYCoordinate(block);
        EXPECT_NEAR(bottom.x, c.bottom.x, kEps);
        EXPECT_NEAR(bottom.y, c.bottom.y, kEps);
        const AcGePoint3d right = GetRightLineXCoordinate(block);
        EXPECT_NEAR(right.x, c.right.x, kEps);
        EXPECT_NEAR(right.y, c.right.y, kEps);
        EXPECT_NEAR(GetBottomHorizontalLineLength(block), c.bottomLength, kEps);
        EXPECT_NEAR(AutoCADBlocksAlign::GetDistanceBetweenLeftAndRightVerticalLines(block), c.leftToRight, kEps);
    }
    EXPECT_EQ(dolvi::fixtures::modelSpaceCount(db), entitiesBefore);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ProbeTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

TEST(ProbeNullTest, NullBlockGivesZeroAndOrigin)
{
    EXPECT_EQ(GetLeftmostX(nullptr), 0.0);
    EXPECT_EQ(GetTopmostY(nullptr), 0.0);
    EXPECT_TRUE(GetBottomLineYCoordinate(nullptr).isEqualTo(AcGePoint3d(0, 0, 0)));
    EXPECT_TRUE(GetRightLineXCoordinate(nullptr).isEqualTo(AcGePoint3d(0, 0, 0)));
    EXPECT_EQ(GetBottomHorizontalLineLength(nullptr), 0.0);
    EXPECT_EQ(AutoCADBlocksAlign::GetDistanceBetweenLeftAndRightVerticalLines(nullptr), 0.0);
}

// Name order decides, code unit by code unit and case-sensitive; blocks without a
// name come first and equal names keep their picking order.
TEST_F(EmptyLibraryDrawingTest, SortsByNameKeepingPickOrderForEqualNames)
{
    const AcDbObjectId lower = Place(Device("b", 16, 1, 1), AcGePoint3d(0, 0, 0));
    const AcDbObjectId upper = Place(Device("B", 16, 1, 1), AcGePoint3d(50, 0, 0));
    const AcDbObjectId ten = Place(Device("A10", 16, 1, 1), AcGePoint3d(100, 0, 0));
    const AcDbObjectId two = Place(Device("A2", 16, 1, 1), AcGePoint3d(150, 0, 0));
    const AcDbObjectId twinFirst = Place(Device("T", 16, 1, 1), AcGePoint3d(200, 0, 0));
    const AcDbObjectId twinSecond = Place(Device("T", 16, 1, 1), AcGePoint3d(250, 0, 0));
    const AcDbObjectId frame = dolvi::fixtures::placeBlock(db, Lines({L(0, 0, 0, 5)}), AcGePoint3d(300, 0, 0));

    const std::vector<AcDbObjectId> sorted =
        SortBlockReferences({lower, twinSecond, upper, two, frame, twinFirst, ten});

    const std::vector<AcDbObjectId> expected = {frame, ten, two, upper, twinSecond, twinFirst, lower};
    EXPECT_EQ(sorted, expected);
}

}  // namespace

}  // namespace test_probes

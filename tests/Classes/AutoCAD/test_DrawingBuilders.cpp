// The fixture blocks against numbers computed by hand, so that every test built
// on them stands on the geometry the real builders draw.
#include "drawingbuilders.h"

#include <gtest/gtest-spi.h>

namespace test_DrawingBuilders {

using namespace dolvi::fixtures;

namespace {

// Both ends are compared in order with the default tolerance, so the same segment drawn the other
// way round does not match.
bool SameLine(const LineSpec& l, double x1, double y1, double x2, double y2)
{
    return l.start.isEqualTo(AcGePoint3d(x1, y1, 0), AcGeTol()) && l.end.isEqualTo(AcGePoint3d(x2, y2, 0), AcGeTol());
}

// Only x and y are compared, each within 1e-9; z is ignored.
bool At(const AttDefSpec& d, double x, double y)
{
    return std::fabs(d.point.x - x) < 1e-9 && std::fabs(d.point.y - y) < 1e-9;
}

}  // namespace

// Box from x -16 to 16 and y -14 to 2, drawn from the bottom left corner, then 6-unit stubs: two
// inputs on the left at y -6 and -10, one output on the right at y -6. Each connector row adds two
// definitions, its label and its port text, so the port texts of inputs sit at indices 1 and 3.
TEST(DeviceFixture, HdmiInXlrOutDeviceGeometry)
{
    const BlockSpec spec = deviceBlock(hdmiInXlrOutDevice());
    const auto lines = spec.lines();
    ASSERT_EQ(lines.size(), 4u + 3u);
    EXPECT_TRUE(SameLine(lines[0], -16, -14, 16, -14));
    EXPECT_TRUE(SameLine(lines[1], 16, -14, 16, 2));
    EXPECT_TRUE(SameLine(lines[2], 16, 2, -16, 2));
    EXPECT_TRUE(SameLine(lines[3], -16, 2, -16, -14));
    EXPECT_TRUE(SameLine(lines[4], -16, -6, -22, -6));
    EXPECT_EQ(lines[4].layer, "VideoD_Conn");
    EXPECT_TRUE(SameLine(lines[5], -16, -10, -22, -10));
    EXPECT_TRUE(SameLine(lines[6], 16, -6, 22, -6));
    EXPECT_EQ(lines[6].layer, "AudioA_Conn");

    const auto defs = spec.definitions();
    // Guards the indices up to 5 read below.
    ASSERT_GE(defs.size(), 6u);
    EXPECT_EQ(defs[0].text, "HDMI");
    EXPECT_EQ(defs[0].layer, "VideoD");
    EXPECT_EQ(defs[0].align, Align::Right);
    // The label stands 1 unit outside the box and 0.5 above its stub; the port text at -15, -6.6
    // stands inside.
    EXPECT_TRUE(At(defs[0], -17, -5.5));
    EXPECT_EQ(defs[1].text, "In 01");
    EXPECT_EQ(defs[1].tag, "In");
    EXPECT_TRUE(At(defs[1], -15, -6.6));
    EXPECT_EQ(defs[3].text, "In 02");
    EXPECT_TRUE(At(defs[4], 17, -5.5));
    EXPECT_EQ(defs[5].text, "Out");
    EXPECT_EQ(defs[5].align, Align::Right);
    EXPECT_TRUE(At(defs[5], 15, -6.6));

    // definition() is dereferenced unchecked, so every tag named here must exist in the spec.
    EXPECT_TRUE(At(*spec.definition("SYSNAME"), 0, 3));
    EXPECT_TRUE(At(*spec.definition("LOCATION"), 0, -17));
    EXPECT_TRUE(At(*spec.definition("IP"), 0, -20));
    EXPECT_TRUE(At(*spec.definition("POWER"), 0, -13.5));
    EXPECT_EQ(spec.definition("POWER")->text, "12.5 W");
    EXPECT_TRUE(At(*spec.definition("USER"), 0, -18));
    EXPECT_TRUE(spec.definition("MANUFACTURER")->constant);
    EXPECT_TRUE(spec.definition("MODEL")->constant) << "the constant MODEL text comes first";
}

TEST(DeviceFixture, RowsCountsSpacersAndFirstLastSpace)
{
    DeviceFixture d;
    // Three HDMI rows, a spacer row and one LAN row: five rows of spaceHeight 6, but the spacer
    // draws no stub, so only four stubs follow the box.
    d.inputs = {{"VideoD", "HDMI", "In", 3, false}, {"", "", "", 1, true}, {"LAN", "RJ45", "Net", 1, false}};
    d.spaceHeight = 6;
    d.addFirstLastSpace = true;
    const BlockSpec spec = deviceBlock(d);
    const auto lines = spec.lines();
    ASSERT_EQ(lines.size(), 4u + 4u);
    // off = 2: rows at -8, -14, -20, (spacer), -32.
    EXPECT_TRUE(SameLine(lines[4], -16, -8, -22, -8));
    EXPECT_TRUE(SameLine(lines[7], -16, -32, -22, -32));
    // 6 * 5 for the five rows, plus 8, plus the 2 that addFirstLastSpace adds to the offset.
    EXPECT_EQ(deviceHeight(d), 6 * 5 + 8 + 2);
    EXPECT_EQ(spec.definitions()[1].text, "In 01");
    // The spacer adds no definitions, so the third HDMI port text is still at index 5.
    EXPECT_EQ(spec.definitions()[5].text, "In 03");
}

TEST(PanelFixtures, PatchRowSpanAndNumbers)
{
    PatchRowFixture row;
    row.number = 100;
    const BlockSpec spec = patchRowBlock(row);
    // The span is taken over every endpoint of every line, giving the row's full width from -10 to
    // 8.
    double lo = 1e9, hi = -1e9;
    for (const auto& l : spec.lines()) {
        lo = std::min({lo, l.start.x, l.end.x});
        hi = std::max({hi, l.start.x, l.end.x});
    }
    EXPECT_DOUBLE_EQ(lo, -10);
    EXPECT_DOUBLE_EQ(hi, 8);
    const auto texts = spec.texts();
    ASSERT_EQ(texts.size(), 4u);
    // From 100 up the number text carries a width code before the digits.
    EXPECT_EQ(texts[0].contents, "\\W0.9;100");
    EXPECT_DOUBLE_EQ(texts[0].height, 1.4);
    EXPECT_DOUBLE_EQ(texts[0].location.x, -7.9);
    EXPECT_EQ(texts[2].contents, "A");
    EXPECT_TRUE(At(*spec.definition("TYPE"), -9.1, -4));
}

TEST(PanelFixtures, TermRowsTypeOffsets)
{
    TermRowFixture single;
    single.kind = "SinglePole";
    // A single-pole row puts TYPE at -8.6 and draws 5 lines.
    EXPECT_TRUE(At(*termRowBlock(single).definition("TYPE"), -8.6, -4));
    EXPECT_EQ(termRowBlock(single).lines().size(), 5u);
    TermRowFixture wide;
    wide.rowWidth = 20;
    // Widening the row from 14 to 20 moves TYPE from -9.1 to -12.1, half the extra width.
    EXPECT_TRUE(At(*termRowBlock(wide).definition("TYPE"), -12.1, -4));
    // Every connector, each followed by a comma, including the last.
    EXPECT_EQ(termRowBlock(wide).definition("FULL DESCRIPTION")->text, "HDMI,HDMI,BNC,");
}

TEST(RackFixture, FortyTwoUnitsFront)
{
    const BlockSpec spec = rackViewBlock(RackFixture{});
    const auto lines = spec.lines();
    // Four frame lines plus 43 unit lines, one more than the 42 units they bound.
    ASSERT_EQ(lines.size(), 4u + 43u);
    EXPECT_NEAR(lines[0].end.x - lines[0].start.x, 48.26, 1e-9);
    // -184.8 is 42 units of 4.4 below the last unit line at 0.
    EXPECT_NEAR(lines[4].start.y, -184.8, 1e-9);
    EXPECT_NEAR(lines.back().start.y, 0, 1e-9);
    const auto defs = spec.definitions();
    EXPECT_EQ(defs.front().text, "42");
    // Unit labels count down: "42" first, "1" at index 41.
    EXPECT_EQ(defs[41].text, "1");
    EXPECT_EQ(spec.texts().front().contents, "FRONT VIEW");
    EXPECT_EQ(spec.definition("RACKVIEW")->text, "FRONT");
}

TEST_F(BlankDrawingTest, FixtureBlocksLandInTheDrawingClosed)
{
    const AcDbObjectId device = placeBlock(db, deviceBlock(hdmiInXlrOutDevice()), AcGePoint3d(10, 10, 0));
    const AcDbObjectId patch = placeBlock(db, patchRowBlock(PatchRowFixture{}), AcGePoint3d(100, 0, 0));
    const AcDbObjectId rack = placeBlock(db, rackViewBlock(RackFixture{}), AcGePoint3d(200, 0, 0));
    EXPECT_FALSE(device.isNull());
    EXPECT_FALSE(patch.isNull());
    EXPECT_FALSE(rack.isNull());
    EXPECT_EQ(modelSpaceCount(db), 3);
    // Each placement must leave no object open in the host.
    EXPECT_EQ(hostsdk::testing::openObjects(), 0);
}

// The fixture fails a test that misuses the SDK, as it fails one that leaks; the
// test then starts the fixture afresh so that its own end is clean.
TEST_F(BlankDrawingTest, FailsATestThatUnlocksAtDepthZero)
{
    // Unlocks a lock the test never took, so the fixture's check must report it.
    acDocManager->unlockDocument(doc);
    // TearDown is called here to catch its failure; SetUp then restarts the fixture so the real
    // TearDown at the test's end finds a clean state.
    EXPECT_NONFATAL_FAILURE(TearDown(), "which holds no lock");
    SetUp();
}

TEST_F(BlankDrawingTest, FailsATestThatClosesAnObjectTwice)
{
    const AcDbObjectId line = addLine(db, AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, line, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity->close(), Acad::eOk);
    // The second close on the same pointer must be refused by the host.
    EXPECT_NE(entity->close(), Acad::eOk);
    EXPECT_NONFATAL_FAILURE(TearDown(), "double close");
    SetUp();
}

}  // namespace test_DrawingBuilders

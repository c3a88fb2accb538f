// The text-metrics rule: aligned text positions, attributes from definitions,
// multiline-text sizes and extents.
#include "db_fixture.h"

#include <cmath>

namespace dbtest {
namespace test_db_text {
namespace {

using Texts = DbTest;

struct AlignCase {
    const char* name;
    AcDb::TextHorzMode mode;
    // Rotation is in radians, and the text advances along the rotated baseline, so at π/2 the
    // offset moves along y instead of x.
    double rotation;
    AcGePoint3d expected;  // position for "ABCD", height 2.5, alignment point (100, 50)
};

// Parameterised fixture: each row of kAlignments runs once with the DbTest database setup.
class TextAlignment : public DbTest, public ::testing::WithParamInterface<AlignCase> {};

// width = 0.8 x 2.5 x 4 = 8: centre moves half of it back, right all of it.
TEST_P(TextAlignment, PositionFollowsAlignmentPoint) {
    const AlignCase& c = GetParam();
    AcDbText text;
    text.setTextString(L"ABCD");
    text.setHeight(2.5);
    text.setRotation(c.rotation);
    // The position is set to the alignment point first, so the Left row, where both are (100, 50),
    // passes whether left mode keeps the position or takes the alignment point.
    text.setPosition({100, 50, 0});
    text.setHorizontalMode(c.mode);
    text.setAlignmentPoint({100, 50, 0});
    // Only x and y are compared.
    expectPoint(text.position(), c.expected.x, c.expected.y);
    // The width does not depend on rotation or mode, so it is 8 in every row.
    EXPECT_NEAR(text.textWidth(), 8.0, 1e-12);
}

// Center gives 100 - 8/2 = 96 and Right gives 100 - 8 = 92; in the rotated rows the same offsets
// are subtracted from y, giving 46 and 42.
const AlignCase kAlignments[] = {
    {"Left", AcDb::kTextLeft, 0, {100, 50, 0}},
    {"Center", AcDb::kTextCenter, 0, {96, 50, 0}},
    {"Right", AcDb::kTextRight, 0, {92, 50, 0}},
    {"CenterRotated90", AcDb::kTextCenter, M_PI / 2, {100, 46, 0}},
    {"RightRotated90", AcDb::kTextRight, M_PI / 2, {100, 42, 0}},
};
// The lambda names each instance after its row, for example
// Table/TextAlignment.PositionFollowsAlignmentPoint/Center.
INSTANTIATE_TEST_SUITE_P(Table, TextAlignment, ::testing::ValuesIn(kAlignments),
                         [](const auto& info) { return std::string(info.param.name); });

// Width is characters × 0.8 × height × width factor. "AB" at height 1 is 1.6 wide, so right mode
// puts the position 1.6 left of the alignment point.
TEST_F(Texts, PositionIsRecomputedWhenTheTextChanges) {
    AcDbText text;
    text.setHeight(1.0);
    text.setHorizontalMode(AcDb::kTextRight);
    text.setAlignmentPoint({10, 0, 0});
    text.setTextString(L"AB");
    expectPoint(text.position(), 10 - 1.6, 0);
    // Four code points at height 1 give 4 × 0.8 = 3.2, even though none of them is ASCII.
    text.setTextString(L"\u00c5\u00c4\u00d6\u4e2d");  // one unit per code point
    expectPoint(text.position(), 10 - 3.2, 0);
    // Width factor 0.5 halves the width to 1.6, and the position is recomputed without the
    // alignment point being set again.
    text.setWidthFactor(0.5);
    expectPoint(text.position(), 10 - 1.6, 0);
}

TEST_F(Texts, ExtentsSpanWidthAndHeight) {
    // The arguments are position, string, a null style id and height 2.0.
    AcDbText text({1, 2, 0}, L"XYZ", AcDbObjectId::kNull, 2.0);
    AcDbExtents ext;
    ASSERT_EQ(text.getGeomExtents(ext), Acad::eOk);
    expectPoint(ext.minPoint(), 1, 2);
    // The extents start at the position: width 3 × 0.8 × 2 = 4.8, and height 2 takes y from 2 to
    // 4.
    expectPoint(ext.maxPoint(), 1 + 4.8, 4);
}

// The attribute takes the definition's text under the reference's transform:
// rotated 90 degrees, scaled 2, placed at (100, 100).
TEST_F(Texts, AttributeFromDefinitionUnderTransform) {
    // The layer has to exist before setLayer can return eOk.
    addLayer(L"Device_Sysname");
    AcDbAttributeDefinition def({0, 0, 0}, L"SYS1", L"SYSNAME", L"");
    def.setHeight(2.0);
    def.setHorizontalMode(AcDb::kTextCenter);
    def.setAlignmentPoint({10, 0, 0});
    def.setInvisible(true);
    def.setLockPositionInBlock(true);
    ASSERT_EQ(def.setLayer(L"Device_Sysname"), Acad::eOk);
    // Scaling is applied first, then rotation, then translation. The alignment point (10, 0)
    // scales to (20, 0), rotates to (0, 20) and translates to (100, 120).
    AcGeMatrix3d xform = AcGeMatrix3d::translation({100, 100, 0}) * AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d::kZAxis) *
                         AcGeMatrix3d::scaling(2.0);
    AcDbAttribute attr;
    ASSERT_EQ(attr.setAttributeFromBlock(&def, xform), Acad::eOk);
    EXPECT_STREQ(attr.tagConst(), L"SYSNAME");
    EXPECT_STREQ(attr.textStringConst(), L"SYS1");
    EXPECT_TRUE(attr.isInvisible());
    EXPECT_TRUE(attr.lockPositionInBlock());
    EXPECT_EQ(attr.layerName(), L"Device_Sysname");
    EXPECT_EQ(attr.horizontalMode(), AcDb::kTextCenter);
    // Definition height 2 × scale 2 gives 4.
    EXPECT_NEAR(attr.height(), 4.0, 1e-12);
    EXPECT_NEAR(attr.rotation(), M_PI / 2, 1e-12);
    expectPoint(attr.alignmentPoint(), 100, 120);
    double width = 0.8 * 4.0 * 4;  // "SYS1"
    // Width 12.8, half of it 6.4, taken back along the rotated baseline (+y), puts the position at
    // (100, 113.6).
    expectPoint(attr.position(), 100, 120 - width / 2);
}

// Each attribute mode: an attribute takes it from its definition, and can
// also be given it directly (a drawing read back from a file).
struct AttributeModeCase {
    // The three member pointers let one row drive the definition setter, the attribute setter and
    // the attribute getter of a single mode.
    const char* name;
    Acad::ErrorStatus (AcDbAttributeDefinition::*setOnDefinition)(bool);
    Acad::ErrorStatus (AcDbAttribute::*setOnAttribute)(bool);
    bool (AcDbAttribute::*get)() const;
};

class AttributeModes : public DbTest, public ::testing::WithParamInterface<AttributeModeCase> {};

// Three things are checked: the flag copies from the definition under the identity transform, a
// new attribute starts with it false, and the direct setter switches it both on and off.
TEST_P(AttributeModes, TakenFromTheDefinitionOrSetDirectly) {
    const AttributeModeCase& c = GetParam();
    AcDbAttributeDefinition def({0, 0, 0}, L"", L"TAG", L"");
    ASSERT_EQ((def.*c.setOnDefinition)(true), Acad::eOk);
    AcDbAttribute fromBlock;
    ASSERT_EQ(fromBlock.setAttributeFromBlock(&def, AcGeMatrix3d::kIdentity), Acad::eOk);
    EXPECT_TRUE((fromBlock.*c.get)());

    AcDbAttribute direct;
    EXPECT_FALSE((direct.*c.get)());
    ASSERT_EQ((direct.*c.setOnAttribute)(true), Acad::eOk);
    EXPECT_TRUE((direct.*c.get)());
    ASSERT_EQ((direct.*c.setOnAttribute)(false), Acad::eOk);
    EXPECT_FALSE((direct.*c.get)());
}

const AttributeModeCase kAttributeModes[] = {
    {"Invisible", &AcDbAttributeDefinition::setInvisible, &AcDbAttribute::setInvisible, &AcDbAttribute::isInvisible},
    {"Constant", &AcDbAttributeDefinition::setConstant, &AcDbAttribute::setConstant, &AcDbAttribute::isConstant},
    {"Verifiable", &AcDbAttributeDefinition::setVerifiable, &AcDbAttribute::setVerifiable, &AcDbAttribute::isVerifiable},
    {"Preset", &AcDbAttributeDefinition::setPreset, &AcDbAttribute::setPreset, &AcDbAttribute::isPreset},
    {"LockPosition", &AcDbAttributeDefinition::setLockPositionInBlock, &AcDbAttribute::setLockPositionInBlock,
     &AcDbAttribute::lockPositionInBlock},
};
INSTANTIATE_TEST_SUITE_P(Table, AttributeModes, ::testing::ValuesIn(kAttributeModes),
                         [](const auto& info) { return std::string(info.param.name); });

struct MTextCase {
    const char* name;
    const ACHAR* contents;
    // All three are doubles, so the height formula in the test uses them as they are.
    double height, width, lines;
};

class MTextSize : public DbTest, public ::testing::WithParamInterface<MTextCase> {};

TEST_P(MTextSize, ActualSizeFollowsTheRule) {
    const MTextCase& c = GetParam();
    AcDbMText text;  // outside any database
    text.setContents(c.contents);
    text.setTextHeight(c.height);
    EXPECT_NEAR(text.actualWidth(), c.width, 1e-12);
    // Each gap between lines adds 0.667 × height. Two lines at height 2 give 2·2 + 1·0.667·2 =
    // 5.334.
    EXPECT_NEAR(text.actualHeight(), c.lines * c.height + (c.lines - 1) * 0.667 * c.height, 1e-12);
}

// Width is the longest line's characters × 0.8 × height. "CDEF" gives 4 × 0.8 × 2 = 6.4, the
// braces and \W/\A codes leave only "ABC", "A\\B" is the three characters A\B, and empty contents
// still count as one line.
const MTextCase kMTexts[] = {
    {"OneLine", L"CAB-001", 1.8, 7 * 0.8 * 1.8, 1},
    {"ParagraphBreak", L"AB\\PCDEF", 2.0, 4 * 0.8 * 2.0, 2},
    {"Newline", L"ABC\nD\nEF", 1.0, 3 * 0.8, 3},
    {"FormatCodesStripped", L"{\\W0.9;\\A1;ABC}\\PDE", 1.0, 3 * 0.8, 2},
    {"EscapedBackslash", L"A\\\\B", 1.0, 3 * 0.8, 1},
    {"Empty", L"", 1.0, 0, 1},
};
INSTANTIATE_TEST_SUITE_P(Table, MTextSize, ::testing::ValuesIn(kMTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// "ABCDE" at height 1 is 5 × 0.8 = 4 wide. With the default attachment the location is the
// top-left corner, so the box is x 10–14 and y 9–10.
TEST_F(Texts, MTextExtentsFollowAttachment) {
    AcDbMText text;
    text.setContents(L"ABCDE");  // width 4, height 1
    text.setTextHeight(1.0);
    text.setLocation({10, 10, 0});
    AcDbExtents ext;
    text.getGeomExtents(ext);
    expectPoint(ext.minPoint(), 10, 9);
    expectPoint(ext.maxPoint(), 14, 10);
    // Bottom-center makes the location the middle of the bottom edge: x 8–12, y 10–11.
    text.setAttachment(AcDbMText::kBottomCenter);
    text.getGeomExtents(ext);
    expectPoint(ext.minPoint(), 8, 10);
    expectPoint(ext.maxPoint(), 12, 11);
    // Middle-right makes the location the middle of the right edge: x 6–10, y 9.5–10.5.
    text.setAttachment(AcDbMText::kMiddleRight);
    text.getGeomExtents(ext);
    expectPoint(ext.minPoint(), 6, 9.5);
    expectPoint(ext.maxPoint(), 10, 10.5);
    // contents() hands back a string that the caller releases with acutDelString.
    ACHAR* raw = text.contents();
    EXPECT_STREQ(raw, L"ABCDE");
    acutDelString(raw);
}

}  // namespace
}  // namespace test_db_text
}  // namespace dbtest

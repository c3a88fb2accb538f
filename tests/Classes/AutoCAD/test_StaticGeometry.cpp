// StaticGeometry: point in box, block kinds, attribute reads and writes, the
// connector at a picked point, frame distances, multiline texts.
#include "Classes/AutoCAD/StaticGeometry.h"

#include "drawingbuilders.h"

#include <cmath>

namespace test_StaticGeometry {

using namespace dolvi::fixtures;

namespace {

// Runs f with the reference open for read.
template <typename F>
auto WithReference(AcDbObjectId id, F f)
{
    // The reference closes again when this function returns, so f must not keep the pointer it is
    // given. EXPECT is used rather than ASSERT because gtest's fatal assertions only compile in
    // functions that return void.
    AcDbObjectPointer<AcDbBlockReference> reference(id, AcDb::kForRead);
    EXPECT_EQ(reference.openStatus(), Acad::eOk);
    // The return type is whatever f returns, so a StaticGeometry function such as CheckBlockType
    // can be passed directly, or a lambda when extra arguments are needed.
    return f(reference.object());
}

// A block holding only attribute definitions with these tags, in order.
BlockSpec TagsBlock(const QStringList& tags)
{
    // The pieces keep the order of tags, and the CheckBlockType cases depend on that order. Each
    // definition's default text is its tag in lower case, with height 2.
    BlockSpec spec;
    spec.baseName = "Tags";
    for (const QString& tag : tags) {
        AttDefSpec d;
        d.tag = tag;
        d.text = tag.toLower();
        d.height = 2;
        spec.pieces.push_back(d);
    }
    return spec;
}

// Converts through std::wstring so that GetDuplicates results can be compared with QString
// literals.
QString Q(const AcString& s)
{
    return QString::fromStdWString(s.wstring());
}

}  // namespace

// ---------------------------------------------------------------- point in box

struct InBoxCase {
    // Printed by PrintTo and used as the gtest case name, so it must be a valid identifier.
    const char* name;
    double size;
    AcGePoint2d point;
    bool inside;
};
// Makes gtest show only the case name in failure messages instead of dumping the struct's bytes.
void PrintTo(const InBoxCase& c, std::ostream* os) { *os << c.name; }

class PointInBox : public ::testing::TestWithParam<InBoxCase> {};

TEST_P(PointInBox, RoundedAreaDifference)
{
    // The box is square, from the origin to (size, size).
    const AcDbExtents2d box(AcGePoint2d(0, 0), AcGePoint2d(GetParam().size, GetParam().size));
    EXPECT_EQ(StaticGeometry::IsPointInsideExtents2d(GetParam().point, box), GetParam().inside);
}

// The cases show a border allowance that is not a fixed distance. For a 10-unit box, 0.04 beyond a
// side still counts as inside and 0.09 does not. For a 100-unit box, even 0.01 beyond counts as
// outside.
INSTANTIATE_TEST_SUITE_P(Cases, PointInBox,
                         ::testing::ValuesIn(std::vector<InBoxCase>{
                             {"Centre", 10, {5, 5}, true},
                             {"Corner", 10, {0, 0}, true},
                             {"OnSide", 10, {10, 5}, true},
                             {"JustOutsideWithinTolerance", 10, {10.04, 5}, true},
                             {"OutsideBeyondTolerance", 10, {10.09, 5}, false},
                             {"FarOutside", 10, {20, 20}, false},
                             {"LargeBoxSmallerTolerance", 100, {100.01, 50}, false},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Points on the border make flat triangles whose Heron product can round below
// zero; none of them may come out as outside.
TEST(PointInBoxBorder, EveryBorderPointIsInside)
{
    // The sizes span three orders of magnitude. The height is 0.7 of the width, so the box is
    // never square.
    for (const double size : {1.0, 7.3, 48.26, 184.8, 1000.0}) {
        const AcDbExtents2d box(AcGePoint2d(0, 0), AcGePoint2d(size, size * 0.7));
        // Gives 201 steps per side. t runs from 0 to 1 inclusive, so both corners of each side are
        // tested.
        for (int i = 0; i <= 200; ++i) {
            const double t = i / 200.0;
            // The four sides, in order: bottom, top, left and right.
            for (const AcGePoint2d p : {AcGePoint2d(size * t, 0), AcGePoint2d(size * t, size * 0.7),
                                        AcGePoint2d(0, size * 0.7 * t), AcGePoint2d(size, size * 0.7 * t)}) {
                EXPECT_TRUE(StaticGeometry::IsPointInsideExtents2d(p, box))
                    << "size " << size << " point " << p.x << "," << p.y;
            }
        }
    }
}

TEST(TriangleAreaTest, HeronAndFlatTriangles)
{
    // A right triangle with legs 4 and 3, whose area is 4 * 3 / 2 = 6.
    EXPECT_DOUBLE_EQ(StaticGeometry::TriangleArea({0, 0}, {4, 0}, {0, 3}), 6.0);
    // All three points lie on y = 3x, so the triangle is flat. Rounding can make Heron's product
    // slightly negative, and its square root would then be NaN.
    const double flat = StaticGeometry::TriangleArea({0, 0}, {0.1, 0.3}, {0.3, 0.9});
    EXPECT_FALSE(std::isnan(flat));
    EXPECT_NEAR(flat, 0.0, 1e-6);
}

TEST(PointConversions, DropAndAddZ)
{
    // Point2dTo3d adds the given z; Point3dTo2d drops it again.
    const AcGePoint3d p = StaticGeometry::Point2dTo3d({1.5, -2}, 7);
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(1.5, -2, 7)));
    const AcGePoint2d q = StaticGeometry::Point3dTo2d(p);
    EXPECT_TRUE(q.isEqualTo(AcGePoint2d(1.5, -2)));
    // The corners are given crosswise. MakeExtents takes the minimum and maximum per axis, giving
    // (2,1) to (5,8).
    const AcDbExtents2d box = StaticGeometry::MakeExtents({5, 1}, {2, 8});
    EXPECT_TRUE(box.minPoint().isEqualTo(AcGePoint2d(2, 1)));
    EXPECT_TRUE(box.maxPoint().isEqualTo(AcGePoint2d(5, 8)));
}

// ---------------------------------------------------------------- block kinds

struct KindCase {
    const char* name;
    // The attribute tags in definition order. An empty list gives a block with no attributes.
    QStringList tags;
    // The expected kind name, or an empty string when no kind is recognised.
    std::wstring kind;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class CheckBlockTypeTest : public BlankDrawingTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(CheckBlockTypeTest, FirstKnownTagInAttributeOrder)
{
    const AcDbObjectId ref = placeBlock(db, TagsBlock(GetParam().tags), AcGePoint3d());
    // The reference carries one attribute per definition in TagsBlock, in the same order.
    EXPECT_EQ(WithReference(ref, StaticGeometry::CheckBlockType).wstring(), GetParam().kind);
}

// PATCHNAME maps to "PP" and TERMNAME to "TP". With RACKNAME before SYSNAME the result is "Rack",
// so the first known tag in attribute order decides. Tag matching is case-sensitive: "Sysname"
// gives no kind.
INSTANTIATE_TEST_SUITE_P(Cases, CheckBlockTypeTest,
                         ::testing::ValuesIn(std::vector<KindCase>{
                             {"Device", {"LOCATION", "SYSNAME"}, L"Device"},
                             {"PatchPanel", {"PATCHNAME"}, L"PP"},
                             {"TerminationPanel", {"TERMNAME", "TYPE"}, L"TP"},
                             {"Rack", {"RACKNAME"}, L"Rack"},
                             {"Chassis", {"FRAMENAME"}, L"Chassis"},
                             {"FirstWinsRackBeforeSysname", {"RACKNAME", "SYSNAME"}, L"Rack"},
                             {"OtherCaseIsNoKind", {"Sysname"}, L""},
                             {"NoAttributes", {}, L""},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlankDrawingTest, NullReferencesGiveNeutralAnswers)
{
    // A null reference gives no kind, no count and no distance, instead of failing.
    EXPECT_TRUE(StaticGeometry::CheckBlockType(nullptr).isEmpty());
    // "not_found" is the sentinel for a missing attribute. It differs from an empty value, as the
    // EmptyTextIsNotMissing case shows.
    EXPECT_EQ(StaticGeometry::GetAttributeValue(nullptr, L"SYSNAME", StaticGeometry::TagMatch::Exact), L"not_found");
    EXPECT_FALSE(StaticGeometry::SetAttributeValue(nullptr, L"SYSNAME", L"x"));
    EXPECT_EQ(StaticGeometry::GetQuantityOfEntities(nullptr), 0);
    EXPECT_EQ(StaticGeometry::GetXDistanceBetweenLines(nullptr), 0.0);
    EXPECT_EQ(StaticGeometry::GetYDistanceBetweenHorizontalLines(nullptr), 0.0);
    // Every text field of the record stays empty for a null reference.
    const ConnectorInfo info = StaticGeometry::GetConnectorInfo(nullptr, {0, 0});
    EXPECT_TRUE(info.name.isEmpty() && info.model.isEmpty() && info.connector.isEmpty());
}

// ---------------------------------------------------------------- attribute values

struct AttributeValueCase {
    const char* name;
    std::wstring tag;
    bool exact;  // else a prefix match
    std::wstring expected;
};
void PrintTo(const AttributeValueCase& c, std::ostream* os) { *os << c.name; }

class GetAttributeValueTest : public BlankDrawingTest, public ::testing::WithParamInterface<AttributeValueCase> {};

TEST_P(GetAttributeValueTest, FirstMatchInAttributeOrder)
{
    DeviceFixture device = hdmiInXlrOutDevice();
    // The option lists add attributes whose tags are numbered beyond the base name. This is why
    // only a prefix match finds them.
    device.hardOptions = {"Card A", "Card B"};
    device.softOptions = {"Licence"};
    const AcDbObjectId ref = placeBlock(db, deviceBlock(device), AcGePoint3d());
    const std::wstring value = WithReference(ref, [&](AcDbBlockReference* r) {
        const auto match = GetParam().exact ? StaticGeometry::TagMatch::Exact : StaticGeometry::TagMatch::Prefix;
        // The bool in the case picks the match mode: exact tag equality or tag prefix.
        return StaticGeometry::GetAttributeValue(r, GetParam().tag.c_str(), match);
    });
    EXPECT_EQ(value, GetParam().expected);
}

// Prefix matches return the first attribute in order, so "HARD OPTION" yields "Card A" rather than
// "Card B". A prefix of "OPTION" reaches the soft option but not the "HARD OPTION" tags.
INSTANTIATE_TEST_SUITE_P(Cases, GetAttributeValueTest,
                         ::testing::ValuesIn(std::vector<AttributeValueCase>{
                             {"Exact", L"SYSNAME", true, L"SW"},
                             {"ExactModelIsTheAttributeNotTheConstant", L"MODEL", true, L"Acme MX-4"},
                             {"EmptyTextIsNotMissing", L"LOCATION", true, L""},
                             {"PrefixFindsFirstNumbered", L"HARD OPTION", false, L"Card A"},
                             {"ExactDoesNotMatchNumbered", L"HARD OPTION", true, L"not_found"},
                             {"PrefixOption", L"OPTION", false, L"Licence"},
                             {"CaseSensitive", L"sysname", true, L"not_found"},
                             {"Missing", L"RACKNAME", false, L"not_found"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlankDrawingTest, SetAttributeValueChangesTheFirstExactMatchOnly)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    const AcDbObjectId ref = placeBlock(db, deviceBlock(hdmiInXlrOutDevice()), AcGePoint3d());
    {
        // The reference is only open for read, yet the write succeeds. The change therefore does
        // not need the reference itself open for write.
        AcDbObjectPointer<AcDbBlockReference> r(ref, AcDb::kForRead);
        EXPECT_TRUE(StaticGeometry::SetAttributeValue(r.object(), L"LOCATION", L"Hall 2"));
        // Writes match tags exactly, so "LOC" changes nothing and returns false.
        EXPECT_FALSE(StaticGeometry::SetAttributeValue(r.object(), L"LOC", L"x")) << "no prefix match";
        // A tag with no attribute returns false; no attribute is created for it.
        EXPECT_FALSE(StaticGeometry::SetAttributeValue(r.object(), L"RACK", L"x")) << "nothing is added";
    }
    // The inner scope has closed r, so this reads the stored value back through a fresh open.
    EXPECT_EQ(WithReference(ref, [](AcDbBlockReference* r) {
                  return StaticGeometry::GetAttributeValue(r, L"LOCATION", StaticGeometry::TagMatch::Exact);
              }),
              L"Hall 2");
}

// Two attributes share a tag. When the first refuses the write, the failure is
// reported and the second is not written in its place.
TEST_F(BlankDrawingTest, SetAttributeValueReportsARefusedWriteAndTriesNoOther)
{
    AttDefSpec first;
    first.tag = "LOCATION";
    first.text = "first";
    AttDefSpec second = first;
    second.text = "second";
    // The second definition sits 5 units higher so that both attributes exist side by side under
    // the same tag.
    second.point = AcGePoint3d(0, 5, 0);
    const BlockSpec spec{"TwoLocations", {first, second}};
    const AcDbObjectId ref = placeBlock(db, spec, AcGePoint3d());
    std::vector<AcDbObjectId> attributes;
    // Reads each attribute's text in iteration order. An attribute that cannot be opened shows as
    // "<unread>", so a failed open is visible in the comparison.
    auto texts = [&] {
        std::vector<std::wstring> out;
        for (const AcDbObjectId& id : attributes) {
            AcDbObjectPointer<AcDbAttribute> attribute(id, AcDb::kForRead);
            out.push_back(attribute.openStatus() == Acad::eOk ? attribute->textStringConst() : L"<unread>");
        }
        return out;
    };
    {
        AcDbObjectPointer<AcDbBlockReference> r(ref, AcDb::kForRead);
        // The iterator is owned by unique_ptr. The reference closes at the end of this scope,
        // before the write is refused.
        std::unique_ptr<AcDbObjectIterator> it(r->attributeIterator());
        for (it->start(); !it->done(); it->step())
            attributes.push_back(it->objectId());
    }
    // This precondition fixes which attribute comes first, and the refusal below relies on that.
    ASSERT_EQ(texts(), (std::vector<std::wstring>{L"first", L"second"}));
    // The test hook makes every text change on the first attribute fail with eInvalidInput.
    hostsdk::testing::refuseTextChanges(attributes[0], Acad::eInvalidInput);

    {
        const hostsdk::testing::TestLock lock(doc);  // the lock the editing operation holds
        AcDbObjectPointer<AcDbBlockReference> r(ref, AcDb::kForRead);
        EXPECT_FALSE(StaticGeometry::SetAttributeValue(r.object(), L"LOCATION", L"Hall 2"));
    }
    // Both texts are unchanged: the refused write left the first alone, and the second was not
    // written as a substitute.
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"first", L"second"}));
}

// ---------------------------------------------------------------- connector at a point

struct DeviceConnectorCase {
    const char* name;
    // Added to the insertion point to form the world pick point.
    AcGePoint2d pick;  // relative to the insertion point
    // The connector type text expected on the picked row.
    std::wstring connector;
    std::wstring port;
    std::wstring layer;
};
void PrintTo(const DeviceConnectorCase& c, std::ostream* os) { *os << c.name; }

class DeviceConnectorInfo : public BlankDrawingTest, public ::testing::WithParamInterface<DeviceConnectorCase> {};

TEST_P(DeviceConnectorInfo, TypeLayerAndLabelOfTheStub)
{
    // The block is inserted away from the origin, so the pick is matched against the reference's
    // placed geometry rather than the definition's coordinates.
    const AcGePoint3d at(100, 200, 0);
    const AcDbObjectId ref =
        placeBlock(db, deviceBlock(hdmiInXlrOutDevice()), at, {{"LOCATION", "Hall"}, {"SYSNAME", "SW-1"}});
    const AcGePoint2d p(at.x + GetParam().pick.x, at.y + GetParam().pick.y);
    const ConnectorInfo info =
        WithReference(ref, [&](AcDbBlockReference* r) { return StaticGeometry::GetConnectorInfo(r, p); });
    EXPECT_EQ(info.connector.wstring(), GetParam().connector);
    EXPECT_EQ(info.port.wstring(), GetParam().port);
    EXPECT_EQ(info.layer.wstring(), GetParam().layer);
    // The name comes from SYSNAME, the location from LOCATION and the model from the MODEL
    // attribute.
    EXPECT_EQ(info.name.wstring(), L"SW-1");
    EXPECT_EQ(info.location.wstring(), L"Hall");
    EXPECT_EQ(info.model.wstring(), L"Acme MX-4");
}

// The outer ends of the HDMI-in/XLR-out device's stubs; "Out" and "In 01" lie at the same
// height, so the port of each side relies on the tie keeping the nearer text.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceConnectorInfo,
                         ::testing::ValuesIn(std::vector<DeviceConnectorCase>{
                             {"InputRow0", {-22, -6}, L"HDMI", L"In 01", L"VideoD"},
                             {"InputRow1", {-22, -10}, L"HDMI", L"In 02", L"VideoD"},
                             {"OutputRow0", {22, -6}, L"XLR", L"Out", L"AudioA"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows whose texts are long on both sides, in narrow and wide blocks with tight
// and loose spacing: the type and the port come from the picked row by their
// role, whatever the lengths. Before, a long type text put its position farther
// from the stub than the port text, and the port name was stored as the connector.
struct LongConnectorCase {
    const char* name;
    // Passed as the block width. Its truncation, plus 6, gives the x of each stub's outer end.
    double halfWidth;
    double spacing;
    bool firstLastSpace;
};
void PrintTo(const LongConnectorCase& c, std::ostream* os) { *os << c.name; }

class LongConnectorTexts : public BlankDrawingTest, public ::testing::WithParamInterface<LongConnectorCase> {};

TEST_P(LongConnectorTexts, EveryRowGivesItsTypeAndPort)
{
    // The expected values show the row layout. The first input with count 2 fills rows 0 and 1
    // with labels numbered "01" and "02". The next entry takes row 2, which is not read. The HDMI
    // input with count 1 is row 3, and its label is unnumbered.
    DeviceFixture device;
    device.sysname = "AMP";
    device.blockWidth = GetParam().halfWidth;
    device.spaceHeight = GetParam().spacing;
    device.addFirstLastSpace = GetParam().firstLastSpace;
    device.inputs = {{"AudioA", "Phoenix 3.5", "Line In", 2, false},
                     {"AudioA", "", "", 0, true},
                     {"VideoD", "HDMI", "A very long input description", 1, false}};
    // A count of 3 fills output rows 0 to 2, numbered "01" to "03". Rows 0 and 2 are read.
    device.outputs = {{"AudioA", "Phoenix 3.81 terminal block", "Speaker Out", 3, false}};
    const AcGePoint3d at(40, -30, 0);
    const AcDbObjectId ref = placeBlock(db, deviceBlock(device), at);
    // For DefaultBlock W is 16, so the picks fall at x = 40 - 22 = 18 and x = 40 + 22 = 62. This
    // matches the ±22 picks used for the default device.
    const double W = std::trunc(GetParam().halfWidth);
    const double h = GetParam().spacing;
    // With first-last space and spacing 6, every row shifts down by 6 - 4 = 2. Without it there is
    // no shift.
    const double offset = GetParam().firstLastSpace ? h - 4 : 0;
    auto read = [&](bool input, int row) {
        // For DefaultBlock, input row 3 is at y = -30 - 6 - 3 * 4 = -48.
        const AcGePoint2d p(at.x + (input ? -W - 6 : W + 6), at.y - 6 - row * h - offset);
        return WithReference(ref, [&](AcDbBlockReference* r) { return StaticGeometry::GetConnectorInfo(r, p); });
    };
    struct Expected {
        bool input;
        int row;
        std::wstring connector, port, layer;
    };
    const std::vector<Expected> rows = {
        {true, 0, L"Phoenix 3.5", L"Line In 01", L"AudioA"},
        {true, 1, L"Phoenix 3.5", L"Line In 02", L"AudioA"},
        {true, 3, L"HDMI", L"A very long input description", L"VideoD"},
        {false, 0, L"Phoenix 3.81 terminal block", L"Speaker Out 01", L"AudioA"},
        {false, 2, L"Phoenix 3.81 terminal block", L"Speaker Out 03", L"AudioA"},
    };
    for (const Expected& e : rows) {
        const ConnectorInfo info = read(e.input, e.row);
        // The streamed side and row name the failing pick, because all rows share a single test.
        EXPECT_EQ(info.connector.wstring(), e.connector) << (e.input ? "input row " : "output row ") << e.row;
        EXPECT_EQ(info.port.wstring(), e.port) << (e.input ? "input row " : "output row ") << e.row;
        EXPECT_EQ(info.layer.wstring(), e.layer) << (e.input ? "input row " : "output row ") << e.row;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LongConnectorTexts,
                         ::testing::ValuesIn(std::vector<LongConnectorCase>{
                             {"DefaultBlock", 16, 4, false},
                             {"NarrowBlock", 8, 4, false},
                             {"WideBlockLooseRows", 40, 9, false},
                             {"FirstLastSpace", 16, 6, true},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlankDrawingTest, DeviceWithoutLocationReadsNotFound)
{
    BlockSpec spec = deviceBlock(hdmiInXlrOutDevice());
    // With no LOCATION definition, location reads "not_found" while the connector is still found.
    spec.removeDefinition("LOCATION");
    const AcDbObjectId ref = placeBlock(db, spec, AcGePoint3d());
    const ConnectorInfo info = WithReference(
        ref, [](AcDbBlockReference* r) { return StaticGeometry::GetConnectorInfo(r, AcGePoint2d(-22, -6)); });
    EXPECT_EQ(info.location.wstring(), L"not_found");
    EXPECT_EQ(info.connector.wstring(), L"HDMI");
}

struct PanelConnectorCase {
    const char* name;
    // A factory, so each case builds its own fresh block spec.
    std::function<BlockSpec()> block;
    AcGePoint2d pick;
    // The expected name. The underscore avoids a clash with the case label field.
    std::wstring name_;
    std::wstring connector;
    std::wstring port;
};
void PrintTo(const PanelConnectorCase& c, std::ostream* os) { *os << c.name; }

class PanelConnectorInfo : public BlankDrawingTest, public ::testing::WithParamInterface<PanelConnectorCase> {};

TEST_P(PanelConnectorInfo, NumberAndLetterNearTheStub)
{
    // Every panel case gets LOCATION "Rack 1", which comes back as the record's location.
    const AcDbObjectId ref = placeBlock(db, GetParam().block(), AcGePoint3d(), {{"LOCATION", "Rack 1"}});
    const ConnectorInfo info =
        WithReference(ref, [&](AcDbBlockReference* r) { return StaticGeometry::GetConnectorInfo(r, GetParam().pick); });
    EXPECT_EQ(info.name.wstring(), GetParam().name_);
    EXPECT_EQ(info.connector.wstring(), GetParam().connector);
    EXPECT_EQ(info.port.wstring(), GetParam().port);
    EXPECT_EQ(info.location.wstring(), L"Rack 1");
    // The expected values give panels the model "Panel" and no layer.
    EXPECT_EQ(info.model.wstring(), L"Panel");
    EXPECT_TRUE(info.layer.isEmpty());
}

namespace {
BlockSpec PatchRow5()
{
    PatchRowFixture row;
    row.number = 5;
    return patchRowBlock(row);
}
BlockSpec PatchRow100()
{
    PatchRowFixture row;
    row.number = 100;
    return patchRowBlock(row);
}
// Keeps the first MText piece, drops every later MText and keeps every other piece. The case built
// on it expects an empty port.
BlockSpec PatchRowOneText()
{
    BlockSpec spec = PatchRow5();
    bool kept = false;
    spec.pieces.erase(std::remove_if(spec.pieces.begin(), spec.pieces.end(),
                                     [&kept](const Piece& p) {
                                         if (!std::holds_alternative<MTextSpec>(p))
                                             return false;
                                         if (kept)
                                             return true;
                                         kept = true;
                                         return false;
                                     }),
                      spec.pieces.end());
    return spec;
}
BlockSpec TermRow(const QString& kind, int index)
{
    // Number 3 is fixed; only the panel kind and the index vary between cases.
    TermRowFixture row;
    row.kind = kind;
    row.number = 3;
    row.index = index;
    return termRowBlock(row);
}
}  // namespace

// On patch row 5, the left stub yields port "5A" and the right stub "5B". Terminal rows give the
// bare number.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelConnectorInfo,
    ::testing::ValuesIn(std::vector<PanelConnectorCase>{
        {"PatchLeftStub", PatchRow5, {-10, -2}, L"PP1", L"RJ45", L"5A"},
        {"PatchRightStub", PatchRow5, {8, -2}, L"PP1", L"RJ45", L"5B"},
        // Numbers of 100 and more are squeezed by a width code the port must not carry.
        {"PatchHundredWithoutFormatCode", PatchRow100, {-10, -2}, L"PP1", L"RJ45", L"100A"},
        {"TermHundredWithoutFormatCode",
         [] {
             TermRowFixture row;
             row.number = 100;
             return termRowBlock(row);
         },
         {8, -2}, L"TP1", L"HDMI", L"100"},
        {"PatchWithOneTextHasNoPort", PatchRowOneText, {-10, -2}, L"PP1", L"RJ45", L""},
        {"TermRowTakesNearestText", [] { return TermRow("TermPanel", 2); }, {-10, -2}, L"TP1", L"BNC", L"3"},
        {"SinglePoleOneText", [] { return TermRow("SinglePole", 0); }, {-10, -2}, L"TP1", L"HDMI", L"3"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

struct PlainTextCase {
    const char* name;
    const wchar_t* contents;
    const wchar_t* plain;
};
void PrintTo(const PlainTextCase& c, std::ostream* os) { *os << c.name; }

class PlainMText : public ::testing::TestWithParam<PlainTextCase> {};

TEST_P(PlainMText, FormatCodesAreDropped)
{
    EXPECT_EQ(StaticGeometry::PlainMTextContents(GetParam().contents).wstring(), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainMText,
                         ::testing::ValuesIn(std::vector<PlainTextCase>{
                             {"Plain", L"12", L"12"},
                             {"WidthFactor", L"\\W0.9;100", L"100"},
                             {"GroupedCodes", L"{\\H1.4;\\C1;A}B", L"AB"},
                             {"EscapedBackslashAndBraces", L"a\\\\b\\{c\\}", L"a\\b{c}"},
                             {"UnderlineToggle", L"\\Lx\\l", L"x"},
                             {"ParagraphBreak", L"a\\Pb", L"a b"},
                             {"UnfinishedCode", L"7\\W0.9", L"7"},
                             {"TrailingBackslash", L"7\\", L"7\\"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlankDrawingTest, RackGivesAnEmptyConnectorRecord)
{
    const AcDbObjectId ref = placeBlock(db, rackViewBlock(RackFixture{}), AcGePoint3d());
    const ConnectorInfo info =
        WithReference(ref, [](AcDbBlockReference* r) { return StaticGeometry::GetConnectorInfo(r, {0, 0}); });
    // A rack is a known kind, but its record leaves all six fields empty rather than holding
    // "not_found".
    for (const AcString* field : {&info.name, &info.location, &info.connector, &info.port, &info.model, &info.layer})
        EXPECT_TRUE(field->isEmpty());
}

// ---------------------------------------------------------------- frame distances and pieces

TEST_F(BlankDrawingTest, XDistanceOfARackFrame)
{
    // Moving the insertion along x shifts both vertical lines equally, so the expected distance is
    // the definition's own.
    const AcDbObjectId ref = placeBlock(db, rackViewBlock(RackFixture{}), AcGePoint3d(50, 0, 0));
    EXPECT_NEAR(WithReference(ref, StaticGeometry::GetXDistanceBetweenLines), 482.6, 1e-9);
}

TEST_F(BlankDrawingTest, XDistanceIsZeroWithAThirdVerticalLine)
{
    BlockSpec spec = rackViewBlock(RackFixture{});
    // With three vertical lines, the result falls back to 0.
    spec.pieces.push_back(LineSpec{AcGePoint3d(0, 0, 0), AcGePoint3d(0, -10, 0), "RackLines"});
    const AcDbObjectId ref = placeBlock(db, spec, AcGePoint3d());
    EXPECT_EQ(WithReference(ref, StaticGeometry::GetXDistanceBetweenLines), 0.0);
}

struct YDistanceCase {
    const char* name;
    AcGeScale3d scale;
    double expected;
};
void PrintTo(const YDistanceCase& c, std::ostream* os) { *os << c.name; }

class YDistance : public BlankDrawingTest, public ::testing::WithParamInterface<YDistanceCase> {};

// The exploded lines are in world units already; the scale is applied once.
TEST_P(YDistance, SpreadOfHorizontalLinesAsDrawn)
{
    BlockSpec spec;
    spec.baseName = "Lines";
    spec.pieces.push_back(LineSpec{AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0), ""});
    // The two horizontal lines are 10 apart. Insertion at (3,4) moves both and leaves their spread
    // unchanged.
    spec.pieces.push_back(LineSpec{AcGePoint3d(0, 10, 0), AcGePoint3d(5, 10, 0), ""});
    spec.pieces.push_back(LineSpec{AcGePoint3d(0, 0, 0), AcGePoint3d(0, 30, 0), ""});  // vertical: ignored
    const AcDbObjectId ref = placeBlock(db, spec, AcGePoint3d(3, 4, 0), {}, GetParam().scale);
    EXPECT_NEAR(WithReference(ref, StaticGeometry::GetYDistanceBetweenHorizontalLines), GetParam().expected, 1e-9);
}

// Only the y scale matters. 10 scaled by 2 gives 20, and uniform 0.5 gives 5. The x scale leaves
// the spread alone.
INSTANTIATE_TEST_SUITE_P(Cases, YDistance,
                         ::testing::ValuesIn(std::vector<YDistanceCase>{
                             {"ScaleOne", AcGeScale3d(1, 1, 1), 10},
                             {"YScaleTwo", AcGeScale3d(1, 2, 1), 20},
                             {"UniformScaleHalf", AcGeScale3d(0.5), 5},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlankDrawingTest, DeviceHeightIsItsBorderHeight)
{
    const DeviceFixture device = hdmiInXlrOutDevice();
    const AcDbObjectId ref = placeBlock(db, deviceBlock(device), AcGePoint3d());
    EXPECT_NEAR(WithReference(ref, StaticGeometry::GetYDistanceBetweenHorizontalLines), deviceHeight(device), 1e-9);
    // Pins the fixture's device height so that a change to the builder shows up here as well.
    EXPECT_EQ(deviceHeight(device), 16);
}

TEST_F(BlankDrawingTest, QuantityOfEntitiesCountsTheDefinitionsPieces)
{
    const BlockSpec spec = deviceBlock(hdmiInXlrOutDevice());
    const AcDbObjectId ref = placeBlock(db, spec, AcGePoint3d());
    // The count equals the number of pieces in the spec, attribute definitions included.
    EXPECT_EQ(WithReference(ref, StaticGeometry::GetQuantityOfEntities), static_cast<int>(spec.pieces.size()));
}

// ---------------------------------------------------------------- multiline texts

TEST_F(BlankDrawingTest, AddMTextPlacesATextOfHeight18)
{
    const hostsdk::testing::TestLock lock(doc);  // the lock the command holds in the host
    // The text is added to the working drawing. The 2D point is placed at z 0 and the contents are
    // stored as given.
    const AcDbObjectId id = StaticGeometry::AddMText({12, -3}, L"K12");
    ASSERT_FALSE(id.isNull());
    AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead);
    ASSERT_EQ(text.openStatus(), Acad::eOk);
    EXPECT_STREQ(text->contentsConst(), L"K12");
    // The height is fixed at 1.8, whatever the contents.
    EXPECT_DOUBLE_EQ(text->textHeight(), 1.8);
    EXPECT_TRUE(text->location().isEqualTo(AcGePoint3d(12, -3, 0)));
}

TEST_F(BlankDrawingTest, AddMTextWithoutDrawingGivesNullId)
{
    // Without a working database there is nowhere to add the text, so a null id comes back
    // instead.
    hostsdk::testing::setWorkingDatabaseNone();
    EXPECT_TRUE(StaticGeometry::AddMText({0, 0}, L"x").isNull());
}

TEST_F(BlankDrawingTest, GetDuplicatesJoinsMatchingNumbers)
{
    addMText(db, AcGePoint3d(), "K01");
    addMText(db, AcGePoint3d(), "K10");
    addMText(db, AcGePoint3d(), "K03");
    addMText(db, AcGePoint3d(), "K1");
    // The matches are joined by a comma with no space, in the order the texts were added: K01
    // before K03. With these arguments K1 is not among them. With the last flag false, the same
    // query gives an empty result.
    EXPECT_EQ(Q(StaticGeometry::GetDuplicates(L"K", 1, L"", 3, true)), "K01,K03");
    EXPECT_EQ(Q(StaticGeometry::GetDuplicates(L"K", 9, L"", 2, true)), "K10");
    EXPECT_TRUE(StaticGeometry::GetDuplicates(L"K", 1, L"", 3, false).isEmpty());
}

}  // namespace test_StaticGeometry

// Feather shapes: the eight vertices of every shape for both sides and both
// directions, the label box width with one and two lines, the label's place
// and text, the cable tag on outline and label, and the rounded shape's
// command sequence.
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/AutoCAD/Feathers.h"
#include "Classes/AutoCAD/XDataClass.h"
#include "GUI/appsettings.h"

#include "cablefixtures.h"

#include <hostsdk/host.h>
#include <hostsdk/textmetrics.h>

#include <functional>

namespace test_Feathers {

using namespace cables;

namespace {

using Builder = int (*)(const AcString&, QString, const AcGePoint3d&, CreateFeather::ConnectorCircleSide, bool,
                        ConnectorInfo, ConnectorInfo);

ConnectorInfo Info(const wchar_t* name, const wchar_t* port)
{
    ConnectorInfo info;
    info.name = name;
    info.port = port;
    info.connector = L"HDMI";
    return info;
}

const ConnectorInfo kFirst = Info(L"SRC", L"Out 01");
const ConnectorInfo kSecond = Info(L"DST", L"In 02");
const AcGePoint3d kEnd(40, 10, 0);

enum class Outline { FeatherOut, FeatherIn, Hexagon, HexagonLong, Box };

// The outline of each case in the shape's own frame (u along the shape's
// direction from the connector end, v up), as the drawings of the shapes give it.
std::vector<std::pair<double, double>> Frame(Outline outline, double L, double h, double W)
{
    const double t = 1.6;
    switch (outline) {
    case Outline::FeatherOut:
        return {{0, 0}, {L, 0}, {L - t, -h}, {L + W - t, -h}, {L + W, 0}, {L + W - t, h}, {L - t, h}, {L, 0}};
    case Outline::FeatherIn:
        return {{0, 0}, {L - t, 0}, {L, -h}, {L + W, -h}, {L + W - t, 0}, {L + W, h}, {L, h}, {L - t, 0}};
    case Outline::Hexagon:
        return {{0, 0}, {L, 0}, {L + t, -h}, {L + W - t, -h}, {L + W, 0}, {L + W - t, h}, {L + t, h}, {L, 0}};
    case Outline::HexagonLong:
        return {{0, 0}, {L, 0}, {L + t, -h}, {L + W, -h}, {L + W + t, 0}, {L + W, h}, {L + t, h}, {L, 0}};
    case Outline::Box:
        break;
    }
    return {{0, 0}, {L, 0}, {L, -h}, {L + W, -h}, {L + W, 0}, {L + W, h}, {L, h}, {L, 0}};
}

struct ShapeCase {
    const char* name;
    Builder build;
    int side;
    bool flag;
    Outline outline;
    bool labelled;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Outgoing when the flag equals the side (true with 1): that end shows the first record.
bool Outgoing(const ShapeCase& c)
{
    return c.flag == (c.side == 1);
}

const ShapeCase kShapes[] = {
    {"ArrowSide1Out", AddArrow, 1, true, Outline::FeatherOut, false},
    {"ArrowSide1In", AddArrow, 1, false, Outline::FeatherIn, false},
    {"ArrowSide0Out", AddArrow, 0, false, Outline::FeatherOut, false},
    {"ArrowSide0In", AddArrow, 0, true, Outline::FeatherIn, false},
    {"FeatherSide1Out", AddFeather, 1, true, Outline::FeatherOut, true},
    {"FeatherSide1In", AddFeather, 1, false, Outline::FeatherIn, true},
    {"FeatherSide0Out", AddFeather, 0, false, Outline::FeatherOut, true},
    {"FeatherSide0In", AddFeather, 0, true, Outline::FeatherIn, true},
    {"HexagonSide1FlagTrue", AddHexagon, 1, true, Outline::Hexagon, true},
    {"HexagonSide1FlagFalse", AddHexagon, 1, false, Outline::Hexagon, true},
    {"HexagonSide0FlagFalse", AddHexagon, 0, false, Outline::Hexagon, true},
    {"HexagonSide0FlagTrueIsLonger", AddHexagon, 0, true, Outline::HexagonLong, true},
    {"RectangleSide1FlagTrue", AddRectangle, 1, true, Outline::Box, true},
    {"RectangleSide1FlagFalse", AddRectangle, 1, false, Outline::Box, true},
    {"RectangleSide0FlagFalse", AddRectangle, 0, false, Outline::Box, true},
    {"RectangleSide0FlagTrue", AddRectangle, 0, true, Outline::Box, true},
    {"RoundedSide0FlagFalse", AddRounded, 0, false, Outline::Box, true},
    {"RoundedSide1FlagTrue", AddRounded, 1, true, Outline::Box, true},
};

double LabelWidth(const ConnectorInfo& shown, bool twoLines)
{
    const std::wstring text = shown.name.wstring() + (twoLines ? L"\\P" : L" ") + shown.port.wstring();
    return hostsdk::textmetrics::mtextWidth(text, 2.5) + 3.0;
}

}  // namespace

class FeatherTest : public BlankDrawingTest {
protected:
    // Builds one shape under the document lock, as the marking operation does.
    void Build(Builder build, int side, bool flag, const ConnectorInfo& first = kFirst,
               const ConnectorInfo& second = kSecond, const AcGePoint3d& end = kEnd)
    {
        DrawingScopes::DocumentLock lock(doc);
        EXPECT_EQ(build(L"C7", QStringLiteral("ignored"), end, CreateFeather::ConnectorCircleSide(side), flag, first,
                        second),
                  0);
    }
    AcDbObjectId Outline() { return IdsOf<AcDbPolyline>(db).front(); }
    std::vector<AcDbObjectId> Labels() { return IdsOf<AcDbMText>(db); }

    AppSettings settings;
};

class ShapeTable : public FeatherTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeTable, VerticesLabelAndTags)
{
    const ShapeCase& c = GetParam();
    Build(c.build, c.side, c.flag);
    ASSERT_EQ(IdsOf<AcDbPolyline>(db).size(), 1u);

    const ConnectorInfo& shown = Outgoing(c) ? kFirst : kSecond;
    const double W = c.labelled ? LabelWidth(shown, false) : 1.5;
    std::vector<AcGePoint2d> expected;
    for (const auto& [u, v] : Frame(c.outline, 25.0, 3.2, W))
        expected.emplace_back(c.side == 1 ? kEnd.x - u : kEnd.x + u, kEnd.y + v);
    const std::vector<AcGePoint2d> got = Vertices(Outline());
    ASSERT_EQ(got.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(got[i].isEqualTo(expected[i])) << "vertex " << i << ": " << Str(got).toStdString() << "\nwanted "
                                                   << Str(expected).toStdString();
    {
        AcDbObjectPointer<AcDbPolyline> polyline(Outline(), AcDb::kForRead);
        ASSERT_EQ(polyline.openStatus(), Acad::eOk);
        EXPECT_FALSE(polyline->isClosed());
        for (unsigned int i = 0; i < 8; ++i) {
            double bulge = 1, start = 0, end = 0;
            polyline->getBulgeAt(i, bulge);
            polyline->getWidthsAt(i, start, end);
            EXPECT_EQ(bulge, 0.0);
            // -1 asks for the polyline's own width, which is 0.
            EXPECT_EQ(start, 0.0);
            EXPECT_EQ(end, 0.0);
        }
    }
    EXPECT_EQ(Record(Outline(), XDataClass::kAdvancedCablingApp), QStringList{"C7"});

    if (!c.labelled) {
        EXPECT_TRUE(Labels().empty()) << "an arrow has no label";
        return;
    }
    ASSERT_EQ(Labels().size(), 1u);
    const TextFacts label = Text(Labels().front());
    EXPECT_EQ(label.contents, QString::fromStdWString(shown.name.wstring() + L" " + shown.port.wstring()));
    EXPECT_EQ(label.height, 2.0);
    // The label starts 3 inside the box: at side 1 the box's left edge is t left
    // of the outline's far end.
    const double anchorX = c.side == 0 ? kEnd.x + 25 : kEnd.x - 25 - W + 1.6;
    EXPECT_TRUE(label.location.isEqualTo(P(anchorX + 3, kEnd.y + 1))) << label.location.x << "," << label.location.y;
    EXPECT_EQ(Record(Labels().front(), XDataClass::kAdvancedCablingApp), QStringList{"C7"});
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTable, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// The label box is as wide as the measured text plus 3: "SRC Out 01" is ten
// characters of 0.8 x 2.5 each. Two lines measure the longer line only and
// lift the label by half its height.
TEST_F(FeatherTest, TwoLinesChangeTheBoxWidthAndTheLabel)
{
    EXPECT_DOUBLE_EQ(GetStringLength(L"SRC", L"Out 01", false), 23.0);
    EXPECT_DOUBLE_EQ(GetStringLength(L"SRC", L"Out 01", true), 15.0);

    settings.setTwoLinesInText(true);
    Build(AddRectangle, 0, false);
    const std::vector<AcGePoint2d> got = Vertices(Outline());
    ASSERT_EQ(got.size(), 8u);
    EXPECT_DOUBLE_EQ(got[3].x, kEnd.x + 25 + 15) << "W is the two-line width";
    const TextFacts label = Text(Labels().front());
    EXPECT_EQ(label.contents, "SRC\\POut 01");
    const double lift = hostsdk::textmetrics::mtextHeight(L"SRC\\POut 01", 2.0) / 2.0;
    EXPECT_TRUE(label.location.isEqualTo(P(kEnd.x + 25 + 3, kEnd.y + lift)));
}

// Empty records still get a box: the width of " " plus 3.
TEST_F(FeatherTest, EmptyRecordsGiveABoxAroundABlank)
{
    Build(AddFeather, 0, false, ConnectorInfo(), ConnectorInfo());
    EXPECT_DOUBLE_EQ(GetStringLength(L"", L"", false), 0.8 * 2.5 + 3.0);
    EXPECT_EQ(Text(Labels().front()).contents, " ");
}

// The sizes come from the settings at every call: a leg of 0 puts the
// rectangle's vertex 1 on the connector end, and an incoming feather's vertex 1
// t beyond it on the device side.
TEST_F(FeatherTest, SettingsAreReadAtEveryCall)
{
    settings.setFeatherLegWidth(0);
    settings.setFeatherHeight(10);
    Build(AddRectangle, 0, false);
    std::vector<AcGePoint2d> got = Vertices(Outline());
    ASSERT_EQ(got.size(), 8u);
    EXPECT_TRUE(got[1].isEqualTo(AcGePoint2d(kEnd.x, kEnd.y)));
    EXPECT_DOUBLE_EQ(got[2].y, kEnd.y - 5);

    // An incoming feather at side 0 (flag true).
    const AcDbObjectId first = Outline();
    Build(AddFeather, 0, true);
    std::vector<AcDbObjectId> outlines = IdsOf<AcDbPolyline>(db);
    ASSERT_EQ(outlines.size(), 2u);
    got = Vertices(outlines[1] == first ? outlines[0] : outlines[1]);
    EXPECT_TRUE(got[1].isEqualTo(AcGePoint2d(kEnd.x - 1.6, kEnd.y)));
}

// Two calls on the same end draw two shapes: nothing checks for an earlier one.
TEST_F(FeatherTest, SameEndTwiceDrawsTwoShapes)
{
    Build(AddHexagon, 1, true);
    Build(AddHexagon, 1, true);
    EXPECT_EQ(IdsOf<AcDbPolyline>(db).size(), 2u);
    EXPECT_EQ(Labels().size(), 2u);
}

// The rounded shape rounds nothing: it sends the host exactly these tokens.
TEST_F(FeatherTest, RoundedSendsSelectAllAndRoundsNoCorner)
{
    Build(AddRounded, 0, false);
    const auto calls = hostsdk::testing::commandLog();
    ASSERT_EQ(calls.size(), 1u);
    QStringList tokens;
    for (const hostsdk::CommandToken& t : calls[0]) {
        EXPECT_EQ(t.type, RTSTR);
        tokens << t.text;
    }
    EXPECT_EQ(tokens, (QStringList{"_SELECT", "_ALL", ""}));
    EXPECT_EQ(hostsdk::postCommandPromptCount(), 1);
    EXPECT_EQ(Vertices(Outline()).size(), 8u);
}

TEST_F(FeatherTest, FilletOfAMissingPolylineSaysSoAndSendsNothing)
{
    ExecuteFilletCommand(AcDbObjectId::kNull);
    EXPECT_TRUE(transcript().contains("\nCannot open entity.\n"));
    EXPECT_TRUE(hostsdk::testing::commandLog().empty());
}

// Without model space nothing is drawn and the outline is not left behind.
TEST_F(FeatherTest, NoWorkingDrawingDrawsNothing)
{
    hostsdk::testing::setWorkingDatabaseNone();
    EXPECT_EQ(AddFeather(L"C1", QString(), kEnd, CreateFeather::kShapeTowardsPlusX, false, kFirst, kSecond), 0);
    hostsdk::testing::setCurrentDocument(doc);
    EXPECT_TRUE(IdsOf<AcDbPolyline>(db).empty());
}

// Model space held open for write elsewhere: the shape cannot be added, so
// nothing of it is drawn, tagged or left open.
TEST_F(FeatherTest, ModelSpaceBusyDrawsNothingAndLeavesNothingOpen)
{
    DrawingScopes::DocumentLock lock(doc);
    {
        auto busy = DrawingScopes::OpenModelSpace(db, AcDb::kForWrite);
        ASSERT_TRUE(busy);
        const int open = hostsdk::testing::openObjects();
        EXPECT_EQ(AddRectangle(L"C1", QString(), kEnd, CreateFeather::kShapeTowardsPlusX, false, kFirst, kSecond), 0);
        EXPECT_EQ(hostsdk::testing::openObjects(), open);
    }
    EXPECT_TRUE(IdsOf<AcDbPolyline>(db).empty());
    EXPECT_TRUE(IdsOf<AcDbMText>(db).empty());
}

}  // namespace test_Feathers

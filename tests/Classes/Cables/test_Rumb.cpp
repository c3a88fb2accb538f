// Cable bundles along a reference polyline: the route of every pair for
// references of two to five vertices, the reference turned towards side A only
// when its far end is nearer to side A, pairs the reference joins itself,
// uneven sides, a missing mark, every prompt answered with Escape, and the
// "RUMB" command.
#include "Classes/AutoCAD/DrawingScopes.h"
#include "Classes/Cables/Rumb.h"
#include "core/CommandTable.h"

#include "cablefixtures.h"

#include <memory>

namespace test_Rumb {

using namespace cables;

namespace {

struct Box {
    AcGePoint3d a, b;
};
// Side A: the source's outputs; side B: the destination's inputs.
const Box kSideA{P(19, -40), P(30, 0)};
const Box kSideB{P(70, -40), P(81, 0)};

Box Rows(double x, int first, int last)
{
    return {P(x - 1, -6 - 4 * last - 1), P(x + 1, -6 - 4 * first + 1)};
}

AcDbObjectId AddReference(AcDbDatabase* db, const std::vector<AcGePoint2d>& points)
{
    auto polyline = std::make_unique<AcDbPolyline>();
    for (unsigned int i = 0; i < points.size(); ++i)
        polyline->addVertexAt(i, points[i]);
    TestLock lock;
    AcDbBlockTableRecord* raw = nullptr;
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    table->getAt(ACDB_MODEL_SPACE, raw, AcDb::kForWrite);
    table->close();
    AcDbObjectId id;
    raw->appendAcDbEntity(id, polyline.get());
    polyline.release()->close();
    raw->close();
    return id;
}

// The drawn bundle: every polyline but the reference, in drawing order.
std::vector<AcDbObjectId> Routes(AcDbDatabase* db, const AcDbObjectId& reference)
{
    std::vector<AcDbObjectId> out;
    for (const AcDbObjectId& id : IdsOf<AcDbPolyline>(db))
        if (id != reference)
            out.push_back(id);
    return out;
}

std::vector<AcGePoint2d> Pts(std::initializer_list<std::pair<double, double>> list)
{
    std::vector<AcGePoint2d> out;
    for (const auto& [x, y] : list)
        out.emplace_back(x, y);
    return out;
}

bool Same(const std::vector<AcGePoint2d>& a, const std::vector<AcGePoint2d>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].isEqualTo(b[i]))
            return false;
    return true;
}

QString LayerOf(const AcDbObjectId& id)
{
    AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForRead);
    return e.openStatus() == Acad::eOk ? QString::fromStdWString(e->layerName()) : QString();
}

}  // namespace

class RumbTest : public BlankDrawingTest {
protected:
    void Window(const Box& box) { input().point(box.a).corner(box.b); }
    // Pick the reference, then one window per side.
    void Script(const AcDbObjectId& reference, const Box& a, const Box& b)
    {
        input().pick(reference);
        Window(a);
        input().enter();
        Window(b);
        input().enter();
    }
    void Run()
    {
        Rumb::DrawRumbPolylines();
        EXPECT_EQ(input().pending(), 0);
        EXPECT_TRUE(IdsOf<AcDbCircle>(db).empty()) << "every mark is erased";
    }
};

// Two pairs (rows 0 and 1 of each side) along references of two to five
// vertices: the first interior vertex at side A's height, the last at side B's,
// the others the reference's own.
struct RouteCase {
    const char* name;
    std::vector<AcGePoint2d> reference;
    std::vector<AcGePoint2d> top;     // the route of row 0
    std::vector<AcGePoint2d> second;  // the route of row 1
    AcGePoint2d referenceStart;       // after the command
};

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.name;
}

const RouteCase kRoutes[] = {
    {"TwoVerticesGiveStraightLines", Pts({{22, -30}, {78, -30}}), Pts({{22, -6}, {78, -6}}),
     Pts({{22, -10}, {78, -10}}), AcGePoint2d(22, -30)},
    {"ThreeVerticesRunLevelToTheMiddleVertex", Pts({{22, -30}, {50, -40}, {78, -30}}),
     Pts({{22, -6}, {50, -6}, {78, -6}}), Pts({{22, -10}, {50, -10}, {78, -10}}), AcGePoint2d(22, -30)},
    {"FourVerticesGiveParallelOrthogonalRoutes", Pts({{22, -30}, {40, -30}, {40, -40}, {78, -40}}),
     Pts({{22, -6}, {40, -6}, {40, -6}, {78, -6}}), Pts({{22, -10}, {40, -10}, {40, -10}, {78, -10}}),
     AcGePoint2d(22, -30)},
    {"FiveVerticesShareTheMiddlePath", Pts({{22, -30}, {40, -30}, {40, -50}, {60, -50}, {78, -30}}),
     Pts({{22, -6}, {40, -6}, {40, -50}, {60, -6}, {78, -6}}),
     Pts({{22, -10}, {40, -10}, {40, -50}, {60, -10}, {78, -10}}), AcGePoint2d(22, -30)},
    {"DrawnFromSideBIsTurnedForGood", Pts({{78, -40}, {40, -40}, {40, -30}, {22, -30}}),
     Pts({{22, -6}, {40, -6}, {40, -6}, {78, -6}}), Pts({{22, -10}, {40, -10}, {40, -10}, {78, -10}}),
     AcGePoint2d(22, -30)},
    // A reference not snapped exactly to side A keeps its direction.
    {"NotSnappedToSideAKeepsItsDirection", Pts({{22.3, -30}, {40, -30}, {40, -40}, {77.8, -40}}),
     Pts({{22, -6}, {40, -6}, {40, -6}, {78, -6}}), Pts({{22, -10}, {40, -10}, {40, -10}, {78, -10}}),
     AcGePoint2d(22.3, -30)},
    {"NotSnappedDrawnFromSideBIsTurned", Pts({{77.7, -40}, {40, -40}, {40, -30}, {21.9, -30}}),
     Pts({{22, -6}, {40, -6}, {40, -6}, {78, -6}}), Pts({{22, -10}, {40, -10}, {40, -10}, {78, -10}}),
     AcGePoint2d(21.9, -30)},
};

class RumbRoutes : public RumbTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RumbRoutes, EveryPairFollowsTheReference)
{
    const RouteCase& c = GetParam();
    PlaceDevices(db, 2, 2);
    const AcDbObjectId reference = AddReference(db, c.reference);
    Script(reference, kSideA, kSideB);
    Run();
    const std::vector<AcDbObjectId> routes = Routes(db, reference);
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_TRUE(Same(Vertices(routes[0]), c.top)) << Str(Vertices(routes[0])).toStdString();
    EXPECT_TRUE(Same(Vertices(routes[1]), c.second)) << Str(Vertices(routes[1])).toStdString();
    EXPECT_TRUE(Vertices(reference).front().isEqualTo(c.referenceStart)) << Str(Vertices(reference)).toStdString();
    EXPECT_EQ(LayerOf(routes[0]), "VideoD") << "the layer of the side-A mark";
    EXPECT_TRUE(Record(routes[0], L"KUVOAdvancedCabling").isEmpty()) << "no number, no record";
}

INSTANTIATE_TEST_SUITE_P(References, RumbRoutes, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// Three connectors on side A and five on side B: the top three of each side,
// in order; the two lowest of side B get none.
TEST_F(RumbTest, UnevenSidesJoinTheTopConnectors)
{
    PlaceDevices(db, 3, 5);
    const AcDbObjectId reference = AddReference(db, Pts({{22, -50}, {78, -50}}));
    Script(reference, kSideA, kSideB);
    Run();
    const std::vector<AcDbObjectId> routes = Routes(db, reference);
    ASSERT_EQ(routes.size(), 3u);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(Same(Vertices(routes[r]), Pts({{22, -6.0 - 4 * r}, {78, -6.0 - 4 * r}})));
}

// A pair whose connectors are exactly the reference's ends, in either order,
// is joined by the reference itself.
TEST_F(RumbTest, PairAtTheReferenceEndsGetsNoPolyline)
{
    for (bool fromA : {true, false}) {
        SCOPED_TRACE(fromA);
        hostsdk::testing::reset();
        doc = &hostsdk::testing::newDocument(dir.path() + "/drawing.dwg");
        db = doc->database();
        PlaceDevices(db, 2, 2);
        const AcDbObjectId reference =
            AddReference(db, fromA ? Pts({{22, -6}, {78, -6}}) : Pts({{78, -6}, {22, -6}}));
        Script(reference, kSideA, kSideB);
        Run();
        const std::vector<AcDbObjectId> routes = Routes(db, reference);
        ASSERT_EQ(routes.size(), 1u);
        EXPECT_TRUE(Same(Vertices(routes[0]), Pts({{22, -10}, {78, -10}})));
    }
}

// A connector picked in both passes loses its mark and belongs to neither side.
TEST_F(RumbTest, ConnectorPickedTwiceBelongsToNeitherSide)
{
    PlaceDevices(db, 2, 2);
    const AcDbObjectId reference = AddReference(db, Pts({{22, -50}, {78, -50}}));
    input().pick(reference);
    Window(kSideA);
    input().enter();
    Window(Rows(22, 0, 0));  // side A's top connector again
    Window(kSideB);
    input().enter();
    Run();
    const std::vector<AcDbObjectId> routes = Routes(db, reference);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_TRUE(Same(Vertices(routes[0]), Pts({{22, -10}, {78, -6}})));
}

// Every prompt answered with Escape: nothing is drawn, no mark stays, the lock
// is given back (the fixture checks that nothing is open).
struct EscapeCase {
    const char* name;
    std::function<void(hostsdk::ScriptedInput&, const AcDbObjectId&)> script;
};

void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.name;
}

void Over(hostsdk::ScriptedInput& in, const Box& b)
{
    in.point(b.a).corner(b.b);
}

const EscapeCase kEscapes[] = {
    {"AtTheReference", [](auto& in, const AcDbObjectId&) { in.escape(); }},
    {"AtSideAFirstPoint", [](auto& in, const AcDbObjectId& r) { in.pick(r).escape(); Over(in, kSideB); in.enter(); }},
    {"AtSideACorner", [](auto& in, const AcDbObjectId& r) { in.pick(r).point(P(19, -40)).escape().escape(); }},
    {"AtSideBFirstPoint", [](auto& in, const AcDbObjectId& r) { in.pick(r); Over(in, kSideA); in.enter().escape(); }},
    {"AtSideBCorner", [](auto& in, const AcDbObjectId& r) { in.pick(r); Over(in, kSideA); in.enter().point(P(70, -40)).escape(); }},
};

class RumbEscapes : public RumbTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(RumbEscapes, NothingIsDrawnOrLeftBehind)
{
    PlaceDevices(db, 2, 2);
    const AcDbObjectId reference = AddReference(db, Pts({{22, -50}, {78, -50}}));
    const int before = modelSpaceCount(db);
    GetParam().script(input(), reference);
    Run();
    EXPECT_EQ(modelSpaceCount(db), before);
    EXPECT_EQ(hostsdk::testing::lockDepth(doc), 0);
}

INSTANTIATE_TEST_SUITE_P(Prompts, RumbEscapes, ::testing::ValuesIn(kEscapes),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// A mark that is gone ends the bundle with a message; what was drawn before stays.
TEST_F(RumbTest, MissingMarkEndsTheBundleWithAMessage)
{
    const AcDbObjectId reference = AddReference(db, Pts({{22, -50}, {78, -50}}));
    TestLock lock;
    auto mark = [&](const AcGePoint3d& at, int side) {
        auto circle = std::make_unique<AcDbCircle>(at, AcGeVector3d::kZAxis, 2.0);
        auto space = DrawingScopes::OpenModelSpace(db, AcDb::kForWrite);
        AcDbObjectId id;
        space->appendAcDbEntity(id, circle.get());
        circle.release()->close();
        return CreateFeather::ConnectorCircle{at, id, side, AcDbObjectId::kNull};
    };
    std::vector<CreateFeather::ConnectorCircle> a = {mark(OutEnd(0), 0), mark(OutEnd(1), 0), mark(OutEnd(2), 0)};
    std::vector<CreateFeather::ConnectorCircle> b = {mark(InEnd(0), 1), mark(InEnd(1), 1), mark(InEnd(2), 1)};
    {
        AcDbObjectPointer<AcDbCircle> gone(b[1].circle, AcDb::kForWrite);
        gone->erase();
    }
    EXPECT_EQ(AddLightweightPolyline(reference, a, b, db), Acad::eWasErased);
    EXPECT_EQ(Routes(db, reference).size(), 1u);
    EXPECT_TRUE(transcript().contains("mark is missing")) << transcript().toStdString();
}

// The command runs the bundle under its own name.
TEST_F(RumbTest, CommandDrawsTheBundle)
{
    initApp();
    PlaceDevices(db, 1, 1);
    const AcDbObjectId reference = AddReference(db, Pts({{22, -50}, {78, -50}}));
    Script(reference, kSideA, kSideB);
    ASSERT_TRUE(hostsdk::testing::runCommand("rumb"));
    EXPECT_EQ(Routes(db, reference).size(), 1u);
    EXPECT_TRUE(transcript().contains("Select the reference polyline"));
    EXPECT_TRUE(transcript().contains("Select the connectors on one side and press Enter"));
    EXPECT_TRUE(transcript().contains("Select the connectors on the other side and press Enter"));
    unloadApp();
}

}  // namespace test_Rumb

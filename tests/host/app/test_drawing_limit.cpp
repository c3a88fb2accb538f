// The view's one limit of points: every entity of the space counts against it
// in drawing order, as the references' definitions do; what is past it is left
// out and counted on one line in whole numbers, and a scene updated after edits
// leaves out what a scene of the same drawing read anew leaves out.
#include "DrawingRenderer.h"
#include "drawingbuilders.h"

#include <hostsdk/host.h>
#include <hostsdk/sdk.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace test_drawing_limit {
namespace {

using dolvi::fixtures::CommandDrawingTest;
using dolvihost::DrawingScene;

// What the view says when it leaves something out, after the two counts.
const std::wstring kLimitSaid =
    L" entities: drawing them all would pass its limit of 1000000 points (one per straight segment of a line or "
    L"polyline and one where it starts; arcs, circles, widths and texts count more).\n";

// An open polyline without width through `vertices` points: one point each.
AcDbPolyline* zigzag(int vertices, double x = 0)
{
    auto* pl = new AcDbPolyline(static_cast<unsigned>(vertices));
    for (int i = 0; i < vertices; ++i) pl->addVertexAt(static_cast<unsigned>(i), AcGePoint2d(x + i % 10, (i / 10) % 10));
    return pl;
}

AcDbObjectId appendTo(AcDbObjectId owner, AcDbEntity* ent)
{
    AcDbBlockTableRecordPointer rec(owner, AcDb::kForWrite);
    AcDbObjectId id;
    EXPECT_EQ(rec->appendAcDbEntity(id, ent), Acad::eOk);
    ent->close();
    return id;
}

AcDbObjectId newBlock(AcDbDatabase* db, const wchar_t* name)
{
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbBlockTableRecord;
    rec->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, rec), Acad::eOk);
    rec->close();
    table->close();
    return id;
}

AcDbObjectId reference(AcDbDatabase* db, AcDbObjectId block, double x)
{
    return appendTo(db->modelSpaceId(), new AcDbBlockReference(AcGePoint3d(x, 0, 0), block));
}

// Path points and texts of what the scene drew of an entity.
long long drawn(const DrawingScene& scene, AcDbObjectId id)
{
    const dolvihost::Drawable* d = scene.drawable(id);
    if (!d) return -1;
    long long n = static_cast<long long>(d->texts.size());
    for (const dolvihost::Drawable::Part& p : d->parts)
        for (const QPainterPath* path : {&p.strokes, &p.fills}) n += path->isEmpty() ? 0 : path->elementCount();
    return n;
}

class ViewLimitTest : public CommandDrawingTest {};

// Three polylines of 400,000 points and a line: the first two fit the limit,
// the third does not and is left out, and so is the line after it, though it
// would fit. Their boxes still count in the extents.
TEST_F(ViewLimitTest, EntitiesOfTheSpaceCountAgainstTheLimitInDrawingOrder)
{
    const AcDbObjectId space = db->modelSpaceId();
    std::vector<AcDbObjectId> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(appendTo(space, zigzag(400000, 20.0 * i)));
    ids.push_back(appendTo(space, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1000, 0, 0))));
    const std::wstring before = hostsdk::transcriptW();

    DrawingScene scene;
    scene.setDatabase(db);
    ASSERT_TRUE(scene.update());
    EXPECT_EQ(drawn(scene, ids[0]), 400000);
    EXPECT_EQ(drawn(scene, ids[1]), 400000);
    EXPECT_EQ(drawn(scene, ids[2]), 0);
    EXPECT_EQ(drawn(scene, ids[3]), 0);
    EXPECT_EQ(scene.entitiesLeftOut(), 2u);
    EXPECT_EQ(scene.referencesBoxed(), 0u);
    EXPECT_EQ(scene.extents(), QRectF(0, 0, 1000, 9));
    const std::wstring said = hostsdk::transcriptW().substr(before.size());
    EXPECT_NE(said.find(L"The view draws 0 block references as their outline boxes and leaves out 2" + kLimitSaid),
              std::wstring::npos)
        << QString::fromStdWString(said).toStdString();
}

// A million points of block vertices is drawn whole: a polyline counts one
// point per vertex, so 100 references to a block of 9,900 vertices and a
// polyline of 10,000 fill the limit exactly; one vertex more is left out.
struct FillCase {
    const char* name;
    int lastVertices;  // of the polyline after the references
    unsigned leftOut;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class LimitFillTest : public ViewLimitTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(LimitFillTest, EveryVertexIsOnePoint)
{
    const AcDbObjectId block = newBlock(db, L"V");
    appendTo(block, zigzag(9900));
    for (int i = 0; i < 100; ++i) reference(db, block, 20.0 * i);
    if (GetParam().lastVertices > 0) appendTo(db->modelSpaceId(), zigzag(GetParam().lastVertices));
    DrawingScene scene;
    scene.setDatabase(db);
    ASSERT_TRUE(scene.update());
    EXPECT_EQ(scene.referencesBoxed(), 0u);
    EXPECT_EQ(scene.entitiesLeftOut(), GetParam().leftOut);
}

INSTANTIATE_TEST_SUITE_P(Blocks, LimitFillTest,
                         ::testing::Values(FillCase{"References990000Vertices", 0, 0},
                                           FillCase{"AndAPolylineToTheLimit", 10000, 0},
                                           FillCase{"AndAPolylineOneVertexPast", 10001, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// After each edit the scene that followed the edits draws every entity as a
// scene reading the drawing anew draws it, and leaves out and boxes as much:
// a definition that shrinks lets a reference after it be drawn whole again,
// one that grows cuts it short, an entity added past the limit is left out,
// and an erased one gives its points to the entities after it.
TEST_F(ViewLimitTest, EditedSceneLeavesOutWhatTheDrawingReadAnewLeavesOut)
{
    const AcDbObjectId big = newBlock(db, L"BIG"), other = newBlock(db, L"OTHER");
    const AcDbObjectId bigLine = appendTo(big, zigzag(600000));
    appendTo(other, zigzag(600000));
    const AcDbObjectId first = reference(db, big, 0);
    reference(db, other, 20);
    appendTo(db->modelSpaceId(), zigzag(100, 40));
    reference(db, big, 60);

    DrawingScene followed;
    followed.setDatabase(db);
    ASSERT_TRUE(followed.update());
    auto same = [&](const char* step) {
        followed.update();
        DrawingScene anew;
        anew.setDatabase(db);
        anew.update();
        EXPECT_EQ(followed.entitiesLeftOut(), anew.entitiesLeftOut()) << step;
        EXPECT_EQ(followed.referencesBoxed(), anew.referencesBoxed()) << step;
        EXPECT_EQ(followed.extents(), anew.extents()) << step;
        for (const AcDbObjectId& id : dolvi::fixtures::modelSpaceIds(db))
            EXPECT_EQ(drawn(followed, id), drawn(anew, id)) << step << ": entity " << id.handle();
        return anew.referencesBoxed();
    };
    EXPECT_GT(same("read"), 0u) << "the second reference is cut short";
    auto resize = [&](int vertices) {
        AcDbObjectPointer<AcDbPolyline> pl(bigLine, AcDb::kForWrite);
        ASSERT_EQ(pl.openStatus(), Acad::eOk);
        while (pl->numVerts() > static_cast<unsigned>(vertices)) pl->removeVertexAt(pl->numVerts() - 1);
        while (pl->numVerts() < static_cast<unsigned>(vertices))
            pl->addVertexAt(pl->numVerts(), AcGePoint2d(pl->numVerts() % 10, (pl->numVerts() / 10) % 10));
    };
    resize(100);
    EXPECT_EQ(same("shrunk"), 0u) << "everything fits";
    appendTo(db->modelSpaceId(), zigzag(500000, 80));
    same("added past the limit");
    resize(600000);
    EXPECT_GT(same("grown"), 0u);
    {
        AcDbObjectPointer<AcDbBlockReference> ref(first, AcDb::kForWrite);
        ASSERT_EQ(ref.openStatus(), Acad::eOk);
        ASSERT_EQ(ref->erase(), Acad::eOk);
    }
    same("erased");
}

}  // namespace
}  // namespace test_drawing_limit

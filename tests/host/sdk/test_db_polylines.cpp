// Lightweight polylines: vertices with bulges and widths, as a caller that
// reads every vertex and writes it back sees them.
#include "db_fixture.h"

namespace dbtest {
namespace test_db_polylines {
namespace {

// Built as: (0,0) bulge 0.5 widths 1/2; then (10,0) with the default widths;
// then (5,5) inserted between them with start width default and end width 3.
AcDbPolyline makePolyline() {
    AcDbPolyline pl;
    pl.addVertexAt(0, {0, 0}, 0.5, 1, 2);
    pl.addVertexAt(1, {10, 0});
    pl.addVertexAt(1, {5, 5}, 0, -1, 3);
    return pl;
}

struct VertexCase {
    const char* name;
    unsigned index;
    Acad::ErrorStatus status;
    AcGePoint2d point;
    double bulge, startWidth, endWidth;
};

class Vertices : public DbTest, public ::testing::WithParamInterface<VertexCase> {};

TEST_P(Vertices, ReadBackAsWritten) {
    const VertexCase& c = GetParam();
    const AcDbPolyline pl = makePolyline();
    ASSERT_EQ(pl.numVerts(), 3u);
    AcGePoint2d p;
    double bulge = -9, sw = -9, ew = -9;
    EXPECT_EQ(pl.getPointAt(c.index, p), c.status);
    EXPECT_EQ(pl.getBulgeAt(c.index, bulge), c.status);
    EXPECT_EQ(pl.getWidthsAt(c.index, sw, ew), c.status);
    if (c.status != Acad::eOk) return;
    EXPECT_TRUE(p.isEqualTo(c.point)) << p.x << "," << p.y;
    EXPECT_EQ(bulge, c.bulge);
    EXPECT_EQ(sw, c.startWidth);
    EXPECT_EQ(ew, c.endWidth);
}

const VertexCase kVertices[] = {
    {"FirstKeepsBulgeAndWidths", 0, Acad::eOk, {0, 0}, 0.5, 1, 2},
    {"InsertedInTheMiddle", 1, Acad::eOk, {5, 5}, 0, 0, 3},
    {"DefaultWidthsAreTheConstantWidth", 2, Acad::eOk, {10, 0}, 0, 0, 0},
    {"PastTheLastVertex", 3, Acad::eInvalidIndex, {}, 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, Vertices, ::testing::ValuesIn(kVertices),
                         [](const auto& info) { return std::string(info.param.name); });

// Writing every vertex back in reverse order reverses the polyline; an index
// past the end is refused and changes nothing.
TEST_F(DbTest, VerticesWrittenBackInReverse) {
    AcDbPolyline pl = makePolyline();
    const unsigned n = pl.numVerts();
    std::vector<AcGePoint2d> pts(n);
    std::vector<double> bulges(n), sws(n), ews(n);
    for (unsigned i = 0; i < n; ++i) {
        pl.getPointAt(i, pts[i]);
        pl.getBulgeAt(i, bulges[i]);
        pl.getWidthsAt(i, sws[i], ews[i]);
    }
    for (unsigned i = 0; i < n; ++i) {
        const unsigned j = n - 1 - i;
        EXPECT_EQ(pl.setPointAt(i, pts[j]), Acad::eOk);
        EXPECT_EQ(pl.setBulgeAt(i, bulges[j]), Acad::eOk);
        EXPECT_EQ(pl.setWidthsAt(i, ews[j], sws[j]), Acad::eOk);
    }
    EXPECT_EQ(pl.setPointAt(n, {99, 99}), Acad::eInvalidIndex);
    EXPECT_EQ(pl.numVerts(), n);
    AcGePoint3d start, end;
    ASSERT_EQ(pl.getStartPoint(start), Acad::eOk);
    ASSERT_EQ(pl.getEndPoint(end), Acad::eOk);
    expectPoint(start, 10, 0);
    expectPoint(end, 0, 0);
    double sw = 0, ew = 0;
    pl.getWidthsAt(2, sw, ew);
    EXPECT_EQ(sw, 2);
    EXPECT_EQ(ew, 1);
}

TEST_F(DbTest, NewVerticesTakeTheConstantWidth) {
    AcDbPolyline pl;
    pl.setConstantWidth(0.5);
    pl.addVertexAt(0, {0, 0});
    pl.addVertexAt(1, {1, 0}, 0, 0.25);
    double sw = 0, ew = 0;
    pl.getWidthsAt(0, sw, ew);
    EXPECT_EQ(sw, 0.5);
    EXPECT_EQ(ew, 0.5);
    pl.getWidthsAt(1, sw, ew);
    EXPECT_EQ(sw, 0.25);
    EXPECT_EQ(ew, 0.5);
    double constant = 0;
    EXPECT_EQ(pl.getConstantWidth(constant), Acad::eNotApplicable);
}

}  // namespace
}  // namespace test_db_polylines
}  // namespace dbtest

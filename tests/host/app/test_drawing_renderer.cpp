// The picture of a drawing: ink where its entities are and paper elsewhere, in
// the colours of their layers; invisible attributes left out; the cache read
// once and then only where the drawing changed.
#include "DrawingRenderer.h"
#include "drawingbuilders.h"

#include <hostsdk/host.h>
#include <hostsdk/sdk.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>
#include <gtest/gtest.h>

namespace test_drawing_renderer {

namespace {

using dolvi::fixtures::CommandDrawingTest;
using dolvihost::DrawingScene;

AcDbObjectId layer(AcDbDatabase* db, const wchar_t* name, int colorIndex)
{
    AcDbLayerTable* table = nullptr;
    EXPECT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbLayerTableRecord;
    rec->setName(name);
    AcCmColor c;
    c.setColorIndex(static_cast<Adesk::UInt16>(colorIndex));
    rec->setColor(c);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, rec), Acad::eOk);
    rec->close();
    table->close();
    return id;
}

AcDbObjectId append(AcDbDatabase* db, AcDbEntity* ent, const wchar_t* layerName = L"0")
{
    AcDbBlockTableRecordPointer space(db->modelSpaceId(), AcDb::kForWrite);
    ent->setLayer(layerName);
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, ent), Acad::eOk);
    ent->close();
    return id;
}

AcDbObjectId line(AcDbDatabase* db, double x0, double y0, double x1, double y1, const wchar_t* layerName = L"0")
{
    return append(db, new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0)), layerName);
}

// A rendered picture with the transform that placed the drawing in it.
struct Picture {
    QImage image;
    QTransform toPixels;

    QRgb at(double x, double y) const
    {
        const QPoint p = toPixels.map(QPointF(x, y)).toPoint();
        return image.pixel(p);
    }
    bool paper(double x, double y) const { return at(x, y) == dolvihost::paperColor().rgb(); }
    // Pixels not of the paper inside a world box.
    int ink(const QRectF& world) const
    {
        const QRect r = toPixels.mapRect(world).toAlignedRect().intersected(image.rect());
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) != dolvihost::paperColor().rgb();
        return n;
    }
};

Picture render(AcDbDatabase* db, const QSize& size = QSize(400, 300))
{
    Picture p;
    p.image = dolvihost::renderExtents(db, size);
    DrawingScene scene;
    scene.setDatabase(db);
    scene.update();
    p.toPixels = dolvihost::fitTransform(scene.extents(), QSizeF(size));
    return p;
}

// The fixtures are written as a command writes them: under the document lock.
class RendererTest : public CommandDrawingTest {};

TEST_F(RendererTest, LinesCirclesAndWidePolylinesHaveInkInTheirLayerColours)
{
    layer(db, L"RED", 1);
    layer(db, L"BLUE", 5);
    line(db, 0, 0, 100, 0, L"RED");
    line(db, 0, 0, 0, 50);
    append(db, new AcDbCircle(AcGePoint3d(50, 25, 0), AcGeVector3d::kZAxis, 10), L"BLUE");
    auto* pl = new AcDbPolyline;
    pl->addVertexAt(0, AcGePoint2d(10, 40), 0, 4, 4);
    pl->addVertexAt(1, AcGePoint2d(40, 40));
    append(db, pl);

    const Picture p = render(db);
    EXPECT_EQ(p.at(50, 0), qRgb(255, 0, 0));
    EXPECT_EQ(p.at(0, 25), qRgb(0, 0, 0)) << "layer 0 is white on black paper, black on white";
    EXPECT_EQ(p.at(50, 35), qRgb(0, 0, 255));
    EXPECT_TRUE(p.paper(50, 25)) << "a circle is not filled";
    EXPECT_TRUE(p.paper(80, 40));
    EXPECT_TRUE(p.paper(25, 30));
    // The polyline is four units wide: ink a unit and a half off its axis, none three units off.
    EXPECT_EQ(p.at(25, 41.5), qRgb(0, 0, 0));
    EXPECT_EQ(p.at(25, 38.5), qRgb(0, 0, 0));
    EXPECT_TRUE(p.paper(25, 43.5));
}

TEST_F(RendererTest, BulgedSegmentIsDrawnAsItsArc)
{
    // A half circle from (0,0) to (20,0) through (10,-10) (bulge 1: counter-clockwise).
    auto* pl = new AcDbPolyline;
    pl->addVertexAt(0, AcGePoint2d(0, 0), 1.0);
    pl->addVertexAt(1, AcGePoint2d(20, 0));
    append(db, pl);
    line(db, 0, 10, 20, 10);  // keeps the extents above the arc

    const Picture p = render(db);
    EXPECT_FALSE(p.paper(10, -10));
    EXPECT_TRUE(p.paper(10, 0)) << "the chord is not drawn";
    EXPECT_TRUE(p.paper(10, -5));
}

// A polyline's vertex: where it is, the bulge of the segment it starts and
// that segment's widths.
struct Vertex {
    double x, y, bulge = 0, startWidth = 0, endWidth = 0;
};

AcDbPolyline* polyline(const std::vector<Vertex>& vertices, bool closed = false)
{
    auto* pl = new AcDbPolyline;
    for (const Vertex& v : vertices)
        pl->addVertexAt(pl->numVerts(), AcGePoint2d(v.x, v.y), v.bulge, v.startWidth, v.endWidth);
    pl->setClosed(closed);
    return pl;
}

// The outlines (subpaths) of a path; none in an empty one, which holds the
// point every path starts with.
int subpaths(const QPainterPath& path)
{
    if (path.isEmpty()) return 0;
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i) n += path.elementAt(i).isMoveTo();
    return n;
}

// A segment with a width is filled as one outline, arcs included; a round
// joint fills the bend only where two segments with widths meet (a closed
// polyline's last and first too). Runs of segments without width are one
// stroke each.
struct OutlineCase {
    const char* name;
    std::vector<Vertex> vertices;
    bool closed;
    int fills;    // outlines and joints
    int strokes;  // runs of segments without width
};

void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class WidePolylineTest : public RendererTest, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(WidePolylineTest, WideSegmentsAreOneOutlineEachWithJointsWhereTheyMeet)
{
    const OutlineCase& c = GetParam();
    std::unique_ptr<AcDbPolyline> pl(polyline(c.vertices, c.closed));
    DrawingScene scene;
    const dolvihost::Drawable d = scene.drawEntity(pl.get());
    ASSERT_EQ(d.parts.size(), 1u);
    EXPECT_EQ(subpaths(d.parts[0].fills), c.fills);
    EXPECT_EQ(subpaths(d.parts[0].strokes), c.strokes);
}

INSTANTIATE_TEST_SUITE_P(
    Polylines, WidePolylineTest,
    ::testing::Values(OutlineCase{"StraightSegment", {{0, 0, 0, 4, 4}, {40, 0}}, false, 1, 0},
                      OutlineCase{"HalfCircle", {{0, 0, 1, 4, 4}, {20, 0}}, false, 1, 0},
                      OutlineCase{"HalfCircleWideningAlongIt", {{0, 0, -1, 1, 6}, {20, 0}}, false, 1, 0},
                      OutlineCase{"ThreeArcs", {{0, 0, 0.5, 2, 2}, {20, 0, 0.5, 2, 2}, {20, 20, 0.5, 2, 2}, {0, 20}},
                                  false, 5, 0},
                      OutlineCase{"ClosedThreeArcs", {{0, 0, 0.3, 2, 2}, {20, 0, 0.3, 2, 2}, {10, 20, 0.3, 2, 2}},
                                  true, 6, 0},
                      OutlineCase{"NarrowWideNarrow", {{0, 0}, {10, 0, 1, 3, 3}, {20, 0}, {30, 0}, {40, 5}}, false,
                                  1, 2},
                      OutlineCase{"ClosedWithoutWidth", {{0, 0, 1}, {10, 0}, {10, 10, -0.5}}, true, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A wide half circle is filled between its two edges: ink across its width
// along the arc, paper inside the inner edge and outside the outer one.
TEST_F(RendererTest, WideArcIsFilledBetweenItsEdges)
{
    // From (0,0) to (20,0) through (10,-10), 4 wide.
    append(db, polyline({{0, 0, 1, 4, 4}, {20, 0}}));
    const Picture p = render(db);
    for (double angle : {200.0, 240.0, 270.0, 300.0, 340.0}) {
        const double a = angle * M_PI / 180;
        for (double r : {8.5, 10.0, 11.5}) EXPECT_FALSE(p.paper(10 + r * std::cos(a), r * std::sin(a))) << angle << " " << r;
        EXPECT_TRUE(p.paper(10 + 6.5 * std::cos(a), 6.5 * std::sin(a))) << angle;
    }
    EXPECT_TRUE(p.paper(10, -5));
}

// A bulged segment wider than its arc's diameter: its inner edge stops at the
// arc's centre, so it fills the sector from the centre out to its outer edge
// and nothing on the other side of the centre.
TEST_F(RendererTest, SegmentWiderThanItsArcsDiameterFillsTheSectorFromTheCentre)
{
    // A half circle of radius 1 about (1,0), below its chord, 3 wide: the
    // lower half of the disc of radius 2.5.
    append(db, polyline({{0, 0, 1, 3, 3}, {2, 0}}));
    line(db, -2, 2, 4, 2);  // room about the sector
    line(db, -2, -4, 4, -4);
    const Picture p = render(db);
    for (const QPointF& inside : {QPointF(1, -0.3), QPointF(1, -2.3), QPointF(-1.2, -0.3), QPointF(3.2, -0.3),
                                  QPointF(2.5, -1.5)})
        EXPECT_FALSE(p.paper(inside.x(), inside.y())) << inside.x() << ", " << inside.y();
    for (const QPointF& outside : {QPointF(1, 0.4), QPointF(0.5, 0.8), QPointF(1, -2.8), QPointF(-1.5, -1.5)})
        EXPECT_TRUE(p.paper(outside.x(), outside.y())) << outside.x() << ", " << outside.y();
}

TEST_F(RendererTest, BlockReferenceShowsItsAttributesButNotTheInvisibleOnes)
{
    layer(db, L"GREEN", 3);
    dolvi::fixtures::BlockSpec spec;
    spec.baseName = "BOX";
    spec.pieces.push_back(dolvi::fixtures::LineSpec{AcGePoint3d(0, 0, 0), AcGePoint3d(40, 0, 0), "0"});
    dolvi::fixtures::AttDefSpec shown;
    shown.tag = "SYSNAME";
    shown.text = "SHOWN";
    shown.point = AcGePoint3d(0, 10, 0);
    shown.align = dolvi::fixtures::Align::Left;
    shown.height = 5;
    shown.layer = "0";
    dolvi::fixtures::AttDefSpec hidden = shown;
    hidden.tag = "SECRET";
    hidden.text = "HIDDEN";
    hidden.point = AcGePoint3d(0, 20, 0);
    hidden.invisible = true;
    spec.pieces.push_back(shown);
    spec.pieces.push_back(hidden);
    const AcDbObjectId ref = dolvi::fixtures::placeBlock(db, spec, AcGePoint3d(100, 100, 0));
    {
        AcDbEntityPointer e(ref, AcDb::kForWrite);
        e->setLayer(L"GREEN");
    }
    line(db, 100, 130, 140, 130);  // the extents reach over the hidden attribute

    const Picture p = render(db);
    EXPECT_EQ(p.at(120, 100), dolvihost::aciColor(3)) << "layer 0 inside a block takes the reference's layer";
    EXPECT_GT(p.ink(QRectF(100, 110, 30, 5)), 10) << "the visible attribute's characters";
    EXPECT_EQ(p.ink(QRectF(100, 120, 30, 5)), 0) << "the invisible attribute";
}

TEST_F(RendererTest, ByBlockTakesTheReferencesColour)
{
    dolvi::fixtures::BlockSpec spec;
    spec.baseName = "BB";
    spec.pieces.push_back(dolvi::fixtures::LineSpec{AcGePoint3d(0, 0, 0), AcGePoint3d(40, 0, 0), "0"});
    const AcDbObjectId ref = dolvi::fixtures::placeBlock(db, spec, AcGePoint3d(0, 0, 0));
    {
        // The definition's line goes ByBlock, the reference red.
        AcDbObjectPointer<AcDbBlockReference> r(ref, AcDb::kForWrite);
        AcDbBlockTableRecordPointer def(r->blockTableRecord(), AcDb::kForRead);
        AcDbBlockTableRecordIterator* raw = nullptr;
        def->newIterator(raw);
        std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
        AcDbObjectId lineId;
        it->getEntityId(lineId);
        AcDbEntityPointer l(lineId, AcDb::kForWrite);
        AcCmColor byBlock;
        byBlock.setByBlock();
        l->setColor(byBlock);
        r->setColorIndex(1);
    }
    line(db, 0, 10, 40, 10);

    const Picture p = render(db);
    EXPECT_EQ(p.at(20, 0), qRgb(255, 0, 0));
    EXPECT_EQ(p.at(20, 10), qRgb(0, 0, 0));
}

// Texts are drawn inside the box the drawing measures for them, so what a
// person sees is what a crossing window meets.
TEST_F(RendererTest, TextsFillTheBoxesTheDrawingMeasures)
{
    auto* mt = new AcDbMText;
    mt->setLocation(AcGePoint3d(50, 50, 0));
    mt->setContents(L"CENTRED\\PTWO");
    mt->setTextHeight(4);
    mt->setAttachment(AcDbMText::kMiddleCenter);
    const AcDbObjectId m = append(db, mt);
    auto* t = new AcDbText(AcGePoint3d(0, 0, 0), L"RIGHT", AcDbObjectId::kNull, 5);
    t->setHorizontalMode(AcDb::kTextRight);
    t->setAlignmentPoint(AcGePoint3d(100, 0, 0));
    const AcDbObjectId r = append(db, t);
    line(db, 0, 90, 100, 90);

    const Picture p = render(db);
    for (AcDbObjectId id : {m, r}) {
        AcDbEntityPointer e(id, AcDb::kForRead);
        AcDbExtents ext;
        ASSERT_EQ(e->getGeomExtents(ext), Acad::eOk);
        const QRectF box(QPointF(ext.minPoint().x, ext.minPoint().y), QPointF(ext.maxPoint().x, ext.maxPoint().y));
        EXPECT_GT(p.ink(box), 20);
        // A band a fifth of the height wide around the box stays paper.
        const double m5 = box.height() / 5;
        EXPECT_EQ(p.ink(QRectF(box.left() - 2 * m5, box.top(), m5, box.height())), 0) << "left of the box";
        EXPECT_EQ(p.ink(QRectF(box.right() + m5, box.top(), m5, box.height())), 0) << "right of the box";
        EXPECT_EQ(p.ink(QRectF(box.left(), box.bottom() + m5, box.width(), m5)), 0) << "above the box";
        EXPECT_EQ(p.ink(QRectF(box.left(), box.top() - 2 * m5, box.width(), m5)), 0) << "below the box";
    }
}

// The oracle for the texts: paper, the cached paths, then every text of the
// entities in drawing order, each laid out by QPainter::drawText in the view's
// font and stretched into its measured box; under four pixels a bar, under one
// pixel or out of view nothing. Counts what it drew.
struct OneByOne {
    QImage image;
    int glyphs = 0, bars = 0;
};

OneByOne paintTextsOneByOne(const DrawingScene& scene, const std::vector<AcDbObjectId>& order,
                            const QTransform& toPixels, const QSize& size)
{
    OneByOne out;
    out.image = QImage(size, QImage::Format_RGB32);
    QPainter p(&out.image);
    p.fillRect(out.image.rect(), dolvihost::paperColor());
    scene.paintPathsOnly(p, toPixels);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(100);
    const QFontMetricsF metrics(font);
    p.setBrush(Qt::NoBrush);
    const double scale = std::sqrt(std::abs(toPixels.determinant()));
    const QRectF visible = toPixels.inverted().mapRect(QRectF(out.image.rect()));
    for (AcDbObjectId id : order) {
        for (const dolvihost::TextItem& item : scene.drawable(id)->texts) {
            const double px = item.height * scale;
            if (px < 1 || !visible.intersects(item.bounds)) continue;
            if (px < 4) {
                p.setTransform(item.place * toPixels);
                // A bar of the text's colour three quarters paper.
                const QRgb paper = dolvihost::paperColor().rgb();
                p.fillRect(QRectF(0, 0, item.width, item.height * 0.7),
                           QColor((qRed(item.color) + 3 * qRed(paper)) / 4, (qGreen(item.color) + 3 * qGreen(paper)) / 4,
                                  (qBlue(item.color) + 3 * qBlue(paper)) / 4));
                ++out.bars;
                continue;
            }
            QTransform glyphs;
            glyphs.scale(item.width / metrics.horizontalAdvance(item.text), -item.height / metrics.capHeight());
            p.setPen(QColor::fromRgb(item.color));
            p.setTransform(glyphs * item.place * toPixels);
            p.setFont(font);
            p.drawText(QPointF(0, 0), item.text);
            ++out.glyphs;
        }
    }
    return out;
}

// `kinds` device definitions (one to `kinds` inputs) and `count` references to
// them in rows of `across`, each with its own system name.
std::vector<AcDbObjectId> placeDevices(AcDbDatabase* db, int kinds, int count, int across, double dx, double dy)
{
    std::vector<dolvi::fixtures::BlockSpec> specs;
    std::vector<AcDbObjectId> blocks;
    for (int k = 0; k < kinds; ++k) {
        dolvi::fixtures::DeviceFixture d = dolvi::fixtures::hdmiInXlrOutDevice();
        d.mod = QStringLiteral("MX-%1").arg(k);
        d.inputs[0].count = 1 + k;
        specs.push_back(dolvi::fixtures::deviceBlock(d));
        blocks.push_back(dolvi::fixtures::buildBlock(db, specs.back()));
    }
    std::vector<AcDbObjectId> refs;
    for (int i = 0; i < count; ++i)
        refs.push_back(dolvi::fixtures::insertBlock(db, blocks[size_t(i % kinds)], specs[size_t(i % kinds)],
                                                    AcGePoint3d((i % across) * dx, (i / across) * dy, 0),
                                                    {{"SYSNAME", QStringLiteral("DEV%1").arg(i)}}));
    return refs;
}

// A view of a picture of `size`: the fit zoomed about its middle and panned
// by pixels.
struct View {
    const char* name;
    double zoom;
    QPointF pan;
    QTransform of(const QTransform& fit, const QSize& size) const
    {
        QTransform z;
        z.translate(size.width() / 2.0 + pan.x(), size.height() / 2.0 + pan.y());
        z.scale(zoom, zoom);
        z.translate(-size.width() / 2.0, -size.height() / 2.0);
        return fit * z;
    }
};

QImage paintScene(const DrawingScene& scene, const QTransform& toPixels, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    scene.paint(p, toPixels, QRectF(image.rect()));
    return image;
}

// Letters are shaped once and kept with the cached paths; the picture is the
// one QPainter::drawText gives for each text in the view's font, stretched
// into its measured box, on the first paint and on every later one.
TEST_F(RendererTest, CachedGlyphsDrawWhatDrawTextDraws)
{
    auto* mt = new AcDbMText;
    mt->setLocation(AcGePoint3d(50, 50, 0));
    mt->setContents(L"K-0042 \u00DCber\\PRack 3, Unit 12");
    mt->setTextHeight(4);
    mt->setAttachment(AcDbMText::kMiddleCenter);
    const AcDbObjectId m = append(db, mt);
    auto* t = new AcDbText(AcGePoint3d(0, 0, 0), L"RIGHT \u20AC 12.5", AcDbObjectId::kNull, 5);
    t->setRotation(0.3);
    const AcDbObjectId r = append(db, t);
    line(db, 0, 90, 100, 90);

    DrawingScene scene;
    scene.setDatabase(db);
    scene.update();
    const QSize size(800, 600);
    const QTransform toPixels = dolvihost::fitTransform(scene.extents(), QSizeF(size));
    const QImage first = paintScene(scene, toPixels, size);
    const QImage again = paintScene(scene, toPixels, size);

    const OneByOne expected = paintTextsOneByOne(scene, {m, r}, toPixels, size);
    EXPECT_EQ(expected.glyphs, 3);
    EXPECT_TRUE(first == expected.image) << "the first paint differs from drawText";
    EXPECT_TRUE(again == expected.image) << "a paint from the cached glyphs differs from drawText";
}

// A paint fills at most four times the picture's area with texts in letters
// and filled shapes, each counted by its box on the screen: of 60 texts stacked
// on one box, each about half the picture, the first are drawn in letters, the
// next as bars, the last as outline boxes. The view says so once for the
// drawing, however many scenes paint it and however often.
TEST_F(RendererTest, PaintPastItsAreaDrawsTheRestAsBarsThenAsOutlineBoxes)
{
    constexpr int kTexts = 60;
    std::vector<QRgb> colors;
    for (int i = 0; i < kTexts; ++i) {
        auto* t = new AcDbText(AcGePoint3d(0, 0, 0), L"MMMM", AcDbObjectId::kNull, 10);
        AcCmColor c;
        c.setColorIndex(static_cast<Adesk::UInt16>(10 + 3 * i));
        t->setColor(c);
        append(db, t);
        colors.push_back(dolvihost::aciColor(10 + 3 * i));
    }
    const std::wstring before = hostsdk::transcriptW();
    DrawingScene scene, other;
    scene.setDatabase(db);
    other.setDatabase(db);
    scene.update();
    other.update();
    const QSize size(400, 300);
    const QRectF box = scene.extents();  // every text's
    const QTransform toPixels = dolvihost::fitTransform(box, QSizeF(size));
    const QImage image = paintScene(scene, toPixels, size);
    paintScene(scene, toPixels, size);
    paintScene(other, toPixels, size);

    const std::wstring said = hostsdk::transcriptW().substr(before.size());
    const std::wstring line =
        L"The view shows part of the drawing as outline boxes and its texts as bars: drawing it all would fill more "
        L"than 4 times the picture's area";
    const size_t at = said.find(line);
    EXPECT_NE(at, std::wstring::npos) << QString::fromStdWString(said).toStdString();
    EXPECT_EQ(said.find(line, at + 1), std::wstring::npos) << "said once";

    auto colorAt = [&](double x, double y) { return image.pixel(toPixels.map(QPointF(x, y)).toPoint()); };
    auto indexOf = [&](QRgb c) { return static_cast<int>(std::find(colors.begin(), colors.end(), c) - colors.begin()); };
    const QRgb paper = dolvihost::paperColor().rgb();
    auto faint = [paper](QRgb c) {
        return qRgb((qRed(c) + 3 * qRed(paper)) / 4, (qGreen(c) + 3 * qGreen(paper)) / 4, (qBlue(c) + 3 * qBlue(paper)) / 4);
    };
    // The lower part of the box: the bar of the last text drawn as a bar, one
    // of those in the middle.
    const QRgb low = colorAt(box.center().x(), box.top() + box.height() * 0.3);
    int barred = -1;
    for (int i = 0; i < kTexts; ++i)
        if (faint(colors[static_cast<size_t>(i)]) == low) barred = i;
    EXPECT_GT(barred, 1) << "a bar of colour " << std::hex << low;
    EXPECT_LT(barred, kTexts - 2);
    // The upper part, above the bars: letters of texts before the bars, in their own colours.
    int lettered = 0, later = 0;
    const QRect upper = toPixels.mapRect(QRectF(box.left() + box.width() * 0.05, box.top() + box.height() * 0.75,
                                                box.width() * 0.9, box.height() * 0.15))
                            .toAlignedRect();
    for (int y = upper.top(); y <= upper.bottom(); ++y)
        for (int x = upper.left(); x <= upper.right(); ++x) {
            const int i = indexOf(image.pixel(x, y));
            lettered += i < barred;
            later += i >= barred && i < kTexts;
        }
    EXPECT_GT(lettered, 0);
    EXPECT_EQ(later, 0) << "letters of texts past the area";
    // The edge of the box: the outline of the last text.
    const QPoint edge = toPixels.map(QPointF(box.left(), box.center().y())).toPoint();
    int outlined = 0;
    for (int dx = -1; dx <= 1; ++dx) outlined += image.pixel(edge + QPoint(dx, 0)) == colors.back();
    EXPECT_GT(outlined, 0);
}

// A redraw skips the texts of entities out of view, or too small to draw, a
// whole entity at a time, and sets the pen only when the colour changes; the
// picture is still every text painted on its own in drawing order: overlapping
// texts of different colours keep their order, entities cut by the edge of the
// view show their visible texts.
TEST_F(RendererTest, RedrawThatSkipsUnseenTextsPaintsWhatEveryTextPaints)
{
    layer(db, L"RED", 1);
    layer(db, L"BLUE", 5);
    std::vector<AcDbObjectId> order = placeDevices(db, 3, 24, 6, 40, 45);
    // Overlapping texts of two colours across two blocks, one turned, one tall.
    for (int i = 0; i < 4; ++i) {
        auto* t = new AcDbText(AcGePoint3d(30 + i * 1.5, 20 + i, 0), L"OVERLAP 0123", AcDbObjectId::kNull, 3 + i);
        t->setRotation(0.2 * i);
        order.push_back(append(db, t, i % 2 ? L"BLUE" : L"RED"));
    }

    DrawingScene scene;
    scene.setDatabase(db);
    scene.update();
    const QSize size(640, 400);
    const QTransform fit = dolvihost::fitTransform(scene.extents(), QSizeF(size));
    int glyphs = 0, bars = 0;
    for (const View& v : {View{"extents", 1, {}}, View{"zoom 4, overlap", 4, {-60, 30}},
                          View{"zoom 4, a corner", 4, {500, -300}}, View{"zoom 16, overlap", 16, {-300, 200}},
                          View{"zoom 16, edge of a block", 16, {1900, 1300}}, View{"zoom 1/4", 0.25, {}}}) {
        const QTransform toPixels = v.of(fit, size);
        const OneByOne expected = paintTextsOneByOne(scene, order, toPixels, size);
        EXPECT_TRUE(paintScene(scene, toPixels, size) == expected.image) << v.name;
        glyphs += expected.glyphs;
        bars += expected.bars;
    }
    EXPECT_GT(glyphs, 20) << "the views show legible texts";
    EXPECT_GT(bars, 20) << "the views show texts as bars";
}

// A view of part of a large drawing paints only the tiles of merged paths it
// meets: the picture is still the one that paints every cached path and then
// every text, at the extents, zoomed in 16 and 256 times and after two pans.
TEST_F(RendererTest, CulledRedrawPaintsWhatEveryPathPaints)
{
    layer(db, L"RED", 1);
    layer(db, L"BLUE", 5);
    layer(db, L"GREEN", 3);
    std::vector<AcDbObjectId> order = placeDevices(db, 4, 400, 20, 60, 50);
    for (size_t i = 0; i < order.size(); i += 7) {
        AcDbEntityPointer ref(order[i], AcDb::kForWrite);
        ref->setLayer(i % 2 ? L"BLUE" : L"GREEN");
    }
    // Across the tiles and over the blocks in other colours: long lines, wide
    // polylines, circles and a text, each in the middle of the drawing order.
    for (int i = 0; i < 12; ++i) {
        order.push_back(line(db, i * 97.0, -20, 1200 - i * 53.0, 1000 + i * 7.0, i % 2 ? L"RED" : L"BLUE"));
        auto* pl = new AcDbPolyline;
        pl->addVertexAt(0, AcGePoint2d(i * 90.0, 10 + i * 80.0), 0.4, 6, 2);
        pl->addVertexAt(1, AcGePoint2d(i * 90.0 + 300, 40 + i * 80.0), 0, 3, 3);
        pl->addVertexAt(2, AcGePoint2d(i * 90.0 + 320, 300 + i * 60.0));
        order.push_back(append(db, pl, i % 3 ? L"GREEN" : L"RED"));
        order.push_back(append(db, new AcDbCircle(AcGePoint3d(100 + i * 85.0, 500, 0), AcGeVector3d::kZAxis, 30 + i),
                               L"BLUE"));
    }
    DrawingScene scene;
    scene.setDatabase(db);
    scene.update();
    // In view at zoom 256: a text, a circle and a wide bend at the middle.
    const QPointF mid = scene.extents().center();
    order.push_back(append(db, new AcDbText(AcGePoint3d(mid.x() - 1.5, mid.y() - 0.5, 0), L"MIDDLE", AcDbObjectId::kNull, 0.4),
                           L"RED"));
    append(db, new AcDbCircle(AcGePoint3d(mid.x(), mid.y(), 0), AcGeVector3d::kZAxis, 1.2), L"BLUE");
    auto* bend = new AcDbPolyline;
    bend->addVertexAt(0, AcGePoint2d(mid.x() - 3, mid.y() + 2), 0, 0.3, 0.3);
    bend->addVertexAt(1, AcGePoint2d(mid.x() + 0.5, mid.y() - 0.2), 0, 0.3, 0.1);
    bend->addVertexAt(2, AcGePoint2d(mid.x() + 3, mid.y() + 3));
    append(db, bend, L"GREEN");
    ASSERT_TRUE(scene.update());
    ASSERT_EQ(scene.extents().center(), mid);
    const QSize size(800, 500);
    const QTransform fit = dolvihost::fitTransform(scene.extents(), QSizeF(size));
    for (const View& v : {View{"extents", 1, {}}, View{"zoom 16", 16, {}}, View{"zoom 256", 256, {}},
                          View{"zoom 16, panned", 16, {2400, -1700}}, View{"zoom 16, panned again", 16, {-2900, 1900}}}) {
        const QTransform toPixels = v.of(fit, size);
        const QImage expected = paintTextsOneByOne(scene, order, toPixels, size).image;
        const QImage culled = paintScene(scene, toPixels, size);
        int differ = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) differ += culled.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0) << v.name;
        int ink = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) ink += expected.pixel(x, y) != dolvihost::paperColor().rgb();
        EXPECT_GT(ink, 50) << v.name << ": the view shows something";
    }
}

// What a view zoomed in on a large drawing paints is a small part of the
// whole: the paths recorded at zoom 16 are under an eighth of those at the
// extents, and a view beside the drawing paints next to nothing.
TEST_F(RendererTest, ZoomedViewPaintsOnlyThePathsNearIt)
{
    layer(db, L"RED", 1);
    for (int i = 0; i < 1600; ++i) {
        const double x = (i % 40) * 10.0, y = (i / 40) * 10.0;
        line(db, x, y, x + 6, y + 3, i % 3 ? L"0" : L"RED");
        if (i % 5 == 0) append(db, new AcDbCircle(AcGePoint3d(x + 3, y + 6, 0), AcGeVector3d::kZAxis, 2));
    }
    DrawingScene scene;
    scene.setDatabase(db);
    scene.update();
    const QSize size(800, 500);
    const QTransform fit = dolvihost::fitTransform(scene.extents(), QSizeF(size));
    auto recorded = [&](double zoom, const QPointF& pan) {
        QPicture picture;
        QPainter p(&picture);
        scene.paint(p, View{"", zoom, pan}.of(fit, size), QRectF(QPointF(0, 0), QSizeF(size)));
        p.end();
        return picture.size();
    };
    const uint whole = recorded(1, {});
    EXPECT_LT(recorded(16, {}) * 8, whole);
    EXPECT_LT(recorded(16, {3000, -2000}) * 8, whole);
    EXPECT_LT(recorded(1, {5000, 0}) * 50, whole) << "a view beside the drawing";
}

// A definition holding ten references to itself nests to the drawing limit of
// sixteen levels, 10^16 lines in full. The definition is read once for each
// level and the references placed by their transforms; the scene draws what
// fits its limit of points with the reference's outline box, counts the rest,
// says so on the command line once, and its extents are those of everything.
TEST_F(RendererTest, SelfNestedDefinitionDrawsWhatFitsAndSaysWhatItLeftOut)
{
    AcDbObjectId block;
    {
        AcDbBlockTable* table = nullptr;
        ASSERT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbBlockTableRecord;
        rec->setName(L"SELF");
        ASSERT_EQ(table->add(block, rec), Acad::eOk);
        table->close();
        auto* l = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
        ASSERT_EQ(rec->appendAcDbEntity(l), Acad::eOk);
        l->close();
        for (int i = 0; i < 10; ++i) {
            auto* ref = new AcDbBlockReference(AcGePoint3d(1 + i * 0.1, 0, 0), block);
            ref->setScaleFactors(AcGeScale3d(0.1, 0.1, 1));
            ASSERT_EQ(rec->appendAcDbEntity(ref), Acad::eOk);
            ref->close();
        }
        rec->close();
    }
    append(db, new AcDbBlockReference(AcGePoint3d(0, 0, 0), block));
    const std::wstring before = hostsdk::transcriptW();

    DrawingScene scene;
    scene.setDatabase(db);
    ASSERT_TRUE(scene.update());
    EXPECT_GT(scene.entitiesLeftOut(), 1e15);
    const std::wstring said = hostsdk::transcriptW().substr(before.size());
    // Past a billion the count is said as more, never in the false digits of a
    // floating-point number.
    EXPECT_NE(said.find(L"The view draws 1 block references as their outline boxes and leaves out more than "
                        L"1000000000 entities: "),
              std::wstring::npos)
        << QString::fromStdWString(said).toStdString();
    EXPECT_EQ(scene.referencesBoxed(), 1);
    // The line of the definition and its first nested copies: from (0,0) to
    // (2,1), the copies of copies reaching a little further to the right.
    EXPECT_EQ(scene.extents().topLeft(), QPointF(0, 0));
    EXPECT_GT(scene.extents().right(), 2);
    EXPECT_LT(scene.extents().right(), 2.2);
    EXPECT_DOUBLE_EQ(scene.extents().bottom(), 1);
    // What fits is drawn in drawing order: the definition's line, then its
    // first copy with the copies of that copy, and so on down; the later
    // copies are what is left out.
    const QSize size(400, 300);
    const QTransform toPixels = dolvihost::fitTransform(scene.extents(), QSizeF(size));
    const QImage image = paintScene(scene, toPixels, size);
    auto ink = [&](double x, double y) {  // in the pixel at the point or a neighbour
        const QPoint at = toPixels.map(QPointF(x, y)).toPoint();
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) n += image.pixel(at + QPoint(dx, dy)) != dolvihost::paperColor().rgb();
        return n;
    };
    EXPECT_GT(ink(0.5, 0.5), 0);
    EXPECT_GT(ink(1.05, 0.05), 0);
    EXPECT_EQ(ink(1.95, 0.05), 0);

    // Updating again after a change elsewhere says nothing new.
    line(db, 0, -1, 2, -1);
    ASSERT_TRUE(scene.update());
    EXPECT_EQ(hostsdk::transcriptW().substr(before.size()), said);
}

// The view shows the current space: model space, or the paper-space layout
// once it is made current, drawn anew when the current space changes.
TEST_F(RendererTest, CurrentSpaceIsWhatIsDrawn)
{
    line(db, 0, 0, 10, 0);
    {
        AcDbBlockTableRecordPointer paper(db->paperSpaceId(), AcDb::kForWrite);
        auto* l = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 20, 0));
        ASSERT_EQ(paper->appendAcDbEntity(l), Acad::eOk);
        l->close();
    }
    DrawingScene scene;
    scene.setDatabase(db);
    scene.update();
    EXPECT_EQ(scene.extents(), QRectF(0, 0, 10, 0));

    ASSERT_EQ(db->setTilemode(false), Acad::eOk);
    EXPECT_TRUE(scene.dirty());
    ASSERT_TRUE(scene.update());
    EXPECT_EQ(scene.extents(), QRectF(0, 0, 0, 20));
    ASSERT_EQ(db->setTilemode(true), Acad::eOk);
}

TEST_F(RendererTest, EmptyDrawingGivesBlankPaper)
{
    const QImage image = dolvihost::renderExtents(db, QSize(64, 48));
    ASSERT_EQ(image.size(), QSize(64, 48));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), dolvihost::paperColor().rgb());
}

// Panning and zooming paint the cache; a change reads only what it touched.
TEST_F(RendererTest, CacheIsReadOnceAndThenOnlyWhereTheDrawingChanged)
{
    std::vector<AcDbObjectId> lines;
    for (int i = 0; i < 20; ++i) lines.push_back(line(db, i, 0, i, 10));
    DrawingScene scene;
    scene.setDatabase(db);
    ASSERT_TRUE(scene.update());
    EXPECT_EQ(scene.entitiesRead(), 20);

    QImage image(200, 100, QImage::Format_RGB32);
    for (double zoom : {1.0, 4.0, 0.25}) {
        QPainter painter(&image);
        QTransform t;
        t.scale(zoom, -zoom);
        t.translate(5 * zoom, -50);
        scene.paint(painter, t, QRectF(image.rect()));
    }
    EXPECT_FALSE(scene.update());
    EXPECT_EQ(scene.entitiesRead(), 20) << "painting read the database";

    {
        AcDbLinePointer l(lines[3], AcDb::kForWrite);
        l->setEndPoint(AcGePoint3d(50, 50, 0));
    }
    ASSERT_TRUE(scene.update());
    EXPECT_EQ(scene.entitiesRead(), 21);
    EXPECT_DOUBLE_EQ(scene.extents().right(), 50);

    {
        AcDbLinePointer l(lines[5], AcDb::kForWrite);
        l->erase();
    }
    line(db, -30, 0, -30, 1);
    ASSERT_TRUE(scene.update());
    EXPECT_EQ(scene.entitiesRead(), 22) << "only the new line is read; the erased one is dropped";
    EXPECT_EQ(scene.entityCount(), 20);
    EXPECT_EQ(scene.drawable(lines[5]), nullptr);
    EXPECT_DOUBLE_EQ(scene.extents().left(), -30);
}

TEST_F(RendererTest, ChangedBlockDefinitionRedrawsItsReferencesOnly)
{
    dolvi::fixtures::BlockSpec spec;
    spec.baseName = "B";
    spec.pieces.push_back(dolvi::fixtures::LineSpec{AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), "0"});
    const AcDbObjectId block = dolvi::fixtures::buildBlock(db, spec);
    const AcDbObjectId a = dolvi::fixtures::insertBlock(db, block, spec, AcGePoint3d(0, 0, 0));
    dolvi::fixtures::insertBlock(db, block, spec, AcGePoint3d(10, 0, 0));
    line(db, 0, 5, 1, 5);
    DrawingScene scene;
    scene.setDatabase(db);
    scene.update();
    const int before = scene.entitiesRead();

    // A line added to the definition: both references show it, the loose line is not read again.
    {
        AcDbBlockTableRecordPointer def(block, AcDb::kForWrite);
        auto* l = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 3, 0));
        def->appendAcDbEntity(l);
        l->close();
    }
    ASSERT_TRUE(scene.update());
    EXPECT_EQ(scene.entitiesRead(), before + 2);
    ASSERT_NE(scene.drawable(a), nullptr);
    EXPECT_DOUBLE_EQ(scene.drawable(a)->bounds.height(), 3);
}

// A jig's entity is not in the database; the view draws it from the object.
TEST_F(RendererTest, EntityOutsideTheDatabaseIsDrawnFromTheObject)
{
    dolvi::fixtures::BlockSpec spec;
    spec.baseName = "J";
    spec.pieces.push_back(dolvi::fixtures::LineSpec{AcGePoint3d(0, 0, 0), AcGePoint3d(4, 2, 0), "0"});
    const AcDbObjectId block = dolvi::fixtures::buildBlock(db, spec);
    AcDbBlockReference ref(AcGePoint3d(10, 20, 0), block);
    DrawingScene scene;
    scene.setDatabase(db);
    const dolvihost::Drawable d = scene.drawEntity(&ref);
    EXPECT_EQ(d.bounds, QRectF(10, 20, 4, 2));
}

}  // namespace

}  // namespace test_drawing_renderer

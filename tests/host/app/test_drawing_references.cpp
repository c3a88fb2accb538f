// Block references in the view: every one is shown, in full while the view's
// limit of points allows and past it as its outline box; colours and hidden
// layers pass from a reference to what its definition holds on layer "0",
// ByLayer and ByBlock, through every level of nesting.
#include "DrawingRenderer.h"
#include "DxfFile.h"
#include "referencefiles.h"

#include <hostsdk/host.h>
#include <hostsdk/sdk.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace test_drawing_references {
namespace {

using dolvihost::DrawingScene;

std::unique_ptr<AcDbDatabase> loadDxf(const QTemporaryDir& dir, const QByteArray& dxf)
{
    QFile file(dir.filePath(QStringLiteral("d.dxf")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dxf);
    file.close();
    QString error;
    std::unique_ptr<AcDbDatabase> db(dolvihost::dxf::load(file.fileName(), error));
    EXPECT_TRUE(db) << error.toStdString();
    return db;
}

QImage paintScene(const DrawingScene& scene, const QTransform& toPixels, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    scene.paint(p, toPixels, QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    return image;
}

// Pixels not of the paper in the pixel box of a world box.
int inkIn(const QImage& image, const QTransform& toPixels, const QRectF& world)
{
    const QRect r = toPixels.mapRect(world).toAlignedRect().intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) != dolvihost::paperColor().rgb();
    return n;
}

// The colour of the pixel at a world point, or of a neighbour that is not paper.
QRgb colourAt(const QImage& image, const QTransform& toPixels, const QPointF& world)
{
    const QPoint at = toPixels.map(world).toPoint();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixel(p) != dolvihost::paperColor().rgb()) return image.pixel(p);
        }
    return dolvihost::paperColor().rgb();
}

// 1,500 references to a block of a 5,000-vertex polyline (9 units across),
// 12 units apart: a hundred or so fit the view's limit in full, the rest are
// drawn as their boxes. At the extents every reference's cell has ink; zoomed
// onto the first reference its polyline shows, onto the last only its box.
TEST(ReferencesInTheView, EveryReferenceShowsInFullOrAsItsBox)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int kReferences = 1500, kAcross = 50;
    constexpr double kSpacing = 12;
    const std::unique_ptr<AcDbDatabase> db =
        loadDxf(dir, dolvi::fixtures::polylineReferencesDxf(5000, kReferences, false, kAcross, kSpacing));
    ASSERT_TRUE(db);
    DrawingScene scene;
    scene.setDatabase(db.get());
    ASSERT_TRUE(scene.update());
    EXPECT_GT(scene.referencesBoxed(), 1000);
    EXPECT_LT(scene.referencesBoxed(), kReferences);
    EXPECT_GT(scene.entitiesLeftOut(), 0);
    auto cell = [&](int i) { return QRectF((i % kAcross) * kSpacing, (i / kAcross) * kSpacing, 9, 9); };
    EXPECT_EQ(scene.extents(), cell(0).united(cell(kReferences - 1)));

    const QSize size(1600, 1200);
    const QTransform fit = dolvihost::fitTransform(scene.extents(), QSizeF(size));
    const QImage whole = paintScene(scene, fit, size);
    for (int i = 0; i < kReferences; ++i) ASSERT_GT(inkIn(whole, fit, cell(i)), 0) << "reference " << i;

    // The segment from (9, 0) to (0, 1) crosses the block's box inside.
    const QPointF inside(4.5, 0.5);
    const QSize zoomSize(400, 400);
    const QTransform first = dolvihost::fitTransform(cell(0), QSizeF(zoomSize));
    const QImage firstImage = paintScene(scene, first, zoomSize);
    EXPECT_NE(colourAt(firstImage, first, inside), dolvihost::paperColor().rgb()) << "the first reference's polyline";
    const QRectF lastCell = cell(kReferences - 1);
    const QTransform last = dolvihost::fitTransform(lastCell, QSizeF(zoomSize));
    const QImage lastImage = paintScene(scene, last, zoomSize);
    EXPECT_EQ(colourAt(lastImage, last, lastCell.topLeft() + inside), dolvihost::paperColor().rgb())
        << "the last reference is its box only";
    EXPECT_NE(colourAt(lastImage, last, lastCell.topLeft() + QPointF(4.5, 0)), dolvihost::paperColor().rgb())
        << "the last reference's box";
}

// Twenty references a level, sixteen levels deep, to one line: 20^15 lines,
// more than a 64-bit count holds. The count stops at the largest one, and the
// view says it as more than a billion, not in the false digits of a
// floating-point number.
TEST(ReferencesInTheView, CountsPastABillionAreSaidAsMore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::unique_ptr<AcDbDatabase> db =
        loadDxf(dir, dolvi::fixtures::fanOutDxf(20, 16, dolvi::fixtures::FanLeaf::Line));
    ASSERT_TRUE(db);
    const std::wstring before = hostsdk::transcriptW();
    DrawingScene scene;
    scene.setDatabase(db.get());
    ASSERT_TRUE(scene.update());
    EXPECT_EQ(scene.entitiesLeftOut(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(scene.referencesBoxed(), 1u);
    const std::wstring said = hostsdk::transcriptW().substr(before.size());
    EXPECT_NE(said.find(L"The view draws 1 block references as their outline boxes and leaves out more than "
                        L"1000000000 entities: "),
              std::wstring::npos)
        << QString::fromStdWString(said).toStdString();
}

// INNER: a line ByLayer and one ByBlock on layer "0", one on a layer that is
// off. OUTER: INNER placed on layer "0" in green, ByLayer and ByBlock, and
// once on the layer that is off. Model space: OUTER on RED ByLayer, on BLUE in
// magenta, and on the layer that is off. One picture of each block serves
// every placement; the colours are each placement's own.
TEST(ReferencesInTheView, ColoursAndHiddenLayersPassThroughEveryLevel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray line = [] {
        QByteArray out;
        auto add = [&out](const char* layer, int colour, double y) {
            out += "0\nLINE\n8\n" + QByteArray(layer) + "\n62\n" + QByteArray::number(colour) + "\n10\n0\n20\n" +
                   QByteArray::number(y) + "\n11\n10\n21\n" + QByteArray::number(y) + "\n";
        };
        add("0", 256, 0);
        add("0", 0, 2);
        add("OFF", 256, 1);
        return out;
    }();
    using dolvi::fixtures::insertOf;
    QByteArray dxf("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                   "0\nLAYER\n2\n0\n70\n0\n62\n7\n0\nLAYER\n2\nRED\n70\n0\n62\n1\n"
                   "0\nLAYER\n2\nBLUE\n70\n0\n62\n5\n0\nLAYER\n2\nOFF\n70\n0\n62\n-3\n0\nENDTAB\n0\nENDSEC\n");
    dxf += "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nINNER\n10\n0\n20\n0\n" + line + "0\nENDBLK\n";
    dxf += "0\nBLOCK\n2\nOUTER\n10\n0\n20\n0\n" + insertOf("INNER", 0, 0, "8\n0\n62\n3\n") +
           insertOf("INNER", 0, 5, "8\n0\n62\n256\n") + insertOf("INNER", 0, 10, "8\n0\n62\n0\n") +
           insertOf("INNER", 0, 15, "8\nOFF\n62\n3\n") + "0\nENDBLK\n0\nENDSEC\n";
    dxf += "0\nSECTION\n2\nENTITIES\n" + insertOf("OUTER", 0, 0, "8\nRED\n62\n256\n") +
           insertOf("OUTER", 20, 0, "8\nBLUE\n62\n6\n") + insertOf("OUTER", 40, 0, "8\nOFF\n62\n3\n") +
           "0\nLINE\n8\n0\n10\n0\n20\n20\n11\n60\n21\n20\n0\nENDSEC\n0\nEOF\n";
    const std::unique_ptr<AcDbDatabase> db = loadDxf(dir, dxf);
    ASSERT_TRUE(db);
    DrawingScene scene;
    scene.setDatabase(db.get());
    ASSERT_TRUE(scene.update());
    EXPECT_EQ(scene.extents(), QRectF(0, 0, 60, 20));
    const QSize size(1200, 400);
    const QTransform fit = dolvihost::fitTransform(scene.extents(), QSizeF(size));
    const QImage image = paintScene(scene, fit, size);

    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0), magenta = qRgb(255, 0, 255);
    const QRgb paper = dolvihost::paperColor().rgb();
    struct Expected {
        double x, y;
        QRgb colour;
        const char* what;
    };
    const Expected expected[] = {
        {5, 0, red, "RED: green INNER, ByLayer line"},      {5, 2, green, "RED: green INNER, ByBlock line"},
        {5, 5, red, "RED: ByLayer INNER, ByLayer line"},    {5, 7, red, "RED: ByLayer INNER, ByBlock line"},
        {5, 10, red, "RED: ByBlock INNER, ByLayer line"},   {5, 12, red, "RED: ByBlock INNER, ByBlock line"},
        {25, 0, blue, "BLUE: green INNER, ByLayer line"},   {25, 2, green, "BLUE: green INNER, ByBlock line"},
        {25, 5, blue, "BLUE: ByLayer INNER, ByLayer line"}, {25, 7, blue, "BLUE: ByLayer INNER, ByBlock line"},
        {25, 10, blue, "BLUE: ByBlock INNER, ByLayer line"}, {25, 12, magenta, "BLUE: ByBlock INNER, ByBlock line"},
        {5, 1, paper, "a line on a layer that is off"},     {5, 15, paper, "INNER on a layer that is off"},
        {5, 17, paper, "INNER on a layer that is off"},     {45, 0, paper, "OUTER on a layer that is off"},
        {45, 12, paper, "OUTER on a layer that is off"},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(colourAt(image, fit, QPointF(e.x, e.y)), e.colour) << e.what;
}

}  // namespace
}  // namespace test_drawing_references

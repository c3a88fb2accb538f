// The host's view on a drawing of 10,000 device blocks: a full redraw (paper,
// cached paths by colour, texts culled and sized for the zoom) beside two
// floors (see FLOORS.md). At the extents, where every text is under four
// pixels and drawn as a bar, the floor is the same cached paths painted alone
// into a bare QImage; goal: the redraw within 1.2x. At zoom 16, where about 80
// blocks are in view and their labels are legible and drawn as glyphs, the
// floor is the paper and then the paths and texts of just the drawables whose
// boxes meet the view, found by one pass over a flat array of boxes; goal: the
// redraw within 2x. The floor's picture is checked against the redraw's
// before the run (pixels that differ are printed; 0 expected).
// Panning and zooming must not read the database: the entities read are
// counted and must stay as the first update left them. The ratios are printed
// at the end.
#include "DrawingRenderer.h"
#include "benchreport.h"
#include "drawingbuilders.h"
#include "testenv.h"

#include <hostsdk/sdk.h>
#include <hostsdk/testing.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kBlocks = 10000;
const QSize kViewSize(1600, 1000);

std::unique_ptr<QTemporaryDir> dir;
AcDbDatabase* db = nullptr;
std::unique_ptr<dolvihost::DrawingScene> scene;
int readAfterLoad = 0;
std::vector<AcDbObjectId> references;

// 10,000 references of twenty device definitions (two to nine connectors), in
// rows of a hundred, each with its own system name.
void buildDrawing()
{
    dir = std::make_unique<QTemporaryDir>();
    AcApDocument* doc = hostsdk::createDocument(dir->filePath("view.dxf"));
    db = doc->database();
    struct Kind {
        dolvi::fixtures::BlockSpec spec;
        AcDbObjectId block;
    };
    std::vector<Kind> kinds;
    for (int k = 0; k < 20; ++k) {
        dolvi::fixtures::DeviceFixture d;
        d.sysname = QStringLiteral("DEV");
        d.inputs = {{"VideoD", "HDMI", "In", 1 + k % 5, false}};
        d.outputs = {{"AudioA", "XLR", "Out", 1 + k % 4, false}};
        Kind kind{dolvi::fixtures::deviceBlock(d), {}};
        kind.block = dolvi::fixtures::buildBlock(db, kind.spec);
        kinds.push_back(std::move(kind));
    }
    for (int i = 0; i < kBlocks; ++i) {
        const Kind& kind = kinds[static_cast<size_t>(i % 20)];
        references.push_back(dolvi::fixtures::insertBlock(db, kind.block, kind.spec,
                                                          AcGePoint3d((i % 100) * 60.0, (i / 100) * 50.0, 0),
                                                          {{"SYSNAME", QStringLiteral("DEV%1").arg(i)}}));
    }
}

QTransform extentsView(double zoom = 1.0, const QPointF& pan = QPointF())
{
    QTransform t = dolvihost::fitTransform(scene->extents(), QSizeF(kViewSize));
    QTransform z;
    z.translate(kViewSize.width() / 2.0 + pan.x(), kViewSize.height() / 2.0 + pan.y());
    z.scale(zoom, zoom);
    z.translate(-kViewSize.width() / 2.0, -kViewSize.height() / 2.0);
    return t * z;
}

void BM_ReadDrawing(benchmark::State& state)
{
    for (auto _ : state) {
        dolvihost::DrawingScene fresh;
        fresh.setDatabase(db);
        fresh.update();
        benchmark::DoNotOptimize(fresh.extents());
    }
}

// What the view does on every paint: the whole picture at the zoom.
void Redraw(benchmark::State& state, double zoom)
{
    QImage image(kViewSize, QImage::Format_RGB32);
    const QTransform t = extentsView(zoom);
    for (auto _ : state) {
        QPainter p(&image);
        scene->update();
        scene->paint(p, t, QRectF(image.rect()));
    }
    state.counters["read"] = scene->entitiesRead() - readAfterLoad;
}

// The floor: the same cached paths painted into a bare image at the same zoom.
void PathsOnly(benchmark::State& state, double zoom)
{
    QImage image(kViewSize, QImage::Format_RGB32);
    const QTransform t = extentsView(zoom);
    for (auto _ : state) {
        QPainter p(&image);
        scene->paintPathsOnly(p, t);
    }
}

// The least work for a view of part of the drawing: the boxes of the
// drawables in one flat array, one pass over it, and the paths and texts of
// those that meet the view painted one after the other.
struct Boxes {
    std::vector<QRectF> boxes;
    std::vector<const dolvihost::Drawable*> drawables;
};
Boxes boxes;

void collectBoxes()
{
    for (const AcDbObjectId& id : references)
        if (const dolvihost::Drawable* d = scene->drawable(id)) {
            boxes.boxes.push_back(d->bounds);
            boxes.drawables.push_back(d);
        }
}

void paintInView(QImage& image, const QTransform& t)
{
    QPainter p(&image);
    p.fillRect(image.rect(), dolvihost::paperColor());
    const QRectF rect(image.rect());
    const QRectF visible = t.inverted().mapRect(rect);
    for (size_t i = 0; i < boxes.boxes.size(); ++i)
        if (visible.intersects(boxes.boxes[i]))
            dolvihost::DrawingScene::paintDrawable(p, t, rect, *boxes.drawables[i]);
}

// At the extents every text is under four pixels; at zoom 16, around the
// middle of the drawing, labels are read.
constexpr double kLegibleZoom = 16;

void BM_FloorZoom16(benchmark::State& state)
{
    QImage image(kViewSize, QImage::Format_RGB32);
    const QTransform t = extentsView(kLegibleZoom);
    for (auto _ : state) paintInView(image, t);
}

// Pixels of the floor's picture that differ from the redraw's at zoom 16.
int floorDifference()
{
    QImage redraw(kViewSize, QImage::Format_RGB32), floor(kViewSize, QImage::Format_RGB32);
    const QTransform t = extentsView(kLegibleZoom);
    {
        QPainter p(&redraw);
        scene->paint(p, t, QRectF(redraw.rect()));
    }
    paintInView(floor, t);
    int differ = 0;
    for (int y = 0; y < redraw.height(); ++y)
        for (int x = 0; x < redraw.width(); ++x) differ += redraw.pixel(x, y) != floor.pixel(x, y);
    return differ;
}

void BM_FullRedraw(benchmark::State& state) { Redraw(state, 1); }
void BM_BarePaths(benchmark::State& state) { PathsOnly(state, 1); }
void BM_RedrawZoom16(benchmark::State& state) { Redraw(state, kLegibleZoom); }
void BM_BarePathsZoom16(benchmark::State& state) { PathsOnly(state, kLegibleZoom); }

// Pans and zooms in to where texts are read by a person; nothing is read again.
void BM_PanAndZoom(benchmark::State& state)
{
    QImage image(kViewSize, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        const double zoom = 1 << (step % 6);
        const QTransform t = extentsView(zoom, QPointF((step % 7) * 40.0, (step % 5) * -30.0));
        QPainter p(&image);
        scene->update();
        scene->paint(p, t, QRectF(image.rect()));
        ++step;
    }
    state.counters["read"] = scene->entitiesRead() - readAfterLoad;
}

BENCHMARK(BM_ReadDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawZoom16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePathsZoom16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorZoom16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanAndZoom)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    dolvi::testenv::prepareProcess();
    QApplication app(argc, argv);
    hostsdk::testing::reset();
    buildDrawing();
    scene = std::make_unique<dolvihost::DrawingScene>();
    scene->setDatabase(db);
    scene->update();
    readAfterLoad = scene->entitiesRead();
    std::printf("drawing: %d block references, %d entities read once, %llu entities left out (0 expected)\n",
                kBlocks, readAfterLoad, static_cast<unsigned long long>(scene->entitiesLeftOut()));
    collectBoxes();
    std::printf("pixels of the zoom 16 floor that differ from the redraw (expected 0): %d of %d\n", floorDifference(),
                kViewSize.width() * kViewSize.height());

    benchreport::RecordingReporter reporter;
    benchreport::RunBenchmarks(argc, argv, reporter);

    std::printf("\nFull redraw against its floors (goals: <= 1.2 at the extents, <= 2 at zoom 16;\n"
                "the cached paths alone at zoom 16 for comparison)\n");
    for (const auto& [clock, t] : {std::make_pair("wall", &reporter.real), std::make_pair("cpu ", &reporter.cpu)})
        std::printf("  %s extents / bare paths: %6.2f   zoom 16 / paths and texts in view: %6.2f"
                    "   zoom 16 / bare paths: %6.2f\n",
                    clock, benchreport::Ratio(*t, "BM_FullRedraw", "BM_BarePaths"),
                    benchreport::Ratio(*t, "BM_RedrawZoom16", "BM_FloorZoom16"),
                    benchreport::Ratio(*t, "BM_RedrawZoom16", "BM_BarePathsZoom16"));
    std::printf("Entities read again while panning and zooming (target 0): %d\n",
                scene->entitiesRead() - readAfterLoad);
    benchmark::Shutdown();
    scene.reset();
    hostsdk::testing::reset();
    return 0;
}

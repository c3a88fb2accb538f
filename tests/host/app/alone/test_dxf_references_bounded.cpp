// Small drawings that hold much through block references, opened and drawn by
// the host program (the window's view while a script runs, then the picture of
// --render): many references to one block of many points, blocks that fan out
// level after level to leaves that draw something or nothing, one block
// placed on many layers in many colours; one closed polyline of wide arcs
// that cross the drawing over and over, and 2,000 large texts stacked on each
// other (through a block, at top level, and a device-like block placed at one
// point again and again), drawn at the default size and at 3840x2160. Each
// ends within 5 s of processor time and 512 MiB (more under the address
// sanitizer: hosttestutil.h), every reference shown in full or as its outline
// box, and what the view leaves out or draws as boxes said once, on a line of
// its own.
#include "hosttestutil.h"
#include "referencefiles.h"

#include "DrawingRenderer.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace test_dxf_references_bounded {
namespace {

using dolvi::fixtures::FanLeaf;

struct ReferencesCase {
    const char* name;
    std::function<QByteArray()> make;
    bool leavesOut;  // the view's limit is passed: some references are drawn as their boxes
    bool draws;      // anything shows at all
    QSize size = QSize(1600, 1200);  // of the picture
    bool boxesPaint = false;  // a paint would fill more than it may: some shapes are drawn as boxes
};

void PrintTo(const ReferencesCase& c, std::ostream* os) { *os << c.name; }

class ReferencesBoundedTest : public ::testing::TestWithParam<ReferencesCase> {
protected:
    QTemporaryDir dir;
};

constexpr char kSaid[] = "The view draws ";
constexpr char kSaidEnd[] =
    " entities: drawing them all would pass its limit of 1000000 points (one per straight segment of a line or "
    "polyline and one where it starts; arcs, circles, widths and texts count more).\n";
constexpr char kCutSaid[] =
    "\nThe view shows part of the drawing as outline boxes and its texts as bars: drawing it all would fill more "
    "than 4 times the picture's area (texts in letters and filled shapes, each counted by its box on the "
    "screen).\n";

TEST_P(ReferencesBoundedTest, OpensAndDrawsWithinBoundedTimeAndMemory)
{
    const ReferencesCase& c = GetParam();
    ASSERT_TRUE(dir.isValid());
    const QByteArray dxf = c.make();
    EXPECT_LT(dxf.size(), 120 * 1024) << "a small file";
    QFile file(dir.filePath(QStringLiteral("refs.dxf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dxf);
    file.close();

    const hosttest::Run run = hosttest::runHost(
        {QStringLiteral("--no-module"), QStringLiteral("--open"), QStringLiteral("refs.dxf"), QStringLiteral("--script"),
         hosttest::writeFile(dir, QStringLiteral("s.script"), QStringLiteral("echo opened\n")),
         QStringLiteral("--render"), QStringLiteral("r.png"), QStringLiteral("--render-size"),
         QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()), QStringLiteral("--echo")},
        dir.path(), hosttest::Display::Offscreen, 120000 * hosttest::kSanitizerScale);
    ASSERT_TRUE(run.finished) << "not ended within two minutes: " << run.err.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("opened"))) << run.out.toStdString();
    EXPECT_LE(run.cpuMs, 5000 * hosttest::kSanitizerCpuScale) << "processor time of the host run, in ms";
    EXPECT_GT(run.peakKiB, 0);
    EXPECT_LT(run.peakKiB, 512L * 1024 * hosttest::kSanitizerScale) << "peak resident size in KiB";

    // Said once for the drawing, though two scenes draw it, and on a line of its own.
    EXPECT_EQ(run.out.count(QLatin1String(kSaid)), c.leavesOut ? 1 : 0) << run.out.toStdString();
    if (c.leavesOut) {
        const qsizetype at = run.out.indexOf(QLatin1String(kSaid));
        const qsizetype end = run.out.indexOf(QLatin1String(kSaidEnd), at);
        ASSERT_GT(end, at) << run.out.toStdString();
        EXPECT_TRUE(run.out.mid(at, end - at).contains(QStringLiteral(" block references as their outline boxes and leaves out ")))
            << run.out.toStdString();
    }

    // Said once for the drawing, whichever paints pass the area.
    EXPECT_EQ(run.out.count(QLatin1String(kCutSaid)), c.boxesPaint ? 1 : 0) << run.out.toStdString();

    const QImage image(dir.filePath(QStringLiteral("r.png")));
    ASSERT_EQ(image.size(), c.size);
    int ink = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) ink += image.pixel(x, y) != dolvihost::paperColor().rgb();
    EXPECT_EQ(ink > 0, c.draws);
}

using dolvi::fixtures::circleReferencesDxf;
using dolvi::fixtures::contextsDxf;
using dolvi::fixtures::fanOutDxf;
using dolvi::fixtures::polylineReferencesDxf;
using dolvi::fixtures::stackedTextsDxf;
using dolvi::fixtures::TextStack;
using dolvi::fixtures::textReferencesDxf;
using dolvi::fixtures::wideArcPolylineDxf;

INSTANTIATE_TEST_SUITE_P(
    Shapes, ReferencesBoundedTest,
    ::testing::Values(
        ReferencesCase{"Polyline5000By1500", [] { return polylineReferencesDxf(5000, 1500, false); }, true, true},
        ReferencesCase{"ArcPolyline5000By1500", [] { return polylineReferencesDxf(5000, 1500, true); }, true, true},
        ReferencesCase{"Circles1500By1500", [] { return circleReferencesDxf(1500, 1500); }, true, true},
        ReferencesCase{"MText30000LinesBy300", [] { return textReferencesDxf(30000, 300); }, true, true},
        ReferencesCase{"FanOut20x10Lines", [] { return fanOutDxf(20, 10, FanLeaf::Line); }, true, true},
        ReferencesCase{"FanOut12x10Empty", [] { return fanOutDxf(12, 10, FanLeaf::Nothing); }, false, false},
        ReferencesCase{"FanOut12x10FrozenLine", [] { return fanOutDxf(12, 10, FanLeaf::FrozenLine); }, false, false},
        ReferencesCase{"FanOut12x10AttributeDefinition",
                       [] { return fanOutDxf(12, 10, FanLeaf::AttributeDefinition); }, false, false},
        ReferencesCase{"Contexts100LayersBy100Colours", [] { return contextsDxf(); }, true, true},
        // The wide arcs cover the picture hundreds of times over: the paint
        // fills as many of them as its area allows and boxes the rest.
        ReferencesCase{"WideArcPolyline2200", [] { return wideArcPolylineDxf(2200); }, false, true,
                       QSize(1600, 1200), true},
        ReferencesCase{"WideArcPolyline2200At3840x2160", [] { return wideArcPolylineDxf(2200); }, false, true,
                       QSize(3840, 2160), true},
        ReferencesCase{"WideArcPolyline2700", [] { return wideArcPolylineDxf(2700); }, false, true,
                       QSize(1600, 1200), true},
        ReferencesCase{"WideArcPolyline2700At3840x2160", [] { return wideArcPolylineDxf(2700); }, false, true,
                       QSize(3840, 2160), true},
        ReferencesCase{"StackedTextsInBlock", [] { return stackedTextsDxf(TextStack::Block); }, false, true,
                       QSize(1600, 1200), true},
        ReferencesCase{"StackedTextsInBlockAt3840x2160", [] { return stackedTextsDxf(TextStack::Block); }, false,
                       true, QSize(3840, 2160), true},
        ReferencesCase{"StackedTextsAtTopLevel", [] { return stackedTextsDxf(TextStack::TopLevel); }, false, true,
                       QSize(1600, 1200), true},
        ReferencesCase{"StackedTextsAtTopLevelAt3840x2160", [] { return stackedTextsDxf(TextStack::TopLevel); },
                       false, true, QSize(3840, 2160), true},
        ReferencesCase{"DeviceBlockAtOnePoint", [] { return stackedTextsDxf(TextStack::Device); }, false, true,
                       QSize(1600, 1200), true},
        ReferencesCase{"DeviceBlockAtOnePointAt3840x2160", [] { return stackedTextsDxf(TextStack::Device); }, false,
                       true, QSize(3840, 2160), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test_dxf_references_bounded

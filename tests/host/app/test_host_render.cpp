// --render: the picture of the drawing's extents written after the run, by the
// same renderer as the view; and the demo drawing's picture, made under a
// virtual display and left in the build folder's test output.
#include "DrawingRenderer.h"
#include "hosttestutil.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>
#include <sys/resource.h>
#include "testpaths.h"

namespace test_host_render {

namespace {

using hosttest::Display;

QString testOutput()
{
    const QString d = QStringLiteral(DOLVI_BINARY_DIR "/test-output");
    QDir().mkpath(d);
    return d;
}

class RenderOptionTest : public ::testing::TestWithParam<Display> {
protected:
    void SetUp() override
    {
        if (GetParam() == Display::Xvfb) { ASSERT_TRUE(hosttest::haveXvfb()) << "Xvfb is not installed (scripts/setup.sh installs xvfb)"; }
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

TEST_P(RenderOptionTest, PictureOfTheExtentsHasInkOnTheLineAndPaperAround)
{
    QFile script(dir.filePath("s.script"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("command PROBELINE\npoint 0,0\npoint 40,30\n");
    script.close();
    const hosttest::Run r = hosttest::runHost(
        {QStringLiteral("--module"), QStringLiteral(DOLVI_PROBE_MODULE), QStringLiteral("--new"), QStringLiteral("d.dxf"),
         QStringLiteral("--script"), script.fileName(), QStringLiteral("--render"), QStringLiteral("d.png")},
        dir.path(), GetParam());
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(dir.filePath("d.png"));
    ASSERT_EQ(image.size(), QSize(1600, 1200));
    // The line from (0,0) to (40,30) fills the picture less a 5% margin, at the
    // scale of its height: 1200 x 0.9 / 30 = 36 pixels a unit, centred.
    const QTransform t = dolvihost::fitTransform(QRectF(0, 0, 40, 30), QSizeF(1600, 1200));
    const QRgb paper = dolvihost::paperColor().rgb();
    for (double s : {0.1, 0.5, 0.9}) {
        const QPoint p = t.map(QPointF(40 * s, 30 * s)).toPoint();
        bool ink = false;  // the line may fall on either neighbour of a rounded pixel
        for (int dx = -1; dx <= 1; ++dx) ink = ink || image.pixel(p.x() + dx, p.y()) != paper;
        EXPECT_TRUE(ink) << "no ink at " << s << " of the line";
    }
    EXPECT_EQ(image.pixel(t.map(QPointF(30, 5)).toPoint()), paper);
    EXPECT_EQ(image.pixel(t.map(QPointF(5, 25)).toPoint()), paper);
    EXPECT_EQ(image.pixel(5, 5), paper);
}

// Asked only for a picture, the host runs without its window and ends.
TEST_P(RenderOptionTest, WithoutAScriptThePictureIsMadeHeadless)
{
    QFile script(dir.filePath("s.script"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("command PROBELINE\npoint 0,0\npoint 40,30\n");
    script.close();
    hosttest::Run r = hosttest::runHost({QStringLiteral("--module"), QStringLiteral(DOLVI_PROBE_MODULE),
                                         QStringLiteral("--new"), QStringLiteral("d.dxf"), QStringLiteral("--script"),
                                         script.fileName(), QStringLiteral("--save")},
                                        dir.path(), GetParam());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = hosttest::runHost({QStringLiteral("--no-module"), QStringLiteral("--open"), QStringLiteral("d.dxf"),
                           QStringLiteral("--render"), QStringLiteral("d.png")},
                          dir.path(), GetParam(), 30000);
    ASSERT_TRUE(r.finished) << "the host waited for a person";
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(dir.filePath("d.png"));
    ASSERT_EQ(image.size(), QSize(1600, 1200));
    const QTransform t = dolvihost::fitTransform(QRectF(0, 0, 40, 30), QSizeF(1600, 1200));
    const QPoint mid = t.map(QPointF(20, 15)).toPoint();
    bool ink = false;
    for (int dx = -1; dx <= 1; ++dx) ink = ink || image.pixel(mid.x() + dx, mid.y()) != dolvihost::paperColor().rgb();
    EXPECT_TRUE(ink);
}

TEST_P(RenderOptionTest, UnwritablePictureIsReported)
{
    const hosttest::Run r = hosttest::runHost({QStringLiteral("--no-module"), QStringLiteral("--script"),
                                               QStringLiteral("/dev/null"), QStringLiteral("--render"),
                                               dir.filePath("no/such/folder/x.png")},
                                              dir.path(), GetParam());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write the picture to"))) << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Displays, RenderOptionTest, ::testing::Values(Display::Offscreen, Display::Xvfb),
                         [](const auto& info) { return info.param == Display::Offscreen ? "offscreen" : "xvfb"; });

// A drawing a thousand units wide: a line along it and a text 2.5 high above
// its middle. In the default picture (1600x1200) the text is a few pixels
// high: a bar three quarters paper, lighter than the line. In a picture three
// times larger it is drawn with its characters.
struct WideCase {
    const char* name;
    std::vector<const char*> sizeArgs;
    QSize size;
    bool readable;
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }

class WideDrawingPicture : public ::testing::TestWithParam<WideCase> {};

TEST_P(WideDrawingPicture, TextsAreLightBarsOrReadable)
{
    const WideCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("wide.dxf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0\nSECTION\n2\nENTITIES\n"
               "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1000\n21\n0\n"
               "0\nTEXT\n8\n0\n10\n480\n20\n12\n40\n2.5\n1\nWIDE DRAWING TEXT\n"
               "0\nENDSEC\n0\nEOF\n");
    file.close();
    QStringList args{QStringLiteral("--no-module"), QStringLiteral("--open"), QStringLiteral("wide.dxf"),
                     QStringLiteral("--render"), QStringLiteral("wide.png")};
    for (const char* a : c.sizeArgs) args << QString::fromUtf8(a);
    const hosttest::Run r = hosttest::runHost(args, dir.path(), Display::Offscreen);
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(dir.filePath(QStringLiteral("wide.png")));
    ASSERT_EQ(image.size(), c.size);

    // The line is the row with the most ink; the text's pixels lie above it.
    const QRgb paper = dolvihost::paperColor().rgb();
    int lineRow = 0, most = -1;
    for (int y = 0; y < image.height(); ++y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != paper;
        if (n > most) {
            most = n;
            lineRow = y;
        }
    }
    int darkestLine = 255;
    for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) darkestLine = std::min(darkestLine, qGray(image.pixel(x, lineRow)));
    int textInk = 0, darkestText = 255;
    QRect inkBox;
    for (int y = 0; y < lineRow - 3; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (px == paper) continue;
            ++textInk;
            darkestText = std::min(darkestText, qGray(px));
            inkBox = inkBox.united(QRect(x, y, 1, 1));
        }
    ASSERT_GT(textInk, 0) << "the text is drawn";
    EXPECT_LT(darkestLine, 64) << "the line is dark";
    if (!c.readable) {
        const int blended = (qGray(paper) * 3) / 4;  // the text is black on the paper
        EXPECT_GE(darkestText, blended - 8) << "the bar is three quarters paper";
    } else {
        EXPECT_LT(darkestText, 100) << "characters are drawn in the text's colour";
        EXPECT_LT(textInk, inkBox.width() * inkBox.height() * 8 / 10) << "characters, not a bar";
        EXPECT_GE(inkBox.height(), 6);
    }
}

const WideCase kWideCases[] = {
    {"DefaultSize", {}, QSize(1600, 1200), false},
    {"ThreeTimesLarger", {"--render-size", "4800x3600"}, QSize(4800, 3600), true},
};

INSTANTIATE_TEST_SUITE_P(Sizes, WideDrawingPicture, ::testing::ValuesIn(kWideCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A small file whose blocks nest ten references to the next block, level after
// level: a thousand lines per reference of the last level but one, and ten
// times more with every level above it. The host reads each definition once
// and draws what fits the picture's limit, saying on the command line what it
// left out; opening and drawing stay within seconds and half a gigabyte
// (more under the address sanitizer: hosttestutil.h).
constexpr long kPeakBoundKiB = 512L * 1024 * hosttest::kSanitizerScale;
constexpr long long kCpuBoundMs = 5000 * hosttest::kSanitizerCpuScale;

// Levels L1..Ln: each holds ten references to the next in a row of five over
// two, the last ten lines; model space holds ten references to L1.
QByteArray nestedBlocks(int levels)
{
    QByteArray dxf = "0\nSECTION\n2\nBLOCKS\n";
    auto insert = [](int level, int i, double step) {
        return QByteArray("0\nINSERT\n2\nL") + QByteArray::number(level) + "\n10\n" + QByteArray::number((i % 5) * step) +
               "\n20\n" + QByteArray::number((i / 5) * step) + "\n";
    };
    for (int level = 1; level <= levels; ++level) {
        dxf += "0\nBLOCK\n2\nL" + QByteArray::number(level) + "\n10\n0\n20\n0\n";
        const double step = std::pow(6.0, levels - level);
        for (int i = 0; i < 10; ++i) {
            if (level < levels) dxf += insert(level + 1, i, step);
            else dxf += "0\nLINE\n10\n" + QByteArray::number(i % 5) + "\n20\n" + QByteArray::number(i / 5) +
                        "\n11\n" + QByteArray::number(i % 5 + 0.8) + "\n21\n" + QByteArray::number(i / 5 + 0.8) + "\n";
        }
        dxf += "0\nENDBLK\n";
    }
    dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 10; ++i) dxf += insert(1, i, std::pow(6.0, levels));
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

long long childrenCpuMs()
{
    struct rusage usage {};
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0) return -1;
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

struct NestingCase {
    int levels;
    bool leavesOut;  // the picture's limit is passed
};

void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.levels << " levels"; }

class NestedBlocksTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(NestedBlocksTest, OpensAndDrawsInSecondsAndLittleMemory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray dxf = nestedBlocks(GetParam().levels);
    ASSERT_LT(dxf.size(), 4000) << "a small file";
    QFile file(dir.filePath(QStringLiteral("nested.dxf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dxf);
    file.close();
    // The window draws the drawing while the script runs; --render draws it again.
    QFile script(dir.filePath(QStringLiteral("s.script")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("space model\n");
    script.close();
    const long long cpuBefore = childrenCpuMs();
    const hosttest::Run r = hosttest::runHost(
        {QStringLiteral("--no-module"), QStringLiteral("--open"), QStringLiteral("nested.dxf"), QStringLiteral("--script"),
         script.fileName(), QStringLiteral("--render"), QStringLiteral("nested.png"), QStringLiteral("--echo")},
        dir.path(), Display::Offscreen, 120000);
    const long long cpuMs = childrenCpuMs() - cpuBefore;
    ASSERT_TRUE(r.finished) << "not ended within two minutes: " << r.err.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_LE(cpuMs, kCpuBoundMs) << "processor time in ms";
    EXPECT_GT(r.peakKiB, 0);
    EXPECT_LT(r.peakKiB, kPeakBoundKiB) << "peak resident size in KiB";
    const QString said = QStringLiteral("The view draws ");
    // Once, though the window's view and the picture both draw the drawing.
    EXPECT_EQ(r.out.count(said), GetParam().leavesOut ? 1 : 0) << r.out.toStdString();
    if (GetParam().leavesOut) {
        EXPECT_TRUE(r.out.contains(QStringLiteral("The view draws 10 block references as their outline boxes and leaves "
                                                  "out ")))
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral(" entities: drawing them all would pass its limit of 1000000 points (one "
                                                  "per straight segment of a line or polyline and one where it starts; "
                                                  "arcs, circles, widths and texts count more).\n")))
            << r.out.toStdString();
    }
    // What fits is drawn in drawing order: the first reference's lines, from
    // the lower row of its box on, and its outline box; the nine references
    // after it are their outline boxes, with nothing inside.
    const QImage image(dir.filePath(QStringLiteral("nested.png")));
    ASSERT_EQ(image.size(), QSize(1600, 1200));
    const int levels = GetParam().levels;
    double width = 4.8, height = 1.8;  // the last level's lines
    for (int level = levels - 1; level >= 1; --level) {
        width += 4 * std::pow(6.0, levels - level);
        height += std::pow(6.0, levels - level);
    }
    const double cell = std::pow(6.0, levels);
    auto box = [&](int i) { return QRectF((i % 5) * cell, (i / 5) * cell, width, height); };
    const QTransform toPixels = dolvihost::fitTransform(box(0).united(box(9)), QSizeF(image.size()));
    auto inkIn = [&](const QRect& pixels) {
        int n = 0;
        for (int y = std::max(0, pixels.top()); y <= std::min(image.height() - 1, pixels.bottom()); ++y)
            for (int x = std::max(0, pixels.left()); x <= std::min(image.width() - 1, pixels.right()); ++x)
                n += image.pixel(x, y) != dolvihost::paperColor().rgb();
        return n;
    };
    for (int i = 0; i < 10; ++i) {
        const QRect pixels = toPixels.mapRect(box(i)).toAlignedRect();
        EXPECT_GT(inkIn(pixels.adjusted(-1, -1, 1, 1)), 0) << "reference " << i;
        if (GetParam().leavesOut && i > 0) { EXPECT_EQ(inkIn(pixels.adjusted(3, 3, -3, -3)), 0) << "reference " << i; }
    }
    if (GetParam().leavesOut) {
        // The first box holds the lines drawn besides its outline (at ten
        // levels what fits is smaller than a pixel at the extents).
        const QRect first = toPixels.mapRect(box(0)).toAlignedRect();
        const QRect second = toPixels.mapRect(box(1)).toAlignedRect();
        if (levels < 10) { EXPECT_GT(inkIn(first.adjusted(-1, -1, 1, 1)), inkIn(second.adjusted(-1, -1, 1, 1)) + 10); }
        const QRect upperHalf = first.adjusted(3, 3, -3, -first.height() / 2);
        EXPECT_EQ(inkIn(upperHalf), 0) << "the first lines in drawing order, the definition's lower row first";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, NestedBlocksTest,
                         ::testing::Values(NestingCase{4, false}, NestingCase{7, true}, NestingCase{10, true}),
                         [](const auto& info) { return std::to_string(info.param.levels) + "Levels"; });

// The README's demo under a virtual display, its picture kept for a person to look at.
TEST(DemoPicture, DemoDrawingIsRenderedUnderXvfbIntoTheTestOutput)
{
    ASSERT_TRUE(hosttest::haveXvfb()) << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess build;
    build.start(QStringLiteral(DOLVI_SOURCE_DIR "/scripts/build-demo-library.sh"), {home.path()});
    ASSERT_TRUE(build.waitForFinished(60000));
    ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();

    const QString out = testOutput();
    // What an earlier run left: the demo's save dialogs would ask to replace
    // the workbooks.
    for (const char* name : {"/demo.png", "/EquipmentList.xlsx", "/CableList.xlsx", "/DolviParameters.sqlite3"})
        QFile::remove(out + name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + "/.config");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("XAUTHORITY"));
    std::unique_ptr<hosttest::VirtualDisplay> screen;
    for (int attempt = 0; attempt < 3 && (!screen || screen->name().isEmpty()); ++attempt)
        screen = std::make_unique<hosttest::VirtualDisplay>();
    ASSERT_FALSE(screen->name().isEmpty()) << "Xvfb failed to start: " << screen->errors().toStdString();
    env.insert(QStringLiteral("DISPLAY"), screen->name());
    QProcess p;
    p.setProcessEnvironment(env);
    // The demo's file steps write beside the drawing, as scripts/demo.sh runs it.
    p.setWorkingDirectory(out);
    p.start(QStringLiteral(DOLVI_HOST_BIN),
            {QStringLiteral("--new"), out + "/demo.dxf", QStringLiteral("--script"),
             QStringLiteral(DOLVI_SOURCE_DIR "/data/demo/demo.script"), QStringLiteral("--save"),
             QStringLiteral("--render"), out + "/demo.png"});
    ASSERT_TRUE(p.waitForFinished(120000));
    const int code = p.exitCode();
    const QString err = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(code, 0) << err.toStdString();
    const QImage image(out + "/demo.png");
    EXPECT_EQ(image.size(), QSize(1600, 1200));
}

}  // namespace

}  // namespace test_host_render

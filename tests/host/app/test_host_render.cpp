// --render: the picture of the drawing's extents written after the run, by the
// same renderer as the view; and the demo drawing's picture, made under a
// virtual display and left in the build folder's test output.
#include "DrawingRenderer.h"
#include "hosttestutil.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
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
        if (GetParam() == Display::Xvfb) ASSERT_TRUE(hosttest::haveXvfb()) << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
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

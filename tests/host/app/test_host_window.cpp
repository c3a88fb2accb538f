// The host window for a person, with the probe module loaded in-process: a
// command typed on the command line, its prompts answered by clicks in the
// view at a known view transform, a window selection by two clicks, a drag
// that follows the mouse, Escape, keywords typed, completion and history, and
// the File menu's refusals, the host's own PLINE and ERASE.
#include "DxfFile.h"
#include "HostCommands.h"
#include "drawingbuilders.h"
#include "PluginModule.h"
#include "WidgetActions.h"
#include "interactivetestutil.h"

#include <hostsdk/sdk.h>
#include <hostsdk/testing.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QImage>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWheelEvent>
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include "testpaths.h"

namespace test_host_window {

namespace {

using hosttest::clickAt;
using hosttest::key;
using hosttest::moveTo;
using hosttest::typeLine;
using hostsdk::InputRequest;

std::vector<AcDbObjectId> spaceEntities(AcDbDatabase* db)
{
    std::vector<AcDbObjectId> out;
    AcDbBlockTableRecordPointer space(db->modelSpaceId(), AcDb::kForRead);
    AcDbBlockTableRecordIterator* raw = nullptr;
    space->newIterator(raw);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    for (; !it->done(); it->step()) {
        AcDbObjectId id;
        it->getEntityId(id);
        out.push_back(id);
    }
    return out;
}

// How many lines of the command line say exactly `line`.
int linesSaying(const QString& line)
{
    return static_cast<int>(hostsdk::transcript().split(QLatin1Char('\n')).count(line));
}

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hostsdk::testing::reset();
        ASSERT_TRUE(dolvihost::registerHostCommands());
        hostsdk::createDocument(dir.filePath("d.dxf"));
        hostsdk::setInputSource(&input);
        window = std::make_unique<dolvihost::HostWindow>(&input);
        window->setErrorReporter([this](const QString&, const QString& text) { errors << text; });
        window->resize(900, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        QString error;
        ASSERT_TRUE(module.load(QStringLiteral(DOLVI_PROBE_MODULE), error)) << error.toStdString();
        ASSERT_TRUE(module.init(error)) << error.toStdString();
        // A known view: the world origin in the middle, ten pixels a unit.
        view()->resize(800, 600);
        view()->setView(QPointF(0, 0), 10);
    }

    void TearDown() override
    {
        QString error;
        module.unload(error);
        input.shutDown();
        window.reset();
        hostsdk::setInputSource(nullptr);
        EXPECT_EQ(hostsdk::testing::checkClean(), QString());
        hostsdk::testing::reset();
    }

    dolvihost::DrawingView* view() const { return window->view(); }
    dolvihost::CommandLine* commandLine() const { return window->commandLine(); }
    AcDbDatabase* db() const { return acDocManager->curDocument()->database(); }

    template <class T>
    AcDbObjectPointer<T> last()
    {
        const auto ids = spaceEntities(db());
        return AcDbObjectPointer<T>(ids.empty() ? AcDbObjectId() : ids.back(), AcDb::kForRead);
    }

    QTemporaryDir dir;
    hostsdk::InteractiveInput input;
    std::unique_ptr<dolvihost::HostWindow> window;
    dolvihost::PluginModule module;
    QStringList errors;
};

TEST_F(HostWindowTest, TypedCommandTakesClickedPointsAndIsKeptInTheHistory)
{
    hosttest::PromptDriver driver(input);
    driver.then([this] { clickAt(view(), 0, 0); }).then([this] { clickAt(view(), 10, 5); });
    typeLine(commandLine(), QStringLiteral("probeline"));

    EXPECT_EQ(driver.unexpected(), 0);
    EXPECT_EQ(driver.pending(), 0);
    AcDbObjectPointer<AcDbLine> line = last<AcDbLine>();
    ASSERT_EQ(line.openStatus(), Acad::eOk);
    EXPECT_TRUE(line->startPoint().isEqualTo(AcGePoint3d(0, 0, 0)));
    EXPECT_TRUE(line->endPoint().isEqualTo(AcGePoint3d(10, 5, 0)));
    line.close();

    EXPECT_EQ(commandLine()->history(), QStringList{QStringLiteral("probeline")});
    EXPECT_TRUE(commandLine()->transcriptView()->toPlainText().contains(QStringLiteral("Command: probeline")));
    key(commandLine()->edit(), Qt::Key_Up);
    EXPECT_EQ(commandLine()->edit()->text(), QStringLiteral("probeline"));
    key(commandLine()->edit(), Qt::Key_Down);
    EXPECT_EQ(commandLine()->edit()->text(), QString());
}

TEST_F(HostWindowTest, PointTypedAsCoordinatesAndUnknownCommandsRefused)
{
    hosttest::PromptDriver driver(input);
    driver.then([this] { typeLine(commandLine(), QStringLiteral("1.5,-2")); })
        .then([this] { clickAt(view(), 3, 4); });
    typeLine(commandLine(), QStringLiteral("PROBELINE"));
    AcDbObjectPointer<AcDbLine> line = last<AcDbLine>();
    ASSERT_EQ(line.openStatus(), Acad::eOk);
    EXPECT_TRUE(line->startPoint().isEqualTo(AcGePoint3d(1.5, -2, 0)));
    line.close();

    typeLine(commandLine(), QStringLiteral("NOSUCH"));
    EXPECT_TRUE(hostsdk::transcript().contains(QStringLiteral("Unknown command \"NOSUCH\".")));
    EXPECT_EQ(spaceEntities(db()).size(), 1u);
}

// Text that is no point answers nothing: the command line says what the
// prompt takes, the prompt stays, and a point then draws the line. Before, the
// text went to the command, which took it as Escape.
TEST_F(HostWindowTest, TypedTextThatIsNoPointDoesNotAnswerAPointPrompt)
{
    hostsdk::testing::CapturedInputFailures failures;
    hosttest::PromptDriver driver(input);
    bool stillAsked = false;
    driver
        .then([&, this] {
            typeLine(commandLine(), QStringLiteral("1..2,3"));
            stillAsked = input.waiting();
            typeLine(commandLine(), QStringLiteral("1,2"));
        })
        .then([this] { clickAt(view(), 4, 6); });
    hostsdk::clearTranscript();
    typeLine(commandLine(), QStringLiteral("PROBELINE"));
    EXPECT_EQ(driver.unexpected(), 0);
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_TRUE(stillAsked) << "the text answered the prompt";
    EXPECT_TRUE(failures.messages().isEmpty()) << failures.messages().join('\n').toStdString();
    AcDbObjectPointer<AcDbLine> line = last<AcDbLine>();
    ASSERT_EQ(line.openStatus(), Acad::eOk);
    EXPECT_TRUE(line->startPoint().isEqualTo(AcGePoint3d(1, 2, 0)));
    EXPECT_TRUE(line->endPoint().isEqualTo(AcGePoint3d(4, 6, 0)));
    EXPECT_EQ(linesSaying(QStringLiteral("Point or option keyword required.")), 1) << hostsdk::transcript().toStdString();
}

// Prompts of every kind asked again after typed text they cannot take, or
// after Enter where they refuse it: the command line names what the prompt
// takes, and the next line that fits answers it. Only Escape cancels.
struct AskAgainCase {
    const char* name;
    std::function<QString()> ask;  // asks; what the prompt gave, as text
    std::vector<const char*> typed;  // each refused but the last
    std::vector<const char*> said;   // the lines the command line shows
    const char* gave;
};

void PrintTo(const AskAgainCase& c, std::ostream* os) { *os << c.name; }

QString pointResult(int rc, const ads_point p)
{
    return rc == RTNORM ? QStringLiteral("%1,%2").arg(p[0]).arg(p[1]) : QStringLiteral("rc %1").arg(rc);
}

const AskAgainCase kAskAgain[] = {
    {"EnterWhereAPointIsRequired",
     [] {
         ads_point p = {0, 0, 0};
         acedInitGet(RSG_NONULL, nullptr);
         return pointResult(acedGetPoint(nullptr, L"\nPoint: ", p), p);
     },
     {"", "3,4"},
     {"Point or option keyword required."},
     "3,4"},
    {"TextAtAPointPromptWithKeywords",
     [] {
         ads_point p = {0, 0, 0};
         acedInitGet(0, L"Undo Close");
         const int rc = acedGetPoint(nullptr, L"\nNext point or [Undo/Close]: ", p);
         ACHAR k[16] = {};
         acedGetInput(k, 16);
         return rc == RTKWORD ? QString::fromWCharArray(k) : pointResult(rc, p);
     },
     {"x", "480 110", "c"},
     {"Point or option keyword required."},
     "Close"},
    {"AKeywordThatIsNone",
     [] {
         ACHAR k[16] = {};
         acedInitGet(0, L"Left Right");
         const int rc = acedGetKword(L"\nSide [Left/Right]: ", k, 16);
         return rc == RTNORM ? QString::fromWCharArray(k) : QStringLiteral("rc %1").arg(rc);
     },
     {"up", "l"},
     {"Invalid option keyword."},
     "Left"},
    {"AFractionAtAnIntegerPrompt",
     [] {
         int v = 0;
         const int rc = acedGetInt(L"\nCount: ", &v);
         return rc == RTNORM ? QString::number(v) : QStringLiteral("rc %1").arg(rc);
     },
     {"2.5", "many", "7"},
     {"Requires an integer value."},
     "7"},
    {"TextOrZeroAtARealPromptThatRefusesZero",
     [] {
         double v = 0;
         acedInitGet(RSG_NOZERO | RSG_NONULL, nullptr);
         const int rc = acedGetReal(L"\nSize: ", &v);
         return rc == RTNORM ? QString::number(v) : QStringLiteral("rc %1").arg(rc);
     },
     {"abc", "0", "", "2.5"},
     {"Requires numeric value.", "Value must be nonzero."},
     "2.5"},
};

class AskAgain : public HostWindowTest, public ::testing::WithParamInterface<AskAgainCase> {};

TEST_P(AskAgain, UntilALineFitsThePrompt)
{
    const AskAgainCase& c = GetParam();
    hostsdk::testing::CapturedInputFailures failures;
    hosttest::PromptDriver driver(input);
    int askedAgain = 0;
    driver.then([&, this] {
        for (size_t i = 0; i < c.typed.size(); ++i) {
            typeLine(commandLine(), QString::fromUtf8(c.typed[i]));
            if (i + 1 < c.typed.size() && input.waiting()) ++askedAgain;
        }
    });
    hostsdk::clearTranscript();
    EXPECT_EQ(c.ask(), QString::fromUtf8(c.gave));
    EXPECT_EQ(askedAgain, static_cast<int>(c.typed.size()) - 1) << "a refused line answered the prompt";
    EXPECT_EQ(driver.unexpected(), 0);
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_TRUE(failures.messages().isEmpty()) << failures.messages().join('\n').toStdString();
    for (const char* line : c.said)
        EXPECT_GE(linesSaying(QString::fromUtf8(line)), 1) << line << " in " << hostsdk::transcript().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Prompts, AskAgain, ::testing::ValuesIn(kAskAgain),
                         [](const auto& info) { return std::string(info.param.name); });

// A typo during a drag (a blank for the comma, a word) leaves the drag
// running; the click then places the circle. Before, the drag was cancelled
// and everything asked before it lost.
TEST_F(HostWindowTest, ATypoDuringADragAsksAgainAndTheClickPlaces)
{
    hostsdk::testing::CapturedInputFailures failures;
    hosttest::PromptDriver driver(input);
    int askedAgain = 0;
    driver.then([&, this] {
        for (const char* typo : {"480 110", "abc"}) {
            typeLine(commandLine(), QString::fromUtf8(typo));
            if (input.waiting()) ++askedAgain;
        }
        clickAt(view(), 7, 2);
    });
    hostsdk::clearTranscript();
    typeLine(commandLine(), QStringLiteral("PROBEDRAG"));
    EXPECT_EQ(askedAgain, 2);
    EXPECT_TRUE(failures.messages().isEmpty()) << failures.messages().join('\n').toStdString();
    EXPECT_FALSE(hostsdk::transcript().contains(QStringLiteral("Operation has been cancelled.")));
    EXPECT_EQ(linesSaying(QStringLiteral("Point or option keyword required.")), 2) << hostsdk::transcript().toStdString();
    AcDbObjectPointer<AcDbCircle> circle = last<AcDbCircle>();
    ASSERT_EQ(circle.openStatus(), Acad::eOk);
    EXPECT_TRUE(circle->center().isEqualTo(AcGePoint3d(7, 2, 0)));
}

TEST_F(HostWindowTest, WindowOfTwoClicksAndAClickOnAnEntitySelect)
{
    {
        hosttest::PromptDriver lines(input);
        lines.then([this] { clickAt(view(), 0, 0); }).then([this] { clickAt(view(), 10, 5); });
        typeLine(commandLine(), QStringLiteral("PROBELINE"));
        lines.then([this] { clickAt(view(), 20, 0); }).then([this] { clickAt(view(), 20, 10); });
        typeLine(commandLine(), QStringLiteral("PROBELINE"));
    }
    const auto ids = spaceEntities(db());
    ASSERT_EQ(ids.size(), 2u);
    const QString first = QString::number(ids[0].handle().value(), 16).toUpper();
    const QString second = QString::number(ids[1].handle().value(), 16).toUpper();

    // Paper at (-1,-1) opens the window, (11,6) closes it around the first
    // line only; then a click on the second line; Enter ends.
    hosttest::PromptDriver select(input);
    select.then([this] {
              clickAt(view(), -1, -1);
              EXPECT_TRUE(view()->windowStarted());
              clickAt(view(), 11, 6);
          })
        .then([this] { clickAt(view(), 20.2, 5); })
        .then([this] { key(view(), Qt::Key_Return, QStringLiteral("\r")); });
    hostsdk::clearTranscript();
    typeLine(commandLine(), QStringLiteral("PROBESELECT"));
    EXPECT_EQ(select.unexpected(), 0);
    const QString t = hostsdk::transcript();
    EXPECT_TRUE(t.contains(first)) << t.toStdString();
    EXPECT_TRUE(t.contains(second)) << t.toStdString();
}

TEST_F(HostWindowTest, DragFollowsTheMouseAndDropsWhereClicked)
{
    std::vector<QRectF> shown;
    hosttest::PromptDriver driver(input);
    driver.then([this] { moveTo(view(), 3, 3); })
        .then([&, this] {
            shown.push_back(view()->jigShown() ? view()->jigShown()->bounds : QRectF());
            moveTo(view(), 5, 5);
        })
        .then([&, this] {
            shown.push_back(view()->jigShown() ? view()->jigShown()->bounds : QRectF());
            clickAt(view(), 7, 2);
        });
    hostsdk::clearTranscript();
    typeLine(commandLine(), QStringLiteral("PROBEDRAG"));
    EXPECT_EQ(driver.unexpected(), 0);
    EXPECT_EQ(linesSaying(QStringLiteral("Place the circle: 7,2")), 1) << "the click after the drag's prompt, once: "
                                                                        << hostsdk::transcript().toStdString();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].center(), QPointF(3, 3)) << "the circle drawn where the mouse went";
    EXPECT_EQ(shown[1].center(), QPointF(5, 5));
    EXPECT_EQ(view()->jigShown(), nullptr) << "the drag ended";
    AcDbObjectPointer<AcDbCircle> circle = last<AcDbCircle>();
    ASSERT_EQ(circle.openStatus(), Acad::eOk);
    EXPECT_TRUE(circle->center().isEqualTo(AcGePoint3d(7, 2, 0)));
}

TEST_F(HostWindowTest, EscapeDuringADragLeavesTheDrawingUnchanged)
{
    hosttest::PromptDriver driver(input);
    driver.then([this] { moveTo(view(), 3, 3); }).then([this] { key(view(), Qt::Key_Escape); });
    typeLine(commandLine(), QStringLiteral("PROBEDRAG"));
    EXPECT_EQ(driver.unexpected(), 0);
    EXPECT_TRUE(spaceEntities(db()).empty());
    EXPECT_TRUE(hostsdk::transcript().contains(QStringLiteral("Operation has been cancelled.")));
    EXPECT_EQ(hostsdk::testing::checkClean(), QString());
}

TEST_F(HostWindowTest, KeywordTypedOnTheCommandLine)
{
    hosttest::PromptDriver driver(input);
    driver.then([this] { typeLine(commandLine(), QStringLiteral("ri")); });
    ACHAR result[64] = {};
    int rc = 0;
    QTimer::singleShot(0, [&] {
        acedInitGet(0, L"Left Right");
        rc = acedGetKword(L"\nSide [Left/Right]: ", result, 64);
    });
    QTimer::singleShot(0, [] {});
    while (driver.kinds.empty() || input.waiting()) QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(rc, RTNORM);
    EXPECT_EQ(QString::fromWCharArray(result), QStringLiteral("Right"));
}

TEST_F(HostWindowTest, TabCompletesRegisteredCommandNames)
{
    const QStringList probes = dolvihost::CommandLine::completions(QStringLiteral("probe"));
    EXPECT_TRUE(probes.contains(QStringLiteral("PROBELINE")) && probes.contains(QStringLiteral("PROBEDRAG")));
    for (const QString& name : probes) EXPECT_TRUE(name.startsWith(QStringLiteral("PROBE"))) << name.toStdString();
    EXPECT_EQ(dolvihost::CommandLine::completions(QStringLiteral("probel")), QStringList{QStringLiteral("PROBELINE")});
    commandLine()->edit()->setText(QStringLiteral("probel"));
    key(commandLine()->edit(), Qt::Key_Tab);
    EXPECT_EQ(commandLine()->edit()->text(), QStringLiteral("PROBELINE"));

    commandLine()->edit()->setText(QStringLiteral("pro"));
    key(commandLine()->edit(), Qt::Key_Tab);
    EXPECT_EQ(commandLine()->edit()->text(), QStringLiteral("PROBE")) << "the common beginning";
    EXPECT_TRUE(hostsdk::transcript().contains(QStringLiteral("PROBEDIALOG  PROBEDRAG")));

    commandLine()->edit()->setText(QStringLiteral("xyz"));
    key(commandLine()->edit(), Qt::Key_Tab);
    EXPECT_EQ(commandLine()->edit()->text(), QStringLiteral("xyz"));
}

// A window of the plug-in asks for a point: the view answers it as it answers commands.
TEST_F(HostWindowTest, PluginWindowOverTheHostTakesItsPointFromTheView)
{
    typeLine(commandLine(), QStringLiteral("PROBEWINDOW"));
    QWidget* probe = window->findChild<QWidget*>(QStringLiteral("ProbeWindow"));
    ASSERT_NE(probe, nullptr) << "the plug-in's window is parented to the host window";
    auto* draw = probe->findChild<QPushButton*>(QStringLiteral("drawButton"));
    ASSERT_NE(draw, nullptr);
    hosttest::PromptDriver driver(input);
    driver.then([this] { clickAt(view(), -4, 6); });
    draw->click();
    AcDbObjectPointer<AcDbCircle> circle = last<AcDbCircle>();
    ASSERT_EQ(circle.openStatus(), Acad::eOk);
    EXPECT_TRUE(circle->center().isEqualTo(AcGePoint3d(-4, 6, 0)));
}

// A single pick asked by a plug-in window's button, outside any command: the
// entity shows highlighted while the pick is taken, and no longer once the
// selection has returned (before, it stayed so until the next command ended).
TEST_F(HostWindowTest, APickFromAWindowIsNotLeftHighlighted)
{
    {
        hosttest::PromptDriver line(input);
        line.then([this] { clickAt(view(), 0, 0); }).then([this] { clickAt(view(), 10, 0); });
        typeLine(commandLine(), QStringLiteral("PROBELINE"));
    }
    typeLine(commandLine(), QStringLiteral("PROBEWINDOW"));
    QWidget* probe = window->findChild<QWidget*>(QStringLiteral("ProbeWindow"));
    ASSERT_NE(probe, nullptr);
    auto* pick = probe->findChild<QPushButton*>(QStringLiteral("pickButton"));
    ASSERT_NE(pick, nullptr);
    hosttest::PromptDriver driver(input);
    bool shownWhilePicking = false;
    driver.then([&, this] {
        clickAt(view(), 5, 0);
        shownWhilePicking = view()->showsPicked();
    });
    hostsdk::clearTranscript();
    pick->click();
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_TRUE(hostsdk::transcript().contains("Probe: picked ")) << hostsdk::transcript().toStdString();
    EXPECT_TRUE(shownWhilePicking);
    QElapsedTimer waited;
    waited.start();
    while (view()->showsPicked() && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(view()->showsPicked()) << "the pick is still shown highlighted";
}

// The window as a person sees it while a drag runs: the drawing, the block
// following the mouse, the prompt on the command line. The picture is kept in
// the build folder's test output.
TEST_F(HostWindowTest, WindowShowsTheDrawingTheDragAndThePrompt)
{
    dolvi::fixtures::DeviceFixture device;
    device.inputs = {{"VideoD", "HDMI", "In", 2, false}};
    device.outputs = {{"AudioA", "XLR", "Out", 1, false}};
    dolvi::fixtures::placeBlock(db(), dolvi::fixtures::deviceBlock(device), AcGePoint3d(-20, 10, 0),
                                {{"SYSNAME", QStringLiteral("SW1")}});
    view()->setView(QPointF(0, 0), 8);
    QImage shot;
    hosttest::PromptDriver driver(input);
    driver.then([this] { moveTo(view(), 20, -10); })
        .then([&, this] {
            QApplication::processEvents();
            shot = window->grab().toImage();
            key(view(), Qt::Key_Escape);
        });
    typeLine(commandLine(), QStringLiteral("PROBEDRAG"));
    ASSERT_FALSE(shot.isNull());
    const QString out = QStringLiteral(DOLVI_BINARY_DIR "/test-output");
    QDir().mkpath(out);
    shot.save(out + "/host-window.png");

    // The circle of the drag (radius 1 around (20,-10)) and the block's border in the view.
    const QPoint viewAt = view()->mapTo(window.get(), QPoint(0, 0));
    auto inkAt = [&](double x, double y) {
        const QPoint p = view()->toDevice(QPointF(x, y)).toPoint() + viewAt;
        int n = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) n += shot.pixel(p.x() + dx, p.y() + dy) != dolvihost::paperColor().rgb();
        return n > 0;
    };
    EXPECT_TRUE(inkAt(21, -10)) << "the dragged circle";
    EXPECT_FALSE(inkAt(20, -10)) << "inside the circle";
    EXPECT_TRUE(inkAt(-20 + device.blockWidth, 10)) << "the device's border";
    EXPECT_TRUE(spaceEntities(db()).size() == 1u) << "Escape dropped nothing";
}

// A placement drag as the plug-in's: each sample is asked with the block's
// current position as its base.
class BlockPlacementJig : public AcEdJig {
public:
    explicit BlockPlacementJig(AcDbBlockReference* ref) : ref_(ref) {}
    DragStatus sampler() override
    {
        AcGePoint3d p;
        const DragStatus st = acquirePoint(p, ref_->position());
        if (st != kNormal) return st;
        if (p.isEqualTo(ref_->position())) return kNoChange;
        ref_->setPosition(p);
        return kNormal;
    }
    Adesk::Boolean update() override { return Adesk::kTrue; }
    AcDbEntity* entity() const override { return ref_; }

private:
    AcDbBlockReference* ref_;
};

// The cursor rests over the view, away from the origin, when a drag starts:
// the block is drawn under it at once, without a line from its base, and the
// command line says what a click does.
TEST_F(HostWindowTest, DragStartsUnderTheCursorWithoutABaseLine)
{
    dolvi::fixtures::DeviceFixture device;
    device.outputs = {{"AudioA", "XLR", "Out", 1, false}};
    const dolvi::fixtures::BlockSpec spec = dolvi::fixtures::deviceBlock(device);
    const AcDbObjectId definition = dolvi::fixtures::buildBlock(db(), spec);
    ASSERT_FALSE(definition.isNull());
    auto ref = std::make_unique<AcDbBlockReference>(AcGePoint3d::kOrigin, definition);
    view()->setView(QPointF(0, 0), 5);
    const QRectF atOrigin = window->scene().drawEntity(ref.get()).bounds;
    moveTo(view(), 40, 30);

    QImage shot;
    QRectF shown;
    QString prompt;
    hosttest::PromptDriver driver(input);
    driver.then([&, this] {
        QApplication::processEvents();
        shot = view()->grab().toImage();
        shown = view()->jigShown() ? view()->jigShown()->bounds : QRectF();
        prompt = commandLine()->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
        key(view(), Qt::Key_Escape);
    });
    BlockPlacementJig jig(ref.get());
    EXPECT_EQ(jig.drag(), AcEdJig::kCancel);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shown, atOrigin.translated(40, 30)) << "the block is drawn under the cursor";
    const QRgb dashed = QColor(0, 120, 215).rgb();
    int dashedPixels = 0, inkUnderCursor = 0, inkAtOrigin = 0;
    const QRectF under = QRectF(view()->toDevice(shown.topLeft()), view()->toDevice(shown.bottomRight())).normalized();
    const QRectF origin = QRectF(view()->toDevice(atOrigin.topLeft()), view()->toDevice(atOrigin.bottomRight())).normalized();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (c == dashed) ++dashedPixels;
            if (c == dolvihost::paperColor().rgb()) continue;
            if (under.adjusted(-1, -1, 1, 1).contains(QPointF(x, y))) ++inkUnderCursor;
            if (origin.adjusted(-1, -1, 1, 1).contains(QPointF(x, y))) ++inkAtOrigin;
        }
    EXPECT_EQ(dashedPixels, 0) << "a line from the drag's base";
    EXPECT_GT(inkUnderCursor, 0);
    EXPECT_EQ(inkAtOrigin, 0) << "the block was drawn at the origin";
    EXPECT_EQ(prompt, QStringLiteral("Drag: click to place (Enter or Escape ends)"));
    EXPECT_EQ(driver.unexpected(), 0);
}

// A drag starts where the cursor rests, though it has not moved since a
// dialog covered the view (the view heard it leave): under the cursor when it
// is over the view, at the view's centre when it is elsewhere. Before, the
// circle stood at the origin until the first move.
TEST_F(HostWindowTest, ADragStartsUnderTheRestingCursorOrAtTheViewsCentre)
{
    for (const bool overView : {true, false}) {
        SCOPED_TRACE(overView ? "over the view" : "outside the view");
        QApplication::processEvents();
        view()->setView(QPointF(-30, 20), 5);
        const QPointF at = overView ? QPointF(40, 30) : QPointF(-30, 20);
        const QPoint device = overView ? view()->toDevice(at).toPoint() : QPoint(-40, -40);
        QCursor::setPos(view()->mapToGlobal(device));
        QApplication::processEvents();
        ASSERT_EQ(QCursor::pos(), view()->mapToGlobal(device));
        QEvent leave(QEvent::Leave);  // a dialog over the view took the cursor
        QApplication::sendEvent(view(), &leave);

        QRectF shown;
        hosttest::PromptDriver driver(input);
        driver.then([&, this] {
            shown = view()->jigShown() ? view()->jigShown()->bounds : QRectF();
            key(view(), Qt::Key_Escape);
        });
        typeLine(commandLine(), QStringLiteral("PROBEDRAG"));
        EXPECT_EQ(driver.pending(), 0);
        // Within a pixel: the window may still settle the view's size.
        const double pixel = 1 / view()->pixelsPerUnit();
        EXPECT_NEAR(shown.center().x(), at.x(), pixel) << "the circle's first place";
        EXPECT_NEAR(shown.center().y(), at.y(), pixel) << "the circle's first place";
    }
}

// Home fits the drawing also while the command line has the focus, as it
// nearly always has, when the line is empty; in a typed text it moves the
// text cursor to the start, as in any line edit.
TEST_F(HostWindowTest, HomeOnTheCommandLineZoomsToTheExtentsWhenTheLineIsEmpty)
{
    {
        hosttest::PromptDriver line(input);
        line.then([this] { clickAt(view(), 0, 0); }).then([this] { clickAt(view(), 100, 50); });
        typeLine(commandLine(), QStringLiteral("PROBELINE"));
    }
    view()->setView(QPointF(500, 500), 50);
    QLineEdit* edit = commandLine()->edit();
    edit->setText(QStringLiteral("PROBE"));
    ASSERT_EQ(dolvihost::widgets::pressKey(QStringLiteral("DolviHostMainWindow"), QStringLiteral("CommandInput"),
                                           Qt::Key_Home, Qt::NoModifier),
              QString());
    EXPECT_EQ(edit->cursorPosition(), 0) << "Home in a typed text";
    EXPECT_EQ(view()->centre(), QPointF(500, 500)) << "the view moved while a text was typed";

    edit->clear();
    ASSERT_EQ(dolvihost::widgets::pressKey(QStringLiteral("DolviHostMainWindow"), QStringLiteral("CommandInput"),
                                           Qt::Key_Home, Qt::NoModifier),
              QString());
    EXPECT_EQ(view()->centre(), QPointF(50, 25)) << "not zoomed to the extents";
    EXPECT_TRUE(edit->hasFocus());
}

// A prompt for one object by a pick ("+."): a click on empty paper starts no
// window; the command line says why and the prompt stays, and the next click
// on the block's frame line picks the block.
TEST_F(HostWindowTest, SinglePickRefusesEmptyPaperAndKeepsAsking)
{
    dolvi::fixtures::DeviceFixture device;
    const AcDbObjectId block = dolvi::fixtures::placeBlock(db(), dolvi::fixtures::deviceBlock(device), AcGePoint3d(0, 0, 0));
    view()->setView(QPointF(0, 0), 5);
    bool stillAsked = false, windowStarted = true;
    QString said;
    hosttest::PromptDriver driver(input);
    driver.then([&, this] {
        clickAt(view(), -60, 40);
        QApplication::processEvents();
        stillAsked = input.waiting();
        windowStarted = view()->windowStarted();
        commandLine()->refresh();
        said = commandLine()->transcriptView()->toPlainText();
        clickAt(view(), device.blockWidth, 1);  // the frame's right edge
    });
    const ACHAR* prompts[] = {L"\nSelect a block reference", L""};
    ads_name ss = {0, 0};
    ASSERT_EQ(acedSSGet(L"_+.:S:$", prompts, nullptr, nullptr, ss), RTNORM);
    Adesk::Int32 length = 0;
    acedSSLength(ss, &length);
    ads_name first = {0, 0};
    acedSSName(ss, 0, first);
    AcDbObjectId picked;
    acdbGetObjectId(picked, first);
    acedSSFree(ss);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(picked, block);
    EXPECT_TRUE(stillAsked) << "the prompt ended";
    EXPECT_FALSE(windowStarted) << "a window was started";
    EXPECT_TRUE(said.endsWith(QStringLiteral("Select a block reference\nNothing here: click on a line of the object.")))
        << said.toStdString();
    EXPECT_EQ(driver.unexpected(), 0);
}

// What the host refuses is said on the command line too, on one line before
// the command's own message.
TEST_F(HostWindowTest, RefusedInputIsSaidOnTheCommandLine)
{
    hosttest::PromptDriver driver(input);
    driver.then([this] { input.answer(hostsdk::InputAnswer::windowOf(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0), false)); });
    const ACHAR* prompts[] = {L"\nSelect a block reference", L""};
    ads_name ss = {0, 0};
    hostsdk::clearTranscript();
    EXPECT_EQ(acedSSGet(L"_+.:S:$", prompts, nullptr, nullptr, ss), RTCAN);
    acutPrintf(L"\nNothing selected.");
    commandLine()->refresh();
    const QStringList lines = commandLine()->transcriptView()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3) << lines.join('|').toStdString();
    EXPECT_EQ(lines[lines.size() - 1], QStringLiteral("Nothing selected."));
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("the window "))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[lines.size() - 2].contains(QStringLiteral("does not answer the selection prompt")));
}

// The wheel zooms about the cursor, the middle button drags the view, Home
// fits the drawing; none of them reads the drawing again.
TEST_F(HostWindowTest, WheelZoomsAboutTheCursorAndTheMiddleButtonPans)
{
    {
        hosttest::PromptDriver driver(input);
        driver.then([this] { clickAt(view(), -10, -5); }).then([this] { clickAt(view(), 30, 15); });
        typeLine(commandLine(), QStringLiteral("PROBELINE"));
    }
    window->scene().update();
    const int read = window->scene().entitiesRead();

    const QPointF cursor = view()->toDevice(QPointF(10, 5));
    QWheelEvent wheel(cursor, view()->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view(), &wheel);
    EXPECT_GT(view()->pixelsPerUnit(), 10);
    EXPECT_NEAR(view()->toWorld(cursor).x(), 10, 1e-9) << "the point under the cursor stays";
    EXPECT_NEAR(view()->toWorld(cursor).y(), 5, 1e-9);

    const QPointF centre = view()->centre();
    const double scale = view()->pixelsPerUnit();
    hosttest::mouse(view(), QEvent::MouseButtonPress, QPointF(100, 100), Qt::MiddleButton, Qt::MiddleButton);
    hosttest::mouse(view(), QEvent::MouseMove, QPointF(150, 80), Qt::NoButton, Qt::MiddleButton);
    hosttest::mouse(view(), QEvent::MouseButtonRelease, QPointF(150, 80), Qt::MiddleButton, Qt::NoButton);
    EXPECT_NEAR(view()->centre().x(), centre.x() - 50 / scale, 1e-9) << "the drawing follows the mouse";
    EXPECT_NEAR(view()->centre().y(), centre.y() - 20 / scale, 1e-9);

    window->findChild<QAction*>(QStringLiteral("actionZoomExtents"))->trigger();
    EXPECT_NEAR(view()->centre().x(), 10, 1e-9);
    EXPECT_NEAR(view()->centre().y(), 5, 1e-9);
    view()->repaint();
    EXPECT_EQ(window->scene().entitiesRead(), read);
}

// The Layout menu makes another space current; the view shows that space.
TEST_F(HostWindowTest, LayoutMenuShowsTheSpaceMadeCurrent)
{
    {
        hosttest::PromptDriver driver(input);
        driver.then([this] { clickAt(view(), 0, 0); }).then([this] { clickAt(view(), 10, 0); });
        typeLine(commandLine(), QStringLiteral("PROBELINE"));
    }
    {
        hostsdk::testing::TestLock lock;
        AcDbBlockTableRecordPointer paper(db()->paperSpaceId(), AcDb::kForWrite);
        auto* l = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 20, 0));
        ASSERT_EQ(paper->appendAcDbEntity(l), Acad::eOk);
        l->close();
    }
    window->scene().update();
    EXPECT_EQ(window->scene().extents(), QRectF(0, 0, 10, 0));

    auto* menu = window->findChild<QMenu*>(QStringLiteral("LayoutMenu"));
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    auto* paperEntry = menu->findChild<QAction*>(QStringLiteral("layoutLayout1"));
    ASSERT_NE(paperEntry, nullptr);
    paperEntry->trigger();
    window->scene().update();
    EXPECT_EQ(window->scene().extents(), QRectF(0, 0, 0, 20));

    EXPECT_EQ(window->showLayout(QStringLiteral("Nope")), QStringLiteral("the drawing has no layout \"Nope\""));
    EXPECT_EQ(window->showLayout(QStringLiteral("Model")), QString());
    window->scene().update();
    EXPECT_EQ(window->scene().extents(), QRectF(0, 0, 10, 0));
    EXPECT_EQ(errors, QStringList{QStringLiteral("the drawing has no layout \"Nope\"")});
}

// ---------------------------------------------------------------- the File menu

TEST_F(HostWindowTest, FileMenuRefusesWhatTheCommandLineRefusesWithItsMessages)
{
    // An unreadable file: the loader's own message, the drawing kept.
    AcDbDatabase* before = db();
    QString loaderError;
    delete dolvihost::dxf::load(dir.filePath("missing.dxf"), loaderError);
    ASSERT_FALSE(loaderError.isEmpty());
    EXPECT_EQ(window->openDrawing(dir.filePath("missing.dxf")), loaderError);
    EXPECT_EQ(db(), before);
    EXPECT_EQ(errors, QStringList{loaderError});

    // Saving where no file can be written: the writer's own message.
    const QString badPath = dir.filePath("no/such/folder/x.dxf");
    const QString writerError = dolvihost::dxf::save(db(), badPath);
    ASSERT_FALSE(writerError.isEmpty());
    EXPECT_EQ(window->saveDrawing(badPath), writerError);

    // While a prompt waits nothing is replaced.
    QString busyOpen, busyNew, busySave;
    hosttest::PromptDriver driver(input);
    driver.then([&, this] {
        busyOpen = window->openDrawing(dir.filePath("d.dxf"));
        busyNew = window->newDrawing(dir.filePath("other.dxf"));
        busySave = window->saveDrawing();
        key(view(), Qt::Key_Escape);
    });
    typeLine(commandLine(), QStringLiteral("PROBELINE"));
    EXPECT_EQ(busyOpen, QStringLiteral("A command is running: end it with Escape first."));
    EXPECT_EQ(busyNew, busyOpen);
    EXPECT_EQ(busySave, busyOpen);
    EXPECT_EQ(db(), before);
    EXPECT_TRUE(hostsdk::transcript().contains(busyOpen));
}

TEST_F(HostWindowTest, FileMenuSavesOpensAndStartsDrawings)
{
    hosttest::PromptDriver driver(input);
    driver.then([this] { clickAt(view(), 0, 0); }).then([this] { clickAt(view(), 30, 0); });
    typeLine(commandLine(), QStringLiteral("PROBELINE"));
    ASSERT_EQ(window->saveDrawing(), QString());
    ASSERT_EQ(window->newDrawing(dir.filePath("second.dxf")), QString());
    EXPECT_TRUE(spaceEntities(db()).empty());
    EXPECT_EQ(window->scene().entityCount(), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("dolvi-host - second.dxf"));

    ASSERT_EQ(window->openDrawing(dir.filePath("d.dxf")), QString());
    EXPECT_EQ(spaceEntities(db()).size(), 1u);
    window->scene().update();
    EXPECT_EQ(window->scene().entityCount(), 1);
    // Two clicks 30 pixels apart: 30 units at this zoom, up to the rounding
    // of a view the screen's size made smaller.
    EXPECT_NEAR(window->scene().extents().width(), 30, 1e-9);
    EXPECT_TRUE(errors.isEmpty());
}

// ---------------------------------------------------------------- PLINE

// A person's polyline: points clicked or typed, ended by Enter, Escape or C.
struct PlineCase {
    const char* name;
    // Each answer in turn: "click X,Y", "type TEXT" (on the command line),
    // "enter", "escape"; several for one prompt separated by "; " (the
    // prompt asks again after the ones before the last).
    std::vector<const char*> answers;
    std::vector<AcGePoint2d> vertices;  // empty: no polyline
    bool closed;
    const char* said = nullptr;  // a line the command line shows
};

class PlineTest : public HostWindowTest, public ::testing::WithParamInterface<PlineCase> {};

TEST_P(PlineTest, DrawsALightweightPolylineOnTheCurrentLayer)
{
    const PlineCase& c = GetParam();
    // A current layer of the drawing's own, as a DXF with $CLAYER gives it.
    AcDbObjectId cables;
    {
        hostsdk::testing::TestLock lock;
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        auto* record = new AcDbLayerTableRecord;
        record->setName(L"Cables");
        const Acad::ErrorStatus added = layers->add(cables, record);
        layers->close();
        ASSERT_EQ(added, Acad::eOk);
        record->close();
        ASSERT_EQ(db()->setClayer(cables), Acad::eOk);
    }
    hosttest::PromptDriver driver(input);
    for (const char* answer : c.answers) {
        const QString a = QString::fromUtf8(answer);
        driver.then([this, a] {
            for (const QString& each : a.split(QStringLiteral("; "))) {
                if (each.startsWith("click ")) {
                    const QStringList xy = each.mid(6).split(',');
                    clickAt(view(), xy[0].toDouble(), xy[1].toDouble());
                } else if (each.startsWith("type ")) {
                    typeLine(commandLine(), each.mid(5));
                } else if (each == "enter") {
                    key(view(), Qt::Key_Return, QStringLiteral("\r"));
                } else {
                    key(view(), Qt::Key_Escape);
                }
            }
        });
    }
    hostsdk::clearTranscript();
    typeLine(commandLine(), QStringLiteral("pline"));
    if (c.said) {
        EXPECT_GE(linesSaying(QString::fromUtf8(c.said)), 1) << hostsdk::transcript().toStdString();
    }
    EXPECT_EQ(driver.unexpected(), 0);
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_FALSE(input.waiting());
    EXPECT_EQ(hostsdk::testing::checkClean(), QString());

    const auto ids = spaceEntities(db());
    if (c.vertices.empty()) {
        EXPECT_TRUE(ids.empty());
        EXPECT_TRUE(hostsdk::transcript().contains(QStringLiteral("No polyline: it needs two points.")));
        return;
    }
    ASSERT_EQ(ids.size(), 1u);
    AcDbObjectPointer<AcDbPolyline> pl(ids.front(), AcDb::kForRead);
    ASSERT_EQ(pl.openStatus(), Acad::eOk);
    ASSERT_EQ(pl->numVerts(), c.vertices.size());
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
        AcGePoint2d p;
        pl->getPointAt(i, p);
        EXPECT_TRUE(p.isEqualTo(c.vertices[i])) << "vertex " << i << ": " << p.x << "," << p.y;
    }
    EXPECT_EQ(pl->isClosed(), c.closed);
    EXPECT_EQ(pl->layerId(), cables);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PlineTest,
    ::testing::Values(
        PlineCase{"ClicksEndedByEnter", {"click 0,0", "click 10,0", "click 10,5", "enter"}, {{0, 0}, {10, 0}, {10, 5}}, false},
        PlineCase{"TypedPointsClosedByC", {"type 0,0", "type 10,0", "type 10,5", "type C"}, {{0, 0}, {10, 0}, {10, 5}}, true},
        PlineCase{"CloseTypedInFull", {"click 1,1", "type 4,1", "click 4,4", "type close"}, {{1, 1}, {4, 1}, {4, 4}}, true},
        PlineCase{"EscapeKeepsTheSegmentsDrawn", {"click 0,0", "type 5,5", "escape"}, {{0, 0}, {5, 5}}, false},
        PlineCase{"APointGivenTwiceIsOneVertex", {"click 0,0", "click 0,0", "click 3,0", "enter"}, {{0, 0}, {3, 0}}, false},
        PlineCase{"OnePointDrawsNothing", {"click 2,2", "enter"}, {}, false},
        PlineCase{"ATypoAsksAgain",
                  {"type abc; click 0,0", "type 480 110; type 10,0", "enter"},
                  {{0, 0}, {10, 0}},
                  false,
                  "Point or option keyword required."}),
    [](const ::testing::TestParamInfo<PlineCase>& info) { return std::string(info.param.name); });

// What a person answers is written after its prompt: a typed point as typed,
// a clicked one as its coordinates, a refused line with the reason and the
// prompt once more, a keyword as typed. Before, the prompts stood alone.
TEST_F(HostWindowTest, PlineAnswersAreWrittenAfterTheirPrompts)
{
    hosttest::PromptDriver driver(input);
    driver.then([this] { typeLine(commandLine(), QStringLiteral("1.50,2")); })
        .then([this] { clickAt(view(), 4, 6); })
        .then([this] {
            typeLine(commandLine(), QStringLiteral("abc"));
            clickAt(view(), 8, -1);
        })
        .then([this] { typeLine(commandLine(), QStringLiteral("c")); });
    hostsdk::clearTranscript();
    typeLine(commandLine(), QStringLiteral("pline"));
    EXPECT_EQ(driver.unexpected(), 0);
    EXPECT_EQ(driver.pending(), 0);
    const std::string said = "Command: pline\n"
                             "Specify start point: 1.50,2\n"
                             "Specify next point: 4,6\n"
                             "Specify next point: abc\n"
                             "Point or option keyword required.\n"
                             "Specify next point: 8,-1\n"
                             "Specify next point or [Close]: c";
    EXPECT_EQ(hostsdk::transcript().trimmed().toStdString(), said);
    commandLine()->refresh();
    const QString shown = commandLine()->transcriptView()->toPlainText();
    EXPECT_TRUE(shown.endsWith(QString::fromStdString(said))) << "the window shows: " << shown.toStdString();
}

// A window's two corners asked with one prompt: both clicks are written
// beside it, the prompt once.
TEST_F(HostWindowTest, AWindowsTwoCornersAreWrittenBesideTheirOnePrompt)
{
    hosttest::PromptDriver driver(input);
    driver.then([this] { clickAt(view(), 1, 2); }).then([this] { clickAt(view(), 5, 4); });
    hostsdk::clearTranscript();
    ads_point a = {0, 0, 0}, b = {0, 0, 0};
    ASSERT_EQ(acedGetPoint(nullptr, L"\nSelect area: ", a), RTNORM);
    ASSERT_EQ(acedGetCorner(a, L"\nSelect area: ", b), RTNORM);
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(hostsdk::transcript().trimmed().toStdString(), "Select area: 1,2 5,4");
}

// A selection answered in the view: each pick or window is followed by how
// many objects it found; Enter ends the prompt's line.
TEST_F(HostWindowTest, SelectionAnswersSayHowManyObjectsTheyFound)
{
    {
        hosttest::PromptDriver lines(input);
        lines.then([this] { clickAt(view(), 0, 0); }).then([this] { clickAt(view(), 10, 5); });
        typeLine(commandLine(), QStringLiteral("PROBELINE"));
        lines.then([this] { clickAt(view(), 20, 0); }).then([this] { clickAt(view(), 20, 10); });
        typeLine(commandLine(), QStringLiteral("PROBELINE"));
    }
    hosttest::PromptDriver select(input);
    select.then([this] {
              clickAt(view(), -1, -1);
              clickAt(view(), 25, 11);
          })
        .then([this] { clickAt(view(), 20.2, 5); })
        .then([this] { key(view(), Qt::Key_Return, QStringLiteral("\r")); });
    hostsdk::clearTranscript();
    typeLine(commandLine(), QStringLiteral("PROBESELECT"));
    EXPECT_EQ(select.unexpected(), 0);
    const QStringList said = hostsdk::transcript().split(QLatin1Char('\n'));
    EXPECT_EQ(said.mid(said.indexOf(QStringLiteral("Command: PROBESELECT")) + 1, 3).join('|').toStdString(),
              "Select objects: 2 found|Select objects: 1 found|Select objects: ")
        << hostsdk::transcript().toStdString();
}

// ---------------------------------------------------------------- ERASE

// Two lines drawn by the probe, each from its first point to its second.
void drawTwoLines(hostsdk::InteractiveInput& input, dolvihost::DrawingView* view, dolvihost::CommandLine* line)
{
    hosttest::PromptDriver lines(input);
    lines.then([view] { clickAt(view, 0, 0); }).then([view] { clickAt(view, 10, 0); });
    typeLine(line, QStringLiteral("PROBELINE"));
    lines.then([view] { clickAt(view, 0, 5); }).then([view] { clickAt(view, 10, 5); });
    typeLine(line, QStringLiteral("PROBELINE"));
}

// A line picked, Enter: that line is erased, the other stays, and the
// selection set and the opened line are released.
TEST_F(HostWindowTest, EraseErasesThePickedObject)
{
    drawTwoLines(input, view(), commandLine());
    const auto ids = spaceEntities(db());
    ASSERT_EQ(ids.size(), 2u);
    hosttest::PromptDriver erase(input);
    erase.then([this] { clickAt(view(), 5, 0); }).then([this] { key(view(), Qt::Key_Return, QStringLiteral("\r")); });
    hostsdk::clearTranscript();
    typeLine(commandLine(), QStringLiteral("erase"));
    EXPECT_EQ(erase.unexpected(), 0);
    EXPECT_EQ(erase.pending(), 0);
    EXPECT_EQ(hostsdk::testing::liveSelectionSets(), 0);
    EXPECT_EQ(hostsdk::testing::checkClean(), QString());
    EXPECT_EQ(spaceEntities(db()), std::vector<AcDbObjectId>{ids[1]});
    EXPECT_EQ(linesSaying(QStringLiteral("Select objects: 1 found")), 1) << hostsdk::transcript().toStdString();
    EXPECT_EQ(linesSaying(QStringLiteral("1 erased.")), 1) << hostsdk::transcript().toStdString();
}

// Escape after a pick: nothing is erased and no selection set is left.
TEST_F(HostWindowTest, EraseCancelledErasesNothing)
{
    drawTwoLines(input, view(), commandLine());
    const auto ids = spaceEntities(db());
    ASSERT_EQ(ids.size(), 2u);
    hosttest::PromptDriver erase(input);
    erase.then([this] { clickAt(view(), 5, 0); }).then([this] { key(view(), Qt::Key_Escape); });
    hostsdk::clearTranscript();
    typeLine(commandLine(), QStringLiteral("ERASE"));
    EXPECT_EQ(erase.unexpected(), 0);
    EXPECT_EQ(erase.pending(), 0);
    EXPECT_EQ(hostsdk::testing::liveSelectionSets(), 0);
    EXPECT_EQ(hostsdk::testing::checkClean(), QString());
    EXPECT_EQ(spaceEntities(db()), ids);
    EXPECT_FALSE(hostsdk::transcript().contains(QStringLiteral("erased"))) << hostsdk::transcript().toStdString();
}

// The host's command is listed and completed with the plug-in's.
TEST_F(HostWindowTest, PlineIsAHostCommandOfTheCommandLine)
{
    EXPECT_EQ(dolvihost::CommandLine::completions(QStringLiteral("pl")), QStringList{QStringLiteral("PLINE")});
    EXPECT_FALSE(dolvihost::registerHostCommands()) << "registered once";
}

}  // namespace

namespace {

using hosttest::BoxAnswerer;

// Answers the next file dialog with `path`.
void answerFileDialogSoon(const QString& path)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, path] {
        if (!qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) return;
        timer->deleteLater();
        dolvihost::widgets::answerFileDialog(path);
    });
    timer->start();
}

void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A line drawn by a person, saved to the drawing's file, then a second line
// that is not saved yet.
class UnsavedWorkTest : public HostWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HostWindowTest::SetUp());
        drawLine(0, 0, 10, 0);
        ASSERT_EQ(window->saveDrawing(), QString());
        saved = fileText(dir.filePath("d.dxf"));
        drawLine(0, 0, 0, 10);
        ASSERT_TRUE(window->files().modified());
    }
    void drawLine(double x1, double y1, double x2, double y2)
    {
        hosttest::PromptDriver driver(input);
        driver.then([=] { clickAt(view(), x1, y1); }).then([=] { clickAt(view(), x2, y2); });
        typeLine(commandLine(), QStringLiteral("PROBELINE"));
    }
    QString question() const { return QStringLiteral("dolvi-host: Save changes to %1?").arg(dir.filePath("d.dxf")); }
    QString saved;
};

// What Quit, Open and New do with unsaved work, by the answer to the question.
struct UnsavedCase {
    const char* name;
    const char* action;  // "quit", "open", "new"
    const char* button;
    bool fileGetsTheWork;
    bool actionDone;
};

class UnsavedWorkQuestion : public UnsavedWorkTest, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(UnsavedWorkQuestion, AsksBeforeTheWorkIsDropped)
{
    const UnsavedCase& c = GetParam();
    ASSERT_EQ(dolvihost::dxf::save(db(), dir.filePath("other.dxf")), QString());
    AcDbDatabase* before = db();
    BoxAnswerer answerer(QString::fromLatin1(c.button));
    const QString action = QString::fromLatin1(c.action);
    if (action == "quit") {
        window->findChild<QAction*>(QStringLiteral("actionQuit"))->trigger();
        EXPECT_EQ(window->isVisible(), !c.actionDone);
    } else if (action == "open") {
        const QString result = window->openDrawing(dir.filePath("other.dxf"));
        EXPECT_EQ(result.isEmpty(), c.actionDone) << result.toStdString();
        EXPECT_EQ(db() != before, c.actionDone);
    } else {
        const QString result = window->newDrawing(dir.filePath("new.dxf"));
        EXPECT_EQ(result.isEmpty(), c.actionDone) << result.toStdString();
        EXPECT_EQ(db() != before, c.actionDone);
    }
    EXPECT_EQ(answerer.asked, QStringList{question()});
    const QString file = fileText(dir.filePath("d.dxf"));
    EXPECT_EQ(file != saved, c.fileGetsTheWork) << "the drawing's file after \"" << c.button << "\"";
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnsavedWorkQuestion,
    ::testing::Values(UnsavedCase{"QuitSave", "quit", "Save", true, true},
                      UnsavedCase{"QuitDiscard", "quit", "Discard", false, true},
                      UnsavedCase{"QuitCancel", "quit", "Cancel", false, false},
                      UnsavedCase{"OpenSave", "open", "Save", true, true},
                      UnsavedCase{"OpenCancel", "open", "Cancel", false, false},
                      UnsavedCase{"NewDiscard", "new", "Discard", false, true},
                      UnsavedCase{"NewCancel", "new", "Cancel", false, false}),
    [](const ::testing::TestParamInfo<UnsavedCase>& info) { return std::string(info.param.name); });

// Saved work is not asked about.
TEST_F(UnsavedWorkTest, NothingIsAskedOnceTheWorkIsSaved)
{
    ASSERT_EQ(window->saveDrawing(), QString());
    BoxAnswerer answerer(QStringLiteral("Cancel"));
    ASSERT_EQ(window->newDrawing(dir.filePath("new.dxf")), QString());
    window->findChild<QAction*>(QStringLiteral("actionQuit"))->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(answerer.asked.isEmpty()) << answerer.asked.join("; ").toStdString();
}

// Save As: the copy becomes the drawing's file (title, later saves, folder).
TEST_F(UnsavedWorkTest, SaveAsMakesTheNewFileTheDrawingsFile)
{
    QDir(dir.path()).mkdir(QStringLiteral("elsewhere"));
    const QString copy = dir.filePath("elsewhere/copy.dxf");
    answerFileDialogSoon(copy);
    window->findChild<QAction*>(QStringLiteral("actionSaveAs"))->trigger();
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("dolvi-host - copy.dxf"));
    EXPECT_EQ(QString::fromWCharArray(acDocManager->curDocument()->fileName()), copy);
    EXPECT_FALSE(window->files().modified());

    drawLine(5, 5, 6, 6);
    const QString copyBefore = fileText(copy);
    window->findChild<QAction*>(QStringLiteral("actionSave"))->trigger();
    EXPECT_NE(fileText(copy), copyBefore) << "Save writes the new file";
    EXPECT_EQ(fileText(dir.filePath("d.dxf")), saved) << "the old file is left alone";
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// File > New, Open and Save As while a command waits for a point: refused with
// the sentence before any file dialog opens, so nobody chooses a file for nothing.
class BusyFileMenu : public HostWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BusyFileMenu, RefusesBeforeAnyFileDialogOpens)
{
    QStringList dialogs;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&dialogs] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialogs << d->windowTitle();
            d->reject();
        }
    });
    watch.start();
    AcDbDatabase* before = db();
    hosttest::PromptDriver driver(input);
    driver.then([this] {
        QAction* action = window->findChild<QAction*>(QString::fromLatin1(GetParam()));
        ASSERT_NE(action, nullptr);
        action->trigger();
        key(view(), Qt::Key_Escape);
    });
    typeLine(commandLine(), QStringLiteral("PROBELINE"));
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_TRUE(dialogs.isEmpty()) << "a file dialog opened: " << dialogs.join("; ").toStdString();
    const QString sentence = QStringLiteral("A command is running: end it with Escape first.");
    EXPECT_EQ(errors, QStringList{sentence});
    EXPECT_TRUE(hostsdk::transcript().contains(sentence));
    EXPECT_EQ(db(), before);
}

INSTANTIATE_TEST_SUITE_P(Actions, BusyFileMenu, ::testing::Values("actionNew", "actionOpen", "actionSaveAs"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// File > Quit while a plug-in window's drag waits: the drag ends as with
// Escape, the plug-in's window closes with the host's, and the program's
// event loop ends (before, the window came back alone and the loop ran on).
TEST_F(HostWindowTest, QuitDuringADragEndsItClosesThePluginsWindowsAndEnds)
{
    typeLine(commandLine(), QStringLiteral("PROBEWINDOW"));
    QPointer<QWidget> probe = window->findChild<QWidget*>(QStringLiteral("ProbeWindow"));
    ASSERT_FALSE(probe.isNull());
    auto* draw = probe->findChild<QPushButton*>(QStringLiteral("drawButton"));
    ASSERT_NE(draw, nullptr);
    hosttest::PromptDriver driver(input);
    driver.then([this] { window->findChild<QAction*>(QStringLiteral("actionQuit"))->trigger(); });
    QTimer::singleShot(0, draw, [draw] { draw->click(); });
    // The limit goes with the test: left pending, it would end the nested
    // loops of whichever test runs five seconds later.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    limit.start(5000);
    const int code = QApplication::exec();
    EXPECT_EQ(code, 0) << "the program's loop ran on";
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(probe.isNull() || !probe->isVisible()) << "the plug-in's window was left on screen";
    EXPECT_TRUE(spaceEntities(db()).empty());
    EXPECT_EQ(driver.pending(), 0);
}

// A drawing opens fitted to the view the window gives it, not to the size the
// view had before it was shown.
TEST_F(HostWindowTest, DrawingOpensZoomedToItsExtents)
{
    {
        hostsdk::testing::TestLock lock;
        AcDbBlockTableRecordPointer model(db()->modelSpaceId(), AcDb::kForWrite);
        auto* l = new AcDbLine(AcGePoint3d(-200, -100, 0), AcGePoint3d(600, 300, 0));
        ASSERT_EQ(model->appendAcDbEntity(l), Acad::eOk);
        l->close();
    }
    // As the program starts: the window made, the drawing shown, then the
    // window shown at its size.
    dolvihost::HostWindow fresh(nullptr);
    fresh.showCurrentDocument();
    fresh.resize(1200, 900);
    fresh.show();
    waitMs(100);
    dolvihost::DrawingView* v = fresh.view();
    const QRectF visible = QRectF(v->toWorld(QPointF(0, 0)), v->toWorld(QPointF(v->width(), v->height()))).normalized();
    const QRectF extents(QPointF(-200, -100), QPointF(600, 300));
    EXPECT_TRUE(visible.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(extents))
        << visible.x() << "," << visible.y() << " " << visible.width() << "x" << visible.height();
    EXPECT_GT(std::max(extents.width() / visible.width(), extents.height() / visible.height()), 0.8)
        << "the drawing fills the view: " << visible.width() << "x" << visible.height();
    fresh.close();
}

}  // namespace

}  // namespace test_host_window

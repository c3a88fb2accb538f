// Every command the plug-in registers, run as a person runs it: the name typed
// on the command line, its windows' buttons pressed, its prompts answered by
// clicks in the view (a pick, then a window), Enter, keywords typed, Escape
// when it keeps asking; then the drawing is saved and read back by ezdxf.
// A command added later is driven the same way; a window the table below does
// not know is closed.
#include "DxfFile.h"
#include "PluginModule.h"
#include "WidgetActions.h"
#include "drawingbuilders.h"
#include "ezdxf.h"
#include "interactivetestutil.h"
#include "modalwatch.h"

#include <hostsdk/sdk.h>
#include <hostsdk/testing.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include "testpaths.h"

namespace test_interactive_commands {

namespace {

using hosttest::clickAt;
using hostsdk::InputAnswer;
using hostsdk::InputRequest;

// What a person does in a plug-in window before its operation runs.
struct WindowStep {
    const char* widget;
    const char* typed;  // null: a click
};
const std::map<QString, std::vector<WindowStep>> kWindowSteps = {
    {QStringLiteral("BlocksAlign"), {{"HorizontalRbtn", nullptr}, {"DistanceLineEdit", "20"}, {"SubmitBtn", nullptr}}},
    {QStringLiteral("Panels"),
     {{"PatchNameTextBox", "PP1"}, {"PatchConnectorTypeTextBox", "RJ45"}, {"CreatePatchBtn", nullptr}}},
};

constexpr int kAnswersPerCommand = 12;  // then Escape: the command must end

dolvi::fixtures::DeviceFixture device(const QString& sysname, double blockWidth)
{
    dolvi::fixtures::DeviceFixture d;
    d.sysname = sysname;
    d.blockWidth = blockWidth;
    d.inputs = {{"VideoD", "HDMI", "In", 2, false}};
    d.outputs = {{"AudioA", "XLR", "Out", 1, false}};
    return d;
}

class InteractiveCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hostsdk::testing::reset();
        AcApDocument* doc = hostsdk::createDocument(dir.filePath("all.dxf"));
        AcDbDatabase* db = doc->database();
        const std::pair<const char*, AcGePoint3d> placed[] = {
            {"A", AcGePoint3d(0, 0, 0)}, {"B", AcGePoint3d(120, 60, 0)}, {"C", AcGePoint3d(-80, 30, 0)}};
        for (const auto& [name, at] : placed) {
            const auto d = device(name, 16);
            refs[name] = dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(d), at, {{"SYSNAME", d.sysname}});
        }
        hostsdk::setInputSource(&input);
        window = std::make_unique<dolvihost::HostWindow>(&input);
        window->setErrorReporter([this](const QString&, const QString& text) { errors << text; });
        window->resize(1000, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        window->view()->resize(900, 600);
        window->view()->zoomExtents();
        QString error;
        ASSERT_TRUE(module.load(QStringLiteral(DOLVI_BINARY_DIR "/bin/dolvi-acad2025.so"), error)) << error.toStdString();
        ASSERT_TRUE(module.init(error)) << error.toStdString();
        connect();
    }

    void TearDown() override
    {
        QString error;
        module.unload(error);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        input.shutDown();
        window.reset();
        hostsdk::setInputSource(nullptr);
        EXPECT_EQ(hostsdk::testing::checkClean(), QString());
        hostsdk::testing::reset();
    }

    void connect()
    {
        QObject::connect(&input, &hostsdk::InteractiveInput::requestStarted, window.get(),
                         [this] { answer(); }, Qt::QueuedConnection);
        watcher.setInterval(20);
        QObject::connect(&watcher, &QTimer::timeout, window.get(), [this] {
            watchdog();
            handleWindows();
        });
        watcher.start();
    }

    // A prompt of the running command: answered as a person would.
    void answer()
    {
        if (!input.waiting()) return;
        const InputRequest r = input.request();
        auto* view = window->view();
        const QRectF ext = window->scene().extents();
        if (++answers > kAnswersPerCommand) {
            hosttest::key(view, Qt::Key_Escape);
            return;
        }
        switch (r.kind) {
        case InputRequest::Kind::Point:
        case InputRequest::Kind::Corner: clickAt(view, ext.center().x(), ext.bottom() + 10); break;
        case InputRequest::Kind::Selection:
            if (selections == 0) {
                // A pick: a click where the view finds the first device.
                const QPointF at = pointOn(refs["A"]);
                clickAt(view, at.x(), at.y());
            } else if (selections == 1) {
                clickAt(view, ext.left() - 5, ext.bottom() + 5);
                clickAt(view, ext.right() + 5, ext.top() - 5);
            } else {
                hosttest::key(view, Qt::Key_Return, QStringLiteral("\r"));
            }
            ++selections;
            break;
        case InputRequest::Kind::Keyword:
            hosttest::typeLine(window->commandLine(), r.keywords.value(0));
            break;
        case InputRequest::Kind::String: hosttest::typeLine(window->commandLine(), QStringLiteral("T1")); break;
        case InputRequest::Kind::Integer:
        case InputRequest::Kind::Real: hosttest::typeLine(window->commandLine(), QStringLiteral("1")); break;
        case InputRequest::Kind::DragSample:
            if (drags++ < 2) hosttest::moveTo(view, ext.center().x() + drags, ext.bottom() + 20);
            else clickAt(view, ext.center().x(), ext.bottom() + 20);
            break;
        }
    }

    // A point of the view that picks the entity (searched on a grid over its box).
    QPointF pointOn(AcDbObjectId id)
    {
        window->scene().update();
        const dolvihost::Drawable* d = window->scene().drawable(id);
        if (!d) return {};
        const double tol = 2 / window->view()->pixelsPerUnit();
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j) {
                const QPointF p(d->bounds.left() + d->bounds.width() * i / 40, d->bounds.top() + d->bounds.height() * j / 40);
                if (window->scene().hitTest(p, tol) == id) return p;
            }
        ADD_FAILURE() << "no point of the view picks the entity";
        return d->bounds.center();
    }

    // A prompt left waiting (a click that answered nothing) ends with Escape
    // and fails the test rather than hanging it.
    void watchdog()
    {
        if (!input.waiting()) {
            waitingSince.invalidate();
            return;
        }
        if (!waitingSince.isValid()) waitingSince.start();
        if (waitingSince.elapsed() > 5000) {
            ADD_FAILURE() << "the " << input.request().describe().toStdString() << " was left waiting";
            waitingSince.invalidate();
            input.answer(InputAnswer::escape());
        }
    }

    // A window of the plug-in that appeared: its steps, then closed when it
    // shows again with no prompt waiting; a window without steps is closed.
    void handleWindows()
    {
        if (busy || input.waiting()) return;
        busy = true;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w == window.get() || w->objectName().isEmpty() || w->inherits("QMenu")) continue;
            const QString name = w->objectName();
            auto steps = kWindowSteps.find(name);
            if (steps == kWindowSteps.end() || stepsDone.count(w)) {
                if (auto* dlg = qobject_cast<QDialog*>(w)) dlg->reject();
                else w->close();
                continue;
            }
            stepsDone.insert(w);
            for (const WindowStep& step : steps->second) {
                const QString e = step.typed ? dolvihost::widgets::typeText(name, step.widget, step.typed)
                                             : dolvihost::widgets::click(name, step.widget);
                EXPECT_EQ(e, QString()) << name.toStdString() << " " << step.widget;
            }
        }
        busy = false;
    }

    bool pluginWindowOpen() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != window.get() && !w->objectName().isEmpty() && !w->inherits("QMenu")) return true;
        return false;
    }

    // Runs one command by its typed name and waits until its windows are done.
    void run(const QString& name)
    {
        answers = selections = drags = 0;
        hosttest::typeLine(window->commandLine(), name);
        QElapsedTimer t;
        t.start();
        while ((pluginWindowOpen() || input.waiting() || busy) && t.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_FALSE(pluginWindowOpen()) << name.toStdString() << ": a window stayed open";
        EXPECT_FALSE(input.waiting()) << name.toStdString() << ": a prompt still waits";
        EXPECT_EQ(hostsdk::testing::checkClean(), QString()) << name.toStdString();
    }

    QTemporaryDir dir;
    hostsdk::InteractiveInput input;
    std::unique_ptr<dolvihost::HostWindow> window;
    dolvihost::PluginModule module;
    std::map<QString, AcDbObjectId> refs;
    QTimer watcher;
    std::set<QWidget*> stepsDone;
    QStringList errors;
    int answers = 0, selections = 0, drags = 0;
    QElapsedTimer waitingSince;
    dolvi::fixtures::ModalWatcher boxes;  // message boxes of the operations, recorded and closed
    bool busy = false;
};

// The insertion points of the drawing's block references by handle, as ezdxf reads them.
QJsonObject insertsByEzdxf(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import ezdxf, json, sys\n"
                            "doc = ezdxf.readfile(sys.argv[1])\n"
                            "print(json.dumps({e.dxf.handle: list(e.dxf.insert)[:2] for e in doc.modelspace().query('INSERT')}))\n"),
             file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

TEST_F(InteractiveCommandsTest, EveryRegisteredCommandRunsFromTheCommandLineAndTheDrawingSaves)
{
    const QStringList names = dolvihost::CommandLine::completions(QString());
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        run(name);
    }
    EXPECT_EQ(window->commandLine()->history(), names);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // What the commands did is what is saved.
    std::map<QString, AcGePoint3d> positions;
    for (const auto& [name, id] : refs) {
        AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
        ASSERT_EQ(ref.openStatus(), Acad::eOk);
        positions[name] = ref->position();
    }
    if (names.contains(QStringLiteral("DOLVIBlocksAlign"))) {
        EXPECT_FALSE(positions["B"].isEqualTo(AcGePoint3d(120, 60, 0))) << "the alignment moved B";
    }
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.texts().join('\n').toStdString();
    ASSERT_EQ(window->saveDrawing(), QString());
    const QJsonObject inserts = insertsByEzdxf(dir.filePath("all.dxf"));
    ASSERT_FALSE(inserts.isEmpty()) << "ezdxf cannot read the saved drawing";
    EXPECT_GE(inserts.size(), 3) << "the devices and what the commands added";
    if (names.contains(QStringLiteral("CreatePanel"))) {
        EXPECT_GT(inserts.size(), 3) << "the patch panel placed by its drag";
    }
    for (const auto& [name, id] : refs) {
        const QJsonArray at = inserts.value(QString::number(id.handle().value(), 16).toUpper()).toArray();
        ASSERT_EQ(at.size(), 2) << name.toStdString();
        EXPECT_NEAR(at[0].toDouble(), positions[name].x, 1e-9) << name.toStdString();
        EXPECT_NEAR(at[1].toDouble(), positions[name].y, 1e-9) << name.toStdString();
    }
}

// ---------------------------------------------------------------- typos at a marking pass

// A person marking a cable types at a pass's prompt what is no point (a
// word, a blank for the comma): the command line says what the prompt takes
// and the pass goes on; the windows around the connectors and Enter then mark
// the cable. Before, the typo ended the side as Enter does, without a word.
TEST(TypedAnswersOfAMarking, ATypoAtAPassAsksAgainAndTheCableIsMarked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    hostsdk::testing::reset();
    AcDbDatabase* db = hostsdk::createDocument(dir.filePath("marked.dxf"))->database();
    // A's output stub ends at (22,-6); B's first input stub at (98,54).
    dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(device("A", 16)), AcGePoint3d(0, 0, 0), {{"SYSNAME", "A"}});
    dolvi::fixtures::placeBlock(db, dolvi::fixtures::deviceBlock(device("B", 16)), AcGePoint3d(120, 60, 0), {{"SYSNAME", "B"}});
    hostsdk::InteractiveInput input;
    hostsdk::setInputSource(&input);
    {
        dolvihost::HostWindow window(&input);
        QStringList errors;
        window.setErrorReporter([&](const QString&, const QString& text) { errors << text; });
        window.resize(1000, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        window.view()->resize(900, 600);
        window.view()->zoomExtents();
        dolvihost::PluginModule module;
        QString error;
        ASSERT_TRUE(module.load(QStringLiteral(DOLVI_BINARY_DIR "/bin/dolvi-acad2025.so"), error)) << error.toStdString();
        ASSERT_TRUE(module.init(error)) << error.toStdString();

        hosttest::typeLine(window.commandLine(), QStringLiteral("MarkCables"));
        QElapsedTimer t;
        t.start();
        while (!dolvihost::widgets::windowShown(QStringLiteral("MarkCables")) && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(dolvihost::widgets::typeText("MarkCables", "FirstPart_TextBox_2", "C"), QString());
        ASSERT_EQ(dolvihost::widgets::click("MarkCables", "GetFirstAvailbaleButton_2"), QString());

        hostsdk::testing::CapturedInputFailures failures;
        auto* view = window.view();
        int askedAgain = 0;
        auto typo = [&](const char* text) {
            hosttest::typeLine(window.commandLine(), QString::fromUtf8(text));
            if (input.waiting()) ++askedAgain;
        };
        hosttest::PromptDriver driver(input);
        driver.then([&] { typo("abc"); clickAt(view, 20, -8); })
            .then([&] { clickAt(view, 24, -4); })
            .then([&] { hosttest::key(view, Qt::Key_Return, QStringLiteral("\r")); })
            .then([&] { typo("97 52"); clickAt(view, 97, 52); })
            .then([&] { clickAt(view, 99, 56); })
            .then([&] { hosttest::key(view, Qt::Key_Return, QStringLiteral("\r")); });
        hostsdk::clearTranscript();
        ASSERT_EQ(dolvihost::widgets::click("MarkCables", "OK_BTN_2"), QString());
        EXPECT_EQ(driver.pending(), 0);
        EXPECT_EQ(driver.unexpected(), 0);
        EXPECT_EQ(askedAgain, 2);
        EXPECT_TRUE(failures.messages().isEmpty()) << failures.messages().join('\n').toStdString();
        EXPECT_EQ(hostsdk::transcript().split('\n').count(QStringLiteral("Point or option keyword required.")), 2)
            << hostsdk::transcript().toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        if (QWidget* marking = dolvihost::widgets::findWindow(QStringLiteral("MarkCables"))) marking->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(window.saveDrawing(), QString());
        module.unload(error);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        input.shutDown();
    }
    hostsdk::setInputSource(nullptr);
    EXPECT_EQ(hostsdk::testing::checkClean(), QString());
    hostsdk::testing::reset();

    QString problem;
    const QJsonObject doc = dolvi::fixtures::inspectWithEzdxf(dir.filePath("marked.dxf"), problem);
    ASSERT_FALSE(doc.isEmpty()) << problem.toStdString();
    QStringList numbers, records;
    for (const auto& v : doc["modelspace"].toArray()) {
        const QJsonObject e = v.toObject();
        const QJsonArray record = e["xdata"].toObject()["KUVOMarkCablesReport"].toArray();
        if (e["type"] != "MTEXT" || record.isEmpty()) continue;
        // The items: the number, the output end, the input end.
        auto sysname = [&](int item) { return record.at(item).toArray().at(1).toString().section('|', 0, 0); };
        numbers << e["text"].toString();
        records << sysname(1) + ">" + sysname(2);
    }
    EXPECT_EQ(numbers, QStringList({"C1", "C1"})) << "the cable's number at both ends";
    EXPECT_EQ(records, QStringList({"A>B", "A>B"})) << "from A's output to B's input";
}

}  // namespace

}  // namespace test_interactive_commands

// The command guard turns whatever a command body throws into an error box.
#include "core/CommandGuard.h"
#include "modalwatch.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include "testpaths.h"

#include <stdexcept>

namespace test_command_guard {

namespace {

using dolvi::fixtures::ModalWatcher;
using dolvi::fixtures::ShownBox;

struct GuardCase {
    const char* name;
    std::function<void()> body;
    const char* text;
};

class GuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardTest, ShowsTheMessageAndSwallowsTheException)
{
    ModalWatcher closer;

    EXPECT_NO_THROW(SafeExecute(QStringLiteral("KUVO"), GetParam().body));

    ASSERT_EQ(closer.boxes.size(), 1u);
    const ShownBox& box = closer.boxes.front();
    EXPECT_EQ(box.title, QStringLiteral("KUVO Error"));
    EXPECT_EQ(box.text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(box.buttons, int(QMessageBox::Ok));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
}

INSTANTIATE_TEST_SUITE_P(
    Throws, GuardTest,
    ::testing::Values(
        GuardCase{"StdException", [] { throw std::runtime_error("No active document."); },
                  "Exception:\nNo active document."},
        GuardCase{"EmptyMessage", [] { throw std::runtime_error(""); }, "Exception:\n"},
        GuardCase{"Utf8Message", [] { throw std::logic_error("Gerät \xE2\x80\x94 fehlt"); },
                  "Exception:\nGer\xC3\xA4t \xE2\x80\x94 fehlt"},
        GuardCase{"Integer", [] { throw 42; }, "Unknown exception occurred."},
        GuardCase{"CString", [] { throw "text"; }, "Unknown exception occurred."}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST(GuardTest, NormalBodyShowsNothing)
{
    bool ran = false;
    SafeExecute(QStringLiteral("DrawRack"), [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A window-opening body: parented to the active window, deleted on close, a new
// window per run, and a throwing constructor reaches the guard.
class ThrowingWindow : public QWidget {
public:
    explicit ThrowingWindow(QWidget* parent) : QWidget(parent) { throw std::runtime_error("cannot open"); }
};

TEST(GuardTest, WindowOpeningBodies)
{
    QWidget host;
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_EQ(GetAcadMainWindow(), &host);

    QWidget* first = nullptr;
    QWidget* second = nullptr;
    SafeExecute(QStringLiteral("CreatePanel"), [&] { first = OpenCommandWindow<QWidget>(); });
    SafeExecute(QStringLiteral("CreatePanel"), [&] { second = OpenCommandWindow<QWidget>(); });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->parentWidget(), &host);
    EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(first->isVisible());

    QPointer<QWidget> closed = first;
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(second->isVisible());

    ModalWatcher closer;
    SafeExecute(QStringLiteral("MarkCables"), [] { OpenCommandWindow<ThrowingWindow>(); });
    ASSERT_EQ(closer.boxes.size(), 1u);
    const ShownBox& box = closer.boxes.front();
    EXPECT_EQ(box.title, QStringLiteral("MarkCables Error"));
    EXPECT_EQ(box.text, QStringLiteral("Exception:\ncannot open"));
    EXPECT_EQ(box.parent, &host);
    CommandWindows::CloseAll();
}

// A window's button hides the window while the operation runs and shows it
// again however the operation ends, a throw included.
TEST(GuardTest, HiddenWhileTheOperationRuns)
{
    QWidget window;
    window.show();
    bool hiddenMeanwhile = false;
    SafeExecuteHidden(&window, QStringLiteral("DrawRack"), [&] { hiddenMeanwhile = !window.isVisible(); });
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(window.isVisible());

    ModalWatcher closer;
    hiddenMeanwhile = false;
    SafeExecuteHidden(&window, QStringLiteral("DrawRack"), [&] {
        hiddenMeanwhile = !window.isVisible();
        throw std::runtime_error("cancelled");
    });
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes.front().title, QStringLiteral("DrawRack Error"));
}

// A window closed while one of its slots waits in a dialog (or while any
// plug-in code waits in an operation) stays until the slot has returned, then
// closes; before, it was deleted under the slot.
struct BusyCase {
    const char* name;
    bool underGuard;  // the slot runs its dialog inside SafeExecute
};

class BusyClose : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BusyClose, WindowClosedDuringItsDialogStaysUntilTheSlotReturns)
{
    QWidget host;
    host.show();
    QApplication::setActiveWindow(&host);
    QPointer<QWidget> window;
    SafeExecute(QStringLiteral("CreatePanel"), [&] { window = OpenCommandWindow<QWidget>(); });
    ASSERT_FALSE(window.isNull());

    bool aliveAfterDialog = false;
    bool hiddenAfterDialog = false;
    auto slot = [&] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Export"), QStringLiteral("Replace?"),
                        QMessageBox::Yes | QMessageBox::No, window.data());
        QTimer::singleShot(0, [&] {
            window->close();
            // What a nested loop does with deferred deletions (a wait step).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            box.done(QMessageBox::Yes);
        });
        box.exec();
        aliveAfterDialog = !window.isNull();
        hiddenAfterDialog = aliveAfterDialog && !window->isVisible();
    };
    if (GetParam().underGuard)
        SafeExecute(QStringLiteral("CreatePanel"), slot);
    else
        slot();
    EXPECT_TRUE(aliveAfterDialog) << "deleted under its own slot";
    EXPECT_FALSE(hiddenAfterDialog) << "the close waits for the slot to return";
    EXPECT_TRUE(CommandWindows::ClosePending(window.data()));

    QElapsedTimer t;
    t.start();
    while (!window.isNull() && t.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(window.isNull()) << "closed once the slot returned";
    CommandWindows::CloseAll();
}

INSTANTIATE_TEST_SUITE_P(Slots, BusyClose,
                         ::testing::Values(BusyCase{"DialogInsideTheGuard", true},
                                           BusyCase{"DialogStraightFromTheSlot", false}),
                         [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

// Closing an idle window is not delayed, and a window hidden for an operation
// that the user closed meanwhile is not shown again.
TEST(BusyClose, IdleWindowClosesAtOnceAndAClosedHiddenOneStaysHidden)
{
    QPointer<QWidget> idle = OpenCommandWindow<QWidget>();
    idle->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(idle.isNull());

    QPointer<QWidget> window = OpenCommandWindow<QWidget>();
    bool shownAfter = true;
    {
        SafeExecuteHidden(window.data(), QStringLiteral("DrawRack"), [&] { window->close(); });
        shownAfter = !window.isNull() && window->isVisible();
    }
    EXPECT_FALSE(shownAfter);
    CommandWindows::CloseAll();
    EXPECT_TRUE(window.isNull());
}

// Every slot of a window (on_..._clicked and the like) that reaches the drawing
// facades runs them under the command guard, so that an exception becomes the
// error box instead of leaving through Qt's event loop.
TEST(GuardCoverage, EveryWindowSlotThatReachesAFacadeRunsUnderTheGuard)
{
    const QString gui = QStringLiteral(DOLVI_SOURCE_DIR "/src/GUI");
    const QRegularExpression slotStart(QStringLiteral(R"(^\w[\w:<>, ]*\b(\w+)::(on_\w+)\(.*$)"));
    QStringList unguarded;
    int slotsSeen = 0;
    QDirIterator it(gui, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("/autocad_")) || path.contains(QStringLiteral("/SqliteMethods/")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = slotStart.match(lines[i]);
            if (!m.hasMatch())
                continue;
            // The body: from the first brace to the one that closes it.
            QString body;
            int depth = 0;
            bool opened = false;
            for (int j = i; j < lines.size(); ++j) {
                body += lines[j] + '\n';
                depth += int(lines[j].count('{')) - int(lines[j].count('}'));
                opened = opened || lines[j].contains('{');
                if (opened && depth <= 0)
                    break;
            }
            ++slotsSeen;
            const bool reachesFacade = body.contains(QStringLiteral("AutoCAD_Create::")) ||
                                       body.contains(QStringLiteral("AutoCAD_Get::"));
            if (reachesFacade && !body.contains(QStringLiteral("SafeExecute")))
                unguarded << m.captured(1) + "::" + m.captured(2);
        }
    }
    EXPECT_GT(slotsSeen, 20) << "the scan found the windows' slots";
    EXPECT_TRUE(unguarded.isEmpty()) << unguarded.join(", ").toStdString();
}

}  // namespace

}  // namespace test_command_guard

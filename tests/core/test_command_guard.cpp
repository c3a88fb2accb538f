// The command guard turns whatever a command body throws into an error box.
#include "core/CommandGuard.h"
#include "modalwatch.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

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

}  // namespace

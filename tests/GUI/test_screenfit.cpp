// A window the plug-in opens fits the screen it opens on by itself, with no
// host window around it: one whose minimum size is larger than the screen
// shows its contents in a scroll area, each control at its size and place,
// and is no larger than the screen; one that fits is left as it is.
#include "core/CommandGuard.h"
#include "core/CommandTable.h"
#include "demolibrary.h"
#include "drawingbuilders.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <ostream>

namespace test_screenfit {

namespace {

struct FitCase {
    const char* name;
    const char* command;
    const char* window;   // its object name
    QSize minimum;        // the window's own minimum size
    bool scrolls;         // larger than the offscreen platform's 800x800 screen
    const char* lowest;   // a control low in the window, reached by scrolling (or none)
    QRect at;             // where that control lies in its parent, when fixed
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

const FitCase kFitCases[] = {
    {"KuvoTallerThanTheScreenScrolls", "KUVO", "KUVO", {860, 810}, true, "ChangeConnectorsBtn", {90, 710, 60, 60}},
    // As wide as the screen, but not with its frame.
    {"MarkCablesWiderWithItsFrameScrolls", "MarkCables", "MarkCables", {800, 530}, true, nullptr, {}},
    {"PanelsFitsAndStaysAsItIs", "CreatePanel", "Panels", {530, 735}, false, nullptr, {}},
};

QWidget* ShownWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

class WindowOnTheScreen : public dolvi::fixtures::BlankDrawingTest, public ::testing::WithParamInterface<FitCase> {
protected:
    void SetUp() override
    {
        BlankDrawingTest::SetUp();
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
        initApp();
    }
    void TearDown() override
    {
        unloadApp();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BlankDrawingTest::TearDown();
    }
};

TEST_P(WindowOnTheScreen, ScrollsOnlyWhenLargerThanTheScreen)
{
    const FitCase& c = GetParam();
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(800, 800)) << "the cases are sized for the offscreen platform's screen";
    ASSERT_EQ(GetAcadMainWindow(), nullptr) << "no host window is involved";
    ASSERT_TRUE(hostsdk::testing::runCommand(c.command));
    QWidget* window = ShownWindow(QString::fromUtf8(c.window));
    ASSERT_NE(window, nullptr);
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("ScreenFitScrollArea"));
    if (!c.scrolls) {
        EXPECT_EQ(scroll, nullptr) << "a window that fits the screen scrolls";
        EXPECT_EQ(window->minimumSize(), c.minimum);
        EXPECT_EQ(window->size(), c.minimum);
        return;
    }
    ASSERT_NE(scroll, nullptr) << c.window << " does not scroll";
    EXPECT_EQ(window->screen()->availableGeometry(), area);
    // Where it goes is the host's business; its size, frame included, is the window's.
    const QSize frame = window->frameGeometry().size();
    EXPECT_TRUE(frame.width() <= area.width() && frame.height() <= area.height())
        << frame.width() << "x" << frame.height();
    ASSERT_NE(scroll->widget(), nullptr);
    const QSize chrome = window->size() - scroll->size();  // menu and status bars
    EXPECT_GE(scroll->widget()->width(), c.minimum.width() - chrome.width()) << "the contents were squeezed";
    EXPECT_GE(scroll->widget()->height(), c.minimum.height() - chrome.height()) << "the contents were squeezed";
    if (c.lowest == nullptr) return;
    auto* lowest = window->findChild<QWidget*>(QString::fromUtf8(c.lowest));
    ASSERT_NE(lowest, nullptr);
    ASSERT_TRUE(scroll->widget()->isAncestorOf(lowest));
    if (!c.at.isNull()) {
        EXPECT_EQ(lowest->geometry(), c.at);
    }
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    scroll->ensureWidgetVisible(lowest, 0, 0);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the control was in sight without scrolling";
    const QRect seen(lowest->mapTo(scroll->viewport(), QPoint(0, 0)), lowest->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(seen)) << "the control is not reached by scrolling";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowOnTheScreen, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_screenfit

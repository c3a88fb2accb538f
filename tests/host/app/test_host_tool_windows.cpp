// The plug-in's windows belong to the host's main window, whichever window was
// active before: the host makes its main window the active one before each
// command (a script's command, a line a window sends), so that a window
// closing never takes another command's window with it; and under X11 the
// window manager is told that such a window stays over the main window.
#include "HostWindow.h"
#include "PluginModule.h"
#include "Script.h"
#include "ScriptRunner.h"
#include "WidgetActions.h"
#include "demolibrary.h"
#include "hosttestutil.h"
#include "inprocessscript.h"

#include <hostsdk/host.h>
#include <hostsdk/sdk.h>
#include <hostsdk/testing.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <ostream>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include "testpaths.h"

namespace test_host_tool_windows {

namespace {

using hosttest::Display;

// The top-level window of that object name that is shown, or null.
QWidget* shownWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

// A script run in-process, as dolvi-host runs one: the main window shown and
// active, the plug-in loaded.
class ToolWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
        hostsdk::testing::reset();
        hostsdk::createDocument(dir.filePath("d.dxf"));
        window = std::make_unique<dolvihost::HostWindow>(nullptr);
        window->show();
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(window.get());
        QT_WARNING_POP
        QString error;
        ASSERT_TRUE(module.load(QStringLiteral(DOLVI_BINARY_DIR "/bin/dolvi-acad2025.so"), error)) << error.toStdString();
        ASSERT_TRUE(module.init(error)) << error.toStdString();
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        hostsdk::closeAllDocuments();
        window->showCurrentDocument();
        QString error;
        module.unload(error);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        hostsdk::testing::reset();
    }

    ::testing::AssertionResult RunSteps(const QString& text)
    {
        const QString failure = hosttest::runScriptInProcess(text);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!failure.isEmpty()) return ::testing::AssertionFailure() << failure.toStdString();
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir dir;
    std::unique_ptr<dolvihost::HostWindow> window;
    dolvihost::PluginModule module;
};

struct TwoWindowsCase {
    const char* name;
    const char* firstCommand;
    const char* first;  // its window, closed at the end
    const char* secondCommand;
    const char* second;  // its window, which stays
};

void PrintTo(const TwoWindowsCase& c, std::ostream* os) { *os << c.name; }

const TwoWindowsCase kTwoWindows[] = {
    {"MarkCablesOverTheRackWindow", "DrawRack", "Racks", "MarkCables", "MarkCables"},
    {"RackWindowOverMarkCables", "MarkCables", "MarkCables", "DrawRack", "Racks"},
};

class CommandWhileAnotherWindowIsActive : public ToolWindows, public ::testing::WithParamInterface<TwoWindowsCase> {};

// A window shown in a script run becomes the active window; the command
// started next still parents its window to the main window, and closing the
// first window leaves the second one shown.
TEST_P(CommandWhileAnotherWindowIsActive, ItsWindowBelongsToTheMainWindowAndOutlivesTheOther)
{
    const TwoWindowsCase& c = GetParam();
    ASSERT_TRUE(RunSteps(QStringLiteral("command %1\nwait shown %2\ncommand %3\nwait shown %4\nclose %2\nwait closed %2\n")
                             .arg(c.firstCommand, c.first, c.secondCommand, c.second)));
    QWidget* stays = shownWindow(QString::fromUtf8(c.second));
    ASSERT_NE(stays, nullptr) << c.second << " went with " << c.first;
    EXPECT_EQ(stays->parentWidget(), window.get());
}

INSTANTIATE_TEST_SUITE_P(Windows, CommandWhileAnotherWindowIsActive, ::testing::ValuesIn(kTwoWindows),
                         [](const auto& info) { return std::string(info.param.name); });

// "Fill Rack" closes the rack window and sends FILLRACK: the fill window it
// opens belongs to the main window, not to the closed one or to none.
TEST_F(ToolWindows, FillWindowSentByTheRackWindowBelongsToTheMainWindow)
{
    ASSERT_TRUE(RunSteps(QStringLiteral("command DrawRack\n"
                                        "wait shown Racks\n"
                                        "tab Racks tabWidget \"Rack Elevations\"\n"
                                        "click Racks FillRackBtn\n"
                                        "wait closed Racks\n"
                                        "wait shown FillRack\n")));
    QWidget* fill = shownWindow(QStringLiteral("FillRack"));
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->parentWidget(), window.get());
}

// KUVO is taller than the screen (the offscreen one is 800x600): it opens no
// larger than the screen with its contents in a scroll area, each control at
// its size and place, and a control low in it is scrolled into sight before
// a script's step uses it, as a person scrolls.
TEST_F(ToolWindows, KuvoTallerThanTheScreenScrollsToItsBottomRow)
{
    ASSERT_TRUE(RunSteps(QStringLiteral("command KUVO\nwait shown KUVO\n")));
    QWidget* kuvo = shownWindow(QStringLiteral("KUVO"));
    ASSERT_NE(kuvo, nullptr);
    const QRect area = kuvo->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(kuvo->frameGeometry()))
        << kuvo->frameGeometry().width() << "x" << kuvo->frameGeometry().height();
    auto* scroll = kuvo->findChild<QScrollArea*>(QStringLiteral("ScreenFitScrollArea"));
    ASSERT_NE(scroll, nullptr) << "KUVO does not scroll";
    auto* button = kuvo->findChild<QWidget*>(QStringLiteral("ChangeConnectorsBtn"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(60, 60));
    EXPECT_EQ(button->geometry().topLeft(), QPoint(90, 710));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    // Its command hides KUVO and asks for a device block: Escape ends it.
    ASSERT_TRUE(RunSteps(QStringLiteral("click KUVO ChangeFiltersBtn\nescape\nwait 300\n")));
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the button was not scrolled into sight";
    auto* pressed = kuvo->findChild<QWidget*>(QStringLiteral("ChangeFiltersBtn"));
    ASSERT_NE(pressed, nullptr);
    const QRect seen(pressed->mapTo(scroll->viewport(), QPoint(0, 0)), pressed->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(seen));
}

// A script's window at a prompt for one object by a pick fails the run as it
// always did: only the window's clicks are refused there.
TEST(ScriptAtASinglePick, AWindowFailsTheRunWithTheMisfit)
{
    hostsdk::testing::reset();
    QTemporaryDir dir;
    hostsdk::createDocument(dir.filePath("d.dxf"));
    const dolvihost::ParsedScript script = dolvihost::parseScript(QStringLiteral("window 0,0 5,5\n"));
    ASSERT_TRUE(script.ok()) << script.error.toStdString();
    QString failure;
    {
        dolvihost::ScriptRunner runner(script.steps, {});
        runner.start();
        const ACHAR* prompts[] = {L"\nSelect a block reference", L""};
        ads_name ss = {0, 0};
        EXPECT_EQ(acedSSGet(L"_+.:S:$", prompts, nullptr, nullptr, ss), RTCAN);
        failure = runner.failure();
    }
    EXPECT_TRUE(failure.startsWith(QStringLiteral("line 1: the window "))) << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(
        QStringLiteral("does not answer the selection prompt \"\\nSelect a block reference\" (mode \"_+.:S:$\")")))
        << failure.toStdString();
    hostsdk::testing::reset();
}

// ---------------------------------------------------------------- the window manager's hint

// Reads the X server of `display` as a window manager would: the top-level
// windows by title, and a window's WM_TRANSIENT_FOR.
class XReader {
public:
    explicit XReader(const QString& display)
    {
        conn_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(conn_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const char name[] = "_NET_WM_NAME";
        if (xcb_intern_atom_reply_t* r =
                xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 1, sizeof name - 1, name), nullptr)) {
            netWmName_ = r->atom;
            free(r);
        }
    }
    ~XReader() { xcb_disconnect(conn_); }
    XReader(const XReader&) = delete;
    XReader& operator=(const XReader&) = delete;
    bool ok() const { return root_ != 0; }

    // The window whose WM_NAME begins with `title`, searched below the root; 0 when none.
    xcb_window_t find(const QByteArray& title) const { return findBelow(root_, title, 0); }

    // The window a window's WM_TRANSIENT_FOR names; 0 when it names none.
    xcb_window_t transientFor(xcb_window_t w) const
    {
        const QByteArray v = property(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        if (v.size() < 4) return 0;
        xcb_window_t out = 0;
        memcpy(&out, v.constData(), 4);
        return out;
    }

    // The flags of a window's WM_NORMAL_HINTS (USPosition 1, PPosition 4: the
    // program asks for its place); 0 without the property.
    quint32 normalHintsFlags(xcb_window_t w) const
    {
        const QByteArray v = property(w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
        if (v.size() < 4) return 0;
        quint32 flags = 0;
        memcpy(&flags, v.constData(), 4);
        return flags;
    }

    // A window's place and size on the screen (its parent may be a window
    // manager's frame); empty while it is not shown.
    QRect geometry(xcb_window_t w) const
    {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        if (!viewable) return {};
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr);
        if (!g) return {};
        QRect out(0, 0, g->width, g->height);
        free(g);
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(conn_, xcb_translate_coordinates(conn_, w, root_, 0, 0), nullptr);
        if (!t) return {};
        out.moveTo(t->dst_x, t->dst_y);
        free(t);
        return out;
    }

    // True once a window manager runs on the display (it names itself on
    // the root window, as EWMH asks).
    bool managed() const
    {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 1, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = r ? r->atom : 0;
        free(r);
        return atom && property(root_, atom, XCB_ATOM_WINDOW).size() >= 4;
    }

    // A shown top-level window as a person sees it: its title and where its
    // frame (title bar included) lies; without a window manager the frame is
    // the window itself.
    struct Framed {
        xcb_window_t client = 0;
        QString title;
        QRect frame;
    };

    // Every shown window a window manager manages (menus and other windows
    // that bypass it are left out).
    std::vector<Framed> framedWindows() const
    {
        std::vector<Framed> out;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr);
        if (!tree) return out;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, kids[i]), nullptr);
            const bool managedTopLevel = a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect;
            free(a);
            if (!managedTopLevel) continue;
            Framed f;
            f.client = namedBelow(kids[i], 0, f.title);
            if (!f.client) continue;
            f.frame = geometry(kids[i]);
            if (!f.frame.isEmpty()) out.push_back(f);
        }
        free(tree);
        return out;
    }

private:
    // The window at or below `at` that has a title (the client inside a
    // window manager's frame); 0 when none.
    xcb_window_t namedBelow(xcb_window_t at, int depth, QString& title) const
    {
        QByteArray name = netWmName_ ? property(at, netWmName_, XCB_ATOM_ANY) : QByteArray();
        if (name.isEmpty()) name = property(at, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
        if (!name.isEmpty()) {
            title = QString::fromUtf8(name);
            return at;
        }
        if (depth > 3) return 0;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, at), nullptr);
        if (!tree) return 0;
        xcb_window_t found = 0;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) found = namedBelow(kids[i], depth + 1, title);
        free(tree);
        return found;
    }

    QByteArray property(xcb_window_t w, xcb_atom_t atom, xcb_atom_t type) const
    {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, w, atom, type, 0, 1024), nullptr);
        if (!r) return {};
        const QByteArray out(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        free(r);
        return out;
    }

    xcb_window_t findBelow(xcb_window_t at, const QByteArray& title, int depth) const
    {
        if (depth > 3) return 0;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, at), nullptr);
        if (!tree) return 0;
        xcb_window_t found = 0;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            const bool named = property(kids[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY).startsWith(title) ||
                               (netWmName_ && property(kids[i], netWmName_, XCB_ATOM_ANY).startsWith(title));
            if (named) found = kids[i];
            else found = findBelow(kids[i], title, depth + 1);
        }
        free(tree);
        return found;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t netWmName_ = 0;
};

// A virtual display, up to three tries; its name is empty when none started.
std::unique_ptr<hosttest::VirtualDisplay> StartVirtualDisplay()
{
    std::unique_ptr<hosttest::VirtualDisplay> screen;
    for (int attempt = 0; attempt < 3 && (!screen || screen->name().isEmpty()); ++attempt)
        screen = std::make_unique<hosttest::VirtualDisplay>();
    return screen;
}

// Starts the host under X11 on the display, in the folder, with the arguments.
void StartHostOn(QProcess& host, const QString& display, const QTemporaryDir& dir, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("XAUTHORITY"));
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(dir.path());
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(DOLVI_HOST_BIN), args);
}

// Under X11 the window manager learns that Mark Cables stays over the host's
// window (its WM_TRANSIENT_FOR names it), also when it is shown again.
TEST(ToolWindowsUnderX11, MarkCablesIsTransientForTheHostWindow)
{
    ASSERT_TRUE(hosttest::haveXvfb()) << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
    ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = hosttest::writeFile(dir, QStringLiteral("s.script"),
                                               QStringLiteral("command MarkCables\n"
                                                              "wait shown MarkCables\n"
                                                              "wait 3000\n"
                                                              "close MarkCables\n"
                                                              "wait closed MarkCables\n"));
    const std::unique_ptr<hosttest::VirtualDisplay> screen = StartVirtualDisplay();
    ASSERT_FALSE(screen->name().isEmpty()) << "Xvfb failed to start: " << screen->errors().toStdString();

    QProcess host;
    StartHostOn(host, screen->name(), dir,
                {QStringLiteral("--new"), QStringLiteral("d.dxf"), QStringLiteral("--script"), script});
    ASSERT_TRUE(host.waitForStarted(10000));

    XReader x(screen->name());
    ASSERT_TRUE(x.ok());
    xcb_window_t tool = 0, main = 0, transient = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && host.state() == QProcess::Running) {
        // What was seen last while the host ran (the windows go when it ends).
        if (const xcb_window_t w = x.find("DOLVI. Mark Cables")) tool = w;
        if (const xcb_window_t w = x.find("dolvi-host - ")) main = w;
        if (tool && main) transient = x.transientFor(tool);
        if (tool && main && transient == main) break;
        QThread::msleep(50);
    }
    EXPECT_NE(tool, 0u) << "no window \"DOLVI. Mark Cables\"";
    EXPECT_NE(main, 0u) << "no host window";
    EXPECT_EQ(transient, main) << "WM_TRANSIENT_FOR of Mark Cables";
    ASSERT_TRUE(host.waitForFinished(30000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAll().toStdString();
}

// A tool window opens wholly on the screen wherever the main window stands.
// Here the main window stands low on the screen (Qt's -geometry asks for it
// partly below the screen; it is kept on the screen, at its bottom edge). A window
// manager places a window that asks for no place of its own where it likes:
// centred over the main window, the Racks window reached below the screen's
// bottom edge. Now the window asks for its place (WM_NORMAL_HINTS), centred
// over the main window and moved up onto the screen.
TEST(ToolWindowsUnderX11, RacksOpensWhollyOnTheScreen)
{
    ASSERT_TRUE(hosttest::haveXvfb()) << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
    ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = hosttest::writeFile(dir, QStringLiteral("s.script"),
                                               QStringLiteral("command DrawRack\n"
                                                              "wait shown Racks\n"
                                                              "wait 2000\n"
                                                              "close Racks\n"
                                                              "wait closed Racks\n"));
    const std::unique_ptr<hosttest::VirtualDisplay> screen = StartVirtualDisplay();
    ASSERT_FALSE(screen->name().isEmpty()) << "Xvfb failed to start: " << screen->errors().toStdString();
    const QRect screenArea(0, 0, 1280, 1024);  // the virtual display's

    QProcess host;
    StartHostOn(host, screen->name(), dir,
                {QStringLiteral("-geometry"), QStringLiteral("1000x750+100+600"), QStringLiteral("--new"),
                 QStringLiteral("d.dxf"), QStringLiteral("--script"), script});
    ASSERT_TRUE(host.waitForStarted(10000));

    XReader x(screen->name());
    ASSERT_TRUE(x.ok());
    QRect racks, main;
    quint32 hints = 0;
    QElapsedTimer t;
    t.start();
    // What was seen last while the windows were shown (they go when the host ends).
    while (t.elapsed() < 20000 && !host.waitForFinished(50)) {
        if (const xcb_window_t w = x.find("DOLVI. Racks")) {
            if (const QRect g = x.geometry(w); !g.isEmpty()) {
                racks = g;
                hints = x.normalHintsFlags(w);
            }
        }
        if (const xcb_window_t w = x.find("dolvi-host - "))
            if (const QRect g = x.geometry(w); !g.isEmpty()) main = g;
    }
    host.waitForFinished(30000);
    ASSERT_EQ(host.state(), QProcess::NotRunning);
    EXPECT_EQ(host.exitCode(), 0) << host.readAll().toStdString();
    ASSERT_FALSE(main.isEmpty()) << "no host window";
    // Asked to stand partly below the screen, the main window is kept on it too.
    EXPECT_TRUE(screenArea.contains(main)) << "main window at " << main.x() << "," << main.y();
    EXPECT_EQ(main.bottom(), screenArea.bottom()) << "the main window was to stand low";
    ASSERT_FALSE(racks.isEmpty()) << "no window \"DOLVI. Racks\"";
    EXPECT_NE(hints & (1u | 4u), 0u) << "Racks leaves its place to the window manager";
    EXPECT_TRUE(screenArea.contains(racks)) << "Racks at " << racks.x() << "," << racks.y() << " " << racks.width()
                                            << "x" << racks.height();
    EXPECT_EQ(racks.center().x(), main.center().x()) << "Racks centred over the main window";
}

// ---------------------------------------------------------------- every window on a small screen

// The shows of each window the window manager framed while the host ran: per
// window, where its frame lay when each show ended (the place it settled at).
class ShowRecorder {
public:
    explicit ShowRecorder(const XReader& x) : x_(x) {}

    void poll()
    {
        std::set<Key> now;
        for (const XReader::Framed& f : x_.framedWindows()) {
            const Key key{run_, f.client, f.title};
            Window& w = windows_[key];
            if (!w.shown) w.shows.push_back(f.frame);
            else w.shows.back() = f.frame;
            w.shown = true;
            now.insert(key);
        }
        for (auto& [key, w] : windows_)
            if (!now.count(key)) w.shown = false;
    }

    // The next host run: the X server may give its windows the numbers the
    // last run's had.
    void nextRun() { ++run_; }

    // How often windows of that title were shown (a title ending in '*'
    // stands for the titles that begin so).
    int shows(const QString& title) const
    {
        int n = 0;
        for (const auto& [key, w] : windows_)
            if (key.title == title || (title.endsWith('*') && key.title.startsWith(title.chopped(1)))) n += int(w.shows.size());
        return n;
    }

    // Every show whose frame did not lie wholly inside the area, and the titles seen.
    QStringList outside(const QRect& area) const
    {
        QStringList out;
        for (const auto& [key, w] : windows_)
            for (size_t i = 0; i < w.shows.size(); ++i)
                if (!area.contains(w.shows[i]))
                    out << QStringLiteral("\"%1\" show %2 at %3,%4 %5x%6")
                               .arg(key.title)
                               .arg(i + 1)
                               .arg(w.shows[i].x())
                               .arg(w.shows[i].y())
                               .arg(w.shows[i].width())
                               .arg(w.shows[i].height());
        return out;
    }

    QStringList titles() const
    {
        QStringList out;
        for (const auto& [key, w] : windows_) out << QStringLiteral("\"%1\" x%2").arg(key.title).arg(w.shows.size());
        return out;
    }

private:
    struct Key {
        int run;
        xcb_window_t client;
        QString title;
        bool operator<(const Key& o) const { return std::tie(run, client, title) < std::tie(o.run, o.client, o.title); }
    };
    struct Window {
        std::vector<QRect> shows;
        bool shown = false;
    };
    const XReader& x_;
    int run_ = 0;
    std::map<Key, Window> windows_;
};

// Runs the host with the script on the display until it ends, recording the
// windows' shows; its output, or a failure.
::testing::AssertionResult RunRecording(const QString& display, const QTemporaryDir& dir, const QStringList& args,
                                        ShowRecorder& shows)
{
    QProcess host;
    StartHostOn(host, display, dir, args);
    if (!host.waitForStarted(10000)) return ::testing::AssertionFailure() << "the host did not start";
    // The run's steps bound it; the limit only stops a host that hangs.
    const int limitMs = dolvi::testenv::readerWaitMs() * 4;
    int waited = 0;
    while (!host.waitForFinished(30)) {
        shows.poll();
        if ((waited += 30) > limitMs) {
            host.kill();
            host.waitForFinished(5000);
            return ::testing::AssertionFailure() << "the host hung: " << host.readAll().toStdString();
        }
    }
    const QString out = QString::fromUtf8(host.readAll());
    if (host.exitStatus() != QProcess::NormalExit || host.exitCode() != 0)
        return ::testing::AssertionFailure() << "the host failed: " << out.toStdString();
    return ::testing::AssertionSuccess();
}

// Each window a registered command opens, the export's save dialog and the
// host's own: its title, shown at least twice by the scripts below.
struct ShownWindow {
    const char* name;
    const char* title;
};

const ShownWindow kShownWindows[] = {
    {"the host's main window", "dolvi-host - *"},
    {"KUVO", "KUVO"},
    {"Kits", "Kits"},
    {"the naming dialog", "System Name"},
    {"Options", "Choose *"},
    {"Change Filters", "Change Filters"},
    {"Add Spaces", "KUVO. Add Spaces"},
    {"Panels", "DOLVI. Panels"},
    {"Schemes Manager", "Schemes Manager"},
    {"the equipment export's save dialog", "Save Excel-file"},
    {"Project Attributes", "Project Attributes"},
    {"Racks", "DOLVI. Racks"},
    {"Mark Cables", "DOLVI. Mark Cables"},
    {"Assignments", "DOLVI. Assignments"},
    {"Blocks Alignment", "DOLVI Blocks Alignment"},
    {"Settings", "DOLVI Application Settings"},
    {"Fill Rack", "DOLVI. FillRack"},
};

// A modeless window opened by a command, looked at, hidden and shown again, closed.
// Hidden for a second: on a loaded machine the window manager and the
// recorder's polls are slow, and a shorter gap could pass unseen.
QString ShowTwice(const char* command, const char* window)
{
    return QStringLiteral("command %1\nwait shown %2\nwait 600\nhide %2\nwait 1000\nshow %2\nwait 600\nclose %2\nwait closed %2\n")
        .arg(QLatin1String(command), QLatin1String(window));
}

// The first run: the main window and KUVO hidden and shown, the Kits window
// (KUVO is shown again when it closes), a switcher and an extender placed
// through the naming dialog (and the switcher's options); the drawing saved
// for the second run.
const char* const kFirstRun = R"(wait 600
hide DolviHostMainWindow
wait 1000
show DolviHostMainWindow
wait 600
command KUVO
wait shown KUVO
wait 600
hide KUVO
wait 1000
show KUVO
wait 600
click KUVO addKitToDrawingButton
wait shown Kits
wait 600
hide Kits
wait 1000
show Kits
wait 600
close Kits
wait shown KUVO
wait 600
choose KUVO manufacturersComboBox "Vireo"
choose KUVO groupsCombobox "Matrix Switchers"
choose KUVO devicesListView "VMX-88"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
wait 600
type CheckUniqueNameMultiple SysnameTextBox "SW"
click CheckUniqueNameMultiple pushButton_2
wait shown Options
wait 600
choose Options PossibleOptionsListView "VMX-IN-HDBT4"
click Options AddBtn
click Options SubmitBtn
wait shown Options
wait 600
click Options SubmitBtn
move 40,40
point 50,50
wait shown KUVO
choose KUVO groupsCombobox "Extenders"
choose KUVO devicesListView "VF-TX1"
click KUVO addToDrawingButton
wait shown CheckUniqueNameMultiple
wait 600
type CheckUniqueNameMultiple SysnameTextBox "TX"
click CheckUniqueNameMultiple pushButton_2
move 140,40
point 150,50
wait shown KUVO
wait 600
close KUVO
wait closed KUVO
save
)";

// The second run, on the saved drawing (%1: the switcher's handle): two
// buttons of KUVO's bottom row pressed, twice each.
QString SecondRun(const QString& handle)
{
    QString script = QStringLiteral(R"(command KUVO
wait shown KUVO
click KUVO ChangeFiltersBtn
pick %1
wait shown ChangeFilters
wait 600
close ChangeFilters
wait shown KUVO
click KUVO ChangeFiltersBtn
pick %1
wait shown ChangeFilters
wait 600
close ChangeFilters
wait shown KUVO
click KUVO AddSpacecBtn
pick %1
wait shown AddSpaces
wait 600
close AddSpaces
wait shown KUVO
click KUVO AddSpacecBtn
pick %1
wait shown AddSpaces
wait 600
close AddSpaces
wait shown KUVO
close KUVO
wait closed KUVO
command SchemesManager
wait shown SchemesManager
wait 600
hide SchemesManager
wait 1000
show SchemesManager
wait 600
click SchemesManager ExportEquip_BTN
wait 600
reject
click SchemesManager ExportEquip_BTN
wait 600
reject
tab SchemesManager tabWidget "Project Attributes"
click SchemesManager PasBtn
wait shown ProjectAttributes
wait 600
hide ProjectAttributes
wait 1000
show ProjectAttributes
wait 600
close ProjectAttributes
wait closed ProjectAttributes
close SchemesManager
wait closed SchemesManager
)")
                         .arg(handle);
    script += ShowTwice("CreatePanel", "Panels");
    script += ShowTwice("DrawRack", "Racks");
    script += ShowTwice("MarkCables", "MarkCables");
    script += ShowTwice("EquipmentAssignments", "EquipmentAssignment");
    script += ShowTwice("DOLVIBlocksAlign", "BlocksAlign");
    script += ShowTwice("DolviSettings", "DolviSettingsWindow");
    script += ShowTwice("FillRack", "FillRack");
    return script;
}

// The handle of the first block reference of a DXF file (only to drive the
// next run: what the drawing holds is read back elsewhere).
QString FirstInsertHandle(const QString& dxf)
{
    QStringList lines = dxf.split('\n');
    for (QString& l : lines) l = l.trimmed();
    for (int i = 0; i + 3 < lines.size(); i += 2)
        if (lines[i] == QLatin1String("0") && lines[i + 1] == QLatin1String("INSERT") && lines[i + 2] == QLatin1String("5"))
            return lines[i + 3];
    return {};
}

struct ScreenCase {
    const char* name;
    int width, height;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

const ScreenCase kScreens[] = {{"Screen1024x700", 1024, 700}, {"Screen1366x768", 1366, 768}};

class WindowsOnASmallScreen : public ::testing::TestWithParam<ScreenCase> {};

// On a laptop's screen, with a window manager's frames, every window lies
// wholly inside the screen, title bar included, at its first show and after
// a hide and show; KUVO, taller than the screen, scrolls, and a button of its
// bottom row is scrolled into sight and pressed. Before, KUVO opened with its
// title bar above the screen and its bottom row below it, and the host's
// main window hid its command line below the screen.
TEST_P(WindowsOnASmallScreen, EveryWindowLiesInsideTheScreen)
{
    ASSERT_TRUE(hosttest::haveXvfb()) << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
    ASSERT_TRUE(dolvi::testlib::installDemoLibrary());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QSize size(GetParam().width, GetParam().height);
    std::unique_ptr<hosttest::VirtualDisplay> screen;
    for (int attempt = 0; attempt < 3 && (!screen || screen->name().isEmpty()); ++attempt)
        screen = std::make_unique<hosttest::VirtualDisplay>(size, hosttest::VirtualDisplay::Manager::Openbox);
    ASSERT_FALSE(screen->name().isEmpty()) << "the display did not start: " << screen->errors().toStdString();
    XReader x(screen->name());
    ASSERT_TRUE(x.ok());
    for (int tries = 0; tries < 200 && !x.managed(); ++tries) QThread::msleep(50);
    ASSERT_TRUE(x.managed()) << "openbox does not manage the display: " << screen->errors().toStdString();

    ShowRecorder shows(x);
    const QString first = hosttest::writeFile(dir, QStringLiteral("first.script"), QString::fromUtf8(kFirstRun));
    ASSERT_TRUE(RunRecording(screen->name(), dir,
                             {QStringLiteral("--new"), QStringLiteral("d.dxf"), QStringLiteral("--script"), first}, shows));
    const QString handle = FirstInsertHandle(hosttest::readFile(dir, QStringLiteral("d.dxf")));
    ASSERT_FALSE(handle.isEmpty()) << "no block reference in the saved drawing";
    const QString second = hosttest::writeFile(dir, QStringLiteral("second.script"), SecondRun(handle));
    shows.nextRun();
    ASSERT_TRUE(RunRecording(screen->name(), dir,
                             {QStringLiteral("--open"), QStringLiteral("d.dxf"), QStringLiteral("--script"), second}, shows));

    const QRect area(QPoint(0, 0), size);  // no panel: the whole screen is available
    const QStringList outside = shows.outside(area);
    EXPECT_TRUE(outside.isEmpty()) << "outside " << size.width() << "x" << size.height() << ": "
                                   << outside.join(QStringLiteral("; ")).toStdString();
    for (const ShownWindow& w : kShownWindows)
        EXPECT_GE(shows.shows(QString::fromUtf8(w.title)), 2)
            << w.name << " was not shown twice; seen: " << shows.titles().join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Laptops, WindowsOnASmallScreen, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace test_host_tool_windows

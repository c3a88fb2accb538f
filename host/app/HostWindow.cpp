#include "HostWindow.h"

#include "CommandLine.h"
#include "DrawingView.h"

#include <hostsdk/documents.h>
#include <hostsdk/host.h>
#include <hostsdk/input.h>
#include <hostsdk/interactive.h>
#include <hostsdk/printer.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <memory>
#include <xcb/xcb.h>

namespace dolvihost {
namespace {
constexpr int kIdleMs = 50;
const char* kDxfFilter = "DXF drawings (*.dxf)";

AcApDocument* currentDocument() { return acDocManager->curDocument(); }
}  // namespace

const QString HostWindow::kCancelled = QStringLiteral("cancelled");

HostWindow::HostWindow(hostsdk::InteractiveInput* input, QWidget* parent)
    : QMainWindow(parent), input_(input), files_(input)
{
    setObjectName(QStringLiteral("DolviHostMainWindow"));
    view_ = new DrawingView(&scene_, input_, this);
    commandLine_ = new CommandLine(input_, this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(view_);
    split->addWidget(commandLine_);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);
    coordinates_ = new QLabel(this);
    statusBar()->addPermanentWidget(coordinates_);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    QAction* a = file->addAction(QStringLiteral("&New..."), this, &HostWindow::chooseNew);
    a->setObjectName(QStringLiteral("actionNew"));
    a->setShortcut(QKeySequence::New);
    a = file->addAction(QStringLiteral("&Open..."), this, &HostWindow::chooseOpen);
    a->setObjectName(QStringLiteral("actionOpen"));
    a->setShortcut(QKeySequence::Open);
    a = file->addAction(QStringLiteral("&Save"), this, [this] { saveDrawing(); });
    a->setObjectName(QStringLiteral("actionSave"));
    a->setShortcut(QKeySequence::Save);
    a = file->addAction(QStringLiteral("Save &As..."), this, &HostWindow::chooseSaveAs);
    a->setObjectName(QStringLiteral("actionSaveAs"));
    file->addSeparator();
    a = file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    a->setObjectName(QStringLiteral("actionQuit"));
    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    a = viewMenu->addAction(QStringLiteral("Zoom &Extents"), view_, &DrawingView::zoomExtents);
    a->setObjectName(QStringLiteral("actionZoomExtents"));
    a->setShortcut(QKeySequence(Qt::Key_Home));
    for (QAction* each : file->actions() + viewMenu->actions()) each->setEnabled(input_ != nullptr || each == a);
    // One entry per layout of the drawing, the current one ticked, as the
    // host's layout tabs.
    layoutMenu_ = menuBar()->addMenu(QStringLiteral("&Layout"));
    layoutMenu_->setObjectName(QStringLiteral("LayoutMenu"));
    connect(layoutMenu_, &QMenu::aboutToShow, this, &HostWindow::fillLayoutMenu);
    fillLayoutMenu();

    connect(view_, &DrawingView::textTyped, commandLine_, &CommandLine::type);
    connect(view_, &DrawingView::enterPressed, commandLine_, &CommandLine::submit);
    connect(view_, &DrawingView::escapePressed, commandLine_, &CommandLine::escape);
    connect(view_, &DrawingView::cursorMoved, this,
            [this](const QPointF& w) { coordinates_->setText(QStringLiteral("%1, %2").arg(w.x(), 0, 'f', 3).arg(w.y(), 0, 'f', 3)); });
    connect(commandLine_, &CommandLine::commandEnded, view_, &DrawingView::clearHighlights);
    connect(view_, &DrawingView::refused, commandLine_, &CommandLine::refresh);

    idle_ = new QTimer(this);
    idle_->setInterval(kIdleMs);
    connect(idle_, &QTimer::timeout, this, &HostWindow::onIdle);
    idle_->start();

    hostsdk::setBeforeCommand([this] { activateForCommand(); });
    if (input_) {
        // A person sees on the command line what the host refused, on one
        // line before what the command says about it.
        previousFailureHandler_ = hostsdk::setInputFailureHandler([this](const QString& message) {
            std::fprintf(stderr, "hostsdk input: %s\n", qPrintable(message));
            std::fflush(stderr);
            const QString line = message.simplified();
            hostsdk::startLine();
            acutPrintf(L"%ls", line.toStdWString().c_str());
            hostsdk::endLine();
            commandLine_->refresh();
        });
    }
    qApp->installEventFilter(this);

    // No larger than the screen's available area (the frame is fitted when
    // the window is shown), so that the command line stays in sight.
    const QSize preferred(1000, 750);
    resize(screen() ? preferred.boundedTo(screen()->availableGeometry().size()) : preferred);
    reporter_ = [this](const QString& title, const QString& text) { QMessageBox::warning(this, title, text); };
    showCurrentDocument();
}

HostWindow::~HostWindow()
{
    hostsdk::setBeforeCommand({});
    if (input_) hostsdk::setInputFailureHandler(previousFailureHandler_);
}

void HostWindow::activateForCommand()
{
    if (!isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
    if (QApplication::activeWindow() == this) return;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(this);
    QT_WARNING_POP
}

// Qt's X11 platform tells the window manager which window a window belongs
// to only for dialogs, tool windows and popups, and clears it for the others
// at each show: the plug-in's windows are plain ones and would go behind the
// main window at the next click there. The host says it itself after each show.
// Every window, this one included, parented or not, is kept on the screen.
bool HostWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow()) {
            placeOnScreen(w);
            placeWhenFramed(w);
        }
        if (w != this && w->isWindow() && w->parentWidget() && w->parentWidget()->window() == this) {
            // The show event comes before the platform window is shown (and
            // its hint cleared): the hint is written once that is done.
            QPointer<QWidget> shown(w);
            QTimer::singleShot(0, this, [this, shown] {
                if (shown && shown->isVisible()) keepOver(shown);
            });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

namespace {

constexpr int kFrameWaitMs = 20;
constexpr int kFrameWaitTicks = 50;  // a second: a window manager frames a window long before

QMargins frameMargins(const QWidget* w)
{
    const QRect inner = w->geometry(), frame = w->frameGeometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return atom;
}

// Under X11, asks the window manager which frame it will give `w` before the
// window is shown (_NET_REQUEST_FRAME_EXTENTS); none without a window manager
// or an answer.
QMargins askFrameMargins(QWidget* w)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !w->windowHandle()) return {};
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto window = static_cast<xcb_window_t>(w->winId());
    const xcb_atom_t supporting = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t request = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    if (!supporting || !request || !extents) return {};
    auto cardinals = [c](xcb_window_t on, xcb_atom_t atom, xcb_atom_t type, uint32_t count) {
        std::vector<uint32_t> out;
        xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, on, atom, type, 0, count), nullptr);
        if (r && r->format == 32 && r->value_len == count) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + count);
        }
        free(r);
        return out;
    };
    if (cardinals(root, supporting, XCB_ATOM_WINDOW, 1).empty()) return {};  // no window manager runs
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = window;
    ask.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    // The window manager answers at once; a few round trips are plenty.
    for (int round = 0; round < 20; ++round) {
        const std::vector<uint32_t> v = cardinals(window, extents, XCB_ATOM_CARDINAL, 4);
        if (!v.empty()) return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // left, right, top, bottom
        QThread::msleep(5);
    }
    return {};
}

// The margins the window manager's frame gives `w`: its own once known. A
// window not framed yet (before its first show, and under X11 again at each
// show) is taken to get the frame of another framed window, as a window
// manager frames windows alike, else the frame the window manager says it
// will give; none when there is no window manager.
QMargins expectedFrameMargins(QWidget* w, const QWidget* main)
{
    QMargins m = frameMargins(w);
    if (!m.isNull() || w->windowFlags().testFlag(Qt::FramelessWindowHint)) return m;
    QWidgetList others = QApplication::topLevelWidgets();
    others.prepend(const_cast<QWidget*>(main));
    for (const QWidget* other : others) {
        if (other == w || !other->isVisible() || other->windowFlags().testFlag(Qt::FramelessWindowHint)) continue;
        m = frameMargins(other);
        if (!m.isNull()) return m;
    }
    return askFrameMargins(w);
}

}  // namespace

// A window shown for the first time without a place of its own opens centred
// over the window it belongs to (the main window for one that belongs to
// none), as Qt places it; any window is then moved (and if need be made
// smaller) until its frame, title bar included, lies wholly inside the
// screen's available area (no smaller than its minimum size: fitting its
// contents to the screen is the window's own business). Centred over a main
// window low on the screen, the Racks window reached below its edge; a window
// placed by its client area had its title bar above the screen.
void HostWindow::placeOnScreen(QWidget* w)
{
    // Menus, tool tips and other popups place themselves.
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return;
    if (w->testAttribute(Qt::WA_DontShowOnScreen) || w->isMaximized() || w->isFullScreen() || w->isMinimized()) return;
    QWidget* anchor = w->parentWidget() ? w->parentWidget()->window() : this;
    if (anchor != w && !anchor->isVisible()) anchor = isVisible() ? this : w;
    QScreen* screen = anchor->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = expectedFrameMargins(w, this);
    const QSize room = area.size().shrunkBy(margins);
    if (w->width() > room.width() || w->height() > room.height())
        w->resize(w->size().boundedTo(room).expandedTo(w->minimumSize()));
    QRect frame = w->geometry().marginsAdded(margins);
    if (!w->testAttribute(Qt::WA_Moved) && anchor != w) frame.moveCenter(anchor->frameGeometry().center());
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    // The client area goes inside the frame expected; Qt's move() places the
    // frame it knows of, none before the window manager has framed the window.
    const QPoint client = frame.topLeft() + QPoint(margins.left(), margins.top());
    if (client != w->geometry().topLeft() || !w->testAttribute(Qt::WA_Moved))
        w->move(client - (w->geometry().topLeft() - w->pos()));
}

void HostWindow::placeWhenFramed(QWidget* w)
{
    auto* wait = new QTimer(w);
    wait->setInterval(kFrameWaitMs);
    auto ticks = std::make_shared<int>(0);
    connect(wait, &QTimer::timeout, this, [this, w, wait, ticks] {
        const bool framed = !frameMargins(w).isNull();
        if (w->isVisible() && !framed && ++*ticks < kFrameWaitTicks) return;
        wait->stop();
        wait->deleteLater();
        if (w->isVisible()) placeOnScreen(w);
    });
    wait->start();
}

void HostWindow::keepOver(QWidget* w)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !windowHandle() || !w->windowHandle()) return;
    const auto over = static_cast<xcb_window_t>(w->winId());
    const auto main = static_cast<xcb_window_t>(winId());
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, over, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                        1, &main);
    xcb_flush(x11->connection());
}

void HostWindow::setErrorReporter(std::function<void(const QString&, const QString&)> reporter)
{
    reporter_ = std::move(reporter);
}

void HostWindow::showCurrentDocument()
{
    AcApDocument* doc = currentDocument();
    scene_.setDatabase(doc ? doc->database() : nullptr);
    const QString title = doc ? QString::fromWCharArray(doc->docTitle()) : QStringLiteral("no drawing");
    setWindowTitle(QStringLiteral("dolvi-host - %1").arg(title));
    view_->zoomExtents();
}

// Idle work, as the host does between commands: command lines sent by the
// plug-in's windows run, the transcript and the view catch up. A Quit that
// came while a command ran ends every prompt the command still asks, and
// quits once the command has returned.
void HostWindow::onIdle()
{
    if (quitWhenIdle_) {
        while (input_ && input_->answer(hostsdk::InputAnswer::escape())) {
        }
        if (files_.busyReason().isEmpty()) {
            quitWhenIdle_ = false;
            close();
            return;
        }
    }
    if (input_ && !input_->waiting() && !hostsdk::commandActive() && hostsdk::queuedCommandCount() > 0) {
        hostsdk::pumpCommandQueue();
        view_->clearHighlights();
    }
    // A selection that has returned to the operation that asked it shows its
    // picks no longer, also when that operation is a window's button and no
    // command ends after it (a single pick ends without Enter).
    if (input_ && !input_->active() && (view_->showsPicked() || view_->windowStarted())) view_->clearHighlights();
    commandLine_->refresh();
    if (scene_.dirty()) view_->update();
}

void HostWindow::report(const QString& title, const QString& text)
{
    acutPrintf(L"\n%ls", text.toStdWString().c_str());
    hostsdk::endLine();
    commandLine_->refresh();
    if (reporter_) reporter_(title, text);
}

bool HostWindow::changesSettled()
{
    if (!input_ || !files_.modified()) return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("dolvi-host"),
                    QStringLiteral("Save changes to %1?").arg(QDir::toNativeSeparators(DrawingFiles::currentFile())),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("SaveChanges"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save: return saveDrawing().isEmpty();
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

QString HostWindow::newDrawing(const QString& path)
{
    QString error = files_.busyReason();
    if (error.isEmpty()) {
        if (!changesSettled()) return kCancelled;
        error = files_.newDrawing(path);
    }
    if (error.isEmpty()) {
        showCurrentDocument();
        return {};
    }
    report(QStringLiteral("New drawing"), error);
    return error;
}

QString HostWindow::openDrawing(const QString& path)
{
    QString error = files_.busyReason();
    if (error.isEmpty()) {
        // An unreadable file is said before anything is asked: the drawing stays.
        const QString full = QFileInfo(path).absoluteFilePath();
        if (!QFileInfo(full).isFile()) error = files_.openDrawing(full);
        else if (!changesSettled()) return kCancelled;
        else error = files_.openDrawing(full);
    }
    if (error.isEmpty()) {
        showCurrentDocument();
        return {};
    }
    report(QStringLiteral("Open drawing"), error);
    return error;
}

QString HostWindow::saveDrawing(const QString& path)
{
    const QString error = path.isEmpty() ? files_.saveDrawing(DrawingFiles::SaveMode::Save)
                                         : files_.saveDrawing(DrawingFiles::SaveMode::Copy, path);
    commandLine_->refresh();
    if (!error.isEmpty()) report(QStringLiteral("Save drawing"), error);
    return error;
}

QString HostWindow::saveDrawingAs(const QString& path)
{
    const QString error = files_.saveDrawing(DrawingFiles::SaveMode::SaveAs, path);
    commandLine_->refresh();
    if (!error.isEmpty()) {
        report(QStringLiteral("Save drawing"), error);
        return error;
    }
    showCurrentDocument();
    return {};
}

QString HostWindow::showLayout(const QString& name)
{
    QString error = files_.busyReason();
    AcApDocument* doc = currentDocument();
    if (error.isEmpty() && !doc) error = QStringLiteral("no drawing is open");
    if (error.isEmpty()) {
        if (hostsdk::setCurrentLayout(doc->database(), name)) {
            view_->zoomExtents();
            return {};
        }
        error = QStringLiteral("the drawing has no layout \"%1\"").arg(name);
    }
    report(QStringLiteral("Layout"), error);
    return error;
}

void HostWindow::fillLayoutMenu()
{
    layoutMenu_->clear();
    AcApDocument* doc = currentDocument();
    if (!doc) return;
    const QString current = hostsdk::currentLayout(doc->database());
    for (const QString& name : hostsdk::layoutNames(doc->database())) {
        QAction* a = layoutMenu_->addAction(name, this, [this, name] { showLayout(name); });
        a->setObjectName(QStringLiteral("layout") + name);
        a->setCheckable(true);
        a->setChecked(name.compare(current, Qt::CaseInsensitive) == 0);
        a->setEnabled(input_ != nullptr);
    }
}

QString HostWindow::currentFolder() const
{
    AcApDocument* doc = currentDocument();
    return doc ? QFileInfo(QString::fromWCharArray(doc->fileName())).absolutePath() : QString();
}

// The file dialogs open only when the action can be carried out: a person
// who chose a file is not told afterwards that the choice was for nothing.
bool HostWindow::refusedWhileBusy(const QString& title)
{
    const QString error = files_.busyReason();
    if (error.isEmpty()) return false;
    report(title, error);
    return true;
}

void HostWindow::chooseNew()
{
    if (refusedWhileBusy(QStringLiteral("New drawing"))) return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("New drawing"), currentFolder(),
                                                      QString::fromLatin1(kDxfFilter));
    if (!path.isEmpty()) newDrawing(path);
}

void HostWindow::chooseOpen()
{
    if (refusedWhileBusy(QStringLiteral("Open drawing"))) return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open drawing"), currentFolder(),
                                                      QString::fromLatin1(kDxfFilter));
    if (!path.isEmpty()) openDrawing(path);
}

void HostWindow::chooseSaveAs()
{
    if (refusedWhileBusy(QStringLiteral("Save drawing"))) return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save drawing as"), currentFolder(),
                                                      QString::fromLatin1(kDxfFilter));
    if (!path.isEmpty()) saveDrawingAs(path);
}

bool HostWindow::readyToQuit()
{
    if (!input_) return true;
    // A command still on the stack cannot end from here: its prompts are
    // answered with Escape and the Quit waits until it has returned.
    if (!files_.busyReason().isEmpty()) {
        quitWhenIdle_ = true;
        while (input_->answer(hostsdk::InputAnswer::escape())) {
        }
        return false;
    }
    if (!changesSettled()) return false;
    // Prompts asked from now on end with Escape at once.
    input_->shutDown();
    // The plug-in's windows go with the host's; one whose slot still waits
    // closes when it returns.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible()) w->close();
    }
    return true;
}

void HostWindow::closeEvent(QCloseEvent* e)
{
    if (!readyToQuit()) {
        e->ignore();
        return;
    }
    e->accept();
    // The program ends with its window, whatever other windows are left.
    if (input_) QCoreApplication::quit();
}

}  // namespace dolvihost

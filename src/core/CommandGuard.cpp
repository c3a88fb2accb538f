#include "core/CommandGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QList>
#include <QMessageBox>
#include <QTimer>

QWidget* GetAcadMainWindow()
{
    if (QCoreApplication::instance() == nullptr)
        return nullptr;
    return QApplication::activeWindow();
}

void ShowError(const QString& title, const QString& text)
{
    QMessageBox::critical(GetAcadMainWindow(), title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

HiddenWhileRunning::HiddenWhileRunning(QWidget* window) : window_(window)
{
    if (window_)
        window_->hide();
}

HiddenWhileRunning::~HiddenWhileRunning()
{
    // A window the user closed meanwhile stays hidden: it closes once the
    // operation has returned.
    if (window_ && !CommandWindows::ClosePending(window_))
        window_->show();
}

namespace CommandWindows {
namespace {
QList<QPointer<QWidget>>& tracked()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}
int& loopDepth()
{
    static int depth = 0;
    return depth;
}
// The window or one of its parents is a tracked window.
bool belongsToTracked(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        for (const QPointer<QWidget>& t : tracked()) {
            if (t.data() == w)
                return true;
        }
    }
    return false;
}
void prune()
{
    tracked().removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
}

// Refuses the close of a tracked window while plug-in code waits under it, and
// closes it once nothing waits any more. The retry polls: the loop that waits
// may be any of Qt's (a dialog's, a menu's, a drag's), and none says when it ends.
class DeferredClose : public QObject {
public:
    // Made when the first window is tracked; freed by CloseAll when the module
    // unloads, so nothing of the module's code is left registered with Qt.
    static DeferredClose& instance()
    {
        if (!current())
            current() = new DeferredClose;
        return *current();
    }
    static void release()
    {
        delete current();
        current() = nullptr;
    }
    static bool exists() { return current() != nullptr; }

    bool pending(const QWidget* window) const
    {
        for (const QPointer<QWidget>& w : pending_) {
            if (w.data() == window)
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!CloseMustWait(window))
            return false;
        event->ignore();
        if (!pending(window))
            pending_.append(QPointer<QWidget>(window));
        retry_.start();
        return true;
    }

private:
    static constexpr int kRetryMs = 20;

    static DeferredClose*& current()
    {
        static DeferredClose* filter = nullptr;
        return filter;
    }

    DeferredClose()
    {
        retry_.setInterval(kRetryMs);
        QObject::connect(&retry_, &QTimer::timeout, this, [this] { closeWaiting(); });
    }

    void closeWaiting()
    {
        pending_.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
        if (pending_.isEmpty()) {
            retry_.stop();
            return;
        }
        for (const QPointer<QWidget>& w : pending_) {
            if (CloseMustWait(w.data()))
                return;
        }
        retry_.stop();
        const QList<QPointer<QWidget>> waiting = pending_;
        pending_.clear();
        for (const QPointer<QWidget>& w : waiting) {
            if (w)
                w->close();
        }
    }

    QList<QPointer<QWidget>> pending_;
    QTimer retry_;
};
}  // namespace

bool CloseMustWait(const QWidget* window)
{
    if (loopDepth() > 0)
        return true;
    if (QCoreApplication::instance() == nullptr)
        return false;
    const QWidget* popup = QApplication::activePopupWidget();
    if (popup && popup != window)
        return true;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window;
}

bool ClosePending(const QWidget* window)
{
    return DeferredClose::exists() && DeferredClose::instance().pending(window);
}

EventLoopScope::EventLoopScope()
{
    ++loopDepth();
}

EventLoopScope::~EventLoopScope()
{
    --loopDepth();
}

bool InOwnEventLoop()
{
    if (loopDepth() > 0)
        return true;
    if (QCoreApplication::instance() == nullptr)
        return false;
    prune();
    // A modal dialog that a window opened outside any scope (a message box
    // straight from a slot) runs its own loop all the same.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows) {
        if (w->isVisible() && w->isModal() && belongsToTracked(w))
            return true;
    }
    return false;
}

void Track(QWidget* window)
{
    prune();
    tracked().append(QPointer<QWidget>(window));
    if (window && QCoreApplication::instance() != nullptr)
        window->installEventFilter(&DeferredClose::instance());
}

int OpenCount()
{
    prune();
    return int(tracked().size());
}

void CloseAll()
{
    // Copy first: closing a window deletes it and may open or close others.
    const QList<QPointer<QWidget>> windows = tracked();
    tracked().clear();
    for (const QPointer<QWidget>& w : windows) {
        if (w.isNull())
            continue;
        w->close();
        delete w.data();  // WA_DeleteOnClose defers deletion; the code must go now
    }
    DeferredClose::release();
}

}  // namespace CommandWindows

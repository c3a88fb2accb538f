#include "core/CommandGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <QList>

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
    if (window_)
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
}  // namespace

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
}

}  // namespace CommandWindows

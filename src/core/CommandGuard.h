#pragma once
// The command guard: every command body, and every drawing operation that a window
// button starts, runs under SafeExecute so that an exception becomes an error box
// and never reaches the host's event loop.
#include "GUI/screenfit/screenfit.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <utility>

// The host's active window, the parent of every window and box the plug-in opens;
// null when no Qt application exists (the plug-in never creates one).
QWidget* GetAcadMainWindow();

// A modal critical box with the single Ok button, parented to the host's window.
void ShowError(const QString& title, const QString& text);

// Windows opened by commands. The host may unload the plug-in while one is still
// open; its code would then be gone under it, so unloading closes them first,
// and is refused while plug-in code still waits in a loop of its own.
namespace CommandWindows {

// Held while plug-in code runs something that may wait in an event loop of its
// own (a modal dialog, a drag, a prompt): the host keeps delivering messages
// meanwhile, and an unload then would delete windows and code that are still
// on the call stack. Every command body and every operation a window starts
// holds one through SafeExecute.
class EventLoopScope {
public:
    EventLoopScope();
    ~EventLoopScope();
    EventLoopScope(const EventLoopScope&) = delete;
    EventLoopScope& operator=(const EventLoopScope&) = delete;
};

// True while plug-in code may be waiting in its own event loop: an
// EventLoopScope is held, or a modal dialog of a tracked window (or the window
// itself, shown modal) is open.
bool InOwnEventLoop();

// Remembers a window a command opened (held weakly: a closed window drops out).
// While plug-in code waits in a loop of its own (see CloseMustWait) the window
// refuses to close: a slot of it, or of a window inside it, may be on the call
// stack under that loop and would run on in a deleted window. The close is
// remembered and done as soon as nothing waits any more.
void Track(QWidget* window);

// True while closing `window` now could delete code that still runs: an
// EventLoopScope is held, or a modal dialog or popup menu other than `window`
// itself is open (its slot waits for it).
bool CloseMustWait(const QWidget* window);

// True when a close of `window` was refused and waits to be done.
bool ClosePending(const QWidget* window);

// Windows that are still open.
int OpenCount();

// Closes and destroys every tracked window that is still open.
void CloseAll();

}  // namespace CommandWindows

// Runs body(); whatever it throws is shown in an error box titled "<name> Error"
// and swallowed, so the command (or slot) always ends normally.
template <typename F>
void SafeExecute(const QString& name, F&& body)
{
    const CommandWindows::EventLoopScope running;
    const QString title = name + " Error";
    try {
        std::forward<F>(body)();
    } catch (const std::exception& e) {
        ShowError(title, QStringLiteral("Exception:\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(title, QStringLiteral("Unknown exception occurred."));
    }
}

// Hides a window while a drawing operation runs (its prompts, drags and dialogs
// need the drawing in view) and shows it again however the operation ends.
class HiddenWhileRunning {
public:
    explicit HiddenWhileRunning(QWidget* window);
    ~HiddenWhileRunning();
    HiddenWhileRunning(const HiddenWhileRunning&) = delete;
    HiddenWhileRunning& operator=(const HiddenWhileRunning&) = delete;

private:
    QWidget* window_;
};

// SafeExecute with `window` hidden while body() runs: what a window's button
// starts in the drawing.
template <typename F>
void SafeExecuteHidden(QWidget* window, const QString& name, F&& body)
{
    const HiddenWhileRunning hidden(window);
    SafeExecute(name, std::forward<F>(body));
}

// Creates a command's window on the heap, parented to the host's window, deleted
// when closed, tracked for unloading, fitted to the screen (FitContentsToScreen),
// and shown modeless. A throwing constructor frees the memory and the exception
// travels on to the guard.
template <typename Window, typename... Args>
Window* OpenCommandWindow(Args&&... args)
{
    auto* window = new Window(std::forward<Args>(args)..., GetAcadMainWindow());
    window->setAttribute(Qt::WA_DeleteOnClose);
    CommandWindows::Track(window);
    FitContentsToScreen(window);
    window->show();
    return window;
}

#pragma once
// Driving the host window as a person does: synthetic mouse and key events,
// and a driver that acts when a prompt begins to wait (inside the command's
// nested event loop).
#include "CommandLine.h"
#include "DrawingView.h"
#include "HostWindow.h"
#include "WidgetActions.h"

#include <hostsdk/interactive.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <deque>
#include <functional>

namespace hosttest {

inline void mouse(QWidget* w, QEvent::Type type, const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A left click at a world point of the view.
inline void clickAt(dolvihost::DrawingView* view, double x, double y)
{
    const QPointF p = view->toDevice(QPointF(x, y));
    mouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

inline void moveTo(dolvihost::DrawingView* view, double x, double y)
{
    mouse(view, QEvent::MouseMove, view->toDevice(QPointF(x, y)), Qt::NoButton, Qt::NoButton);
}

inline void key(QWidget* w, int k, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Types a line into the command line and presses Enter there.
inline void typeLine(dolvihost::CommandLine* cl, const QString& text)
{
    cl->edit()->setText(text);
    key(cl->edit(), Qt::Key_Return, QStringLiteral("\r"));
}

// Runs one action each time a prompt begins to wait; a prompt with no action
// left is answered with Escape and counted.
class PromptDriver : public QObject {
public:
    explicit PromptDriver(hostsdk::InteractiveInput& input) : input_(input)
    {
        connect(&input_, &hostsdk::InteractiveInput::requestStarted, this, [this] { onRequest(); },
                Qt::QueuedConnection);
    }
    PromptDriver& then(std::function<void(const hostsdk::InputRequest&)> action)
    {
        actions_.push_back(std::move(action));
        return *this;
    }
    PromptDriver& then(std::function<void()> action)
    {
        return then([a = std::move(action)](const hostsdk::InputRequest&) { a(); });
    }
    int unexpected() const { return unexpected_; }
    int pending() const { return static_cast<int>(actions_.size()); }
    std::vector<hostsdk::InputRequest::Kind> kinds;  // of the prompts acted on

private:
    void onRequest()
    {
        if (!input_.waiting()) return;
        const hostsdk::InputRequest r = input_.request();
        kinds.push_back(r.kind);
        if (actions_.empty()) {
            ++unexpected_;
            input_.answer(hostsdk::InputAnswer::escape());
            return;
        }
        auto action = std::move(actions_.front());
        actions_.pop_front();
        action(r);
    }
    hostsdk::InteractiveInput& input_;
    std::deque<std::function<void(const hostsdk::InputRequest&)>> actions_;
    int unexpected_ = 0;
};

// Answers every message box that opens with the button `button`, noting what
// each asked ("title: text").
class BoxAnswerer {
public:
    explicit BoxAnswerer(QString button) : button_(std::move(button))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            asked << box->windowTitle() + ": " + box->text();
            dolvihost::widgets::answerMessageBox(button_);
        });
        timer_.start();
    }
    QStringList asked;

private:
    QString button_;
    QTimer timer_;
};

}  // namespace hosttest

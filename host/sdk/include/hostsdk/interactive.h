#pragma once
// The input source for a person: prompts are answered from the host's view and
// command line. Not part of the SDK surface (sdk.h does not include it).
//
// next() waits in a nested Qt event loop until answer() is called with the
// answer (a click in the view, a line typed on the command line, Enter or
// Escape). While it waits the host's windows stay alive, so a person can pan
// the view or press a button of the plug-in's window; an operation started
// there that prompts in turn waits one level deeper, and answers go to the
// innermost prompt first. After shutDown() every prompt is answered with
// Escape at once, so the commands still running return and release what
// they hold.
#include <hostsdk/input.h>

#include <QObject>
#include <vector>

class QEventLoop;

namespace hostsdk {

class InteractiveInput : public QObject, public InputSource {
    Q_OBJECT
public:
    explicit InteractiveInput(QObject* parent = nullptr);
    ~InteractiveInput() override;

    InputAnswer next(const InputRequest& request) override;
    // A person's answers are written after their prompts.
    bool echoesAnswers() const override { return true; }

    // A prompt is waiting for its answer.
    bool waiting() const { return innermost() != nullptr; }
    // A prompt is still on the stack: waiting, or answered while its loop
    // has not yet returned to the operation that asked it. Until then the
    // operation (and the window slot that started it) is still running.
    bool active() const { return !frames_.empty(); }
    // The innermost waiting prompt (a default request when none waits).
    const InputRequest& request() const;
    // Answers the innermost waiting prompt; false when none waits.
    bool answer(const InputAnswer& a);
    // Answers every waiting prompt with Escape and every later one at once.
    void shutDown();
    bool isShutDown() const { return shutDown_; }

signals:
    // A prompt began to wait (also a drag sample, once per sample).
    void requestStarted(const hostsdk::InputRequest& request);
    // The innermost prompt got its answer.
    void requestAnswered(const hostsdk::InputAnswer& answer);

private:
    struct Frame {
        InputRequest request;
        InputAnswer answer;
        bool answered = false;
        QEventLoop* loop = nullptr;
    };
    Frame* innermost() const;  // the innermost frame not yet answered
    std::vector<Frame*> frames_;
    bool shutDown_ = false;
};

}  // namespace hostsdk

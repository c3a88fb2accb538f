// The input source for a person: a nested event loop per waiting prompt.
#include <hostsdk/interactive.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>

namespace hostsdk {

InteractiveInput::InteractiveInput(QObject* parent) : QObject(parent) {}

InteractiveInput::~InteractiveInput()
{
    shutDown();
    if (inputSource() == this) setInputSource(nullptr);
}

const InputRequest& InteractiveInput::request() const
{
    static const InputRequest none;
    const Frame* f = innermost();
    return f ? f->request : none;
}

InteractiveInput::Frame* InteractiveInput::innermost() const
{
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
        if (!(*it)->answered) return *it;
    return nullptr;
}

InputAnswer InteractiveInput::next(const InputRequest& request)
{
    if (shutDown_ || !QCoreApplication::instance()) return InputAnswer::escape();
    Frame frame;
    frame.request = request;
    QEventLoop loop;
    frame.loop = &loop;
    frames_.push_back(&frame);
    emit requestStarted(request);
    // The answer may already have come from a slot of requestStarted.
    if (!frame.answered) loop.exec();
    frames_.erase(std::find(frames_.begin(), frames_.end(), &frame));
    return frame.answered ? frame.answer : InputAnswer::escape();
}

bool InteractiveInput::answer(const InputAnswer& a)
{
    // The innermost prompt not yet answered: an outer loop may still be
    // unwinding towards its return.
    if (Frame* f = innermost()) {
        f->answer = a;
        f->answered = true;
        f->loop->quit();
        emit requestAnswered(a);
        return true;
    }
    return false;
}

void InteractiveInput::shutDown()
{
    shutDown_ = true;
    for (Frame* f : frames_) {
        if (f->answered) continue;
        f->answer = InputAnswer::escape();
        f->answered = true;
        f->loop->quit();
    }
}

}  // namespace hostsdk

#pragma once
// Runs a parsed script against the loaded plug-in, re-entrantly.
//
// The run is driven by single-shot timers on the Qt event loop. A tick at the
// top level runs the next step of any kind except an answer (an answer there
// is one nobody asked for). A command runs synchronously inside its tick; when
// it blocks in a modal dialog or a drag, the ticks keep firing from that nested
// event loop and run the widget steps that follow, so a script can press the
// dialog's buttons. Prompts do not wait for ticks: the SDK asks this runner (as
// its input source) and the runner takes the next step, running widget steps on
// the way, until it reaches an answer. A step that cannot be carried out ends
// the run: open modal dialogs are rejected and every further prompt is answered
// with Escape, so the command returns and releases what it holds.
#include "Script.h"

#include <hostsdk/input.h>

#include <QElapsedTimer>
#include <QObject>
#include <functional>

namespace dolvihost {

class ScriptRunner : public QObject, public hostsdk::InputSource {
    Q_OBJECT
public:
    struct Options {
        int stepTimeoutMs = 10000;
        // Saves the drawing to a path (empty: the drawing's own file); an error text or empty.
        std::function<QString(const QString& path)> save;
    };

    ScriptRunner(std::vector<Step> steps, Options options, QObject* parent = nullptr);
    ~ScriptRunner() override;

    // Installs the runner as the SDK's input source and schedules the first tick.
    void start();
    bool failed() const { return !failure_.isEmpty(); }
    // "line N: ..." of the first failure.
    const QString& failure() const { return failure_; }

    hostsdk::InputAnswer next(const hostsdk::InputRequest& request) override;

signals:
    // Emitted once, at the top level, when the script ended or failed.
    void finished(bool ok);

private:
    void tick();
    void schedule();
    // Runs one step (index_ already moved past it); false when it failed.
    bool run(const Step& step);
    bool execute(const Step& step);
    bool waitFor(const Step& step, bool shown);
    void fail(int line, const QString& message);
    void onInputFailure(const QString& message);
    QString describeBlocker() const;

    std::vector<Step> steps_;
    Options options_;
    size_t index_ = 0;
    int depth_ = 0;            // steps executing on the stack (a command, a click...)
    bool waiting_ = false;     // a wait step is spinning the event loop
    bool dragActive_ = false;  // the last prompt was a drag sample and the drag goes on
    bool done_ = false;
    int lastAnswerLine_ = 0;   // line of the answer the SDK asked about last
    QString currentCommand_;   // for messages
    int currentCommandLine_ = 0;
    QString failure_;
    QElapsedTimer sinceProgress_;
    QElapsedTimer sinceFailure_;
    int transcriptPrinted_ = 0;
    hostsdk::InputFailureHandler previousHandler_;
    bool installed_ = false;
};

}  // namespace dolvihost

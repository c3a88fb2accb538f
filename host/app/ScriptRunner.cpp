/*
 * Implements the runner as two entry points over one step cursor, index_. tick() handles the top
 * level and nested event loops, and next() answers the SDK's prompts. Both carry out a step
 * through run(), which counts nesting in depth_, fails the step when the SDK logged new host-rule
 * misuses, and at the top level drains queued command lines and checks that nothing was left open.
 * fail() keeps only the first failure. From then on next() answers Escape and tick() rejects
 * dialogs until depth_ is zero, then emits finished(false).
 */
#include "ScriptRunner.h"

#include "WidgetActions.h"

#include <hostsdk/database.h>
#include <hostsdk/host.h>
#include <hostsdk/rx.h>
#include <hostsdk/testing.h>

#include <QApplication>
#include <QEventLoop>
#include <QWidget>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace dolvihost {
namespace {

// Ticks at the top level follow each other at once; nested ones (a modal
// dialog or a drag waiting) poll gently.
constexpr int kNestedTickMs = 5;

// Point and Corner give the same point answer, Window and Crossing differ only in the crossing
// flag, Keyword and Text both give text, and any other kind, Escape included, becomes Escape.
hostsdk::InputAnswer toAnswer(const Step& s)
{
    using hostsdk::InputAnswer;
    switch (s.kind) {
    case Step::Kind::Point:
    case Step::Kind::Corner: return InputAnswer::pointAt(s.p1);
    case Step::Kind::Move: return InputAnswer::moveTo(s.p1);
    case Step::Kind::Pick: return InputAnswer::pickOf(s.handles);
    case Step::Kind::Window: return InputAnswer::windowOf(s.p1, s.p2, false);
    case Step::Kind::Crossing: return InputAnswer::windowOf(s.p1, s.p2, true);
    case Step::Kind::Keyword:
    case Step::Kind::Text: return InputAnswer::textOf(s.text);
    case Step::Kind::Enter: return InputAnswer::enter();
    default: return InputAnswer::escape();
    }
}

using widgets::printOut;

}  // namespace

ScriptRunner::ScriptRunner(std::vector<Step> steps, Options options, QObject* parent)
    : QObject(parent), steps_(std::move(steps)), options_(std::move(options))
{
}

// Undoes start(): the input source is cleared and the failure handler that start() replaced is put
// back. A runner that was never started touches neither.
ScriptRunner::~ScriptRunner()
{
    if (installed_) {
        hostsdk::setInputSource(nullptr);
        hostsdk::setInputFailureHandler(previousHandler_);
    }
}

void ScriptRunner::start()
{
    hostsdk::setInputSource(this);
    previousHandler_ = hostsdk::setInputFailureHandler([this](const QString& m) { onInputFailure(m); });
    installed_ = true;
    // The transcript length at start is the baseline, so the first Transcript step prints only
    // text that appeared after the run began.
    transcriptPrinted_ = hostsdk::transcript().size();
    sinceProgress_.start();
    schedule();
}

void ScriptRunner::schedule()
{
    if (done_) return;
    // A fresh single-shot timer each time: Qt does not deliver a timer's event
    // again while its previous one is still being handled further up the stack.
    QTimer::singleShot(depth_ > 0 ? kNestedTickMs : 0, this, &ScriptRunner::tick);
}

// The next tick is queued before any work, so ticks keep coming while this one runs a command that
// blocks in a nested event loop. Only done_ ends the chain.
void ScriptRunner::tick()
{
    if (done_) return;
    schedule();
    // After a failure, the top level ends the run. Nested, each tick closes popups and modal
    // dialogs so the blocked command can return. If it has not returned within stepTimeoutMs of
    // the failure, the process exits with status 1 at once, skipping destructors and atexit
    // handlers.
    if (failed()) {
        if (depth_ == 0) {
            done_ = true;
            emit finished(false);
            return;
        }
        // Unwinding: close what waits for the user until the command returns.
        widgets::rejectAllModal();
        if (sinceFailure_.elapsed() > options_.stepTimeoutMs) {
            std::fprintf(stderr, "dolvi-host: the command did not end within %d ms after the failure; exiting\n",
                         options_.stepTimeoutMs);
            std::fflush(stderr);
            std::_Exit(1);
        }
        return;
    }
    // While waitFor spins the event loop, ticks from inside it must not start further steps.
    if (waiting_) return;

    // All steps are consumed. At the top level the run succeeded. Nested, a command still waits
    // for input that no step will give, so once stepTimeoutMs passes without progress the run
    // fails and names what waits.
    if (index_ >= steps_.size()) {
        if (depth_ == 0) {
            done_ = true;
            emit finished(true);
        } else if (sinceProgress_.elapsed() > options_.stepTimeoutMs) {
            fail(steps_.empty() ? 0 : steps_.back().line,
                 QStringLiteral("time-out: the script ended while %1").arg(describeBlocker()));
        }
        return;
    }
    const Step step = steps_[index_];
    if (depth_ == 0) {
        if (step.isAnswer()) {
            fail(step.line, QStringLiteral("an answer nobody asked for: \"%1\" (no prompt is waiting)").arg(step.source));
            return;
        }
        ++index_;
        run(step);
        return;
    }
    // Inside a command, steps run only while it waits for the user: a modal
    // dialog or a popup menu is open, or a drag runs. A dialog just closed
    // returns from its loop first, so the command goes on before the next step.
    const bool userInputAwaited =
        QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr || dragActive_;
    // Answers and top-level kinds are never run here. An answer is handed out only by next(), and
    // a Command or Save waits until the blocking command returns.
    if (userInputAwaited && (step.isWidgetStep() || step.runsAnywhere())) {
        ++index_;
        run(step);
    } else if (sinceProgress_.elapsed() > options_.stepTimeoutMs) {
        fail(step.line, QStringLiteral("time-out: \"%1\" cannot run while %2").arg(step.source, describeBlocker()));
    }
}

// A popup is checked first, then the active modal dialog, then the running command, so the
// time-out message names the innermost thing holding input.
QString ScriptRunner::describeBlocker() const
{
    if (QApplication::activePopupWidget())
        return QStringLiteral("a popup menu waits");
    if (QWidget* modal = QApplication::activeModalWidget())
        return QStringLiteral("the modal dialog \"%1\" waits").arg(modal->objectName());
    if (!currentCommand_.isEmpty())
        return QStringLiteral("command %1 (line %2) waits").arg(currentCommand_).arg(currentCommandLine_);
    return QStringLiteral("a step waits");
}

// Raising depth_ makes every tick and prompt reached from inside this step count as nested.
// sinceProgress_ restarts on entry and exit, so a long step does not eat into the time-out of what
// follows.
bool ScriptRunner::run(const Step& step)
{
    ++depth_;
    sinceProgress_.restart();
    // Only misuses logged during this step are reported. For example, with 2 before and 3 after,
    // mid(2) yields just the third entry.
    const int misusesBefore = hostsdk::testing::misuseCount();
    bool ok = execute(step) && !failed();
    // A host rule the plug-in broke during the step (a write without the
    // document lock, a read after close, a double close...) fails the step,
    // as it would misbehave on the real host.
    if (const int misusesAfter = hostsdk::testing::misuseCount(); misusesAfter > misusesBefore && !failed()) {
        fail(step.line, QStringLiteral("\"%1\" broke a host rule: %2")
                            .arg(step.source, hostsdk::testing::misuses().mid(misusesBefore).join(QStringLiteral("; "))));
        ok = false;
    }
    sinceProgress_.restart();
    --depth_;
    // Queued command lines are pumped only after a step that ran at the top level with no command
    // still active. depth_ is raised around the pump so the prompts and ticks it causes are
    // treated as nested.
    if (ok && depth_ == 0 && !hostsdk::commandActive()) {
        // Command lines sent during the step run now, as the host runs them
        // after the current call returns; their prompts take steps too.
        ++depth_;
        hostsdk::pumpCommandQueue();
        --depth_;
        // Between steps nothing may stay open: an object, a lock or a selection
        // set left by a command is a fault of the plug-in, caught here.
        const QString left = hostsdk::testing::checkClean();
        if (!left.isEmpty() && !failed())
            fail(step.line, QStringLiteral("\"%1\" left behind: %2").arg(step.source, left));
    }
    return ok && !failed();
}

// widgetResult turns an action's error text into a failure at the step's line; an empty text means
// success.
bool ScriptRunner::execute(const Step& s)
{
    auto widgetResult = [&](const QString& error) {
        if (!error.isEmpty()) fail(s.line, error);
        return error.isEmpty();
    };
    switch (s.kind) {
    case Step::Kind::Command: {
        if (hostsdk::commandActive()) {
            fail(s.line, QStringLiteral("command %1 cannot start while another command runs").arg(s.text));
            return false;
        }
        if (!hostsdk::isCommandRegistered(s.text)) {
            fail(s.line, QStringLiteral("no command named \"%1\" is registered").arg(s.text));
            return false;
        }
        // The outer command's name and line are saved and restored around runCommand, so messages
        // name the inner command while it runs and the outer one afterwards. dragActive_ is
        // cleared because no drag outlives its command.
        const QString prevCmd = currentCommand_;
        const int prevLine = currentCommandLine_;
        currentCommand_ = s.text;
        currentCommandLine_ = s.line;
        const bool ran = hostsdk::runCommand(s.text);
        dragActive_ = false;
        currentCommand_ = prevCmd;
        currentCommandLine_ = prevLine;
        if (!ran) fail(s.line, QStringLiteral("command \"%1\" did not run").arg(s.text));
        return ran;
    }
    case Step::Kind::Save: {
        const QString error = options_.save ? options_.save(s.text) : QStringLiteral("saving is not available");
        return widgetResult(error);
    }
    case Step::Kind::Space: {
        // Any word other than "model" selects the layout named Layout1.
        const QString layout = s.text == QLatin1String("model") ? QStringLiteral("Model") : QStringLiteral("Layout1");
        if (!hostsdk::setCurrentLayout(hostsdk::workingDatabase(), layout))
            return widgetResult(QStringLiteral("the drawing has no layout \"%1\"").arg(layout));
        return true;
    }
    case Step::Kind::Refuse: {
        // Every handle is checked before any is refused: a typo refuses nothing.
        AcDbDatabase* db = hostsdk::workingDatabase();
        std::vector<AcDbObjectId> ids;
        // A missing handle is reported in upper-case hexadecimal. For example, handle 255 appears
        // as FF.
        for (Adesk::IntDbId handle : s.handles) {
            AcDbObjectId id;
            if (!db || db->getAcDbObjectId(id, false, AcDbHandle(static_cast<Adesk::UInt64>(handle))) != Acad::eOk ||
                id.isErased())
                return widgetResult(QStringLiteral("the drawing has no object with the handle %1")
                                        .arg(QString::number(static_cast<qulonglong>(handle), 16).toUpper()));
            ids.push_back(id);
        }
        for (const AcDbObjectId& id : ids)
            hostsdk::testing::refuseWriteOpens(id, Acad::eWasOpenForWrite);
        return true;
    }
    case Step::Kind::Commands: {
        QString out = QStringLiteral("Registered commands:\n");
        // Each command prints as its group padded to 12 characters followed by its global name.
        // With no command stack, only the heading is printed.
        if (auto* stack = acedRegCmds) {
            std::unique_ptr<AcEdCommandIterator> it(stack->iterator());
            for (; it && !it->done(); it->next())
                out += QStringLiteral("  %1  %2\n")
                           .arg(QString::fromWCharArray(it->commandGroup()), -12)
                           .arg(QString::fromWCharArray(it->command()->globalName()));
        }
        printOut(out);
        return true;
    }
    // Prints only what the transcript gained since the last Transcript step. For example, with 40
    // characters printed and 55 now, characters 40 to 54 are printed. A transcript that shrank
    // below the saved position is printed again from the start.
    case Step::Kind::Transcript: {
        const QString all = hostsdk::transcript();
        if (transcriptPrinted_ > all.size()) transcriptPrinted_ = 0;
        QString part = all.mid(transcriptPrinted_);
        transcriptPrinted_ = all.size();
        // A missing final newline is added so later output starts on a line of its own.
        if (!part.endsWith('\n')) part += '\n';
        printOut(part);
        return true;
    }
    case Step::Kind::Echo:
        printOut(s.text + '\n');
        return true;
    case Step::Kind::Click: return widgetResult(widgets::click(s.window, s.widget));
    case Step::Kind::Type: return widgetResult(widgets::typeText(s.window, s.widget, s.text));
    // Choose, DoubleClick, Edit and Check use the first of rows, so these steps must carry at
    // least one row.
    case Step::Kind::Choose: return widgetResult(widgets::choose(s.window, s.widget, s.rows.front()));
    case Step::Kind::Tick: return widgetResult(widgets::tick(s.window, s.widget, s.on));
    case Step::Kind::Tab: return widgetResult(widgets::switchTab(s.window, s.widget, s.text));
    case Step::Kind::Set: return widgetResult(widgets::setValue(s.window, s.widget, s.value, s.text));
    case Step::Kind::Key: return widgetResult(widgets::pressKey(s.window, s.widget, s.key, s.modifiers));
    case Step::Kind::Extend: return widgetResult(widgets::extendSelection(s.window, s.widget, s.rows));
    case Step::Kind::DoubleClick: return widgetResult(widgets::doubleClick(s.window, s.widget, s.rows.front()));
    case Step::Kind::Sort: return widgetResult(widgets::sortBy(s.window, s.widget, s.column, s.order));
    case Step::Kind::Edit:
        return widgetResult(widgets::editCell(s.window, s.widget, s.rows.front(), s.column, s.text));
    case Step::Kind::Check: return widgetResult(widgets::checkItem(s.window, s.widget, s.rows.front(), s.on));
    case Step::Kind::Filter: return widgetResult(widgets::filterColumn(s.window, s.widget, s.column, s.text));
    case Step::Kind::Menu:
        // Without a row, the menu opens at the view's current row, or at the widget's centre.
        return widgetResult(widgets::openContextMenu(s.window, s.widget, s.rows.empty() ? nullptr : &s.rows.front()));
    case Step::Kind::Trigger: return widgetResult(widgets::triggerMenu(s.words));
    case Step::Kind::Answer: return widgetResult(widgets::answerMessageBox(s.text));
    case Step::Kind::File: return widgetResult(widgets::answerFileDialog(s.text));
    case Step::Kind::Accept: return widgetResult(widgets::acceptDialog(s.window));
    case Step::Kind::Reject: return widgetResult(widgets::rejectDialog(s.window));
    case Step::Kind::Close: return widgetResult(widgets::closeWindow(s.window));
    case Step::Kind::Hide: return widgetResult(widgets::hideWindow(s.window));
    case Step::Kind::Show: return widgetResult(widgets::showWindow(s.window));
    // Pause and WaitShown share the call; waitFor tells Pause apart by its kind.
    case Step::Kind::Pause:
    case Step::Kind::WaitShown: return waitFor(s, true);
    case Step::Kind::WaitClosed: return waitFor(s, false);
    // Answer kinds end up here if run as steps; they are meant to be handed to prompts by next().
    default:
        fail(s.line, QStringLiteral("\"%1\" cannot run here").arg(s.source));
        return false;
    }
}

// waitFor sets waiting_ so ticks from the loop start no steps. It then runs the event loop in
// slices of at most 20 ms with 2 ms sleeps, and it also delivers pending deferred deletions so
// windows deleted later are gone.
bool ScriptRunner::waitFor(const Step& s, bool shown)
{
    // A step time-out of -1 falls back to the run's stepTimeoutMs.
    const int limit = s.timeoutMs >= 0 ? s.timeoutMs : options_.stepTimeoutMs;
    QElapsedTimer t;
    t.start();
    waiting_ = true;
    if (s.kind == Step::Kind::Pause) {
        while (t.elapsed() < s.timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::msleep(2);
        }
        waiting_ = false;
        return true;
    }
    // The loop ends when the window's shown state matches the one wanted, or fails once the limit
    // passes.
    while (widgets::windowShown(s.window) != shown) {
        if (t.elapsed() > limit) {
            waiting_ = false;
            fail(s.line, QStringLiteral("time-out after %1 ms: window \"%2\" was not %3")
                             .arg(limit)
                             .arg(s.window, shown ? QStringLiteral("shown") : QStringLiteral("closed")));
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    waiting_ = false;
    return true;
}

// Answers one prompt by consuming steps. Widget and anywhere steps before the next answer are run
// on the way. A top-level kind (Command, Save...) before any answer means the prompt goes
// unanswered, and the run fails.
hostsdk::InputAnswer ScriptRunner::next(const hostsdk::InputRequest& request)
{
    // Once failed, every prompt gets Escape so the command unwinds and releases what it holds.
    if (failed())
        return hostsdk::InputAnswer::escape();
    sinceProgress_.restart();
    // dragActive_ tells tick() that a drag is waiting for input, just as a modal dialog would.
    dragActive_ = request.kind == hostsdk::InputRequest::Kind::DragSample;
    while (index_ < steps_.size()) {
        const Step step = steps_[index_];
        if (step.isAnswer()) {
            ++index_;
            lastAnswerLine_ = step.line;
            sinceProgress_.restart();
            // Only a sample keeps a drag going; a click, Enter, Escape or keyword ends it.
            if (step.kind != Step::Kind::Move) dragActive_ = false;
            return toAnswer(step);
        }
        if (!step.isWidgetStep() && !step.runsAnywhere()) {
            fail(step.line, QStringLiteral("%1 left unanswered: the next step is \"%2\"")
                                .arg(request.describe(), step.source));
            return hostsdk::InputAnswer::escape();
        }
        ++index_;
        // A failed widget step ends the prompt with Escape; fail() has already recorded the error
        // and rejected open dialogs.
        if (!run(step))
            return hostsdk::InputAnswer::escape();
    }
    // The line blamed is the running command's line, else the last step's line, else 0 for an
    // empty script.
    fail(currentCommandLine_ ? currentCommandLine_ : (steps_.empty() ? 0 : steps_.back().line),
         QStringLiteral("%1 left unanswered: the script ended").arg(request.describe()));
    return hostsdk::InputAnswer::escape();
}

// Blames the answer the SDK last asked about, else the running command's line.
void ScriptRunner::onInputFailure(const QString& message)
{
    fail(lastAnswerLine_ ? lastAnswerLine_ : currentCommandLine_, message);
}

// Only the first failure is kept, so the message names the root cause and not the aborts that
// follow it. sinceFailure_ starts the unwinding clock that tick() checks.
void ScriptRunner::fail(int line, const QString& message)
{
    if (failed()) return;
    failure_ = QStringLiteral("line %1: %2").arg(line).arg(message);
    sinceFailure_.start();
    // Unwind at once: a modal dialog still open would wait for steps that never come.
    if (depth_ > 0) widgets::rejectAllModal();
}

}  // namespace dolvihost

/*
 * A Qt widget that shows the host's transcript, a prompt label and an input line, and sends each
 * typed line either to a registered command or to the prompt waiting on the InteractiveInput. The
 * input's requestStarted and requestAnswered signals, and each step that prints, call refresh().
 * refresh() copies only the new tail of hostsdk::transcript() into the view and rebuilds the
 * prompt label. Tab, Up, Down and Escape are caught by an event filter on the line before the
 * QLineEdit sees them.
 */
#include "CommandLine.h"
#include "Script.h"

#include <hostsdk/host.h>
#include <hostsdk/interactive.h>
#include <hostsdk/jig.h>
#include <hostsdk/printer.h>
#include <hostsdk/rx.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

namespace dolvihost {

using hostsdk::InputAnswer;
using hostsdk::InputRequest;

CommandLine::CommandLine(hostsdk::InteractiveInput* input, QWidget* parent) : QWidget(parent), input_(input)
{
    setObjectName(QStringLiteral("CommandLine"));
    transcript_ = new QPlainTextEdit(this);
    transcript_->setObjectName(QStringLiteral("Transcript"));
    transcript_->setReadOnly(true);
    // No focus, so clicking the transcript leaves the keyboard in the input line.
    transcript_->setFocusPolicy(Qt::NoFocus);
    // The view keeps at most 5000 blocks. shown_ counts characters of the host's transcript, not
    // of this view, so trimming here does not upset refresh().
    transcript_->setMaximumBlockCount(5000);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    transcript_->setFont(mono);
    prompt_ = new QLabel(QStringLiteral("Command:"), this);
    prompt_->setObjectName(QStringLiteral("Prompt"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("CommandInput"));
    edit_->setFont(mono);
    edit_->installEventFilter(this);
    // Without an input source nothing can be typed; type() checks this same enabled state.
    edit_->setEnabled(input_ != nullptr);
    connect(edit_, &QLineEdit::returnPressed, this, &CommandLine::submit);

    auto* row = new QHBoxLayout;
    row->addWidget(prompt_);
    row->addWidget(edit_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(transcript_, 1);
    layout->addLayout(row);

    if (input_) {
        connect(input_, &hostsdk::InteractiveInput::requestStarted, this, [this] { refresh(); });
        connect(input_, &hostsdk::InteractiveInput::requestAnswered, this, [this] { refresh(); });
    }
    refresh();
}

QStringList CommandLine::completions(const QString& prefix)
{
    QStringList out;
    AcEdCommandStack* stack = acedRegCmds;
    if (!stack) return out;
    std::unique_ptr<AcEdCommandIterator> it(stack->iterator());
    for (; it && !it->done(); it->next()) {
        const QString name = QString::fromWCharArray(it->command()->globalName());
        if (name.startsWith(prefix, Qt::CaseInsensitive) && !out.contains(name)) out << name;
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

void CommandLine::complete()
{
    // While a prompt waits, Tab does nothing, because command names only matter when starting a
    // new command.
    if (input_ && input_->waiting()) return;
    const QString typed = edit_->text().trimmed();
    const QStringList names = completions(typed);
    if (names.isEmpty()) return;
    if (names.size() == 1) {
        edit_->setText(names.first());
        return;
    }
    // This is the longest common beginning, compared without case but kept in the first name's
    // case: for "LINE" and "LIST" it is "LI". A typed "li" is then left as it is, since the result
    // is no longer.
    QString common = names.first();
    for (const QString& n : names) {
        int i = 0;
        while (i < common.size() && i < n.size() && common[i].toUpper() == n[i].toUpper()) ++i;
        common.truncate(i);
    }
    if (common.size() > typed.size()) edit_->setText(common);
    acutPrintf(L"\n%ls", names.join(QStringLiteral("  ")).toStdWString().c_str());
    refresh();
}

void CommandLine::recall(int direction)
{
    if (history_.isEmpty()) return;
    // historyPos_ runs from 0 to size, where size means past the newest entry. With three entries
    // and the position at 3, Up shows entry 2; Down from 2 returns to 3, which empties the line.
    historyPos_ = std::clamp(historyPos_ + direction, 0, static_cast<int>(history_.size()));
    edit_->setText(historyPos_ < history_.size() ? history_[historyPos_] : QString());
}

void CommandLine::submit()
{
    const QString text = edit_->text().trimmed();
    edit_->clear();
    // An empty line still reaches a waiting prompt, where it becomes Enter; with no prompt waiting
    // it is ignored.
    if (input_ && input_->waiting()) answerPrompt(text);
    else if (!text.isEmpty()) runCommandLine(text);
}

void CommandLine::escape()
{
    edit_->clear();
    if (input_ && input_->waiting()) input_->answer(InputAnswer::escape());
}

void CommandLine::type(const QString& text)
{
    if (!edit_->isEnabled()) return;
    edit_->insert(text);
    edit_->setFocus();
}

void CommandLine::answerPrompt(const QString& text)
{
    const InputRequest& r = input_->request();
    // A typed line at a selection prompt is echoed and refused here, before checkAnswer, and the
    // prompt stays; an empty line falls through and becomes Enter.
    if (r.kind == InputRequest::Kind::Selection && !text.isEmpty()) {
        // Objects are picked in the view; a typed line would end the prompt as a misfit.
        hostsdk::echoAnswer(text);
        acutPrintf(L"\nPick objects in the view, or press Enter to end the selection.");
        hostsdk::endLine();
        refresh();
        return;
    }
    InputAnswer a = text.isEmpty() ? InputAnswer::enter() : InputAnswer::textOf(text);
    a.typed = text;  // written after the prompt as typed
    // "x,y" is a point where a point answers: a point prompt, a drag, a distance.
    const bool takesPoint = r.kind == InputRequest::Kind::Point || r.kind == InputRequest::Kind::Corner ||
                            r.kind == InputRequest::Kind::DragSample ||
                            (r.kind == InputRequest::Kind::Real && r.hasBase);
    AcGePoint3d p;
    // A text that parsePoint reads as a point replaces the text answer, and the typed form is kept
    // for the echo.
    if (takesPoint && !text.isEmpty() && parsePoint(text, p)) {
        a = InputAnswer::pointAt(p);
        a.typed = text;
    }
    // The host asks again where the text does not fit the prompt: it says what
    // the prompt takes and the same prompt stays. Only Escape cancels.
    const hostsdk::InputFit fit = hostsdk::checkAnswer(r, a);
    if (!fit.fits) {
        hostsdk::echoAnswer(text);
        acutPrintf(L"\n%ls", fit.refusal.toStdWString().c_str());
        hostsdk::endLine();
        refresh();
        return;
    }
    input_->answer(a);
}

void CommandLine::runCommandLine(const QString& line)
{
    const QString name = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    // A line equal to the newest entry is not stored twice. Every run, stored or not, moves the
    // history position past the newest entry.
    if (history_.isEmpty() || history_.last() != line) history_ << line;
    historyPos_ = static_cast<int>(history_.size());
    // The echo comes before the checks, so refused lines also appear after "Command:" in the
    // transcript.
    acutPrintf(L"\nCommand: %ls", line.toStdWString().c_str());
    if (!hostsdk::isCommandRegistered(name)) {
        acutPrintf(L"\nUnknown command \"%ls\".", name.toStdWString().c_str());
        refresh();
        return;
    }
    if (hostsdk::commandActive()) {
        acutPrintf(L"\nA command is running; end it before starting \"%ls\".", name.toStdWString().c_str());
        refresh();
        return;
    }
    // The refresh before runCommand shows the echo before the command starts; the one after shows
    // what the command printed.
    emit commandStarted(name);
    refresh();
    hostsdk::runCommand(name);
    refresh();
    emit commandEnded(name);
}

void CommandLine::refresh()
{
    const QString all = hostsdk::transcript();
    if (all.size() < shown_) {  // cleared
        transcript_->clear();
        shown_ = 0;
    }
    // Only the new tail is appended: with 100 characters shown and 130 in the transcript,
    // characters 100 to 129 are inserted and shown_ becomes 130, then the view scrolls to the
    // bottom.
    if (all.size() > shown_) {
        QTextCursor c = transcript_->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(all.mid(shown_));
        shown_ = static_cast<int>(all.size());
        transcript_->verticalScrollBar()->setValue(transcript_->verticalScrollBar()->maximum());
    }
    QString prompt = QStringLiteral("Command:");
    if (input_ && input_->waiting()) {
        const InputRequest& r = input_->request();
        // The prompt falls back in order: the request's own prompt, then the jig's display prompt,
        // then a default chosen by request kind. Any keywords follow as "[A/B]".
        prompt = r.prompt.trimmed();
        if (prompt.isEmpty() && r.jig) prompt = QString::fromWCharArray(r.jig->dispPrompt()).trimmed();
        if (prompt.isEmpty()) prompt = r.kind == InputRequest::Kind::DragSample ? QStringLiteral("Drag: click to place (Enter or Escape ends)") : QStringLiteral(">");
        if (!r.keywords.isEmpty()) prompt += QStringLiteral(" [%1]").arg(r.keywords.join(QLatin1Char('/')));
    }
    prompt_->setText(prompt);
}

bool CommandLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::ShortcutOverride) {
        // Home in an empty line is the window's (View > Zoom Extents, which
        // fits the drawing); in a typed text it moves the text cursor.
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Home && k->modifiers() == Qt::NoModifier && edit_->text().isEmpty()) return true;
    }
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Returning true keeps the QLineEdit from also handling these four keys.
        switch (k->key()) {
        case Qt::Key_Tab: complete(); return true;
        case Qt::Key_Up: recall(-1); return true;
        case Qt::Key_Down: recall(+1); return true;
        case Qt::Key_Escape: escape(); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace dolvihost

#pragma once
// The host's command line: the transcript of everything printed, the prompt,
// and a line to type into. With no prompt waiting, a line runs the command it
// names (Tab completes registered command names, Up and Down walk the
// history); while a prompt waits, a line answers it: "x,y" or "x,y,z" a point,
// other text a keyword, string or number, an empty line Enter, Escape Escape.
// A line the prompt cannot take (hostsdk::checkAnswer) answers nothing: the
// command line says what the prompt takes and the prompt stays. Each line
// typed at a prompt, taken or not, is written after its prompt in the
// transcript as typed (the view's clicks as coordinates, a selection as how
// many objects it found).
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace hostsdk {
class InteractiveInput;
}

namespace dolvihost {

class CommandLine : public QWidget {
    Q_OBJECT
public:
    explicit CommandLine(hostsdk::InteractiveInput* input, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QPlainTextEdit* transcriptView() const { return transcript_; }
    const QStringList& history() const { return history_; }

    // The registered command names (global names) beginning with prefix, without case, sorted.
    static QStringList completions(const QString& prefix);
    // Completes the typed text: the one name it begins, or the longest common
    // beginning of several (which are listed on the command line).
    void complete();
    // Steps through the history: -1 older, +1 newer.
    void recall(int direction);

    // Carries out the typed line (as Enter in the line does).
    void submit();
    // Escape: answers a waiting prompt, else clears the line.
    void escape();
    // Appends typed characters (from the view) and takes the focus.
    void type(const QString& text);

    // Shows what was printed since the last refresh and the current prompt.
    void refresh();

signals:
    void commandStarted(const QString& name);
    void commandEnded(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runCommandLine(const QString& line);
    void answerPrompt(const QString& text);

    hostsdk::InteractiveInput* input_;
    QPlainTextEdit* transcript_;
    QLabel* prompt_;
    QLineEdit* edit_;
    QStringList history_;
    int historyPos_ = 0;
    int shown_ = 0;  // characters of the transcript shown
};

}  // namespace dolvihost

#pragma once
// Answers the modal boxes and file dialogs an operation opens while a test runs
// it: every message box is recorded and closed with its Ok (or default) button,
// or with the button queued for it;
// every file dialog takes the next path queued (an empty path cancels it).
// Other modal dialogs are answered by queued steps: each waits for an active
// modal window of its object name and acts on it through its widgets.
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <functional>
#include <vector>

namespace dolvi::fixtures {

struct ShownBox {
    QString title;
    QString text;
    int buttons = 0;  // QMessageBox::StandardButtons
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
};

struct ShownFileDialog {
    QString caption;
    QString directory;
    QStringList filters;
    bool save = false;
};

class ModalWatcher {
public:
    ModalWatcher();
    ~ModalWatcher();
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

    // The answer to the next file dialog: a path, or empty to cancel it.
    ModalWatcher& answerFileDialog(const QString& path);
    // The button the next message box that has it is closed with, instead of its
    // Ok or default button.
    ModalWatcher& answerBox(QMessageBox::StandardButton button);

    // When a modal window named `window` is active, runs `action` on it once, in
    // queue order. An action may open a modal box of its own (a refusal on "Ok"):
    // the box is recorded and closed while the action waits.
    using Action = std::function<void(QWidget* dialog)>;
    ModalWatcher& on(const QString& window, Action action);
    int pendingSteps() const { return static_cast<int>(steps_.size()); }
    // From now on, a modal dialog that no step expects (not a box, not a file
    // dialog) is recorded in `unexpected` and rejected, so a test never hangs.
    ModalWatcher& rejectUnexpected();
    QStringList unexpected;

    // Actions on a dialog's widgets, found by object name.
    static void type(QWidget* dialog, const QString& lineEdit, const QString& text);
    static void click(QWidget* dialog, const QString& button);
    // Makes the first row whose text is `item` the selection of an item view.
    static void select(QWidget* dialog, const QString& view, const QString& item);
    static void reject(QWidget* dialog);

    std::vector<ShownBox> boxes;
    std::vector<ShownFileDialog> fileDialogs;
    QStringList titles() const;
    QStringList texts() const;

private:
    void poll();
    // Runs the first step when its window is the active modal one.
    bool runStep(QWidget* modal);

    struct Step {
        QString window;
        Action action;
    };
    enum class StepState { Idle, Scheduled, Running };
    QTimer timer_;
    std::deque<QString> answers_;
    std::deque<QMessageBox::StandardButton> boxAnswers_;
    std::deque<Step> steps_;
    StepState stepState_ = StepState::Idle;
    bool rejectUnexpected_ = false;
};

// Takes the place of the desktop while it lives: every web address the code asks
// to open (QDesktopServices::openUrl) is recorded instead of opened.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;
    QStringList urls;

public slots:
    void open(const QUrl& url);
};

}  // namespace dolvi::fixtures

#pragma once
// Answers the modal dialogs an operation opens while a test calls it: each step
// waits for an active modal window of the given object name and acts on it
// through its widgets, in queue order. Message boxes that no step expects are
// recorded and closed; any other unexpected modal window is recorded and
// rejected, so a test never hangs on a dialog.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

namespace dolvi::testing {

class ModalDriver {
public:
    using Action = std::function<void(QWidget* dialog)>;

    ModalDriver();
    ~ModalDriver();

    // When a modal window named `window` is active, runs `action` on it once.
    ModalDriver& on(const QString& window, Action action);

    // Common actions on a dialog's widgets, found by object name.
    static void type(QWidget* dialog, const QString& lineEdit, const QString& text);
    static void click(QWidget* dialog, const QString& button);
    // Selects the rows whose text is `item` (the first one) in an item view.
    static void select(QWidget* dialog, const QString& view, const QString& item);
    static void reject(QWidget* dialog);

    int pending() const { return static_cast<int>(steps_.size()); }
    QStringList boxTitles;
    QStringList boxTexts;
    QStringList unexpected;  // object names (or titles) of modal windows no step expected

    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

private:
    void poll();

    struct Step {
        QString window;
        Action action;
    };
    std::deque<Step> steps_;
    QTimer timer_;
    enum class State { Idle, Scheduled, Running };
    State state_ = State::Idle;
};

}  // namespace dolvi::testing

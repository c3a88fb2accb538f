#pragma once
// Answers the modal boxes and file dialogs an operation opens while a test runs
// it: every message box is recorded and closed with its Ok (or default) button;
// every file dialog takes the next path queued (an empty path cancels it).
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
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

    std::vector<ShownBox> boxes;
    std::vector<ShownFileDialog> fileDialogs;
    QStringList titles() const;
    QStringList texts() const;

private:
    void poll();
    QTimer timer_;
    std::deque<QString> answers_;
};

}  // namespace dolvi::fixtures

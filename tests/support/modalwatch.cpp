/*
 * Polls every 5 ms for the active modal widget and answers it by kind. A window whose object name
 * matches the front queued step gets its action through runStep. A message box is recorded and
 * clicked with a queued, Ok or default button, and a file dialog is recorded and given the next
 * queued path. Any other modal dialog is recorded and rejected once rejection is on. stepState_
 * keeps a second step from starting while one is scheduled or running. OpenedUrls registers itself
 * as the handler of four URL schemes while it lives and records each URL it is given.
 */
#include "modalwatch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QPushButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace dolvi::fixtures {

ModalWatcher::ModalWatcher()
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(5);
}

ModalWatcher::~ModalWatcher()
{
    timer_.stop();
}

ModalWatcher& ModalWatcher::answerFileDialog(const QString& path)
{
    answers_.push_back(path);
    return *this;
}

ModalWatcher& ModalWatcher::answerBox(QMessageBox::StandardButton button)
{
    boxAnswers_.push_back(button);
    return *this;
}

QStringList ModalWatcher::titles() const
{
    QStringList out;
    for (const ShownBox& box : boxes)
        out << box.title;
    return out;
}

QStringList ModalWatcher::texts() const
{
    QStringList out;
    for (const ShownBox& box : boxes)
        out << box.text;
    return out;
}

ModalWatcher& ModalWatcher::on(const QString& window, Action action)
{
    steps_.push_back({window, std::move(action)});
    // Queuing any step turns on rejection of unexpected dialogs for the rest of the watcher's
    // life.
    rejectUnexpected_ = true;
    return *this;
}

ModalWatcher& ModalWatcher::rejectUnexpected()
{
    rejectUnexpected_ = true;
    return *this;
}

bool ModalWatcher::runStep(QWidget* modal)
{
    // When this refuses, poll goes on to treat the window as a box, a file dialog or an unexpected
    // one.
    if (stepState_ != StepState::Idle || steps_.empty() || !modal->isVisible() ||
        modal->objectName() != steps_.front().window)
        return false;
    Step step = steps_.front();
    steps_.pop_front();
    // Run from a posted call, not from this timer's slot: the timer does not fire
    // again inside its own slot, and the boxes the action opens must be closed.
    stepState_ = StepState::Scheduled;
    // Null by the time the posted call runs if the window was destroyed, and the action is then
    // skipped.
    QPointer<QWidget> target(modal);
    QMetaObject::invokeMethod(
        &timer_,
        [this, step, target] {
            stepState_ = StepState::Running;
            if (target)
                step.action(target);
            stepState_ = StepState::Idle;
        },
        Qt::QueuedConnection);
    return true;
}

void ModalWatcher::type(QWidget* dialog, const QString& lineEdit, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(lineEdit);
    ASSERT_NE(edit, nullptr) << lineEdit.toStdString();
    edit->setText(text);
}

void ModalWatcher::click(QWidget* dialog, const QString& button)
{
    auto* b = dialog->findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr) << button.toStdString();
    b->click();
}

void ModalWatcher::select(QWidget* dialog, const QString& view, const QString& item)
{
    auto* v = dialog->findChild<QAbstractItemView*>(view);
    ASSERT_NE(v, nullptr) << view.toStdString();
    QAbstractItemModel* model = v->model();
    ASSERT_NE(model, nullptr);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == item) {
            v->setCurrentIndex(index);
            // ClearAndSelect after setCurrentIndex leaves this row as the only selected one,
            // whatever the current-index change selected.
            v->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
    FAIL() << "no item " << item.toStdString() << " in " << view.toStdString();
}

void ModalWatcher::reject(QWidget* dialog)
{
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->reject();
}

void ModalWatcher::poll()
{
    // While a step is Running, the boxes and file dialogs its action opens are still answered;
    // only a scheduled step blocks all handling.
    if (stepState_ == StepState::Scheduled)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && runStep(modal))
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxes.push_back({box->windowTitle(), box->text(), int(box->standardButtons()), box->icon(),
                         box->parentWidget()});
        QAbstractButton* button = nullptr;
        // A queued button is used only by a box that has it, and otherwise it stays queued. After
        // answerBox(Yes), an information box with only Ok is closed with Ok, and Yes waits for the
        // next box.
        if (!boxAnswers_.empty() && box->button(boxAnswers_.front())) {
            button = box->button(boxAnswers_.front());
            boxAnswers_.pop_front();
        }
        if (!button)
            button = box->button(QMessageBox::Ok);
        // A box without Ok, such as a Yes/No question, falls back to its default button, and one
        // with neither is closed.
        if (!button)
            button = box->defaultButton();
        if (button)
            button->click();
        else
            box->close();
        return;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        fileDialogs.push_back({dialog->windowTitle(), dialog->directory().absolutePath(), dialog->nameFilters(),
                               dialog->acceptMode() == QFileDialog::AcceptSave});
        // An empty queue counts as an empty path, so an unanswered file dialog is cancelled.
        const QString path = answers_.empty() ? QString() : answers_.front();
        if (!answers_.empty())
            answers_.pop_front();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Keeps a save dialog from opening an overwrite confirmation when the path already exists.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog->selectFile(path);
        // accept() is protected on file dialogs; QDialog's is the one a click reaches.
        static_cast<QDialog*>(dialog)->accept();
        return;
    }
    if (modal && modal->isVisible() && rejectUnexpected_ && stepState_ == StepState::Idle) {
        unexpected << (modal->objectName().isEmpty() ? modal->windowTitle() : modal->objectName());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

OpenedUrls::OpenedUrls()
{
    // Each scheme's handler is replaced for the whole process; QDesktopServices calls the slot
    // named open on this object.
    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

OpenedUrls::~OpenedUrls()
{
    // Default desktop handling comes back for these schemes, not any handler that was set before
    // this object.
    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void OpenedUrls::open(const QUrl& url)
{
    urls << url.toString();
}

}  // namespace dolvi::fixtures

/*
 * Polls every 5 ms for the active modal widget while a test's operation runs its own event loop.
 * When that widget's object name matches the front queued step, the step is popped and its action
 * is posted as a queued call on the timer. Meanwhile state_ goes Idle, Scheduled, Running and back
 * to Idle. A message box that no step matches has its title and text recorded and is ended with
 * the Ok result code. Any other modal window met while idle is recorded in unexpected and rejected
 * or closed. The static helpers find child widgets by object name and record a test failure when
 * one is absent.
 */
#include "modaldriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <gtest/gtest.h>

namespace dolvi::testing {

ModalDriver::ModalDriver()
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(5);
}

ModalDriver::~ModalDriver()
{
    timer_.stop();
}

ModalDriver& ModalDriver::on(const QString& window, Action action)
{
    steps_.push_back({window, std::move(action)});
    return *this;
}

void ModalDriver::poll()
{
    // Actions run from a posted call, not from this timer's slot: the timer does
    // not fire again inside its own slot, and an action may open a modal window of
    // its own (a message box on "Ok") that this poll must still close.
    if (state_ == State::Scheduled)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (state_ == State::Idle && !steps_.empty() && modal->objectName() == steps_.front().window) {
        // Copied before pop_front, which destroys the queued element.
        Step step = steps_.front();
        steps_.pop_front();
        state_ = State::Scheduled;
        // The window may be destroyed before the posted call runs; the QPointer then reads null
        // and the action is skipped.
        QPointer<QWidget> target(modal);
        QMetaObject::invokeMethod(
            &timer_,
            [this, step, target] {
                state_ = State::Running;
                if (target)
                    step.action(target);
                state_ = State::Idle;
            },
            Qt::QueuedConnection);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxTitles << box->windowTitle();
        boxTexts << box->text();
        box->done(QMessageBox::Ok);
    } else if (state_ == State::Idle) {
        unexpected << (modal->objectName().isEmpty() ? modal->windowTitle() : modal->objectName());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

void ModalDriver::type(QWidget* dialog, const QString& lineEdit, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(lineEdit);
    // ASSERT_NE returns from this helper alone, so the calling action goes on after the failure is
    // recorded.
    ASSERT_NE(edit, nullptr) << lineEdit.toStdString();
    edit->setText(text);
}

void ModalDriver::click(QWidget* dialog, const QString& button)
{
    auto* b = dialog->findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr) << button.toStdString();
    b->click();
}

void ModalDriver::select(QWidget* dialog, const QString& view, const QString& item)
{
    auto* v = dialog->findChild<QAbstractItemView*>(view);
    ASSERT_NE(v, nullptr) << view.toStdString();
    QAbstractItemModel* model = v->model();
    ASSERT_NE(model, nullptr);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == item) {
            v->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
            v->setCurrentIndex(index);
            return;
        }
    }
    FAIL() << "no item " << item.toStdString() << " in " << view.toStdString();
}

void ModalDriver::reject(QWidget* dialog)
{
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->reject();
}

}  // namespace dolvi::testing

#include "modalwatch.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QFileDialog>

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

void ModalWatcher::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxes.push_back({box->windowTitle(), box->text(), int(box->standardButtons()), box->icon(),
                         box->parentWidget()});
        QAbstractButton* button = box->button(QMessageBox::Ok);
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
        const QString path = answers_.empty() ? QString() : answers_.front();
        if (!answers_.empty())
            answers_.pop_front();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog->selectFile(path);
        // accept() is protected on file dialogs; QDialog's is the one a click reaches.
        static_cast<QDialog*>(dialog)->accept();
    }
}

}  // namespace dolvi::fixtures

#include "core/CommandGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <QList>

QWidget* GetAcadMainWindow()
{
    if (QCoreApplication::instance() == nullptr)
        return nullptr;
    return QApplication::activeWindow();
}

void ShowError(const QString& title, const QString& text)
{
    QMessageBox::critical(GetAcadMainWindow(), title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

namespace CommandWindows {
namespace {
QList<QPointer<QWidget>>& tracked()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}
void prune()
{
    tracked().removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
}
}  // namespace

void Track(QWidget* window)
{
    prune();
    tracked().append(QPointer<QWidget>(window));
}

int OpenCount()
{
    prune();
    return int(tracked().size());
}

void CloseAll()
{
    // Copy first: closing a window deletes it and may open or close others.
    const QList<QPointer<QWidget>> windows = tracked();
    tracked().clear();
    for (const QPointer<QWidget>& w : windows) {
        if (w.isNull())
            continue;
        w->close();
        delete w.data();  // WA_DeleteOnClose defers deletion; the code must go now
    }
}

}  // namespace CommandWindows

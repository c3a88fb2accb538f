#pragma once
// What widget steps do to the windows the plug-in shows. Each returns an empty
// string when done, else why it could not be done.
#include <QString>

class QWidget;

namespace dolvihost::widgets {

// The shown top-level window with this objectName (the active one first), or null.
QWidget* findWindow(const QString& windowName);
bool windowShown(const QString& windowName);

QString click(const QString& window, const QString& widget);
QString typeText(const QString& window, const QString& widget, const QString& text);
QString choose(const QString& window, const QString& widget, const QString& item);
QString tick(const QString& window, const QString& widget, bool on);
// The active modal dialog; when window is not empty it must have that objectName.
QString acceptDialog(const QString& window);
QString rejectDialog(const QString& window);
QString closeWindow(const QString& window);

// Rejects (or closes) every active modal widget; the number closed. Used to
// unwind after a failed step.
int rejectAllModal();

}  // namespace dolvihost::widgets

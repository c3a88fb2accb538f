#pragma once
// What widget steps do to the windows the plug-in shows. Each returns an empty
// string when done, else why it could not be done.
//
// A widget is named by its objectName or by a path of them from the window
// ("Panel/FiltersWidget/videoCheck"), each name found anywhere inside the
// widget before it; "name#N" takes the N-th of that name in child order. A
// name that fits several widgets is refused with the list, so a script never
// acts on a widget it did not mean.
#include "Script.h"

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace dolvihost::widgets {

// The shown top-level window with this objectName (the active one first), or null.
QWidget* findWindow(const QString& windowName);
bool windowShown(const QString& windowName);

QString click(const QString& window, const QString& widget);
QString typeText(const QString& window, const QString& widget, const QString& text);
// A combo-box item, or a click on a row of an item view.
QString choose(const QString& window, const QString& widget, const ItemRef& item);
QString tick(const QString& window, const QString& widget, bool on);
QString switchTab(const QString& window, const QString& widget, const QString& label);
// Sets a spin box and leaves it, so that editingFinished fires.
QString setValue(const QString& window, const QString& widget, double value, const QString& written);
QString pressKey(const QString& window, const QString& widget, int key, int modifiers);

// Item views; the widget may also be a container holding exactly one item view.
QString extendSelection(const QString& window, const QString& widget, const std::vector<ItemRef>& rows);
QString doubleClick(const QString& window, const QString& widget, const ItemRef& row);
QString sortBy(const QString& window, const QString& widget, const ItemRef& column, int order);
QString editCell(const QString& window, const QString& widget, const ItemRef& row, const ItemRef& column,
                 const QString& text);
QString checkItem(const QString& window, const QString& widget, const ItemRef& row, bool on);
QString filterColumn(const QString& window, const QString& widget, const ItemRef& column, const QString& text);
// Opens the context menu of a widget (of a view: on the row, when one is given).
// Returns when the menu's owner returns, which for QMenu::exec is after the menu closed.
QString openContextMenu(const QString& window, const QString& widget, const ItemRef* row);

// The active popup menu: the action with that text (then in its submenus).
QString triggerMenu(const QStringList& path);
// The active message box: the button with that text. Prints the box's title and text.
QString answerMessageBox(const QString& button);
// The active file dialog: a path, checked against what the dialog asks for, then accepted.
QString answerFileDialog(const QString& path);

// The active modal dialog; when window is not empty it must have that objectName.
QString acceptDialog(const QString& window);
QString rejectDialog(const QString& window);
QString closeWindow(const QString& window);
// Hides a shown window that is not a modal dialog (hiding one would end it),
// or shows a hidden top-level window of that name again.
QString hideWindow(const QString& window);
QString showWindow(const QString& window);

// Writes the host's own text to standard output; with the command line echoed
// there (--echo) it starts on a line of its own.
void printOut(const QString& text);

// Closes open popup menus and rejects (or closes) every active modal widget;
// the number closed. Used to unwind after a failed step.
int rejectAllModal();

}  // namespace dolvihost::widgets

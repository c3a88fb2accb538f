#pragma once
class QWidget;

namespace probe {

// Opens the modeless window ProbeWidgets (tabs, equal names, spin boxes, item
// views with a context menu, a filterable table, message boxes, file dialogs).
QWidget* openWidgetsWindow(QWidget* parent);

}  // namespace probe

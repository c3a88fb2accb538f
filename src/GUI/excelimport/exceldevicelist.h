#pragma once
// The device list of the main window's "External Sources" tab: a workbook's
// rows in a table, each marked by whether the library knows it, and the chosen
// row placed as device blocks. The main window's "Load Excel" and "Add Device"
// buttons call the two operations here with their window, table and filter.
#include "GUI/SqliteMethods/parameterrecords.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QStandardItemModel;
class QTableView;
class QWidget;

namespace ExcelDeviceList {

enum Column { Manufacturer, Model, State, Quantity };

extern const char* const kKit;              // "Kit"
extern const char* const kAdditionalToKit;  // "Additional to Kit"
QColor KitColor();
QColor AdditionalColor();

// The state a record shows: the library check, then the rows that are no
// library devices (a manufacturer text without a model) replace its result.
std::string StateOf(const KitDevice& record);
// StateOf of every record, in their order, checking the library once per
// manufacturer. The rows of a manufacturer whose library query was stopped
// show KitLines::kLibraryNotRead; the paths of those files go to `unread`.
std::vector<std::string> StatesOf(const std::vector<KitDevice>& records, std::vector<std::string>* unread = nullptr);

// A new table model (child of the view) with one row per record and its state
// and colour, installed on the view; the previous model goes. The library
// files not read (see StatesOf) go to `unread`.
void Install(QTableView* view, const std::vector<KitDevice>& records, std::vector<std::string>* unread = nullptr);

// Asks for a workbook, reads its device list and shows it. Cancelling the file
// dialog keeps the table; a file that gives no list shows a warning box with
// the reason and the table keeps what it showed. One box names the library
// files that were not read.
void Load(QWidget* window, QTableView* view);

// Places the remainder of the current row (see KitLines), hiding `window`
// while the placement runs. Rows that are not placeable do nothing; a row
// whose library was not read, and a quantity that is not a whole number, are
// refused with a warning box.
void AddSelected(QWidget* window, QTableView* view, const QList<QString>& filter);

}  // namespace ExcelDeviceList

// The current row of the list table; none without a current row. id and
// kit_id stay empty; placed is the count kept with the row.
std::optional<KitDevice> GetSelectedDeviceDm(QTableView* view);

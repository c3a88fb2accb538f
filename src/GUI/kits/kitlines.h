#pragma once
// What the kits dialog and the main window's Excel list share about a device
// line: whether the library knows it, the quantity it asks for, placing what is
// left of it, and how a done row looks.
//
// A line remembers how many copies were placed (KitDevice::placed, kept with the
// row's quantity cell): each run adds what it actually placed, the next run
// offers only the remainder, and the line is done ("OK") once the placed count
// reaches its quantity.
#include "GUI/SqliteMethods/parameterrecords.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTableView;
class QWidget;

namespace KitLines {

extern const char* const kNotInDatabase;  // "Not In Database"
extern const char* const kDone;           // "OK"
extern const char* const kLibraryNotRead; // "Library not read"

// The background of a done row.
QColor DoneColor();

// "" when the manufacturer's library file lists the model (same letter case),
// else "Not In Database". The name reaches the folder only through the checked
// library path and SQL only as a bound value.
std::string LibraryState(const std::string& manufacturer, const std::string& model);

// LibraryState of every (manufacturer, model) pair, in their order, with one
// open and one query per manufacturer however many rows name it: a list of
// thousands of rows would otherwise open a file per row. When `unread` is
// given, the rows of a manufacturer whose library file was refused by its
// schema, or whose query was stopped before it answered, get kLibraryNotRead
// instead (the library may well list them), and
// the file's path is added to `unread` once.
std::vector<std::string> LibraryStates(const std::vector<std::pair<std::string, std::string>>& devices,
                                       std::vector<std::string>* unread = nullptr);

// Why the library file at path was not read, as the user is told: its
// schema's refusal, or the query stopped.
std::string UnreadReason(const std::string& path);

// The quantity a line asks for: a whole number of at least 1, blanks around it
// allowed, and a fraction of zeros only ("2.00" from a number format). None for
// anything else ("", "2.5", "4 pcs", "0", "-1").
std::optional<int> WholeQuantity(const std::string& text);

// Copies still to place: the quantity less what was placed; none when the
// quantity is not a whole number.
std::optional<int> Remaining(const KitDevice& line);

// Places what is left of the line in one run through the drawing facade
// (duplicate names checked, the remainder offered in the naming dialog) and
// adds what was placed to line.placed; the line becomes "OK" when the placed
// count reaches its quantity. The number placed by this run.
int PlaceRemainder(KitDevice& line, const QList<QString>& filter);

// Shows why a line's quantity cannot be placed (a warning box over `parent`).
void WarnQuantity(QWidget* parent, const KitDevice& line);

// The placed count kept with a row (on its quantity cell); 0 when none is kept.
int PlacedOf(QTableView* view, int row, int quantityColumn);

// Writes the line's outcome to the view's current row: the placed count, and
// for a done line the state text and the light green background of every
// cell. Does nothing when the view's model is not a standard item model.
void ShowOutcome(QTableView* view, int stateColumn, int quantityColumn, const KitDevice& line);

// The display text of a cell of the view's model, as UTF-8.
std::string CellText(QTableView* view, int row, int column);

// The row of the view's current cell; -1 when the view has no model or no
// current cell.
int CurrentRow(QTableView* view);

}  // namespace KitLines

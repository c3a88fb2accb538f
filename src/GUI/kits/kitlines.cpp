/*
 * Three paths run through these helpers. LibraryStates reads each manufacturer's library once and
 * keeps its model set, noting which files could not be read; UnreadReason later explains those
 * files to the user. WholeQuantity, Remaining and PlaceRemainder turn a line's quantity text into
 * copies still to place and update the line's placed count and state. ShowOutcome stores the
 * placed count on the row's quantity cell under kPlacedRole, where PlacedOf reads it back. The
 * count therefore lasts only as long as the table's model.
 */
#include "GUI/kits/kitlines.h"

#include "GUI/SqliteMethods/sqlitehandles.h"
#include "GUI/SqliteMethods/sqlitemethods.h"
#include "GUI/autocad_create/AutoCAD_Create.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>

#include <climits>
#include <map>
#include <optional>
#include <set>

namespace KitLines {

namespace {

// Why the library file's schema refuses it (a table it reads is a view, a
// virtual table or has generated columns); empty when it is admitted.
std::string SchemaRefusal(const std::string& path)
{
    // The refusal text is returned only when the file opened, admit() failed and refused() holds;
    // a file that fails to open yields an empty text, which callers treat as admitted.
    dolvi::sql::Connection db(path, dolvi::sql::Access::ReadOnly);
    if (db.ok() && !db.admit() && db.refused())
        return db.error();
    return {};
}

}  // namespace

// Callers compare a row's State cell text against these texts to decide whether a line may still
// be placed, so changing a text changes how existing rows read back.
const char* const kNotInDatabase = "Not In Database";
const char* const kDone = "OK";
const char* const kLibraryNotRead = "Library not read";

namespace {

// Where a row keeps its placed count.
constexpr int kPlacedRole = Qt::UserRole + 1;

QString FromUtf8(const std::string& text)
{
    // The explicit length keeps any embedded null bytes rather than stopping at the first one.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QColor DoneColor()
{
    return QColor(200, 255, 200);
}

std::string LibraryState(const std::string& manufacturer, const std::string& model)
{
    // With no unread list, a library that could not be read is judged by the models it yielded; a
    // refused file yields none, so the answer is kNotInDatabase.
    return LibraryStates({{manufacturer, model}}).front();
}

std::vector<std::string> LibraryStates(const std::vector<std::pair<std::string, std::string>>& devices,
                                       std::vector<std::string>* unread)
{
    // The models each manufacturer's file lists, read once; none when the
    // manufacturer has no library file. The column is plain TEXT, so comparing
    // the texts here is the comparison the query would make.
    struct Listed {
        // nullopt means no library file exists; an empty set means the file was refused or lists
        // no models. Either way the state is kNotInDatabase unless the line is reported as unread.
        std::optional<std::set<std::string>> models;
        bool stopped = false;  // the query was stopped before it answered
    };
    // Keyed by the exact manufacturer text, so two spellings open the file twice. For example,
    // (A,x), (A,y), (B,z), where A's file lists only x and B has no file, gives "", "Not In
    // Database", "Not In Database" with one query.
    std::map<std::string, Listed> listed;
    std::vector<std::string> states;
    states.reserve(devices.size());
    for (const auto& [manufacturer, model] : devices) {
        auto known = listed.find(manufacturer);
        if (known == listed.end()) {
            Listed found;
            const std::string path = SqliteMethods::GetDatabasePath(manufacturer);
            // An empty path or a path that is not a regular file leaves models unset and stopped
            // false.
            if (!path.empty() && QFileInfo(QString::fromStdString(path)).isFile()) {
                // A file its schema refuses is not read either: its rows are
                // unread, not missing from the library.
                found.stopped = !SchemaRefusal(path).empty();
                // A refused file skips the query. Otherwise ReturnList may set stopped through the
                // pointer.
                const std::vector<std::string> models =
                    found.stopped ? std::vector<std::string>{}
                                  : SqliteMethods::ReturnList(path,
                                                              "SELECT DISTINCT Model FROM Full_Table WHERE "
                                                              "Manufacturer = ?1 AND Model IS NOT NULL",
                                                              {manufacturer}, "Model", &found.stopped);
                // The set is filled even when the query stopped, holding whatever rows it
                // returned.
                found.models.emplace(models.begin(), models.end());
                // This block runs once per manufacturer, so each path is added to unread at most
                // once.
                if (found.stopped && unread)
                    unread->push_back(path);
            }
            known = listed.emplace(manufacturer, std::move(found)).first;
        }
        const Listed& library = known->second;
        if (library.stopped && unread)
            states.push_back(kLibraryNotRead);
        else
            states.push_back(library.models && library.models->count(model) ? "" : kNotInDatabase);
    }
    return states;
}

std::string UnreadReason(const std::string& path)
{
    const std::string refusal = SchemaRefusal(path);
    // The schema is checked again by reopening the file; if it is not refused, the query is taken
    // to have stopped.
    return refusal.empty() ? SqliteMethods::LibraryTimeoutMessage(path) : refusal;
}

std::optional<int> WholeQuantity(const std::string& text)
{
    // One or more digits with an optional leading plus and an optional dot followed only by zeros,
    // blanks around allowed: " +3.00 " gives 3, and "2." also matches.
    static const QRegularExpression whole(QStringLiteral("^\\s*\\+?(\\d+)(?:\\.0*)?\\s*$"));
    const QRegularExpressionMatch m = whole.match(FromUtf8(text));
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = m.captured(1).toInt(&ok);
    // toInt fails on digit runs beyond int range, and "0" or "000" parse to 0; both give none.
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

std::optional<int> Remaining(const KitDevice& line)
{
    const std::optional<int> quantity = WholeQuantity(line.quantity);
    if (!quantity)
        return std::nullopt;
    // Never negative: a quantity of 5 with 7 placed gives 0.
    return *quantity > line.placed ? *quantity - line.placed : 0;
}

int PlaceRemainder(KitDevice& line, const QList<QString>& filter)
{
    const std::optional<int> remaining = Remaining(line);
    // An invalid quantity places nothing and leaves the line unchanged.
    if (!remaining)
        return 0;
    int placed = 0;
    // With nothing left, no device is placed but the line is still marked done below.
    if (*remaining > 0) {
        Device device = SqliteMethods::GetDeviceInfo("", "Full_Table", line.manufacturer, line.model);
        // The remainder is passed as text. The return value is the number actually placed, and a
        // negative result counts as zero.
        placed = AutoCAD_Create::CreateDolviDevice(device, filter, true, QString::number(*remaining));
        if (placed < 0)
            placed = 0;
        // Saturating addition keeps placed at INT_MAX instead of overflowing.
        line.placed = placed > INT_MAX - line.placed ? INT_MAX : line.placed + placed;
    }
    // WholeQuantity already succeeded for this same text, so it has a value here. For example,
    // quantity 4 with 1 placed offers 3; placing 2 leaves 3 placed and the line not done.
    if (line.placed >= *WholeQuantity(line.quantity))
        line.state = kDone;
    return placed;
}

void WarnQuantity(QWidget* parent, const KitDevice& line)
{
    QMessageBox::warning(parent, QStringLiteral("Add Device"),
                         QStringLiteral("The quantity \"%1\" of %2 %3 is not a whole number of at least 1. "
                                        "Nothing was placed.")
                             .arg(FromUtf8(line.quantity), FromUtf8(line.manufacturer), FromUtf8(line.model)));
}

int PlacedOf(QTableView* view, int row, int quantityColumn)
{
    if (!view || !view->model())
        return 0;
    // A cell with no placed count stored yields an invalid variant, which converts to 0.
    return view->model()->index(row, quantityColumn).data(kPlacedRole).toInt();
}

void ShowOutcome(QTableView* view, int stateColumn, int quantityColumn, const KitDevice& line)
{
    auto* model = view ? qobject_cast<QStandardItemModel*>(view->model()) : nullptr;
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    if (!model || !current.isValid())
        return;
    const int row = current.row();
    // This is the value PlacedOf reads on the next run.
    if (QStandardItem* quantity = model->item(row, quantityColumn))
        quantity->setData(line.placed, kPlacedRole);
    if (line.state != kDone)
        return;
    // Missing cells are created so the whole row shows the done colour; afterwards every column's
    // item exists, including the state cell.
    for (int column = 0; column < model->columnCount(); ++column) {
        QStandardItem* item = model->item(row, column);
        if (!item) {
            item = new QStandardItem;
            model->setItem(row, column, item);
        }
        item->setBackground(DoneColor());
    }
    model->item(row, stateColumn)->setText(QString::fromUtf8(kDone));
}

std::string CellText(QTableView* view, int row, int column)
{
    // Requires a non-null view and model; callers check them first with CurrentRow.
    return view->model()->index(row, column).data(Qt::DisplayRole).toString().toUtf8().toStdString();
}

int CurrentRow(QTableView* view)
{
    if (!view || !view->model() || !view->currentIndex().isValid())
        return -1;
    return view->currentIndex().row();
}


}  // namespace KitLines

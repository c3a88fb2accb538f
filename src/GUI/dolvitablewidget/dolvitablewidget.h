#pragma once
// A sortable table of keyed rows (one map from column name to value per row)
// whose first row holds one filter field per column, and whose context menu is
// filled by the widget's owner. It knows nothing of the drawing or of what its
// columns mean, apart from the few column names that shape its layout.
//
// The source model keeps the filter row as row 0 and the data rows below it, in
// the order shown: sorting reorders the source model itself, so whoever walks
// the source model from row 1 sees the rows as the user sees them.
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLineEdit;
class QMenu;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;

// A proxy with one plain-text filter per column.
class MultiColumnFilterProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // One entry per column; an empty entry puts no condition on its column.
    QList<QString> filters;

    // Runs the filters again over every row.
    void updateFilter() { invalidateFilter(); }

protected:
    // Every non-empty filter must occur in its column's text, ignoring case.
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

// The widget's proxy: the filter row is always shown and stays on top, and a
// sort reorders the source model instead of the proxy. Columns sort by their
// texts, case-sensitively, except the "Number" column, which sorts by the
// numbers its texts hold: the item's, then the option's ("00009.0" before
// "00010.0" before "100000.0", "00001.9" before "00001.10", ".2" with no item
// before every item); the texts shown stay as they are.
class FilterProxy : public MultiColumnFilterProxy {
public:
    using MultiColumnFilterProxy::MultiColumnFilterProxy;

    // The source model's sort role while it sorts by the "Number" column.
    static constexpr int kNumberOrderRole = Qt::UserRole + 1;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Set while a new table takes its first sort.
    bool firstSort = false;
    // Set with it when whoever filled the table knows the rows to be in
    // ascending order already, so that they need not be read to tell.
    bool firstSortInOrder = false;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

// A table's rows as texts kept where their records keep them, read in place:
// no map and no list of texts is made for a row.
class TableTexts {
public:
    virtual ~TableTexts() = default;
    virtual int RowCount() const = 0;
    // The text of a row's cell; null where the rows have no text for the
    // column, which shows as an empty cell.
    virtual const QString* Text(int row, int column) const = 0;
};

// The rows of records whose columns show text fields: one field per column,
// null for a column that shows none.
template <typename Record>
class RecordTexts final : public TableTexts {
public:
    // The records are kept (a shared copy).
    RecordTexts(QList<Record> records, std::vector<QString Record::*> fields)
        : records_(std::move(records)), fields_(std::move(fields))
    {
    }
    int RowCount() const override { return static_cast<int>(records_.size()); }
    const QString* Text(int row, int column) const override
    {
        const auto c = static_cast<size_t>(column);
        QString Record::*const field = c < fields_.size() ? fields_[c] : nullptr;
        return field ? &(records_.at(row).*field) : nullptr;
    }

private:
    const QList<Record> records_;
    std::vector<QString Record::*> fields_;
};

class DolviTableWidget : public QWidget {
    Q_OBJECT
public:
    using MenuGenerator = std::function<void(QMenu*, const QList<QModelIndex>&)>;

    explicit DolviTableWidget(QWidget* parent = nullptr);
    ~DolviTableWidget() override;

    // Builds the table anew from the rows: filter texts start empty, the
    // selection is gone, the menu generator stays. The model and proxy of the
    // previous call are released.
    void SetupTable(const QList<QMap<QString, QVariant>>& rows, const QList<QString>& headers);
    // Shows what SetupTable of the same rows shows (cells, row order, filters,
    // selection, sort, widths), reached by changing the current model in place
    // when it has the same headers: rows that are still there keep their items,
    // the rows gone are removed and the new ones inserted. A refill after an
    // edit that changes a few rows of a long list costs little. With no table
    // yet, or other headers, it is SetupTable.
    void RefillTable(const QList<QMap<QString, QVariant>>& rows, const QList<QString>& headers);
    // The same, the rows' maps released as they are read where a new table is
    // built.
    void RefillTable(QList<QMap<QString, QVariant>>&& rows, const QList<QString>& headers);
    // What the rows of a refill from texts are known by, where the table's
    // owner knows that better than the Id column: `rows`, a key per row
    // handed in, in their order, each a hash of what the owner knows the row
    // by, kept for the next refill; `pairing`, where not empty, a key per row
    // handed in to pair it with the rows shown instead (the key a renamed row
    // had before). A row shown and a row handed in of one key are one row: it
    // stays, or moves with its items, and takes the texts it has now (two
    // rows whose different names share a hash at worst have all their cells
    // set). Keys that do not name every row handed in are not used.
    struct RowKeys {
        QList<size_t> rows;
        QList<size_t> pairing;
    };
    // What RefillTable of the rows' maps shows, from rows kept as texts (a
    // column the rows have no text for shows empty cells), paired by the keys
    // where given. The table keeps the rows until its next fill: a refill then
    // compares each cell with the text it was filled from rather than reading
    // its item, and finds a row among them by the place its first item notes.
    void RefillTable(std::shared_ptr<const TableTexts> rows, const QList<QString>& headers,
                     const RowKeys* keys = nullptr);
    // Replaces the menu generator; it gets the menu and the selected data rows
    // (proxy indexes of column 0, the filter row never among them).
    void SetContextMenuGenerator(MenuGenerator generator);

    FilterProxy* GetProxy() const { return proxy; }
    QStandardItemModel* GetSourceModel() const { return model; }
    QTableView* View() const { return view; }

    DolviTableWidget(const DolviTableWidget&) = delete;
    DolviTableWidget& operator=(const DolviTableWidget&) = delete;

private slots:
    void ShowContextMenu(const QPoint& position);

private:
    // Shows the model (the current one or a new one that replaces it) through
    // a new proxy, with the view set up as for a new table; `inOrder` when its
    // rows are known to be in the order of the first sort already.
    void Show(QStandardItemModel* shown, const QList<QString>& headers, bool inOrder = false);
    // SetupTable; with `release` (the rows themselves, ours to change), each
    // row's map is emptied as soon as its cells are made.
    void Setup(const QList<QMap<QString, QVariant>>& rows, const QList<QString>& headers,
               QList<QMap<QString, QVariant>>* release);
    // A new table of `count` rows, each row's texts handed to put(column,
    // text) by read(row, put) in column order.
    // notePlaces: each row's first item notes the row's place among them.
    template <typename ReadRow>
    void SetupRows(int count, const QList<QString>& headers, ReadRow read, bool notePlaces);
    // RefillTable on the current model, its rows (see KeyedRows) paired by the
    // keys where given, what the rows show read as `shown` reads it;
    // notePlaces as for SetupRows.
    template <typename Cells, typename Shown>
    void Refill(const Cells& cells, const QList<QString>& headers, const RowKeys* keys, const Shown& shown,
                bool notePlaces);
    // The filter fields go; the view forgets them first.
    void DropFilterFields();

    QTableView* view = nullptr;
    QVBoxLayout* layout = nullptr;
    QList<QLineEdit*> filters;
    FilterProxy* proxy = nullptr;
    QStandardItemModel* model = nullptr;
    MenuGenerator menuGenerator;
    QList<QString> shownHeaders;
    // The texts of the last fill from texts, with their keys, while the items
    // show them; each row's first item notes its place among them.
    static constexpr int kRowPlaceRole = Qt::UserRole + 2;
    std::shared_ptr<const TableTexts> shownTexts;
    QList<size_t> shownKeys;
    bool placesNoted = false;  // the rows' first items note places
};

// Changes the rows of the model from `firstRow` on into `target` (rows kept
// as texts, a column without a text read as empty) with as few row changes as
// it can. Rows are known by all their texts: the longest run of known rows in
// the same order stays, with its items, its changed cells set to their new
// texts; the other rows are removed or inserted in contiguous blocks. New
// cells are items of their text, as the table makes them. With keys (oldKeys:
// one per model row from firstRow on; keys: one per target row) rows are known
// by them instead, and a row whose place changed moves with its items.
// `shown`, where given, are the texts the rows from firstRow on show now, row
// for row: a cell is then compared with its text, not read from its item. The
// model is expected to have as many columns as the target.
//
// Without `watch`, nothing is expected to watch the model: it changes with
// its signals off, so a view or proxy must let go of it first and take it
// again after. With `watch`, views may watch it: when at most
// `watch->maxRows` rows go or come (a moved row counts as one that goes and
// one that comes), it changes with its signals on, the views following each
// step, and the function gives true; otherwise `watch->letGo` runs before
// anything changes, for the views to let go of the model, which then
// changes with its signals off (false).
struct RowsWatch {
    qsizetype maxRows = 0;
    std::function<void()> letGo;
};
bool ReplaceRowsInPlace(QStandardItemModel& model, int firstRow, const TableTexts& target, const TableTexts* shown,
                        const QList<size_t>* oldKeys, const QList<size_t>* keys, const RowsWatch* watch = nullptr);

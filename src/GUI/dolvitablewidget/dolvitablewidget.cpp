#include "GUI/dolvitablewidget/dolvitablewidget.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QMenu>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kMinimumColumnWidth = 125;
constexpr int kFilterRowHeight = 28;
constexpr int kFitRows = 200;

// A cell of the filter row. The source model sorts its rows with the items'
// own comparison, which reads the display text: this cell reads as the empty
// text (before every other text) while an ascending sort runs and as no value
// at all (after every text) while a descending one runs, so the sort keeps the
// filter row on top either way without moving rows outside the model's own
// layout change. It shows nothing in both cases.
class FilterRowItem : public QStandardItem {
public:
    FilterRowItem() { setFlags(Qt::ItemIsEnabled); }

    void setSortOrder(Qt::SortOrder order) { order_ = order; }

    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole)
            return order_ == Qt::AscendingOrder ? QVariant(QString()) : QVariant();
        return QStandardItem::data(role);
    }
    QStandardItem* clone() const override { return new FilterRowItem; }
    // Under any sort role: before every row in an ascending sort, after every
    // row in a descending one (which the model runs as "greater than").
    bool operator<(const QStandardItem&) const override { return order_ == Qt::AscendingOrder; }
    Qt::SortOrder Order() const { return order_; }

private:
    Qt::SortOrder order_ = Qt::AscendingOrder;
};

// The column whose texts are row numbers: "00012.0" for an item, "00012.3"
// for its third option, ".3" for an option with no item above it.
const QString kNumberHeader = QStringLiteral("Number");

// The numbers a text of the "Number" column holds: the item's (-1 where the
// text has none before its point) and the option's (0 without a point).
// `number` is false for a text that is not made of them.
struct RowNumber {
    bool number = false;
    qint64 item = -1;
    qint64 option = 0;
};

RowNumber ReadRowNumber(const QString& text)
{
    RowNumber read;
    constexpr int kMaxDigits = 18;  // fits a qint64
    qint64 part[2] = {0, 0};
    int digits[2] = {0, 0};
    int at = 0;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('.') && at == 0) {
            at = 1;
            continue;
        }
        const int digit = ch.digitValue();
        if (ch.unicode() > 127 || digit < 0 || digits[at] == kMaxDigits)
            return read;
        part[at] = part[at] * 10 + digit;
        ++digits[at];
    }
    // "12", "12.3" and ".3"; not "", "." or "12.".
    if ((at == 0 && digits[0] == 0) || (at == 1 && digits[1] == 0))
        return read;
    read.number = true;
    read.item = digits[0] > 0 ? part[0] : -1;
    read.option = at == 1 ? part[1] : 0;
    return read;
}

// The order of the "Number" column: by item, then by option, an option with
// no item first; texts that are not numbers after all numbers, as texts. Two
// spellings of one number ("1.0", "0001.0") keep the text order between them.
int CompareRowNumbers(const QString& a, const QString& b)
{
    const RowNumber x = ReadRowNumber(a);
    const RowNumber y = ReadRowNumber(b);
    if (x.number != y.number)
        return x.number ? -1 : 1;
    if (x.number) {
        if (x.item != y.item)
            return x.item < y.item ? -1 : 1;
        if (x.option != y.option)
            return x.option < y.option ? -1 : 1;
    }
    return a.compare(b, Qt::CaseSensitive);
}

// How a column's texts are ordered: the "Number" column by its numbers, any
// other as texts, case-sensitively by UTF-16 code units.
int CompareCells(const QString& a, const QString& b, bool numbers)
{
    return numbers ? CompareRowNumbers(a, b) : a.compare(b, Qt::CaseSensitive);
}

bool IsNumberColumn(const QList<QString>& headers, int column)
{
    return column >= 0 && column < headers.size() && headers.at(column) == kNumberHeader;
}

// The sort role of the "Number" column: its cells order by the numbers they
// hold (see CompareRowNumbers), the filter row as it does under any role.
class NumberCell : public QStandardItem {
public:
    using QStandardItem::QStandardItem;

    QStandardItem* clone() const override { return new NumberCell(*this); }
    bool operator<(const QStandardItem& other) const override
    {
        const QStandardItemModel* owner = model();
        if (!owner || owner->sortRole() != FilterProxy::kNumberOrderRole)
            return QStandardItem::operator<(other);
        if (const auto* filterCell = dynamic_cast<const FilterRowItem*>(&other))
            return filterCell->Order() == Qt::DescendingOrder;
        return CompareRowNumbers(text(), other.text()) < 0;
    }
};

// The text a value holds as a text, where it does: read in place, without the
// copy that toString() makes; null for any other value.
const QString* HeldText(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QString>() ? static_cast<const QString*>(value.constData())
                                                              : nullptr;
}

// put(column, text) with the text a cell of the value shows: empty where there
// is no value, a held text as it is held.
template <typename Put>
void PutText(int column, const QVariant* value, Put& put)
{
    if (!value)
        put(column, QString());
    else if (const QString* held = HeldText(*value))
        put(column, *held);
    else
        put(column, value->toString());
}

// Makes the table's cells: items of their text, as `new QStandardItem(text)`
// makes them. The cells of a column mostly repeat a few texts (types, makers,
// models, connectors, lengths): a cell whose text the column had a moment ago
// is a copy of that cell's item, which shares the stored text with it until
// either changes, and so costs neither a text of its own nor the item's list
// of values. A null text and an empty one are told apart, as the items store
// them. A column whose first cells hardly repeat (numbers, names) is not
// looked through any further. The items copied from must stay in their model
// while the maker runs.
class TextItems {
public:
    // numberColumn: the "Number" column, whose cells are number cells (-1: none).
    explicit TextItems(int columns, int numberColumn = -1)
        : recent_(static_cast<size_t>(std::max(columns, 0))), numberColumn_(numberColumn)
    {
    }

    QStandardItem* Make(int column, const QString& text)
    {
        if (column == numberColumn_)
            return new NumberCell(text);
        Recent& recent = recent_.at(static_cast<size_t>(column));
        if (recent.looked >= kTrial && recent.found * 4 < recent.looked)
            return new QStandardItem(text);
        ++recent.looked;
        for (const Seen& seen : recent.seen) {
            if (seen.item && seen.text.isNull() == text.isNull() &&
                (seen.text.constData() == text.constData() || seen.text == text) &&
                seen.text.size() == text.size()) {
                ++recent.found;
                return seen.item->clone();
            }
        }
        auto* item = new QStandardItem(text);
        recent.seen[recent.next] = {text, item};
        recent.next = (recent.next + 1) % recent.seen.size();
        return item;
    }

private:
    struct Seen {
        QString text;
        const QStandardItem* item = nullptr;
    };
    struct Recent {
        std::array<Seen, 8> seen;
        size_t next = 0;
        int looked = 0;  // cells looked up, up to the trial's end
        int found = 0;   // of them, cells whose text was there
    };
    static constexpr int kTrial = 64;
    std::vector<Recent> recent_;
    int numberColumn_;
};

// The view's delegate: the plain one, whose size hints are remembered by cell
// text for the table's fits of its columns to their contents. Fitting
// measures each cell's text afresh, a column mostly repeats a few texts, and
// a refill mostly shows the texts of the fill before it; a cell that holds a
// text and nothing else that sizes it (no font, alignment, decoration, check
// box or size of its own), measured with no bounds to wrap in, is as wide as
// any other such cell of the same text under the same view options and
// style, so it is measured once for as long as they stay.
//
// The sizes are forgotten when the option differs in anything that sizes a
// text (font, features, alignment, elision, direction, decoration, locale,
// state other than focus), when the view's style becomes one of another kind,
// past a bound on their number, and when the view is told of a change of
// font, direction, locale or screen. A new style of the same kind (the
// windows of this program set the application's style anew whenever one
// opens) and a change of style or style sheet the view is told of are
// checked instead: the next fit measures the first remembered texts it
// meets again, and starts afresh at the first whose size differs. Every fit
// checks its first remembered text so, whatever else may have changed.
// Outside a fit, and for any other cell, it is the plain delegate.
class FittingDelegate : public QStyledItemDelegate {
public:
    explicit FittingDelegate(QWidget* view) : QStyledItemDelegate(view)
    {
        if (view)
            view->installEventFilter(new Watch(this));
    }

    // Uses and adds to the remembered sizes while it lives; a null delegate
    // (the view has another one) is left alone.
    class Fit {
    public:
        explicit Fit(FittingDelegate* delegate) : delegate_(delegate)
        {
            if (!delegate_)
                return;
            delegate_->fitting_ = true;
            delegate_->toCheck_ = std::max(delegate_->toCheck_, 1);
        }
        ~Fit()
        {
            if (delegate_)
                delegate_->fitting_ = false;
        }
        Fit(const Fit&) = delete;
        Fit& operator=(const Fit&) = delete;

    private:
        FittingDelegate* delegate_;
    };

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!fitting_ || option.rect.isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        // The text and every role that sizes a cell besides it, asked for at once.
        std::array<QModelRoleData, 6> roles{QModelRoleData(Qt::DisplayRole),       QModelRoleData(Qt::SizeHintRole),
                                            QModelRoleData(Qt::FontRole),          QModelRoleData(Qt::TextAlignmentRole),
                                            QModelRoleData(Qt::DecorationRole),    QModelRoleData(Qt::CheckStateRole)};
        index.multiData(roles);
        const QVariant& display = roles[0].data();
        const bool textAlone = std::none_of(roles.begin() + 1, roles.end(),
                                            [](const QModelRoleData& role) { return role.data().isValid(); });
        if (display.typeId() != QMetaType::QString || !textAlone)
            return QStyledItemDelegate::sizeHint(option, index);
        TakeSizing(option);
        // A null text shows nothing at all, an empty one an empty text: the
        // two are sized apart.
        const QString text = display.toString();
        QSize* remembered = text.isNull() ? &nullSize_ : nullptr;
        if (!remembered) {
            const auto found = sizes_.find(text);
            remembered = found != sizes_.end() ? &found.value() : nullptr;
        }
        if (remembered && remembered->isValid()) {
            if (toCheck_ <= 0)
                return *remembered;
            --toCheck_;
            const QSize now = QStyledItemDelegate::sizeHint(option, index);
            if (now == *remembered)
                return now;
            Forget();
            Remember(text, now);
            return now;
        }
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        Remember(text, size);
        return size;
    }

private:
    // Tells the delegate of the view's changes that can size texts anew.
    class Watch : public QObject {
    public:
        explicit Watch(FittingDelegate* delegate) : QObject(delegate), delegate_(delegate) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            switch (event->type()) {
            case QEvent::StyleChange:
                delegate_->toCheck_ = kTextsToCheck;
                break;
            case QEvent::FontChange:
            case QEvent::LayoutDirectionChange:
            case QEvent::LocaleChange:
            case QEvent::ScreenChangeInternal:
                delegate_->Forget();
                break;
            default:
                break;
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        FittingDelegate* delegate_;
    };

    // Past this many texts the sizes start afresh: a fit measures a few
    // thousand cells at most, and texts of tables long gone are not kept.
    static constexpr qsizetype kMaxTexts = 20000;
    // Remembered texts measured again after a change of style.
    static constexpr int kTextsToCheck = 16;
    // The states that follow the view's focus and window: no style sizes a
    // text by them, and a table refilled after a dialog closed would
    // otherwise measure everything again.
    static constexpr QStyle::State kFocusStates = QStyle::State_Active | QStyle::State_HasFocus;

    static const QStyle* StyleOf(const QStyleOptionViewItem& option)
    {
        return option.widget ? option.widget->style() : QApplication::style();
    }
    // True when the option sizes a text cell as the option the sizes were
    // measured with did, its style aside.
    bool SizedAlike(const QStyleOptionViewItem& option) const
    {
        const QStyleOptionViewItem& was = sizing_;
        return sized_ && option.widget == was.widget && option.font == was.font && option.features == was.features &&
               (option.state & ~kFocusStates) == (was.state & ~kFocusStates) && option.direction == was.direction &&
               option.displayAlignment == was.displayAlignment && option.textElideMode == was.textElideMode &&
               option.decorationSize == was.decorationSize && option.decorationPosition == was.decorationPosition &&
               option.decorationAlignment == was.decorationAlignment &&
               option.showDecorationSelected == was.showDecorationSelected &&
               option.viewItemPosition == was.viewItemPosition && option.locale == was.locale;
    }
    // The sizes go on with this option only where it sizes as theirs did.
    void TakeSizing(const QStyleOptionViewItem& option) const
    {
        const QStyle* style = StyleOf(option);
        if (!SizedAlike(option)) {
            Forget();
        } else if (style != style_) {
            // The style the sizes were measured with may be gone: it is known
            // by its kind.
            if (style->metaObject() == styleClass_ && style->name() == styleName_)
                toCheck_ = std::max(toCheck_, kTextsToCheck);
            else
                Forget();
        }
        if (!sized_ || style != style_) {
            sizing_ = option;
            style_ = style;
            styleClass_ = style->metaObject();
            styleName_ = style->name();
            sized_ = true;
        }
    }
    void Remember(const QString& text, QSize size) const
    {
        if (text.isNull()) {
            nullSize_ = size;
            return;
        }
        if (sizes_.size() >= kMaxTexts)
            sizes_.clear();
        sizes_.insert(text, size);
    }
    void Forget() const
    {
        sizes_.clear();
        nullSize_ = QSize();
        sized_ = false;
    }

    bool fitting_ = false;
    mutable int toCheck_ = 0;     // remembered texts to measure again before they are trusted
    mutable bool sized_ = false;  // sizing_ holds the option the sizes were measured with
    mutable QStyleOptionViewItem sizing_;
    mutable const QStyle* style_ = nullptr;  // compared only: it may be gone
    mutable const QMetaObject* styleClass_ = nullptr;
    mutable QString styleName_;
    mutable QHash<QString, QSize> sizes_;
    mutable QSize nullSize_;
};

// True when the data rows of the column are in ascending order, as the
// model's sort compares them (equal texts may follow each other): by their
// numbers for the "Number" column (`numbers`), as texts for any other.
bool InAscendingOrder(const QStandardItemModel& model, int column, bool numbers)
{
    const QString* previous = nullptr;
    QString previousText;
    for (int r = 1; r < model.rowCount(); ++r) {
        const QStandardItem* item = model.item(r, column);
        if (!item)
            return false;
        const QVariant value = item->data(Qt::DisplayRole);
        if (value.typeId() != QMetaType::QString)
            return false;
        QString text = value.toString();
        if (previous && CompareCells(text, previousText, numbers) < 0)
            return false;
        previousText = std::move(text);
        previous = &previousText;
    }
    return true;
}

int ColumnOf(const QList<QString>& headers, const QString& name)
{
    return static_cast<int>(headers.indexOf(name));
}

// The column a new table is sorted by: the third when the table has numbered
// rows, whatever its name.
int InitialSortColumn(const QList<QString>& headers)
{
    return headers.contains(QStringLiteral("Number")) ? 2 : 0;
}

// Reads each row's cell texts by header. The rows of one table usually have
// the same keys: a row whose keys are those of the row before is walked once
// in the map's own order, and its values taken by position, instead of being
// searched header by header. A header the row has no key for reads as an
// empty text, as a search would give.
class CellReader {
public:
    explicit CellReader(const QList<QString>& headers) : headers_(headers) {}

    // put(column, text) for every column, in column order. A value held as a
    // text is handed over as it is held, without a copy.
    template <typename Put>
    void Read(const QMap<QString, QVariant>& row, Put put)
    {
        Take(row);
        for (int c = 0; c < headers_.size(); ++c) {
            const int position = positions_.at(c);
            PutText(c, position >= 0 ? values_.at(position) : nullptr, put);
        }
    }

    // The value under each column's header, in column order, into values (as
    // many as there are headers); null where the row has no key for it.
    void Values(const QMap<QString, QVariant>& row, const QVariant** values)
    {
        Take(row);
        for (int c = 0; c < headers_.size(); ++c)
            values[c] = positions_.at(c) >= 0 ? values_.at(positions_.at(c)) : nullptr;
    }

private:
    // The row's values by position, its keys learnt first where they are not
    // those of the row before.
    void Take(const QMap<QString, QVariant>& row)
    {
        if (!TakeValues(row)) {
            Learn(row);
            TakeValues(row);
        }
    }
    // Walks the row once, taking its values by position while its keys are
    // those of the row before; false at the first key that differs.
    bool TakeValues(const QMap<QString, QVariant>& row)
    {
        if (row.size() != keys_.size() || keys_.isEmpty())
            return false;
        size_t k = 0;
        for (auto it = row.cbegin(); it != row.cend(); ++it, ++k) {
            const QString& key = it.key();
            const QString& known = keys_.at(static_cast<qsizetype>(k));
            // Keys made once and shared by every row are the same text in
            // the same place.
            if ((key.constData() != known.constData() || key.size() != known.size()) && key != known)
                return false;
            values_[k] = &it.value();
        }
        return true;
    }
    void Learn(const QMap<QString, QVariant>& row)
    {
        keys_ = row.keys();
        values_.assign(static_cast<size_t>(keys_.size()), nullptr);
        positions_.clear();
        for (const QString& header : headers_)
            positions_.append(static_cast<int>(keys_.indexOf(header)));
    }

    const QList<QString>& headers_;
    QList<QString> keys_;                  // of the last row read, in order
    QList<int> positions_;                 // per column, its key's position or -1
    std::vector<const QVariant*> values_;  // of the row being read, by position
};

// A row's texts in one number, the same for the same texts in the same order.
class RowHash {
public:
    void Add(const QString& text) { seed_ ^= qHash(text) + 0x9e3779b97f4a7c15ULL + (seed_ << 6) + (seed_ >> 2); }
    size_t Value() const { return seed_; }

private:
    size_t seed_ = 0;
};

// The key a row is known by: the text in the key column, or all its texts
// (keyColumn -1).
template <typename Target>
size_t TargetKey(const Target& target, int row, int keyColumn)
{
    if (keyColumn >= 0)
        return qHash(target.Text(row, keyColumn));
    RowHash hash;
    target.Read(row, [&hash](int, const QString& text) { hash.Add(text); });
    return hash.Value();
}

// The cells of rows handed in as maps: each cell the row's value under the
// column's header (none where the row has no such key). Each row's map is
// walked once, for where its cells' values are; a text is read where it is
// needed, in place when the value holds one.
class MapCells {
public:
    MapCells(const QList<QMap<QString, QVariant>>& rows, const QList<QString>& headers)
        : columns_(static_cast<size_t>(headers.size())), rows_(static_cast<size_t>(rows.size()))
    {
        cells_.resize(rows_ * columns_);
        CellReader reader(headers);
        for (size_t i = 0; i < rows_; ++i)
            reader.Values(rows.at(static_cast<qsizetype>(i)), cells_.data() + i * columns_);
    }

    size_t Size() const { return rows_; }
    QString TextAt(size_t row, size_t column) const
    {
        const QVariant* value = cells_[row * columns_ + column];
        return value ? value->toString() : QString();
    }
    template <typename Put>
    void ReadAt(size_t row, Put& put) const
    {
        for (size_t c = 0; c < columns_; ++c)
            PutText(static_cast<int>(c), cells_[row * columns_ + c], put);
    }

private:
    size_t columns_;
    size_t rows_;
    std::vector<const QVariant*> cells_;  // per row of the maps, its value of each column
};

// The cells of rows handed in as texts, read where they are kept.
class TextCells {
public:
    TextCells(const TableTexts& rows, const QList<QString>& headers)
        : rows_(rows), columns_(static_cast<int>(headers.size()))
    {
    }

    size_t Size() const { return static_cast<size_t>(std::max(rows_.RowCount(), 0)); }
    QString TextAt(size_t row, size_t column) const
    {
        const QString* text = rows_.Text(static_cast<int>(row), static_cast<int>(column));
        return text ? *text : QString();
    }
    template <typename Put>
    void ReadAt(size_t row, Put& put) const
    {
        static const QString none;
        for (int c = 0; c < columns_; ++c) {
            const QString* text = rows_.Text(static_cast<int>(row), c);
            put(c, text ? *text : none);
        }
    }

private:
    const TableTexts& rows_;
    int columns_;
};

// The keyed rows of a refill as a new table shows them: the cells (MapCells
// or TextCells), the rows in the order of the table's first sort (the
// model's stable sort, comparing the column's cells as the model's sort
// does; should the model's comparison ever differ, the first sort puts the
// rows right). No list of texts is made for a row.
template <typename Cells>
class KeyedRows {
public:
    KeyedRows(const Cells& cells, const QList<QString>& headers, int sortColumn) : cells_(cells)
    {
        order_.resize(cells.Size());
        for (size_t i = 0; i < order_.size(); ++i)
            order_[i] = i;
        if (sortColumn < 0 || sortColumn >= headers.size())
            return;
        inOrder_ = true;
        if (order_.empty())
            return;
        std::vector<QString> keys;
        keys.reserve(order_.size());
        for (size_t i = 0; i < order_.size(); ++i)
            keys.push_back(cells.TextAt(i, static_cast<size_t>(sortColumn)));
        const bool numbers = IsNumberColumn(headers, sortColumn);
        const auto before = [&keys, numbers](size_t a, size_t b) {
            return CompareCells(keys[a], keys[b], numbers) < 0;
        };
        if (!std::is_sorted(order_.cbegin(), order_.cend(), before))
            std::stable_sort(order_.begin(), order_.end(), before);
    }

    int Size() const { return static_cast<int>(order_.size()); }
    // The keys of the rows, one per row in the order handed in.
    void SetKeys(const QList<size_t>* keys) { keys_ = keys; }
    size_t Key(int row) const { return keys_ ? keys_->value(static_cast<qsizetype>(order_[row])) : 0; }
    // True when the rows are in the order of the first sort.
    bool InOrder() const { return inOrder_; }
    // The place of a row among the rows handed in.
    size_t Place(int row) const { return order_[static_cast<size_t>(row)]; }
    QString Text(int row, int column) const
    {
        return cells_.TextAt(order_[static_cast<size_t>(row)], static_cast<size_t>(column));
    }
    template <typename Put>
    void Read(int row, Put put) const
    {
        cells_.ReadAt(order_[static_cast<size_t>(row)], put);
    }

private:
    const Cells& cells_;
    std::vector<size_t> order_;  // the rows' places as handed in, in the order shown
    bool inOrder_ = false;
    const QList<size_t>* keys_ = nullptr;
};

// The positions (in `sequence`) of a longest strictly increasing subsequence.
QList<int> LongestIncreasing(const QList<int>& sequence)
{
    QList<int> tails;  // per length, the position of the smallest last value
    QList<int> before(sequence.size(), -1);
    for (int i = 0; i < sequence.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), sequence.at(i),
                                         [&sequence](int position, int value) { return sequence.at(position) < value; });
        const auto length = at - tails.begin();
        if (length > 0)
            before[i] = tails.at(length - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<int> kept(tails.size());
    for (int i = tails.isEmpty() ? -1 : tails.last(), k = static_cast<int>(tails.size()) - 1; i >= 0;
         i = before.at(i), --k)
        kept[k] = i;
    return kept;
}

// True when the item shows the text: its text compared where the item keeps
// it, without the copy that text() makes.
bool Shows(const QStandardItem& item, const QString& text)
{
    const QVariant shown = item.data(Qt::DisplayRole);
    const QString* held = HeldText(shown);
    return held ? *held == text : shown.toString() == text;
}

// A cell of a row that stays or moves takes the text it has now.
void SetCellText(QStandardItemModel& model, int row, int column, const QString& text, int numberColumn)
{
    QStandardItem* item = model.item(row, column);
    if (!item)
        model.setItem(row, column, column == numberColumn ? new NumberCell(text) : new QStandardItem(text));
    else if (!Shows(*item, text))
        item->setText(text);
}

// What the rows of a model show, as ReplaceRows reads them: the items' own
// texts, the rows known by `keys` (one per row from the first row on) where
// given.
class ItemsShown {
public:
    explicit ItemsShown(const QList<size_t>* keys = nullptr) : keys_(keys) {}

    bool HasKeys() const { return keys_ != nullptr; }
    size_t Key(int row) const { return keys_->value(row); }
    // A row's place among the texts it shows: not known.
    int Place(int) const { return -1; }
    // Model row `row` (row `old` before the refill) takes the texts of the
    // target's row j.
    template <typename Target>
    void Update(QStandardItemModel& model, int row, int old, const Target& target, int j, int numberColumn) const
    {
        Q_UNUSED(old);
        target.Read(j, [&model, numberColumn, row](int c, const QString& text) {
            SetCellText(model, row, c, text, numberColumn);
        });
    }

private:
    const QList<size_t>* keys_;
};

// The rows of a table filled from texts, read from the texts it was filled
// from, which its items show: each row's place among them and the key it was
// filled with. A cell is then compared without being read from its item.
class TextsShown {
public:
    // keys: one per row of the texts, or null where the rows are not known by keys.
    TextsShown(const TableTexts& texts, const QList<size_t>* keys, std::vector<int> places)
        : texts_(texts), keys_(keys), places_(std::move(places))
    {
    }

    bool HasKeys() const { return keys_ != nullptr; }
    size_t Key(int row) const { return keys_->value(places_[static_cast<size_t>(row)]); }
    int Place(int row) const { return places_[static_cast<size_t>(row)]; }
    template <typename Target>
    void Update(QStandardItemModel& model, int row, int old, const Target& target, int j, int numberColumn) const
    {
        static const QString none;
        const int was = places_[static_cast<size_t>(old)];
        target.Read(j, [&](int c, const QString& text) {
            const QString* shown = texts_.Text(was, c);
            if ((shown ? *shown : none) == text)
                return;
            if (QStandardItem* item = model.item(row, c))
                item->setText(text);
            else
                model.setItem(row, c, c == numberColumn ? new NumberCell(text) : new QStandardItem(text));
        });
    }

private:
    const TableTexts& texts_;
    const QList<size_t>* keys_;
    std::vector<int> places_;  // per model row from the first on, its row among the texts
};

// ReplaceRowsInPlace with the target rows read from `target` (see KeyedRows).
// numberColumn: the "Number" column, whose new cells are number cells (-1: none).
// `shown` tells what the rows from firstRow on show now; where it knows them
// by keys, the target's own keys pair them (Target::Key), and a row paired out
// of order is moved with its items rather than made anew.
// The model changes with its signals off, unless `watch` lets its watchers
// follow a change of its size (see ReplaceRowsInPlace); `watched`, where
// given, tells which it was.
// Gives, per target row, the row it was before (-1: made anew).
template <typename Target, typename Shown = ItemsShown>
std::vector<int> ReplaceRows(QStandardItemModel& model, int firstRow, const Target& target, int keyColumn,
                             int numberColumn, const Shown& shown = Shown(), const RowsWatch* watch = nullptr,
                             bool* watched = nullptr)
{
    const int columns = model.columnCount();
    const int oldCount = std::max(0, model.rowCount() - firstRow);
    QSignalBlocker quiet(&model);
    auto textAt = [&model, firstRow](int row, int column) {
        const QStandardItem* item = model.item(firstRow + row, column);
        return item ? item->text() : QString();
    };
    const bool keyed = shown.HasKeys();
    // Rows are paired by a hash of their key: two keys that share a hash at
    // worst pair rows that then have all their cells set.
    auto oldKey = [&](int row) {
        if (keyed)
            return shown.Key(row);
        if (keyColumn >= 0)
            return qHash(textAt(row, keyColumn));
        RowHash hash;
        for (int c = 0; c < columns; ++c)
            hash.Add(textAt(row, c));
        return hash.Value();
    };

    // Each old row is paired with a target row of the same key, the n-th row
    // of a key with its n-th row; the pairs whose target positions rise along
    // the old rows, as many as can, are the rows that stay.
    // The target rows of a key are a chain: its first row not yet paired,
    // and from each row the next of the same key (-1: none). With no old rows
    // (a first fill) there is nothing to pair.
    QHash<size_t, int> firstUnpaired;
    std::vector<int> nextOfKey(static_cast<size_t>(target.Size()), -1);
    if (oldCount > 0) {
        firstUnpaired.reserve(target.Size());
        for (int j = target.Size() - 1; j >= 0; --j) {
            const size_t key = keyed ? target.Key(j) : TargetKey(target, j, keyColumn);
            const auto at = firstUnpaired.find(key);
            if (at == firstUnpaired.end()) {
                firstUnpaired.insert(key, j);
            } else {
                nextOfKey[static_cast<size_t>(j)] = at.value();
                at.value() = j;
            }
        }
    }

    QList<int> pairedOld;
    QList<int> pairedTarget;
    pairedOld.reserve(std::min(oldCount, target.Size()));
    pairedTarget.reserve(std::min(oldCount, target.Size()));
    for (int i = 0; i < oldCount; ++i) {
        const auto found = firstUnpaired.find(oldKey(i));
        if (found == firstUnpaired.end() || found.value() < 0)
            continue;
        pairedOld.append(i);
        pairedTarget.append(found.value());
        found.value() = nextOfKey[static_cast<size_t>(found.value())];
    }
    QList<bool> oldKept(oldCount, false);
    QList<bool> targetKept(target.Size(), false);
    std::vector<int> fromOld(static_cast<size_t>(target.Size()), -1);
    const QList<int> kept = LongestIncreasing(pairedTarget);
    for (const int k : kept) {
        const int i = pairedOld.at(k);
        const int j = pairedTarget.at(k);
        oldKept[i] = true;
        targetKept[j] = true;
        fromOld[static_cast<size_t>(j)] = i;
    }
    // Watchers follow a change of a few rows; for any other they let go first.
    const qsizetype rowsChanged = (oldCount - kept.size()) + (target.Size() - kept.size());
    const bool loud = watch && rowsChanged <= watch->maxRows;
    if (watch && !loud && watch->letGo)
        watch->letGo();
    if (loud)
        quiet.unblock();
    if (watched)
        *watched = loud;
    // A row that stays takes the texts it has now, cell by cell.
    for (const int k : kept)
        shown.Update(model, firstRow + pairedOld.at(k), pairedOld.at(k), target, pairedTarget.at(k), numberColumn);
    // With keys given, a row paired out of order moves: its items are taken
    // out and put in again at its new place.
    QHash<int, int> movedTo;  // old row -> target row
    if (keyed) {
        for (qsizetype k = 0; k < pairedOld.size(); ++k)
            if (!oldKept.at(pairedOld.at(k))) {
                movedTo.insert(pairedOld.at(k), pairedTarget.at(k));
                fromOld[static_cast<size_t>(pairedTarget.at(k))] = pairedOld.at(k);
            }
    }
    QHash<int, std::pair<int, QList<QStandardItem*>>> moving;  // target row -> its old row and items

    // The rows that go, in blocks from the bottom up, so that the rows above
    // each block keep their positions; a moving row is taken out alone.
    for (int i = oldCount - 1; i >= 0;) {
        if (oldKept.at(i)) {
            --i;
            continue;
        }
        if (const auto to = movedTo.constFind(i); to != movedTo.constEnd()) {
            moving.insert(*to, {i, model.takeRow(firstRow + i)});
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !oldKept.at(first - 1) && !movedTo.contains(first - 1))
            --first;
        model.removeRows(firstRow + first, i - first + 1);
        i = first - 1;
    }
    // The rows that come, in blocks from the top down: the rows above each
    // block are by then the target's rows above it.
    TextItems items(columns, numberColumn);
    for (int j = 0; j < target.Size();) {
        if (targetKept.at(j)) {
            ++j;
            continue;
        }
        if (const auto moved = moving.constFind(j); moved != moving.constEnd()) {
            model.insertRow(firstRow + j, moved->second);
            shown.Update(model, firstRow + j, moved->first, target, j, numberColumn);
            ++j;
            continue;
        }
        int end = j;
        while (end < target.Size() && !targetKept.at(end) && !moving.contains(end))
            ++end;
        model.insertRows(firstRow + j, end - j);
        for (int r = j; r < end; ++r)
            target.Read(r, [&model, &items, row = firstRow + r](int c, const QString& text) {
                model.setItem(row, c, items.Make(c, text));
            });
        j = end;
    }
    return fromOld;
}

}  // namespace

// ---------------------------------------------------------------- proxies

bool MultiColumnFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return true;
    for (int i = 0; i < filters.size(); ++i) {
        const QString& filter = filters.at(i);
        if (filter.isEmpty())
            continue;
        const QString text = source->index(sourceRow, i, sourceParent).data(Qt::DisplayRole).toString();
        if (!text.contains(filter, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool FilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceRow == 0)
        return true;
    return MultiColumnFilterProxy::filterAcceptsRow(sourceRow, sourceParent);
}

void FilterProxy::sort(int column, Qt::SortOrder order)
{
    auto* source = qobject_cast<QStandardItemModel*>(sourceModel());
    if (!source || column < 0 || column >= source->columnCount())
        return;
    if (auto* filterCell = dynamic_cast<FilterRowItem*>(source->item(0, column)))
        filterCell->setSortOrder(order);
    // The model's sort is stable, compares the display texts case-sensitively
    // by UTF-16 code units (the "Number" column through its own role), and
    // announces the move as one layout change with the persistent indexes
    // carried along.
    // The "Number" column orders by the numbers its cells hold.
    const bool numbers = source->headerData(column, Qt::Horizontal).toString() == kNumberHeader;
    source->setSortRole(numbers ? kNumberOrderRole : Qt::DisplayRole);
    // The first sort of a new table leaves rows in ascending order already
    // where they are: a list filled in its own order (the numbered equipment
    // list) is not sorted again. A sort the user asks for always runs.
    if (firstSort && order == Qt::AscendingOrder && (firstSortInOrder || InAscendingOrder(*source, column, numbers)))
        return;
    source->sort(column, order);
}

// ---------------------------------------------------------------- widget

DolviTableWidget::DolviTableWidget(QWidget* parent) : QWidget(parent)
{
    view = new QTableView(this);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setItemDelegate(new FittingDelegate(view));
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
    connect(view, &QTableView::customContextMenuRequested, this, &DolviTableWidget::ShowContextMenu);
}

DolviTableWidget::~DolviTableWidget() = default;

void DolviTableWidget::SetupTable(const QList<QMap<QString, QVariant>>& rows, const QList<QString>& headers)
{
    Setup(rows, headers, nullptr);
}

void DolviTableWidget::Setup(const QList<QMap<QString, QVariant>>& rows, const QList<QString>& headers,
                             QList<QMap<QString, QVariant>>* release)
{
    CellReader reader(headers);
    // A row's map, when it is ours to release, goes as soon as its cells are
    // made: the next row's items reuse its memory while it is still in the
    // cache, instead of the whole list going at the end.
    QMap<QString, QVariant>* owned = release ? release->data() : nullptr;
    SetupRows(
        static_cast<int>(rows.size()), headers,
        [&](int i, auto& put) {
            reader.Read(rows.at(i), put);
            if (owned)
                owned[i] = QMap<QString, QVariant>();
        },
        false);
}

template <typename ReadRow>
void DolviTableWidget::SetupRows(int count, const QList<QString>& headers, ReadRow read, bool notePlaces)
{
    shownTexts.reset();
    shownKeys.clear();
    placesNoted = notePlaces;
    const int columns = static_cast<int>(headers.size());

    // The rows go into the model before any view or proxy watches it: all
    // rows made at once, then their cells set with the model's signals off,
    // so filling it costs no change notifications and no row-by-row growth.
    auto* newModel = new QStandardItemModel(count + 1, columns, this);
    newModel->setHorizontalHeaderLabels(headers);
    bool inOrder = true;
    {
        const QSignalBlocker quiet(newModel);
        for (int c = 0; c < columns; ++c)
            newModel->setItem(0, c, new FilterRowItem);
        // Whether the rows come in the order of the first sort, told as they
        // go in, with the comparison of the model's sort.
        const int sortColumn = InitialSortColumn(headers);
        const bool numbers = IsNumberColumn(headers, sortColumn);
        TextItems items(columns, ColumnOf(headers, kNumberHeader));
        QString previous;
        for (int i = 0; i < count; ++i) {
            const int r = i + 1;
            auto put = [&, r](int c, const QString& text) {
                newModel->setItem(r, c, items.Make(c, text));
                if (c == sortColumn && inOrder) {
                    if (r > 1 && CompareCells(text, previous, numbers) < 0)
                        inOrder = false;
                    previous = text;
                }
            };
            read(i, put);
            if (notePlaces)
                if (QStandardItem* first = newModel->item(r, 0))
                    first->setData(i, kRowPlaceRole);
        }
    }
    Show(newModel, headers, inOrder);
}

void DolviTableWidget::RefillTable(QList<QMap<QString, QVariant>>&& rows, const QList<QString>& headers)
{
    if (!model || !proxy || headers != shownHeaders) {
        QList<QMap<QString, QVariant>> owned = std::move(rows);
        Setup(owned, headers, &owned);
        return;
    }
    RefillTable(static_cast<const QList<QMap<QString, QVariant>>&>(rows), headers);
}

void DolviTableWidget::RefillTable(std::shared_ptr<const TableTexts> rows, const QList<QString>& headers,
                                   const RowKeys* keys)
{
    if (!rows)
        return;
    const TextCells cells(*rows, headers);
    // Keys that do not name every row handed in pair nothing and are not kept.
    const auto count = static_cast<qsizetype>(rows->RowCount());
    if (keys && (keys->rows.size() != count || (!keys->pairing.isEmpty() && keys->pairing.size() != count)))
        keys = nullptr;
    if (!model || !proxy || headers != shownHeaders) {
        SetupRows(
            rows->RowCount(), headers, [&cells](int i, auto& put) { cells.ReadAt(static_cast<size_t>(i), put); },
            true);
    } else {
        // The rows shown are those of the last fill from texts, each at the
        // place its first item notes, unless something else filled the table
        // since (or its rows are not all noted): then they are read from the
        // items, and paired by the Id column.
        std::vector<int> places;
        if (shownTexts && shownTexts->RowCount() == model->rowCount() - 1) {
            places.reserve(static_cast<size_t>(shownTexts->RowCount()));
            std::vector<bool> taken(static_cast<size_t>(shownTexts->RowCount()), false);
            for (int r = 1; r < model->rowCount(); ++r) {
                const QStandardItem* first = model->item(r, 0);
                bool ok = false;
                const int place = first ? first->data(kRowPlaceRole).toInt(&ok) : -1;
                if (!ok || place < 0 || place >= shownTexts->RowCount() || taken[static_cast<size_t>(place)]) {
                    places.clear();
                    break;
                }
                taken[static_cast<size_t>(place)] = true;
                places.push_back(place);
            }
        }
        // The last texts live on while the refill reads them.
        const std::shared_ptr<const TableTexts> last = shownTexts;
        const QList<size_t> lastKeys = shownKeys;
        const bool keyed = keys && !places.empty() && lastKeys.size() == last->RowCount();
        if (!places.empty())
            Refill(cells, headers, keyed ? keys : nullptr,
                   TextsShown(*last, keyed ? &lastKeys : nullptr, std::move(places)), true);
        else
            Refill(cells, headers, nullptr, ItemsShown(), true);
    }
    shownTexts = std::move(rows);
    shownKeys = keys ? keys->rows : QList<size_t>();
}

void DolviTableWidget::RefillTable(const QList<QMap<QString, QVariant>>& rows, const QList<QString>& headers)
{
    if (!model || !proxy || headers != shownHeaders) {
        SetupTable(rows, headers);
        return;
    }
    Refill(MapCells(rows, headers), headers, nullptr, ItemsShown(), false);
}

template <typename Cells, typename Shown>
void DolviTableWidget::Refill(const Cells& cells, const QList<QString>& headers, const RowKeys* keys,
                              const Shown& shown, bool notePlaces)
{
    // The old proxy lets go of the model before it changes: nothing watches
    // the rows while they are removed and inserted, and the new proxy maps the
    // result once.
    DropFilterFields();
    view->setSortingEnabled(false);
    proxy->setSourceModel(nullptr);
    // Rows are known by the owner's keys where given, else by their Id where
    // the table has one, so that a row whose other cells changed (renumbered,
    // renamed) keeps its items.
    KeyedRows<Cells> target(cells, headers, InitialSortColumn(headers));
    if (keys)
        target.SetKeys(keys->pairing.isEmpty() ? &keys->rows : &keys->pairing);
    const std::vector<int> fromOld =
        ReplaceRows(*model, 1, target, ColumnOf(headers, QStringLiteral("Id")), ColumnOf(headers, kNumberHeader), shown);
    // Each row of a fill from texts notes its place among them, for the next
    // refill from texts; the texts themselves are the caller's to keep.
    // Any other fill leaves no place noted, as a new table of it would.
    shownTexts.reset();
    shownKeys.clear();
    if (notePlaces || placesNoted) {
        const QSignalBlocker quiet(model);
        for (int j = 0; j < target.Size(); ++j)
            if (QStandardItem* first = model->item(j + 1, 0)) {
                if (!notePlaces) {
                    // An invalid value removes a role an item has, and adds
                    // one it has not.
                    if (first->data(kRowPlaceRole).isValid())
                        first->setData(QVariant(), kRowPlaceRole);
                    continue;
                }
                // A row that was at the same place among the texts before
                // notes it already.
                const int place = static_cast<int>(target.Place(j));
                const int old = fromOld[static_cast<size_t>(j)];
                if (old >= 0 && shown.Place(old) == place)
                    continue;
                bool ok = false;
                if (first->data(kRowPlaceRole).toInt(&ok) != place || !ok)
                    first->setData(place, kRowPlaceRole);
            }
    }
    placesNoted = notePlaces;
    // The filter row reads as a new one does, whatever the last sort was.
    for (int c = 0; c < model->columnCount(); ++c)
        if (auto* filterCell = dynamic_cast<FilterRowItem*>(model->item(0, c)))
            filterCell->setSortOrder(Qt::AscendingOrder);
    // Every data row now holds the target's texts, in the first sort's order.
    Show(model, headers, target.InOrder());
}

void DolviTableWidget::DropFilterFields()
{
    // The view keeps its index widgets by index and would still lay out a
    // field deleted under it.
    if (proxy) {
        for (int c = 0; c < filters.size() && c < proxy->columnCount(); ++c)
            view->setIndexWidget(proxy->index(0, c), nullptr);
    }
    qDeleteAll(filters);
    filters.clear();
}

void DolviTableWidget::Show(QStandardItemModel* shown, const QList<QString>& headers, bool inOrder)
{
    const int columns = static_cast<int>(headers.size());
    auto* newProxy = new FilterProxy(this);
    newProxy->setSourceModel(shown);
    newProxy->filters = QList<QString>(columns);

    // The filter fields of the previous table go with it.
    DropFilterFields();

    FilterProxy* oldProxy = proxy;
    QStandardItemModel* oldModel = model;
    QItemSelectionModel* oldSelection = view->selectionModel();
    // Off while the new table is set up, so that only the initial sort below runs.
    view->setSortingEnabled(false);
    model = shown;
    proxy = newProxy;
    shownHeaders = headers;
    view->setModel(proxy);
    // The view makes a new selection model for the new proxy and leaves the old
    // one to its owner: released with the model and proxy it watched. Tearing
    // down a long table takes a while, so that waits until the new table shows.
    if (oldSelection)
        oldSelection->deleteLater();
    if (oldProxy)
        oldProxy->deleteLater();
    if (oldModel && oldModel != shown)
        oldModel->deleteLater();

    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();

    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    header->setSectionsMovable(true);

    const int idColumn = ColumnOf(headers, QStringLiteral("Id"));
    if (idColumn >= 0)
        view->hideColumn(idColumn);

    // Fitted to the first rows, as many as a screen shows and more: measuring
    // every row of a long list would cost more than the whole fill.
    view->verticalHeader()->setResizeContentsPrecision(kFitRows);
    header->setResizeContentsPrecision(kFitRows);
    {
        const FittingDelegate::Fit fit(dynamic_cast<FittingDelegate*>(view->itemDelegate()));
        view->resizeColumnsToContents();
    }
    for (int c = 0; c < columns; ++c)
        view->setColumnWidth(c, std::max(view->columnWidth(c), kMinimumColumnWidth));
    const int description = ColumnOf(headers, QStringLiteral("Description"));
    if (description >= 0)
        view->setColumnWidth(description, std::max(2 * view->columnWidth(description), columns == 4 ? 1300 : 400));
    const int quantity = ColumnOf(headers, QStringLiteral("Quantity"));
    if (quantity >= 0)
        view->setColumnWidth(quantity, 60);
    const int location = ColumnOf(headers, QStringLiteral("Location"));
    if (location >= 0)
        view->setColumnWidth(location, 300);

    for (int c = 0; c < columns; ++c) {
        auto* field = new QLineEdit(view);
        field->setPlaceholderText(headers.at(c));
        field->setFrame(false);
        field->setContentsMargins(4, 0, 4, 0);
        filters.append(field);
        view->setIndexWidget(proxy->index(0, c), field);
        FilterProxy* target = proxy;
        connect(field, &QLineEdit::textChanged, this, [target, c](const QString& text) {
            target->filters[c] = text;
            target->updateFilter();
        });
    }
    view->setRowHeight(0, kFilterRowHeight);

    // Turning sorting on sorts by the indicator through the view: one sort.
    header->setSortIndicator(InitialSortColumn(headers), Qt::AscendingOrder);
    proxy->firstSort = true;
    proxy->firstSortInOrder = inOrder;
    view->setSortingEnabled(true);
    proxy->firstSort = false;
    proxy->firstSortInOrder = false;
}

void DolviTableWidget::SetContextMenuGenerator(MenuGenerator generator)
{
    menuGenerator = std::move(generator);
}

void DolviTableWidget::ShowContextMenu(const QPoint& position)
{
    QList<QModelIndex> selected;
    if (QItemSelectionModel* selection = view->selectionModel()) {
        for (const QModelIndex& index : selection->selectedRows(0))
            if (index.row() != 0)
                selected.append(index);
    }
    // Deleted when this slot ends, whatever an action did meanwhile.
    std::unique_ptr<QMenu> menu(new QMenu(this));
    if (menuGenerator) {
        menuGenerator(menu.get(), selected);
    } else {
        QAction* count = menu->addAction(QStringLiteral("Selected: ") + QString::number(selected.size()));
        count->setEnabled(false);
    }
    menu->exec(view->viewport()->mapToGlobal(position));
}

// ---------------------------------------------------------------- in place

bool ReplaceRowsInPlace(QStandardItemModel& model, int firstRow, const TableTexts& target, const TableTexts* shown,
                        const QList<size_t>* oldKeys, const QList<size_t>* keys, const RowsWatch* watch)
{
    bool watched = false;
    const int oldCount = std::max(0, model.rowCount() - firstRow);
    if (!oldKeys || !keys || keys->size() != target.RowCount() || oldKeys->size() != oldCount)
        oldKeys = keys = nullptr;
    if (shown && shown->RowCount() != oldCount)
        shown = nullptr;
    const QList<QString> columns(model.columnCount());
    const TextCells cells(target, columns);
    KeyedRows<TextCells> rows(cells, columns, -1);
    rows.SetKeys(keys);
    if (shown) {
        std::vector<int> places(static_cast<size_t>(oldCount));
        for (int i = 0; i < oldCount; ++i)
            places[static_cast<size_t>(i)] = i;
        ReplaceRows(model, firstRow, rows, -1, -1, TextsShown(*shown, oldKeys, std::move(places)), watch, &watched);
    } else {
        ReplaceRows(model, firstRow, rows, -1, -1, ItemsShown(oldKeys), watch, &watched);
    }
    return watched;
}

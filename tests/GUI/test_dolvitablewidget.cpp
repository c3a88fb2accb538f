// The filterable table: the filter row stays first and unselectable through
// sorts and filters, filters match plain text ignoring case, the sort compares
// texts as they are (the "Number" column by its numbers), column widths follow the column names, refills start
// afresh and free what they replace, a refill in place shows exactly what a
// table set up afresh shows, and the context menu hands its generator the
// selected data rows only.
#include "GUI/dolvitablewidget/dolvitablewidget.h"
#include "tablestate.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Rows = QList<QMap<QString, QVariant>>;

Rows RowsOf(const QString& key, const QStringList& values)
{
    Rows rows;
    for (const QString& v : values)
        rows.append({{key, v}});
    return rows;
}

// The texts of one source column below the filter row, in source order.
QStringList SourceColumn(const DolviTableWidget& table, int column)
{
    QStringList out;
    const QStandardItemModel* model = table.GetSourceModel();
    for (int r = 1; r < model->rowCount(); ++r)
        out << model->item(r, column)->text();
    return out;
}

// The texts of one column as the view shows them, filter row left out.
QStringList Shown(const DolviTableWidget& table, int column)
{
    QStringList out;
    const FilterProxy* proxy = table.GetProxy();
    for (int r = 1; r < proxy->rowCount(); ++r)
        out << proxy->index(r, column).data().toString();
    return out;
}

QLineEdit* FilterField(const DolviTableWidget& table, int column)
{
    return qobject_cast<QLineEdit*>(table.View()->indexWidget(table.GetProxy()->index(0, column)));
}

// Opens the context menu, takes what it offers, and closes it again.
struct MenuSeen {
    QStringList actions;
    QList<bool> enabled;
};
MenuSeen OpenMenu(DolviTableWidget& table)
{
    MenuSeen seen;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            seen.actions << a->text();
            seen.enabled << a->isEnabled();
        }
        menu->close();
    });
    emit table.View()->customContextMenuRequested(QPoint(2, 2));
    return seen;
}

// Counts rows inserted or removed while a layout change is announced: views
// and proxies keep their row mapping through a layout change and break when the
// row count moves under it.
struct LayoutContract {
    explicit LayoutContract(QAbstractItemModel* model)
    {
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, [this] { inLayout = true; ++layouts; });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, [this] { inLayout = false; });
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, [this] { breaches += inLayout; });
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, [this] { breaches += inLayout; });
    }
    bool inLayout = false;
    int layouts = 0;
    int breaches = 0;
};

class TableWidget : public ::testing::Test {
protected:
    DolviTableWidget table;
};

TEST_F(TableWidget, EmptyListHasOnlyTheFilterRowAndCountsNoSelection)
{
    table.SetupTable({}, {"Name", "Value"});
    EXPECT_EQ(table.GetSourceModel()->rowCount(), 1);
    EXPECT_EQ(table.GetProxy()->rowCount(), 1);
    EXPECT_EQ(table.GetSourceModel()->item(0, 0)->flags(), Qt::ItemIsEnabled);
    ASSERT_NE(FilterField(table, 1), nullptr);
    EXPECT_EQ(FilterField(table, 1)->placeholderText(), "Value");
    const MenuSeen seen = OpenMenu(table);
    EXPECT_EQ(seen.actions, QStringList({"Selected: 0"}));
    EXPECT_EQ(seen.enabled, QList<bool>({false}));
}

TEST_F(TableWidget, CellsComeFromTheKeysOfTheHeaders)
{
    table.SetupTable({{{"A", 1}, {"B", "x"}, {"Unused", "u"}}, {{"B", 2.5}}}, {"A", "B"});
    EXPECT_EQ(SourceColumn(table, 0), QStringList({"", "1"}));
    EXPECT_EQ(SourceColumn(table, 1), QStringList({"2.5", "x"}));
}

// Rows whose keys change from row to row, in every way a row can differ from
// the one before it: each cell still reads its own header's value, and a
// header the row has no key for reads as an empty text. The table is filled
// afresh and refilled in place (over other rows) with the same result.
TEST_F(TableWidget, CellsFollowEachRowsOwnKeys)
{
    const QList<QString> headers{"A", "B", "C"};
    const Rows rows{
        {{"A", "a1"}, {"B", "b1"}, {"C", "c1"}},
        {{"A", "a2"}, {"B", "b2"}, {"C", "c2"}},                 // the same keys
        {{"A", "a3"}, {"C", "c3"}},                              // one key fewer
        {{"A", "a4"}, {"B", "b4"}, {"C", "c4"}, {"D", "d4"}},    // one key more, after them
        {{"A", "a5"}, {"B", "b5"}, {"Ba", "x5"}},                // as many keys, one of them other
        {{"0", "z6"}, {"B", "b6"}, {"C", "c6"}},                 // another key first
        {},                                                      // none
        {{"C", 7}, {"B", true}},                                 // values that are not texts
        {{"A", "a9"}, {"B", "b9"}, {"C", "c9"}},
    };
    QList<QStringList> expected(headers.size());
    for (const QMap<QString, QVariant>& row : rows)
        for (int c = 0; c < headers.size(); ++c)
            expected[c] << row.value(headers.at(c)).toString();
    const auto check = [&](const char* how) {
        const QStandardItemModel* model = table.GetSourceModel();
        ASSERT_EQ(model->rowCount(), rows.size() + 1) << how;
        // The first sort leaves rows whose first column is in order where they
        // are; the rows are compared as sets of whole rows.
        QStringList shown, wanted;
        for (int r = 1; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < headers.size(); ++c)
                cells << model->item(r, c)->text();
            shown << cells.join("|");
        }
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (int c = 0; c < headers.size(); ++c)
                cells << expected.at(c).at(r);
            wanted << cells.join("|");
        }
        shown.sort();
        wanted.sort();
        EXPECT_EQ(shown, wanted) << how;
    };
    table.SetupTable(rows, headers);
    check("set up");
    table.SetupTable({{{"A", "old"}, {"B", "old"}, {"C", "old"}}}, headers);
    table.RefillTable(rows, headers);
    check("refilled");
}

// A cell's item as the model stores it: its roles, with a null text told from
// an empty one, and its flags.
QString StoredItem(const QStandardItemModel& model, int row, int column)
{
    const QStandardItem* item = model.item(row, column);
    if (!item)
        return QStringLiteral("<no item>");
    QStringList roles;
    const QMap<int, QVariant> stored = model.itemData(model.index(row, column));
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const bool nullText = it.value().typeId() == QMetaType::QString && it.value().toString().isNull();
        roles << QString::number(it.key()) + QLatin1Char('=') + dolvi::fixtures::DescribeValue(it.value()) +
                     (nullText ? QStringLiteral(" (null)") : QString());
    }
    return roles.join(QLatin1Char(',')) + QStringLiteral(" flags ") + QString::number(static_cast<int>(item->flags()));
}

// Rows whose columns repeat texts in every way a column can: more texts taking
// turns than a column keeps in mind, texts one differs from another only by
// case or a blank, a null text beside an empty one and a missing key, values
// that are not texts, the same text made anew and shared, and a text that
// occurs in another column, and a column whose texts are each their own for
// a long while before they repeat. The first column orders them already.
Rows RepeatingRows()
{
    const QList<QVariant> turns{QString(),      QStringLiteral(""),   QStringLiteral("x"), QStringLiteral("X"),
                                QStringLiteral("x "), QStringLiteral("Device"), QStringLiteral("Hard Option"),
                                QStringLiteral("r03"), 7,             true,           QStringLiteral("7"),
                                QStringLiteral("A long description that repeats itself")};
    Rows rows;
    for (int r = 0; r < 300; ++r) {
        QMap<QString, QVariant> row;
        row.insert("A", QStringLiteral("r%1").arg(r, 3, 10, QLatin1Char('0')));
        row.insert("B", turns.at(r % turns.size()));
        if (r % 5 != 0)
            row.insert("C", r % 3 == 0 ? QVariant(QString::fromLatin1("Device")) : turns.at((r / 2) % turns.size()));
        row.insert("D", r < 150 ? QVariant(QStringLiteral("D%1").arg(r)) : turns.at(r % turns.size()));
        rows.append(row);
    }
    return rows;
}

// Every cell is an item of its text as one made for it alone would be, also
// where the column had the text before.
TEST_F(TableWidget, RepeatedTextsGiveTheItemsOfTheirText)
{
    const QList<QString> headers{"A", "B", "C", "D"};
    const Rows rows = RepeatingRows();
    QStandardItemModel plain(0, headers.size());
    for (const QMap<QString, QVariant>& row : rows) {
        QList<QStandardItem*> items;
        for (const QString& header : headers)
            items << new QStandardItem(row.value(header).toString());
        plain.appendRow(items);
    }
    const auto check = [&](const char* how) {
        const QStandardItemModel* model = table.GetSourceModel();
        ASSERT_EQ(model->rowCount(), rows.size() + 1) << how;
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < headers.size(); ++c)
                ASSERT_EQ(StoredItem(*model, r + 1, c).toStdString(), StoredItem(plain, r, c).toStdString())
                    << how << ", row " << r << ", column " << c;
    };
    table.SetupTable(rows, headers);
    check("set up");
    table.SetupTable(RowsOf("A", {"r000", "r100"}), headers);
    table.RefillTable(rows, headers);
    check("refilled");
}

// Rows handed over to a new table are released as they are read: the table
// shows what one built from a copy shows, and a caller that still shares the
// maps keeps them as they were.
TEST_F(TableWidget, RowsHandedOverShowWhatACopyShows)
{
    const QList<QString> headers{"A", "B", "C", "D"};
    const Rows rows = RepeatingRows();
    table.SetupTable(rows, headers);

    Rows own;  // maps of its own, shared with nobody
    for (const QMap<QString, QVariant>& row : rows)
        own.append(QMap<QString, QVariant>(row.toStdMap()));
    DolviTableWidget handed;
    handed.RefillTable(std::move(own), headers);
    Rows shared = rows;  // the same maps as rows
    DolviTableWidget sharing;
    sharing.RefillTable(std::move(shared), headers);

    EXPECT_EQ(rows, RepeatingRows());
    const QStandardItemModel* model = table.GetSourceModel();
    for (const DolviTableWidget* other : {&handed, &sharing}) {
        ASSERT_EQ(other->GetSourceModel()->rowCount(), model->rowCount());
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < headers.size(); ++c)
                ASSERT_EQ(StoredItem(*other->GetSourceModel(), r, c).toStdString(),
                          StoredItem(*model, r, c).toStdString())
                    << (other == &handed ? "own maps" : "shared maps") << ", row " << r << ", column " << c;
    }
}

struct SortCase {
    const char* name;
    QStringList values;
    Qt::SortOrder order;
    QStringList expected;
    const char* header = "V";
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class TableSort : public TableWidget, public ::testing::WithParamInterface<SortCase> {};

// Texts compare as texts, capitals before small letters; the "Number" column
// compares the item's number, then the option's, an option of no item first,
// and puts texts that are no numbers last; the filter row stays on top.
TEST_P(TableSort, ReordersTheSourceModelBelowTheFilterRow)
{
    const SortCase& c = GetParam();
    table.SetupTable(RowsOf(c.header, c.values), {c.header});
    LayoutContract contract(table.GetSourceModel());
    table.View()->sortByColumn(0, c.order);
    EXPECT_GE(contract.layouts, 1);
    EXPECT_EQ(contract.breaches, 0);
    EXPECT_FALSE(contract.inLayout);
    EXPECT_EQ(SourceColumn(table, 0), c.expected);
    EXPECT_EQ(Shown(table, 0), c.expected);
    EXPECT_EQ(table.GetSourceModel()->item(0, 0)->flags(), Qt::ItemIsEnabled);
    EXPECT_NE(FilterField(table, 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, TableSort,
    ::testing::Values(SortCase{"NumbersAsText", {"2", "10", "9"}, Qt::AscendingOrder, {"10", "2", "9"}},
                      SortCase{"NumbersAsTextDescending", {"2", "10", "9"}, Qt::DescendingOrder, {"9", "2", "10"}},
                      SortCase{"CapitalsFirst", {"b", "B", "a"}, Qt::AscendingOrder, {"B", "a", "b"}},
                      SortCase{"EmptyTextsAscending", {"x", "", "a"}, Qt::AscendingOrder, {"", "a", "x"}},
                      SortCase{"EmptyTextsDescending", {"x", "", "a"}, Qt::DescendingOrder, {"x", "a", ""}},
                      SortCase{"RowNumbers",
                               {"00001.10", "00002.0", "x", "00001.9", ".3", "00001.0", "100000.0", "10001.0"},
                               Qt::AscendingOrder,
                               {".3", "00001.0", "00001.9", "00001.10", "00002.0", "10001.0", "100000.0", "x"},
                               "Number"},
                      SortCase{"RowNumbersDescending",
                               {"00001.10", "00002.0", "x", "00001.9", ".3", "00001.0", "100000.0", "10001.0"},
                               Qt::DescendingOrder,
                               {"x", "100000.0", "10001.0", "00002.0", "00001.10", "00001.9", "00001.0", ".3"},
                               "Number"}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST_F(TableWidget, InitialSortUsesTheThirdColumnWhenThereIsANumber)
{
    // "Number" is the first column here, yet the third one orders the rows.
    table.SetupTable({{{"Number", "1"}, {"B", "z"}, {"C", "b"}}, {{"Number", "2"}, {"B", "y"}, {"C", "a"}}},
                     {"Number", "B", "C"});
    EXPECT_EQ(SourceColumn(table, 2), QStringList({"a", "b"}));
    EXPECT_EQ(table.View()->horizontalHeader()->sortIndicatorSection(), 2);
    table.SetupTable({{{"A", "z"}}, {{"A", "y"}}}, {"A", "B", "C"});
    EXPECT_EQ(SourceColumn(table, 0), QStringList({"y", "z"}));
}

// A new table shows its rows sorted by the first sort's column, texts compared
// as texts, rows of equal texts in the list's order; wherever the rows break
// the order, and whichever column sorts.
TEST_F(TableWidget, NewTableShowsItsRowsInTheFirstSortsOrder)
{
    const QList<QStringList> orders{{"a", "b", "c"},       {"a", "c", "b"},  {"b", "a", "c"}, {"a", "b", "b", "a"},
                                    {"B", "a", "A"},       {"", "a", ""},    {"10", "9", "1"}, {"x", "x", "x"},
                                    {"a", "<missing>", "b"}, {}};
    for (const QStringList& order : orders) {
        for (const QList<QString>& headers : {QList<QString>{"A", "B", "C"}, QList<QString>{"B", "Number", "A"}}) {
            const int sortColumn = headers.contains("Number") ? 2 : 0;
            Rows rows;
            QList<QStringList> expected;
            for (int i = 0; i < order.size(); ++i) {
                QMap<QString, QVariant> row{{headers.at((sortColumn + 1) % 3), QString::number(i)}};
                if (order.at(i) != "<missing>")
                    row.insert(headers.at(sortColumn), order.at(i));
                rows.append(row);
                expected.append({row.value(headers.at(sortColumn)).toString(), QString::number(i)});
            }
            std::stable_sort(expected.begin(), expected.end(), [](const QStringList& a, const QStringList& b) {
                return a.at(0).compare(b.at(0), Qt::CaseSensitive) < 0;
            });
            table.SetupTable(rows, headers);
            QStringList shown, wanted;
            for (const QStringList& e : expected)
                wanted << e.join("|");
            const QStringList keys = SourceColumn(table, sortColumn);
            const QStringList numbers = SourceColumn(table, (sortColumn + 1) % 3);
            for (int r = 0; r < keys.size(); ++r)
                shown << keys.at(r) + "|" + numbers.at(r);
            EXPECT_EQ(shown, wanted) << order.join(",").toStdString() << " by column " << sortColumn;
            EXPECT_EQ(Shown(table, sortColumn), keys);
            EXPECT_EQ(table.View()->horizontalHeader()->sortIndicatorSection(), sortColumn);
        }
    }
}

struct FilterCase {
    const char* name;
    QString nameFilter;
    QString placeFilter;
    QStringList shown;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class TableFilter : public TableWidget, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(TableFilter, EveryFilledFieldMustOccurInItsColumn)
{
    const FilterCase& c = GetParam();
    table.SetupTable({{{"Name", "xABy"}, {"Place", "Hall"}},
                      {{"Name", "a b"}, {"Place", "Hall 2"}},
                      {{"Name", "ab.*"}, {"Place", "Studio"}}},
                     {"Name", "Place"});
    FilterField(table, 0)->setText(c.nameFilter);
    FilterField(table, 1)->setText(c.placeFilter);
    EXPECT_EQ(Shown(table, 0), c.shown);
    // The filter row is shown whatever the filters hide.
    EXPECT_EQ(table.GetProxy()->mapToSource(table.GetProxy()->index(0, 0)).row(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, TableFilter,
    ::testing::Values(FilterCase{"None", "", "", {"a b", "ab.*", "xABy"}},
                      FilterCase{"IgnoresCase", "ab", "", {"ab.*", "xABy"}},
                      FilterCase{"BlankIsAText", " ", "", {"a b"}},
                      FilterCase{"NoWildcards", ".*", "", {"ab.*"}},
                      FilterCase{"BothColumnsMustMatch", "ab", "hall", {"xABy"}},
                      FilterCase{"NothingMatches", "zz", "", {}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(TableWidget, ColumnWidthsFollowTheColumnNames)
{
    table.SetupTable({{{"Family", "F"}, {"Description", "d"}, {"Quantity", "123456789012345678901234567890"}}},
                     {"Family", "Description", "Quantity", "Id"});
    EXPECT_TRUE(table.View()->isColumnHidden(3));
    EXPECT_GE(table.View()->columnWidth(1), 1300);
    EXPECT_EQ(table.View()->columnWidth(2), 60);
    EXPECT_GE(table.View()->columnWidth(0), 125);

    QList<QString> eleven{"Id", "Type", "Number", "Sysname", "Manufacturer", "Model", "Description", "Quantity",
                          "Power", "Location", "IP"};
    table.SetupTable({}, eleven);
    EXPECT_GE(table.View()->columnWidth(6), 400);
    EXPECT_LT(table.View()->columnWidth(6), 1300);
    EXPECT_EQ(table.View()->columnWidth(9), 300);
    EXPECT_EQ(table.View()->rowHeight(0), 28);
}

TEST_F(TableWidget, RefillStartsAfreshAndFreesWhatItReplaces)
{
    table.SetupTable(RowsOf("A", {"x", "y"}), {"A"});
    FilterField(table, 0)->setText("x");
    QPointer<QStandardItemModel> oldModel = table.GetSourceModel();
    QPointer<FilterProxy> oldProxy = table.GetProxy();
    QPointer<QItemSelectionModel> oldSelection = table.View()->selectionModel();
    QPointer<QLineEdit> oldField = FilterField(table, 0);

    table.SetupTable(RowsOf("A", {"x", "y", "z"}), {"A"});
    EXPECT_TRUE(oldField.isNull());
    // The old table is torn down once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldModel.isNull());
    EXPECT_TRUE(oldProxy.isNull());
    EXPECT_TRUE(oldSelection.isNull());
    EXPECT_TRUE(oldField.isNull());
    EXPECT_EQ(FilterField(table, 0)->text(), "");
    EXPECT_EQ(Shown(table, 0), QStringList({"x", "y", "z"}));
    EXPECT_EQ(table.findChildren<QStandardItemModel*>().size(), 1);
    EXPECT_EQ(table.findChildren<QLineEdit*>().size(), 1);
}

// ---------------------------------------------------------------- refill in place

// Rows of cells separated by "|", one text per header.
Rows RefillRowsOf(const QList<QString>& headers, const QStringList& lines)
{
    Rows rows;
    for (const QString& line : lines) {
        const QStringList cells = line.split(QLatin1Char('|'));
        QMap<QString, QVariant> row;
        for (int c = 0; c < headers.size() && c < cells.size(); ++c)
            row.insert(headers.at(c), cells.at(c));
        rows.append(row);
    }
    return rows;
}

// What a user did to the table before the refill.
enum class UserStep { Nothing, SortDescending, Filter, Select, ResizeAndMove };

struct RefillCase {
    const char* name;
    QList<QString> headers;
    QStringList before;
    UserStep step;
    QStringList after;
};
void PrintTo(const RefillCase& c, std::ostream* os) { *os << c.name; }

// Numbered rows known by their Id, ordered by their number; and rows with
// neither, known by all their texts and ordered by their first column.
const QList<QString> kNumbered{"Id", "Type", "Number", "Sysname"};
const QList<QString> kPlain{"CableNumber", "SysnameOut", "SysnameIn"};
const QStringList kFive{"11|Device|1|AMP1", "12|Device|2|AMP2", "13|Device|3|AMP3", "14|Device|4|DSP1",
                        "15|Device|5|DSP2"};

class TableRefill : public TableWidget, public ::testing::WithParamInterface<RefillCase> {};

void UserDoes(DolviTableWidget& table, UserStep step)
{
    switch (step) {
    case UserStep::Nothing:
        break;
    case UserStep::SortDescending:
        table.View()->sortByColumn(1, Qt::DescendingOrder);
        break;
    case UserStep::Filter:
        FilterField(table, 1)->setText("e");
        break;
    case UserStep::Select:
        table.View()->selectAll();
        table.View()->setCurrentIndex(table.GetProxy()->index(1, 1));
        break;
    case UserStep::ResizeAndMove:
        table.View()->setColumnWidth(1, 333);
        table.View()->horizontalHeader()->moveSection(2, 0);
        break;
    }
}


// After any refill, the table shows and holds what a new table of the same
// rows does: every cell, its roles and flags, the row order, the filter row,
// the filters (cleared), the sort (reset), the selection (gone), the widths
// and column positions.
TEST_P(TableRefill, ShowsWhatANewTableShows)
{
    const RefillCase& c = GetParam();
    table.SetupTable(RefillRowsOf(c.headers, c.before), c.headers);
    UserDoes(table, c.step);
    const QStandardItemModel* model = table.GetSourceModel();

    table.RefillTable(RefillRowsOf(c.headers, c.after), c.headers);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(table.GetSourceModel(), model) << "refilled in place";

    DolviTableWidget fresh;
    fresh.SetupTable(RefillRowsOf(c.headers, c.after), c.headers);
    EXPECT_EQ(dolvi::fixtures::TableState(table).join("\n").toStdString(),
              dolvi::fixtures::TableState(fresh).join("\n").toStdString());
    EXPECT_EQ(table.findChildren<QStandardItemModel*>().size(), 1);
    EXPECT_EQ(table.findChildren<FilterProxy*>().size(), 1);
    EXPECT_EQ(table.findChildren<QLineEdit*>().size(), c.headers.size());
}

// A shown table the user scrolled, selected in and moved columns of shows a
// refill from its first row, as a new table of the same rows does, and with
// no current row (a new window's table takes one as it takes the focus).
TEST_P(TableRefill, ShownStartsAtTheTopAsANewTable)
{
    const RefillCase& c = GetParam();
    const auto many = [](const QStringList& lines) {
        QStringList out;
        for (int copy = 0; copy < 40; ++copy)
            for (const QString& line : lines)
                out << QString::number(copy) + line;
        return out;
    };
    const auto state = [](DolviTableWidget& t) {
        QApplication::processEvents();
        QStringList out = dolvi::fixtures::TableState(t);
        out.removeLast();
        out << QStringLiteral("selected %1").arg(t.View()->selectionModel()->selectedIndexes().size());
        // The headers share the view's selection, and keep at most the one
        // they made for the proxy they were given.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QHeaderView* header : {t.View()->horizontalHeader(), t.View()->verticalHeader()})
            out << QStringLiteral("header selection the view's %1, at most one other kept %2")
                       .arg(header->selectionModel() == t.View()->selectionModel())
                       .arg(header->findChildren<QItemSelectionModel*>().size() <= 1);
        out << QStringLiteral("scrolled %1/%2")
                   .arg(t.View()->verticalScrollBar()->value())
                   .arg(t.View()->horizontalScrollBar()->value());
        return out.join("\n").toStdString();
    };
    table.resize(300, 240);
    table.show();
    table.SetupTable(RefillRowsOf(c.headers, many(c.before)), c.headers);
    QApplication::processEvents();
    UserDoes(table, c.step);
    table.View()->verticalScrollBar()->setValue(table.View()->verticalScrollBar()->maximum());
    table.View()->horizontalScrollBar()->setValue(table.View()->horizontalScrollBar()->maximum());
    QApplication::processEvents();

    table.RefillTable(RefillRowsOf(c.headers, many(c.after)), c.headers);
    DolviTableWidget fresh;
    fresh.resize(300, 240);
    fresh.show();
    fresh.SetupTable(RefillRowsOf(c.headers, many(c.after)), c.headers);
    EXPECT_EQ(state(table), state(fresh));
    EXPECT_FALSE(table.View()->currentIndex().isValid());
}

// Rows of cells separated by "|" kept as texts, one text per header; a row
// with fewer cells has no text for the columns past them.
class LineTexts final : public TableTexts {
public:
    explicit LineTexts(const QStringList& lines)
    {
        for (const QString& line : lines)
            rows_.append(line.split(QLatin1Char('|')));
    }
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    const QString* Text(int row, int column) const override
    {
        const QStringList& cells = rows_.at(row);
        return column < cells.size() ? &cells.at(column) : nullptr;
    }
    // Each row known by its first cell.
    DolviTableWidget::RowKeys Keys() const
    {
        DolviTableWidget::RowKeys keys;
        for (const QStringList& cells : rows_)
            keys.rows << qHash(cells.value(0));
        return keys;
    }

private:
    QList<QStringList> rows_;
};


// The same from texts, the rows known by their first cell: the refill
// compares the cells with the texts the table was filled from.
TEST_P(TableRefill, FromTextsShowsWhatANewTableShows)
{
    const RefillCase& c = GetParam();
    const auto before = std::make_shared<LineTexts>(c.before);
    const DolviTableWidget::RowKeys beforeKeys = before->Keys();
    table.RefillTable(before, c.headers, &beforeKeys);
    UserDoes(table, c.step);
    const QStandardItemModel* model = table.GetSourceModel();

    const auto after = std::make_shared<LineTexts>(c.after);
    const DolviTableWidget::RowKeys afterKeys = after->Keys();
    table.RefillTable(after, c.headers, &afterKeys);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(table.GetSourceModel(), model) << "refilled in place";

    DolviTableWidget fresh;
    fresh.RefillTable(std::make_shared<LineTexts>(c.after), c.headers);
    EXPECT_EQ(dolvi::fixtures::TableState(table).join("\n").toStdString(),
              dolvi::fixtures::TableState(fresh).join("\n").toStdString());

    // And once more from the same texts: nothing changes.
    table.RefillTable(after, c.headers, &afterKeys);
    EXPECT_EQ(dolvi::fixtures::TableState(table).join("\n").toStdString(),
              dolvi::fixtures::TableState(fresh).join("\n").toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, TableRefill,
    ::testing::Values(
        RefillCase{"DeleteFirstRenumbers", kNumbered, kFive, UserStep::Nothing,
                   {"12|Device|1|AMP2", "13|Device|2|AMP3", "14|Device|3|DSP1", "15|Device|4|DSP2"}},
        RefillCase{"DeleteMiddleRenumbers", kNumbered, kFive, UserStep::Select,
                   {"11|Device|1|AMP1", "12|Device|2|AMP2", "14|Device|3|DSP1", "15|Device|4|DSP2"}},
        RefillCase{"DeleteLast", kNumbered, kFive, UserStep::Filter,
                   {"11|Device|1|AMP1", "12|Device|2|AMP2", "13|Device|3|AMP3", "14|Device|4|DSP1"}},
        RefillCase{"DeleteAll", kNumbered, kFive, UserStep::SortDescending, {}},
        RefillCase{"FillEmpty", kNumbered, {}, UserStep::Nothing, {"21|Device|1|SPK1", "22|Rack|2|R1"}},
        RefillCase{"RenameMovesTheRow", kNumbered, kFive, UserStep::Nothing,
                   {"11|Device|1|AMP1", "13|Device|2|AMP3", "14|Device|3|DSP1", "15|Device|4|DSP2",
                    "12|Device|5|SPK7"}},
        RefillCase{"AfterAUserSort", kNumbered, kFive, UserStep::SortDescending,
                   {"11|Device|1|AMP1", "13|Device|2|AMP3", "14|Device|3|DSP1", "15|Device|4|DSP2"}},
        RefillCase{"AfterResizeAndMove", kNumbered, kFive, UserStep::ResizeAndMove,
                   {"11|Device|1|AMP1", "12|Device|2|AMP2"}},
        // The Number column sorts by its numbers: 10 and 11 come after 9.
        RefillCase{"NumbersSortAsNumbers", kNumbered,
                   {"1|D|1|A", "2|D|2|B", "3|D|3|C", "4|D|4|D", "5|D|5|E", "6|D|6|F", "7|D|7|G", "8|D|8|H",
                    "9|D|9|I", "10|D|10|J", "11|D|11|K"},
                   UserStep::Nothing,
                   {"1|D|1|A", "3|D|2|C", "4|D|3|D", "5|D|4|E", "6|D|5|F", "7|D|6|G", "8|D|7|H", "9|D|8|I",
                    "10|D|9|J", "11|D|10|K"}},
        RefillCase{"ChangedCellsOnly", kNumbered, kFive, UserStep::Nothing,
                   {"11|Device|1|AMP1", "12|Rack|2|R2", "13|Device|3|AMP3", "14|Device|4|DSP1",
                    "15|Device|5|DSP2"}},
        RefillCase{"IdsAppearTwice", kNumbered, {"7|Option|1.1|", "7|Option|1.2|", "8|Device|2|AMP"},
                   UserStep::Nothing, {"7|Option|1.1|", "8|Device|2|AMP", "8|Option|2.1|"}},
        RefillCase{"CablesRemoved", kPlain, {"C1|AMP1|AMP2", "C2|AMP2|AMP3", "C3|DSP1|", "C4|AMP1|DSP1"},
                   UserStep::Select, {"C2|AMP2|AMP3", "C3|DSP1|"}},
        RefillCase{"CableRenumbered", kPlain, {"C1|AMP1|AMP2", "C2|AMP2|AMP3", "C3|DSP1|"}, UserStep::Filter,
                   {"C2|AMP2|AMP3", "C3|DSP1|", "K-1|AMP1|AMP2"}},
        RefillCase{"SameRowsTwice", kPlain, {"C1|A|B", "C1|A|B", "C2|B|C"}, UserStep::Nothing,
                   {"C1|A|B", "C2|B|C", "C2|B|C"}},
        // Rows of one number keep the order of the list, whatever order they had.
        RefillCase{"EqualKeysFollowTheList", kPlain, {"C1|A|", "C1|B|", "C1|C|"}, UserStep::SortDescending,
                   {"C1|C|", "C1|B|", "C1|A|", "C0|Z|"}}),
    [](const ::testing::TestParamInfo<RefillCase>& info) { return std::string(info.param.name); });

// Fills from maps and from texts taking turns: each shows what a new table
// of its rows shows, whatever the fill before it was.
TEST_F(TableWidget, FillsFromMapsAndFromTextsTakingTurnsShowWhatNewTablesShow)
{
    const QStringList first{"11|Device|1|AMP1", "12|Device|2|AMP2", "13|Device|3|AMP3"};
    const QStringList second{"11|Device|1|AMP1", "13|Device|2|AMP3", "12|Device|3|ZZZ"};
    const QStringList third{"12|Device|1|ZZZ", "14|Rack|2|R1"};
    const auto state = [](const DolviTableWidget& t) { return dolvi::fixtures::TableState(t).join("\n").toStdString(); };
    const auto texts = [](const QStringList& lines) {
        auto rows = std::make_shared<LineTexts>(lines);
        return std::make_pair(rows, rows->Keys());
    };

    auto [rows1, keys1] = texts(first);
    table.RefillTable(rows1, kNumbered, &keys1);
    table.RefillTable(RefillRowsOf(kNumbered, second), kNumbered);
    DolviTableWidget fromMaps;
    fromMaps.SetupTable(RefillRowsOf(kNumbered, second), kNumbered);
    EXPECT_EQ(state(table), state(fromMaps));

    auto [rows3, keys3] = texts(third);
    table.RefillTable(rows3, kNumbered, &keys3);
    DolviTableWidget fromTexts;
    fromTexts.RefillTable(std::make_shared<LineTexts>(third), kNumbered);
    EXPECT_EQ(state(table), state(fromTexts));
}

// Tables whose columns are fitted: the widths are those that measuring every
// cell with the view's plain delegate gives, header texts, the rows past the
// fitted ones, hidden and stretched columns and the named columns' own widths
// included.
struct WidthCase {
    const char* name;
    QList<QString> headers;
    Rows rows;
};
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

const QList<QString> kEleven{"Id",          "Type",     "Number", "Sysname",  "Manufacturer", "Model",
                             "Description", "Quantity", "Power",  "Location", "IP"};

// An equipment list of `count` rows: makers, models and types taking turns,
// numbers and names of their own, options without a name, and a far longer
// maker in `longRow`.
Rows EquipmentRows(int count, int longRow)
{
    const QStringList makers{"Vireo", "Northlake", "Altamira Audio", "W"};
    const QStringList models{"VC-30X", "VD-55Q", "NL-CP4", "AX-1608"};
    const QStringList types{"Device", "Hard Option", "Soft Option"};
    Rows rows;
    for (int r = 0; r < count; ++r) {
        const bool option = r % 3 != 0;
        rows.append({{"Id", QString::number(1000 + r)},
                     {"Type", types.at(r % 3)},
                     {"Number", option ? QStringLiteral("%1.%2").arg(r / 3).arg(r % 3) : QString::number(r / 3)},
                     {"Sysname", option ? QString() : QStringLiteral("DEV%1").arg(r)},
                     {"Manufacturer", r == longRow ? QStringLiteral("A maker whose name is far longer than any other")
                                                   : makers.at(r % makers.size())},
                     {"Model", models.at((r / 2) % models.size())},
                     {"Description", r % 7 == 0 ? QStringLiteral("Matrix switcher, 8 inputs") : QString("")},
                     {"Quantity", "1"},
                     {"Power", r % 4 == 0 ? QStringLiteral("230 W") : QString()},
                     {"Location", "Rack 1, Unit 4, FRONT"},
                     {"IP", r % 2 ? QStringLiteral("10.0.0.%1").arg(r % 250) : QString()}});
    }
    return rows;
}

class TableWidths : public TableWidget, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(TableWidths, AreThoseOfMeasuringEveryCell)
{
    const WidthCase& c = GetParam();
    DolviTableWidget plain;
    plain.View()->setItemDelegate(new QStyledItemDelegate(plain.View()));
    table.SetupTable(c.rows, c.headers);
    plain.SetupTable(c.rows, c.headers);
    EXPECT_EQ(dolvi::fixtures::TableState(table).join("\n").toStdString(),
              dolvi::fixtures::TableState(plain).join("\n").toStdString());
    for (int col = 0; col < c.headers.size(); ++col)
        EXPECT_EQ(table.View()->columnWidth(col), plain.View()->columnWidth(col)) << "column " << col;

    // A refill fits the columns again, as a new table does.
    const Rows fewer = c.rows.mid(0, c.rows.size() / 3);
    table.RefillTable(fewer, c.headers);
    plain.RefillTable(fewer, c.headers);
    EXPECT_EQ(dolvi::fixtures::TableState(table).join("\n").toStdString(),
              dolvi::fixtures::TableState(plain).join("\n").toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableWidths,
    ::testing::Values(
        // The far longer maker first in row 150, which is fitted, then in row
        // 250, which is not.
        WidthCase{"EquipmentLongTextFitted", kEleven, EquipmentRows(300, 150)},
        WidthCase{"EquipmentLongTextPastTheFittedRows", kEleven, EquipmentRows(300, 250)},
        WidthCase{"Assignments",
                  {"Family", "Description", "Quantity", "Id"},
                  {{{"Family", "Speakers"}, {"Description", "Ceiling speaker"}, {"Quantity", "12"}, {"Id", "7"}},
                   {{"Family", "Speakers"}, {"Description", "Ceiling speaker"}, {"Quantity", "4"}, {"Id", "8"}},
                   {{"Family", "Cables"}, {"Description", "HDMI 2 m"}, {"Quantity", "12"}, {"Id", "7"}}}},
        WidthCase{"NullEmptyAndMissingTexts",
                  {"A", "B"},
                  {{{"A", QString()}, {"B", ""}}, {{"A", ""}}, {{"B", QString()}}, {{"A", QString()}, {"B", ""}}}},
        WidthCase{"TextsOfEveryShape",
                  {"A", "B", "C"},
                  {{{"A", "two\nlines"}, {"B", QString::fromUtf8("設備ラック")}, {"C", "tab\there"}},
                   {{"A", "two\nlines"}, {"B", QString::fromUtf8("e\u0301e\u0301")}, {"C", 12.5}},
                   {{"A", "W"}, {"B", QString::fromUtf8("設備ラック")}, {"C", true}},
                   {{"A", "two lines"}, {"B", "  "}, {"C", "tab\there"}}}},
        WidthCase{"HeadersWiderThanCells",
                  {"A rather long column name", "Another long column name", "S"},
                  {{{"A rather long column name", "a"}, {"Another long column name", "b"}, {"S", "s"}},
                   {{"A rather long column name", "a"}, {"Another long column name", "b"}, {"S", "ssssssssssss"}}}}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

// What changes how the view sizes a text between two fits of the same rows.
struct SizingChange {
    const char* name;
    std::function<void(DolviTableWidget&)> apply;
    bool widens;  // the fitted columns are wider after it
    // What the tables have before their first fill, where anything.
    std::function<void(DolviTableWidget&)> before = {};
};
void PrintTo(const SizingChange& c, std::ostream* os) { *os << c.name; }

class TableSizing : public TableWidget, public ::testing::WithParamInterface<SizingChange> {};

// The sizes of the texts measured by one fit serve the next fits only while
// nothing else that sizes a text has changed: a refill after the change
// gives the widths that measuring every cell with the plain delegate gives,
// the table of the plain delegate going through the same fills and change.
TEST_P(TableSizing, RefillAfterTheChangeFitsAsThePlainDelegate)
{
    const SizingChange& c = GetParam();
    const Rows rows = EquipmentRows(60, 10);
    DolviTableWidget plain;
    plain.View()->setItemDelegate(new QStyledItemDelegate(plain.View()));
    if (c.before) {
        c.before(table);
        c.before(plain);
    }
    table.SetupTable(rows, kEleven);
    plain.SetupTable(rows, kEleven);
    QList<int> before;
    for (int col = 0; col < kEleven.size(); ++col)
        before << table.View()->columnWidth(col);

    c.apply(table);
    c.apply(plain);
    table.RefillTable(rows, kEleven);
    plain.RefillTable(rows, kEleven);
    QList<int> after;
    for (int col = 0; col < kEleven.size(); ++col) {
        after << table.View()->columnWidth(col);
        EXPECT_EQ(table.View()->columnWidth(col), plain.View()->columnWidth(col)) << "column " << col;
    }
    if (c.widens) {
        EXPECT_GT(after.at(4), before.at(4)) << "the maker column";
    }

    // And once more with fewer rows, every text of which was measured before.
    const Rows fewer = rows.mid(0, 20);
    table.RefillTable(fewer, kEleven);
    plain.RefillTable(fewer, kEleven);
    for (int col = 0; col < kEleven.size(); ++col)
        EXPECT_EQ(table.View()->columnWidth(col), plain.View()->columnWidth(col)) << "column " << col;
}

// A style of another kind than the application's, for as long as the tests run.
QStyle* WindowsStyle()
{
    static QStyle* const style = [] {
        QStyle* made = QStyleFactory::create("Windows");
        made->setParent(qApp);
        return made;
    }();
    return style;
}

QFont Doubled(const QFont& font)
{
    QFont bigger = font;
    if (font.pointSizeF() > 0)
        bigger.setPointSizeF(font.pointSizeF() * 2);
    else
        bigger.setPixelSize(font.pixelSize() * 2);
    return bigger;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TableSizing,
    ::testing::Values(
        SizingChange{"Nothing", [](DolviTableWidget&) {}, false},
        SizingChange{"ViewFont", [](DolviTableWidget& t) { t.View()->setFont(Doubled(t.View()->font())); }, true},
        SizingChange{"TableFont", [](DolviTableWidget& t) { t.setFont(Doubled(t.font())); }, true},
        SizingChange{"ItemPaddingOfTheView",
                     [](DolviTableWidget& t) { t.View()->setStyleSheet("QTableView::item { padding: 0 40px; }"); },
                     true},
        SizingChange{"ItemPaddingOfTheTable",
                     [](DolviTableWidget& t) { t.setStyleSheet("QTableView::item { padding: 0 40px; }"); }, true},
        SizingChange{"FontOfTheStyleSheet",
                     [](DolviTableWidget& t) { t.View()->setStyleSheet("QTableView { font-size: 30px; }"); }, true},
        SizingChange{"NoWordWrap", [](DolviTableWidget& t) { t.View()->setWordWrap(false); }, false},
        SizingChange{"ElideInTheMiddle", [](DolviTableWidget& t) { t.View()->setTextElideMode(Qt::ElideMiddle); },
                     false},
        SizingChange{"RightToLeft", [](DolviTableWidget& t) { t.setLayoutDirection(Qt::RightToLeft); }, false},
        SizingChange{"Disabled", [](DolviTableWidget& t) { t.setEnabled(false); }, false},
        SizingChange{"OtherItemPadding",
                     [](DolviTableWidget& t) { t.View()->setStyleSheet("QTableView::item { padding: 0 40px; }"); },
                     true,
                     [](DolviTableWidget& t) { t.View()->setStyleSheet("QTableView::item { padding: 0 4px; }"); }},
        // What every window of the program does as it opens.
        SizingChange{"NewApplicationStyleOfTheSameKind", [](DolviTableWidget&) { QApplication::setStyle("Fusion"); },
                     false},
        SizingChange{"StyleOfAnotherKind", [](DolviTableWidget& t) { t.View()->setStyle(WindowsStyle()); }, false}),
    [](const ::testing::TestParamInfo<SizingChange>& info) { return std::string(info.param.name); });

// Row numbers past five digits and options past nine keep their order: in a
// new table, after a sort the user asks for either way, and after a refill.
TEST_F(TableWidget, RowNumbersKeepTheirOrderAtAnyCount)
{
    constexpr int kItems = 100005;
    QStringList lines;
    lines.reserve(kItems + 10);
    for (int i = 1; i <= kItems; ++i) {
        lines << QString("%1|Device|%2|D%1").arg(i).arg(QString::asprintf("%05d.0", i));
        // The first device has ten options.
        for (int k = 1; i == 1 && k <= 10; ++k)
            lines << QString("o%1|Hard Option|00001.%1|").arg(k);
    }
    const auto expectAround = [this](const QStringList& around, const char* step) {
        const QStringList numbers = SourceColumn(table, 2);
        const qsizetype at = numbers.indexOf(around.first());
        ASSERT_GE(at, 0) << step;
        EXPECT_EQ(numbers.mid(at, around.size()), around) << step;
    };
    const QStringList ascending{"99999.0", "100000.0", "100001.0"};
    const QStringList descending{"100001.0", "100000.0", "99999.0"};
    const QStringList options{"00001.8", "00001.9", "00001.10", "00002.0"};

    table.SetupTable(RefillRowsOf(kNumbered, lines), kNumbered);
    expectAround(ascending, "new table");
    expectAround(options, "new table");
    EXPECT_EQ(SourceColumn(table, 2).first(), "00001.0");
    table.View()->sortByColumn(2, Qt::DescendingOrder);
    expectAround(descending, "descending");
    EXPECT_EQ(SourceColumn(table, 2).last(), "00001.0");
    table.View()->sortByColumn(2, Qt::AscendingOrder);
    expectAround(ascending, "ascending again");
    expectAround(options, "ascending again");

    // The last item goes: the rest stay in their order.
    lines.removeLast();
    table.RefillTable(RefillRowsOf(kNumbered, lines), kNumbered);
    expectAround(ascending, "refill");
    expectAround(options, "refill");
    EXPECT_EQ(SourceColumn(table, 2).last(), "100004.0");
}

// Rows that stay keep their items; only the changed cells take new texts.
TEST_F(TableWidget, RefillKeepsTheItemsOfRowsThatStay)
{
    table.SetupTable(RefillRowsOf(kNumbered, kFive), kNumbered);
    const QStandardItemModel* model = table.GetSourceModel();
    auto itemOf = [&](const QString& id, int column) -> QStandardItem* {
        for (int r = 1; r < model->rowCount(); ++r)
            if (model->item(r, 0)->text() == id)
                return model->item(r, column);
        return nullptr;
    };
    QStandardItem* kept = itemOf("15", 3);
    QStandardItem* renumbered = itemOf("15", 2);
    ASSERT_NE(kept, nullptr);

    table.RefillTable(RefillRowsOf(kNumbered, {"11|Device|1|AMP1", "15|Device|2|DSP2"}), kNumbered);
    EXPECT_EQ(itemOf("15", 3), kept);
    EXPECT_EQ(itemOf("15", 2), renumbered);
    EXPECT_EQ(renumbered->text(), "2");
    EXPECT_EQ(model->rowCount(), 3);
}

// Cells of the same text are items of their own: a text set in one of them,
// by a refill or by hand, is in that cell alone.
TEST_F(TableWidget, CellsOfOneTextChangeOneByOne)
{
    const QList<QString> headers{"Id", "Type"};
    table.SetupTable(RefillRowsOf(headers, {"1|Device", "2|Device", "3|Device", "4|Device"}), headers);
    QStandardItemModel* model = table.GetSourceModel();
    model->item(2, 1)->setText("Rack");
    EXPECT_EQ(SourceColumn(table, 1), QStringList({"Device", "Rack", "Device", "Device"}));
    model->item(1, 1)->setData(QStringLiteral("Device"), Qt::ToolTipRole);
    EXPECT_FALSE(model->item(3, 1)->data(Qt::ToolTipRole).isValid());

    // Rows 2 and 4 stay and take new texts; rows 5 and 6 come, of one text.
    table.RefillTable(RefillRowsOf(headers, {"2|Panel", "4|Device", "5|Device", "6|Device"}), headers);
    model = table.GetSourceModel();
    EXPECT_EQ(SourceColumn(table, 1), QStringList({"Panel", "Device", "Device", "Device"}));
    model->item(3, 1)->setText("Rack");
    EXPECT_EQ(SourceColumn(table, 1), QStringList({"Panel", "Device", "Rack", "Device"}));
}

// A table of other columns is a new table.
TEST_F(TableWidget, RefillWithOtherColumnsStartsAfresh)
{
    table.SetupTable(RowsOf("A", {"x"}), {"A"});
    QPointer<QStandardItemModel> oldModel = table.GetSourceModel();
    table.RefillTable(RefillRowsOf(kPlain, {"C1|A|B"}), kPlain);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldModel.isNull());
    DolviTableWidget fresh;
    fresh.SetupTable(RefillRowsOf(kPlain, {"C1|A|B"}), kPlain);
    EXPECT_EQ(dolvi::fixtures::TableState(table).join("\n").toStdString(),
              dolvi::fixtures::TableState(fresh).join("\n").toStdString());
}

TEST_F(TableWidget, GeneratorGetsTheSelectedDataRowsOnly)
{
    QList<QModelIndex> given;
    int calls = 0;
    table.SetContextMenuGenerator([&](QMenu* menu, const QList<QModelIndex>& indexes) {
        ++calls;
        given = indexes;
        menu->addAction("Act");
    });
    // The generator survives a refill.
    table.SetupTable(RowsOf("A", {"r1", "r2", "r3"}), {"A"});
    QItemSelectionModel* selection = table.View()->selectionModel();
    table.View()->selectAll();
    // The filter row cannot be selected: "select all" takes the data rows only.
    EXPECT_FALSE(selection->isRowSelected(0, QModelIndex()));

    MenuSeen seen = OpenMenu(table);
    EXPECT_EQ(seen.actions, QStringList({"Act"}));
    EXPECT_EQ(given.size(), 3);
    for (const QModelIndex& index : given) {
        EXPECT_EQ(index.model(), table.GetProxy());
        EXPECT_NE(index.row(), 0);
    }

    table.View()->clearSelection();
    OpenMenu(table);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(given.isEmpty());
}

}  // namespace

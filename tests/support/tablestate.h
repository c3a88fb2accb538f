#pragma once
// Everything a filterable table shows and holds, one line per fact, for
// comparing a table refilled in place with one set up afresh from the same
// rows: every cell of the source model (its stored roles, display and edit
// texts, flags) in row order, the rows and cells the proxy shows, the filter
// fields, the sort, the selection, the rows the view hides, and the view's
// columns (hidden, width, position) and filter-row height. Header-only: the test programs that use it
// link the table widget themselves.
#include "GUI/dolvitablewidget/dolvitablewidget.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>

namespace dolvi::fixtures {

// A value with its type, so that an empty text and no value at all differ.
inline QString DescribeValue(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("<none>");
    return QString::fromLatin1(value.metaType().name()) + QLatin1Char(':') + value.toString();
}

inline QStringList TableState(const DolviTableWidget& table)
{
    QStringList out;
    const QStandardItemModel* model = table.GetSourceModel();
    const FilterProxy* proxy = table.GetProxy();
    QTableView* view = table.View();
    if (!model || !proxy)
        return {QStringLiteral("no table")};

    out << QStringLiteral("size %1 x %2").arg(model->rowCount()).arg(model->columnCount());
    for (int c = 0; c < model->columnCount(); ++c)
        out << QStringLiteral("header %1: %2").arg(c).arg(model->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            QStringList roles;
            const QMap<int, QVariant> stored = model->itemData(index);
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                roles << QString::number(it.key()) + QLatin1Char('=') + DescribeValue(it.value());
            cells << QStringLiteral("[%1 | display %2 | edit %3 | flags %4]")
                         .arg(roles.join(QLatin1Char(',')), DescribeValue(index.data(Qt::DisplayRole)),
                              DescribeValue(index.data(Qt::EditRole)))
                         .arg(static_cast<int>(model->flags(index)));
        }
        out << QStringLiteral("source row %1: ").arg(r) + cells.join(QLatin1Char(' '));
    }

    out << QStringLiteral("shown rows %1").arg(proxy->rowCount());
    for (int r = 0; r < proxy->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < proxy->columnCount(); ++c)
            cells << proxy->index(r, c).data().toString();
        out << QStringLiteral("shown row %1 (source %2): %3")
                   .arg(r)
                   .arg(proxy->mapToSource(proxy->index(r, 0)).row())
                   .arg(cells.join(QLatin1Char('|')));
    }
    out << QStringLiteral("proxy filters: ") + proxy->filters.join(QLatin1Char('|'));
    for (int c = 0; c < proxy->columnCount(); ++c) {
        const auto* field = qobject_cast<const QLineEdit*>(view->indexWidget(proxy->index(0, c)));
        out << (field ? QStringLiteral("filter field %1: '%2' placeholder '%3'")
                            .arg(c)
                            .arg(field->text(), field->placeholderText())
                      : QStringLiteral("filter field %1: none").arg(c));
    }

    const QHeaderView* header = view->horizontalHeader();
    out << QStringLiteral("sorting %1, indicator %2 %3")
               .arg(view->isSortingEnabled())
               .arg(header->sortIndicatorSection())
               .arg(static_cast<int>(header->sortIndicatorOrder()));
    for (int c = 0; c < model->columnCount(); ++c)
        out << QStringLiteral("column %1: hidden %2, width %3, position %4")
                   .arg(c)
                   .arg(view->isColumnHidden(c))
                   .arg(view->columnWidth(c))
                   .arg(header->visualIndex(c));
    out << QStringLiteral("filter row height %1, row numbers shown %2")
               .arg(view->rowHeight(0))
               .arg(!view->verticalHeader()->isHidden());
    QStringList hiddenRows;
    for (int r = 0; r < proxy->rowCount(); ++r)
        if (view->isRowHidden(r))
            hiddenRows << QString::number(r);
    out << QStringLiteral("hidden rows: ") + hiddenRows.join(QLatin1Char(','));

    const QItemSelectionModel* selection = view->selectionModel();
    out << QStringLiteral("selection model of the proxy %1, selected %2, current valid %3")
               .arg(selection && selection->model() == proxy)
               .arg(selection ? selection->selectedIndexes().size() : -1)
               .arg(selection && selection->currentIndex().isValid());
    return out;
}

}  // namespace dolvi::fixtures

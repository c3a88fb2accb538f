#pragma once
// The delegate of the library window's model list: a list of a hundred
// thousand rows is measured row by row each time it is laid out, and rows of
// the same text (a long name a column default gives every row, cut to the same
// beginning) would each be laid out anew. Each text is measured once; the
// sizes are kept per list and font, and forgotten past a bounded number.
#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

class ModelNameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The most sizes kept at once.
    static constexpr qsizetype kSizesKept = 65536;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    mutable QHash<QString, QSize> sizes_;
    mutable const QAbstractItemModel* model_ = nullptr;
    mutable QFont font_;
};

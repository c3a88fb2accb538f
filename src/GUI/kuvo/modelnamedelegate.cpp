/*
 * Caches the base delegate's size hint per display text, so rows with equal text are measured only
 * once; the cache serves one model and one font at a time.
 */
#include "GUI/kuvo/modelnamedelegate.h"

#include <QAbstractItemModel>

QSize ModelNameDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A different model or font makes every kept size stale, and reaching kSizesKept entries also
    // clears everything, which keeps memory bounded.
    if (index.model() != model_ || option.font != font_ || sizes_.size() >= kSizesKept) {
        sizes_.clear();
        model_ = index.model();
        font_ = option.font;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (const auto found = sizes_.constFind(text); found != sizes_.constEnd())
        return *found;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    sizes_.insert(text, size);
    return size;
}

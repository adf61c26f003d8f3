/*
 * Extends the tree view to learn, on each mouse release, whether the pointer lies on a row's check
 * indicator. It measures the indicator rectangle from the style, using the view's own item option
 * marked as having a check box. It then emits mouseReleased with that answer.
 */
#include "ui/settings/wildcardlistview.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace tw {

bool WildcardListView::overCheckBox(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    // Positions outside any row, and rows without the user-checkable flag, have no box to hit.
    if (!index.isValid() || !(model()->flags(index) & Qt::ItemIsUserCheckable))
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return box.contains(pos);
}

void WildcardListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The view toggles the check box first, so the saved rows hold the new state.
    const bool onCheckBox = event->button() == Qt::LeftButton && overCheckBox(event->position().toPoint());
    QTreeView::mouseReleaseEvent(event);
    emit mouseReleased(onCheckBox);
}

} // namespace tw

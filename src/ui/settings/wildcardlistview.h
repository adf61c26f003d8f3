#pragma once

#include <QTreeView>

namespace tw {

// The wildcard list: a check-list view that reports every release of the mouse
// button, telling whether it was over a row's check box (that click toggled it).
class WildcardListView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

    // True when pos (in viewport coordinates) lies on the check box of a row.
    bool overCheckBox(const QPoint& pos) const;

signals:
    void mouseReleased(bool overCheckBox);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace tw

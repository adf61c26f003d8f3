#pragma once

#include <QWidget>

class QTreeWidget;

namespace tw {

class InternetClean;

// The "Internet clean" panel (objectName "pnlInternetClean"): the check-box tree
// "List" of the three browsers and their items, and "Clean".
class InternetCleanPanel : public QWidget {
    Q_OBJECT
public:
    explicit InternetCleanPanel(InternetClean& tool, QWidget* parent = nullptr);
    ~InternetCleanPanel() override;

    // Shows the tool's check states in the tree.
    void refresh();

private:
    InternetClean& m_tool;
    QTreeWidget* m_tree = nullptr;
    bool m_refreshing = false;
};

} // namespace tw

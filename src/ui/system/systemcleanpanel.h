#pragma once

#include <QWidget>

class QTreeView;

namespace tw {

class CheckListModel;
class SystemClean;

// The "Other clean" panel (objectName "pnlOC"): the five places with their sizes
// and the buttons "Clean", "Select All", "Unselect All", "Invert All".
class SystemCleanPanel : public QWidget {
    Q_OBJECT
public:
    explicit SystemCleanPanel(SystemClean& tool, QWidget* parent = nullptr);
    ~SystemCleanPanel() override;

private:
    void run(void (SystemClean::*handler)());

    SystemClean& m_tool;
    CheckListModel* m_model = nullptr;
    QTreeView* m_list = nullptr;
};

} // namespace tw

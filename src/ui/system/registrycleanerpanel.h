#pragma once

#include <QWidget>

#include <utility>
#include <vector>

class QPushButton;
class QTreeView;

namespace tw {

class CheckListModel;
class RegistryCleaner;
struct RegistryCleanerControls;

// The "Registry clean" panel (objectName "RegCleaner"): the findings list
// "sListView1" and the buttons Search, Stop, Delete, Select All, Unselect All,
// Invert All. Delete pauses 10 ms before each checked row, as the window always did.
class RegistryCleanerPanel : public QWidget {
    Q_OBJECT
public:
    explicit RegistryCleanerPanel(RegistryCleaner& tool, QWidget* parent = nullptr);
    ~RegistryCleanerPanel() override;

    void refresh();

private:
    RegistryCleaner& m_tool;
    CheckListModel* m_model = nullptr;
    QTreeView* m_list = nullptr;
    std::vector<std::pair<QPushButton*, bool RegistryCleanerControls::*>> m_buttons;
};

} // namespace tw

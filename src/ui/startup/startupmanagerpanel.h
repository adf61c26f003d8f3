#pragma once

#include <QIcon>
#include <QWidget>

#include <vector>

class QTreeView;
class QTreeWidget;
class QToolButton;

namespace tw {

class CheckListModel;
class StartupManager;

// The "Startup manager" panel (objectName "pnlSU"): the toolbar, the tree tvSU of
// the sixteen source nodes and the list lvSU. Clicks go to the tool; a mouse
// release over the list goes to it with the exact hit test of the check box.
class StartupManagerPanel : public QWidget {
    Q_OBJECT
public:
    explicit StartupManagerPanel(StartupManager& tool, QWidget* parent = nullptr);
    ~StartupManagerPanel() override;

    // Shows the tool's rows with their program icons.
    void refresh();

private:
    QToolButton* addToolButton(const char* name, const QString& hint, const QIcon& icon, void (StartupManager::*handler)());
    void run(const std::function<void()>& handler);
    QIcon iconOf(int index) const;

    StartupManager& m_tool;
    CheckListModel* m_model = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTreeView* m_list = nullptr;
    std::vector<QIcon> m_icons;
};

} // namespace tw

#pragma once

#include <QWidget>

#include "filetools/attributemanager.h"

class QListView;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeView;
class QItemSelectionModel;

namespace tw {

class Environment;
class ShellFolderModel;
class ShellItemModel;

// The "Attribute manager" panel (objectName "pnlAM"): the tool bar, the folder
// tree amShellTV and the item list amShellLV (details in a tree view, the other
// three styles in a list view, over one model and one selection). It tells the
// tool the chosen folder and the selection and shows the tool's dialogs. Items
// of the list are renamed in place (F2); there is no drag and drop and no
// context menu.
class AttributeManagerPanel : public QWidget, public AttributeDialogs {
    Q_OBJECT
public:
    explicit AttributeManagerPanel(AttributeManager& tool, QWidget* parent = nullptr);
    ~AttributeManagerPanel() override;

    void refresh();

    // --- AttributeDialogs ---
    void showChangeAttribute(ChangeAttribute& dialog) override;
    void showAttributeInfo(AttributeInfo& dialog) override;

private:
    QToolButton* addToolButton(const char* name, const QString& text, const QString& hint);
    void run(void (AttributeManager::*handler)());
    void folderChosen(const QModelIndex& index);
    void itemOpened(const QModelIndex& index);
    void selectionChanged();
    void followFolder();

    AttributeManager& m_tool;
    ShellFolderModel* m_folders = nullptr;
    ShellItemModel* m_items = nullptr;
    QTreeView* m_tree = nullptr;
    QStackedWidget* m_list = nullptr;
    QTreeView* m_details = nullptr;
    QListView* m_icons = nullptr;
    QItemSelectionModel* m_selection = nullptr;
    QMenu* m_viewMenu = nullptr;
    std::string m_shownFolder;
    int m_shownRefreshes = 0;
};

} // namespace tw

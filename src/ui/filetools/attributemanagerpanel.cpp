/*
 * Builds the Qt panel for an AttributeManager: a toolbar of handler buttons, a view-style menu, a
 * shell folder tree and an item list. The list has two views, a details tree and an icon list,
 * that share one ShellItemModel and one selection model. The panel feeds the tool the chosen
 * folder, the opened folder and the selection. The tool reports changes through the callback to
 * refresh, which reloads the items when needed and switches the view style. The panel also
 * registers itself with setDialogs, and its two show methods then run the attribute forms modally.
 */
#include "ui/filetools/attributemanagerpanel.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/tool/handlerguard.h"
#include "filetools/attributeinfo.h"
#include "ui/filetools/shellfoldermodel.h"
#include "ui/filetools/shellitemmodel.h"
#include "ui/filetools/tfrmattributeinfo.h"
#include "ui/filetools/tfrmchangeattribute.h"
#include "ui/kit/panelheader.h"

namespace tw {

AttributeManagerPanel::AttributeManagerPanel(AttributeManager& tool, QWidget* parent)
    : QWidget(parent), m_tool(tool)
{
    setObjectName("pnlAM");

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName("amToolBar");
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [&](const char* name, const QString& text, const QString& hint,
                         void (AttributeManager::*handler)()) {
        QToolButton* button = addToolButton(name, text, hint);
        toolBar->addWidget(button);
        // A null handler leaves the button without a click action; the View button below relies on
        // this and opens its menu instead.
        if (handler)
            connect(button, &QToolButton::clicked, this, [this, handler] { run(handler); });
        return button;
    };
    add("ToolButton1", "Folders", "Chage only folder attribute", &AttributeManager::ToolButton1Click);
    add("ToolButton3", "Files", "Change only files attribute", &AttributeManager::ToolButton3Click);
    add("ToolButton4", "All", "Change all attribute", &AttributeManager::ToolButton4Click);
    toolBar->addSeparator();
    add("ToolButton7", "Up", "Up", &AttributeManager::ToolButton7Click);
    QToolButton* view = add("ToolButton9", "View", "View", nullptr);
    add("ToolButton8", "Refresh", "Refresh", &AttributeManager::ToolButton8Click);
    toolBar->addSeparator();
    add("ToolButton13", "Info", "Selected item info", &AttributeManager::ToolButton13Click);

    m_viewMenu = new QMenu(this);
    m_viewMenu->setObjectName("amPUpMnu");
    // The action group makes the four style actions exclusive, so checking one unchecks the
    // others.
    auto* styles = new QActionGroup(m_viewMenu);
    struct ViewItem {
        const char* name;
        const char* caption;
        void (AttributeManager::*handler)();
        ItemViewStyle style;
    };
    const ViewItem items[] = {
        {"lagreicons1", "Lagre icons", &AttributeManager::lagreicons1Click, ItemViewStyle::LargeIcons},
        {"Smallicons1", "Small icons", &AttributeManager::Smallicons1Click, ItemViewStyle::SmallIcons},
        {"List1", "List", &AttributeManager::List1Click, ItemViewStyle::List},
        {"Details1", "Details", &AttributeManager::Details1Click, ItemViewStyle::Details},
    };
    for (const ViewItem& item : items) {
        QAction* action = m_viewMenu->addAction(item.caption);
        action->setObjectName(item.name);
        action->setCheckable(true);
        // Only the action matching the tool's current style starts checked.
        action->setChecked(item.style == m_tool.viewStyle());
        styles->addAction(action);
        connect(action, &QAction::triggered, this, [this, handler = item.handler] { run(handler); });
    }
    view->setMenu(m_viewMenu);
    view->setPopupMode(QToolButton::InstantPopup);

    m_folders = new ShellFolderModel(tool.env(), this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName("amShellTV");
    m_tree->setModel(m_folders);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->expand(m_folders->desktopIndex());
    // Choosing a node in the tree passes its path to the tool through folderChosen.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { folderChosen(current); });

    m_items = new ShellItemModel(tool.env(), this);
    m_items->setRenameFunction([this](const std::string& path, const std::string& name) {
        // Starts at false, so the model is told false unless renameItem ran and returned true.
        bool renamed = false;
        runHandler(m_tool.host(), [&] { renamed = m_tool.renameItem(path, name); });
        return renamed;
    });
    m_details = new QTreeView(this);
    m_details->setObjectName("amShellLVDetails");
    m_details->setModel(m_items);
    m_details->setRootIsDecorated(false);
    m_details->setUniformRowHeights(true);
    m_details->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_details->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rename in place: F2, or a click on the name of the selected item.
    m_details->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_details->header()->resizeSection(ShellItemModel::NameColumn, 200);
    m_icons = new QListView(this);
    m_icons->setObjectName("amShellLVIcons");
    m_icons->setModel(m_items);
    m_icons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_icons->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_icons->setResizeMode(QListView::Adjust);
    // One selection for both views, so a change of style keeps it.
    m_selection = m_details->selectionModel();
    m_icons->setSelectionModel(m_selection);
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    // A change of the current item alone also reaches selectionChanged, since the tool's current
    // item depends on it.
    connect(m_selection, &QItemSelectionModel::currentChanged, this, [this] { selectionChanged(); });
    connect(m_details, &QTreeView::activated, this, [this](const QModelIndex& index) { itemOpened(index); });
    connect(m_icons, &QListView::activated, this, [this](const QModelIndex& index) { itemOpened(index); });

    m_list = new QStackedWidget(this);
    m_list->setObjectName("amShellLV");
    m_list->addWidget(m_details);
    m_list->addWidget(m_icons);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_list);
    splitter->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PanelHeader("Attribute manager", "Help you to change file and folder attribute", this));
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);

    // Both hooks are set before the first folder is set, so the folder change the tool reports
    // reaches refresh.
    m_tool.setDialogs(this);
    m_tool.setChangeCallback([this] { refresh(); });
    // This may already reach folderChosen, which skips the call when the tool already holds that
    // folder; the line below sets it in any case.
    m_tree->setCurrentIndex(m_folders->desktopIndex());
    m_tool.setCurrentFolder(m_folders->path(m_folders->desktopIndex()).toStdString());
}

AttributeManagerPanel::~AttributeManagerPanel()
{
    // Clears both hooks so the tool keeps no pointer to the destroyed panel.
    m_tool.setChangeCallback(nullptr);
    m_tool.setDialogs(nullptr);
}

QToolButton* AttributeManagerPanel::addToolButton(const char* name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

void AttributeManagerPanel::run(void (AttributeManager::*handler)())
{
    runHandler(m_tool.host(), m_tool, handler);
}

void AttributeManagerPanel::folderChosen(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const std::string folder = m_folders->path(index).toStdString();
    // An unchanged folder is not set again.
    if (folder != m_tool.currentFolder())
        m_tool.setCurrentFolder(folder);
}

void AttributeManagerPanel::itemOpened(const QModelIndex& index)
{
    // Only a folder row can be opened; activating a file does nothing.
    if (!index.isValid() || !m_items->isFolder(index.row()))
        return;
    m_tool.setCurrentFolder(m_items->itemPath(index.row()));
}

void AttributeManagerPanel::selectionChanged()
{
    // The selected items in the list's order.
    QModelIndexList rows = m_selection->selectedRows();
    // selectedRows follows the order in which rows were selected, so the rows are sorted to match
    // list order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<SelectedItem> items;
    for (const QModelIndex& index : rows)
        items.push_back({m_items->itemPath(index.row()), m_items->itemSize(index.row())});
    std::optional<SelectedItem> current;
    const QModelIndex index = m_selection->currentIndex();
    // The current item is passed on only while its row is also selected; otherwise the tool gets
    // nullopt.
    if (index.isValid() && m_selection->isRowSelected(index.row(), {}))
        current = SelectedItem {m_items->itemPath(index.row()), m_items->itemSize(index.row())};
    m_tool.setSelection(std::move(items));
    m_tool.setCurrentItem(std::move(current));
}

void AttributeManagerPanel::followFolder()
{
    // The tree follows the list's folder when it can find it.
    const QModelIndex node = m_folders->indexForPath(QString::fromStdString(m_tool.currentFolder()));
    if (node.isValid() && node != m_tree->currentIndex()) {
        // The blocker keeps this programmatic move from reaching folderChosen and setting the
        // folder on the tool again.
        const QSignalBlocker blocker(m_tree->selectionModel());
        m_tree->setCurrentIndex(node);
        m_tree->scrollTo(node);
    }
}

void AttributeManagerPanel::refresh()
{
    // Reloads the items when the folder or the tool's refresh count has changed, and also whenever
    // the list is empty, so an empty folder is reloaded on every refresh.
    if (m_tool.currentFolder() != m_shownFolder || m_tool.refreshCount() != m_shownRefreshes || m_items->rowCount() == 0) {
        const bool folderChanged = m_tool.currentFolder() != m_shownFolder;
        m_shownFolder = m_tool.currentFolder();
        m_shownRefreshes = m_tool.refreshCount();
        m_items->setFolder(m_shownFolder);
        // The tree is moved only on a folder change, not on a plain refresh.
        if (folderChanged)
            followFolder();
        // The reload replaced the rows, so the selection is read again and sent to the tool.
        selectionChanged();
    }
    // Details shows the tree view; the other three styles reuse the one QListView. Large icons
    // uses 32-pixel icons in icon mode, small icons and List use 16-pixel icons in list mode, and
    // List lays the items out top to bottom instead of left to right.
    switch (m_tool.viewStyle()) {
    case ItemViewStyle::Details:
        m_list->setCurrentWidget(m_details);
        break;
    case ItemViewStyle::LargeIcons:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_list->setCurrentWidget(m_icons);
        break;
    case ItemViewStyle::SmallIcons:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_list->setCurrentWidget(m_icons);
        break;
    case ItemViewStyle::List:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_list->setCurrentWidget(m_icons);
        break;
    }
    for (QAction* action : m_viewMenu->actions()) {
        const QString name = action->objectName();
        // Any action whose name is not one of the first three is treated as Details.
        const ItemViewStyle style = name == "lagreicons1"   ? ItemViewStyle::LargeIcons
                                    : name == "Smallicons1" ? ItemViewStyle::SmallIcons
                                    : name == "List1"       ? ItemViewStyle::List
                                                            : ItemViewStyle::Details;
        action->setChecked(style == m_tool.viewStyle());
    }
}

void AttributeManagerPanel::showChangeAttribute(ChangeAttribute& dialog)
{
    // The form lives on the stack and exec blocks until it closes, so the dialog object must
    // outlive the call.
    TfrmChangeAttribute form(dialog, window());
    form.exec();
}

void AttributeManagerPanel::showAttributeInfo(AttributeInfo& dialog)
{
    TfrmAttributeInfo form(dialog, window());
    form.exec();
}

} // namespace tw

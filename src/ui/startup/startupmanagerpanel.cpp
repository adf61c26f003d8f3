/*
 * Lays out the startup-manager panel over a StartupManager it does not own: a toolbar, a fixed
 * tree of locations built from StartupNodes, and a check list bound to the tool's lvSU rows. User
 * actions become calls on the tool through run. The tool calls back through the change callback to
 * refresh, which rebuilds the icon cache from the tool's suIL images and flushes the model. The
 * destructor clears both callbacks, so the tool keeps no function that reaches the destroyed
 * panel.
 */
#include "ui/startup/startupmanagerpanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

#include "common/tool/handlerguard.h"
#include "startup/startupmanager.h"
#include "ui/kit/checklistmodel.h"
#include "ui/kit/checklistview.h"
#include "ui/kit/panelheader.h"
#include "ui/kit/smallicons.h"
#include "ui/startup/addentrydialog.h"

namespace tw {
namespace {

// The delegate's own option set-up made public, so the list computes the check
// box's rectangle exactly as the delegate draws and toggles it.
class CheckBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    using QStyledItemDelegate::initStyleOption;
};

// lvSU: reports every mouse release with the row under the pointer and whether
// the point was on that row's check box, after the box took its new state. A
// Space press that turns a box over counts as a click on it.
class StartupListView : public QTreeView {
public:
    using Handler = std::function<void(std::optional<int> viewRow, bool onCheckBox)>;
    StartupListView(QWidget* parent, Handler handler) : QTreeView(parent), m_handler(std::move(handler))
    {
        m_delegate = new CheckBoxDelegate(this);
        setItemDelegate(m_delegate);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        bool onBox = false;
        if (index.isValid()) {
            // The box is measured on column 0, where the check box sits, but it counts only when
            // the release fell in that column.
            const QModelIndex first = index.siblingAtColumn(0);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = visualRect(first);
            // The delegate fills in the check state and feature flags for the index, so this
            // rectangle matches the one it draws.
            m_delegate->initStyleOption(&option, first);
            const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
            onBox = index.column() == 0 && box.contains(event->position().toPoint());
        }
        // The base class runs first and toggles the box, so the handler sees the new state.
        QTreeView::mouseReleaseEvent(event);
        // A release below the last row reports nullopt as the row.
        m_handler(index.isValid() ? std::optional<int>(index.row()) : std::nullopt, onBox);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const QModelIndex current = currentIndex();
        // The check state is sampled before the base class handles the key and compared after.
        const QVariant before = current.isValid() ? current.siblingAtColumn(0).data(Qt::CheckStateRole) : QVariant();
        QTreeView::keyPressEvent(event);
        // Any change, such as Space turning the box over, is reported as a click on the current
        // row's box.
        if (current.isValid() && current.siblingAtColumn(0).data(Qt::CheckStateRole) != before)
            m_handler(current.row(), true);
    }

private:
    Handler m_handler;
    CheckBoxDelegate* m_delegate = nullptr;
};

// Reports a mouse release in the tree after the tree chose its current node.
class TreeClicks : public QObject {
public:
    TreeClicks(QTreeWidget& tree, std::function<void()> clicked) : QObject(&tree), m_clicked(std::move(clicked))
    {
        // The filter sits on the viewport, where the tree's mouse events arrive.
        tree.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the release before the tree handles it, but the tree already set its
        // current item at the press.
        if (event->type() == QEvent::MouseButtonRelease)
            m_clicked();
        // The event is never consumed, so the tree still handles every release.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_clicked;
};

// The node index of a tree item: its position in display order, all nodes expanded.
int nodeIndexOf(QTreeWidget& tree, QTreeWidgetItem* item)
{
    // Items are counted in the iterator's order, parent before children; an item that is not found
    // gives -1. For example, with a root A holding B and C, followed by a root D, D's index is 3.
    int index = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++index)
        if (*it == item)
            return index;
    return -1;
}

} // namespace

StartupManagerPanel::StartupManagerPanel(StartupManager& tool, QWidget* parent) : QWidget(parent), m_tool(tool)
{
    setObjectName("pnlSU");

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName("tbSU");
    QStyle* style = QApplication::style();
    toolbar->addWidget(addToolButton("runBtn", "Run selected", style->standardIcon(QStyle::SP_MediaPlay),
                                     &StartupManager::runBtnClick));
    toolbar->addSeparator();
    toolbar->addWidget(addToolButton("newBtn", "Add new entry", style->standardIcon(QStyle::SP_FileDialogNewFolder),
                                     &StartupManager::newBtnClick));
    toolbar->addSeparator();
    toolbar->addWidget(addToolButton("deleteBtn", "Delete entry", style->standardIcon(QStyle::SP_TrashIcon),
                                     &StartupManager::deleteBtnClick));
    toolbar->addSeparator();
    toolbar->addWidget(addToolButton("refreshBtn", "Refresh", style->standardIcon(QStyle::SP_BrowserReload),
                                     &StartupManager::refreshBtnClick));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("tvSU");
    m_tree->setHeaderHidden(true);
    std::vector<QTreeWidgetItem*> items;
    for (const StartupNode& node : StartupNodes) {
        // A negative parent makes a top-level item. Otherwise parent indexes an item already
        // created, so StartupNodes must list each parent before its children.
        QTreeWidgetItem* item = node.parent < 0 ? new QTreeWidgetItem(m_tree)
                                                : new QTreeWidgetItem(items[static_cast<size_t>(node.parent)]);
        item->setText(0, QString::fromUtf8(node.text));
        items.push_back(item);
    }
    // Everything is expanded once, so the iterator order that nodeIndexOf counts matches the
    // display order.
    m_tree->expandAll();
    new TreeClicks(*m_tree, [this] {
        QTreeWidgetItem* current = m_tree->currentItem();
        // When no item is current, nullopt goes to the tool.
        const std::optional<int> node = current ? std::optional<int>(nodeIndexOf(*m_tree, current)) : std::nullopt;
        run([this, node] { m_tool.tvSUClick(node); });
    });

    m_model = new CheckListModel(m_tool.lvSU(), this);
    // The model asks the panel for row icons by index, which iconOf answers from the cache that
    // refresh fills.
    m_model->setIconProvider([this](int index) { return iconOf(index); });
    m_list = new StartupListView(this, [this](std::optional<int> viewRow, bool onCheckBox) {
        std::optional<size_t> row;
        // The view's row is translated through the model's listRow into the tool's row before the
        // call.
        if (viewRow)
            row = m_model->listRow(*viewRow);
        run([this, row, onCheckBox] { m_tool.lvSUMouseUp(row, onCheckBox); });
    });
    m_list->setObjectName("lvSU");
    configureCheckListView(*m_list, *m_model);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_list);
    // The list takes the extra width when the panel grows; 174 and 500 are the starting widths in
    // pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({174, 500});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PanelHeader("Startup manager", "Help you to manage program, which started at Windows start", this));
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);

    m_tool.setChangeCallback([this] { refresh(); });
    m_tool.setAddEntryDialog([this] {
        // The dialog lives on the stack for one modal run, so each Add starts from a freshly
        // created form.
        AddEntryDialog dialog(m_tool.env(), m_tool.host(), this);
        dialog.exec();
    });
    // The first refresh loads the icons and shows the rows without waiting for the tool to report
    // a change.
    refresh();
}

StartupManagerPanel::~StartupManagerPanel()
{
    // Both callbacks capture this, so they are cleared before the panel goes.
    m_tool.setChangeCallback(nullptr);
    m_tool.setAddEntryDialog(nullptr);
}

QToolButton* StartupManagerPanel::addToolButton(const char* name, const QString& hint, const QIcon& icon,
                                                void (StartupManager::*handler)())
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(button, &QToolButton::clicked, this, [this, handler] { run([&tool = m_tool, handler] { (tool.*handler)(); }); });
    return button;
}

void StartupManagerPanel::run(const std::function<void()>& handler) { runHandler(m_tool.host(), handler); }

QIcon StartupManagerPanel::iconOf(int index) const
{
    // Index 0 and any index without a decoded icon fall back to the file icon. For example, index
    // 3 with only images 0 to 2 is out of range and gets the file icon.
    if (index > 0 && static_cast<size_t>(index) < m_icons.size() && !m_icons[static_cast<size_t>(index)].isNull())
        return m_icons[static_cast<size_t>(index)];
    return smallIcon(static_cast<int>(SmallIcon::File));
}

void StartupManagerPanel::refresh()
{
    const std::vector<std::string>& images = m_tool.suIL();
    // Every slot starts null, and slot 0 is never decoded, which matches the index > 0 test in
    // iconOf.
    m_icons.assign(images.size(), QIcon());
    for (size_t i = 1; i < images.size(); ++i) {
        QPixmap pixmap;
        // Each image is decoded as ICO data; one that fails to decode stays null and shows the
        // file icon.
        if (pixmap.loadFromData(reinterpret_cast<const uchar*>(images[i].data()), static_cast<uint>(images[i].size()),
                                "ICO"))
            m_icons[i] = QIcon(pixmap);
    }
    m_model->flush();
    // The viewport is repainted so that rows already on screen pick up the rebuilt icons.
    m_list->viewport()->update();
}

} // namespace tw

/*
 * Shows the tool's internet-clean nodes as a tree with a check box on each item, and a Clean
 * button that runs sBitBtn21Click through runHandler. The tree is built in the tool's node order:
 * each browser node starts a top-level item, and the nodes after it become its children. Each item
 * keeps its index in the tool's list. Ticking a box writes the new state back to the tool with
 * that index. refresh writes the tool's states into the boxes and sets m_refreshing while it does,
 * so those writes are not sent back.
 */
#include "ui/system/internetcleanpanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/tool/handlerguard.h"
#include "system/internetclean.h"
#include "ui/kit/panelheader.h"

namespace tw {
namespace {

// The node's position in the fully expanded tree is kept in the item.
constexpr int PositionRole = Qt::UserRole + 1;

} // namespace

InternetCleanPanel::InternetCleanPanel(InternetClean& tool, QWidget* parent) : QWidget(parent), m_tool(tool)
{
    setObjectName("pnlInternetClean");
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("List");
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QTreeWidgetItem* browser = nullptr;
    for (size_t i = 0; i < InternetClean::NodeCount; ++i) {
        const InternetNode& node = m_tool.List()[i];
        // A browser node opens a new top-level item. Every later node goes under the most recent
        // browser item until the next browser appears.
        auto* item = node.browser ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(browser);
        if (node.browser)
            browser = item;
        item->setText(0, QString::fromStdString(node.text));
        // The item's place in the tree is parent plus child index, not the list index, so the
        // index is stored. For example, the first item under the first browser is stored as 1.
        item->setData(0, PositionRole, static_cast<int>(i));
        // Each node's box is its own: a browser's box does not change its items'.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, node.checked ? Qt::Checked : Qt::Unchecked);
    }
    // Items cannot be collapsed and have no expand arrows, so every child stays visible once
    // expanded.
    m_tree->expandAll();
    // itemChanged fires on any change to an item, including the setCheckState calls in refresh.
    // m_refreshing keeps those from being written back to the tool.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (m_refreshing)
            return;
        m_tool.setChecked(static_cast<size_t>(item->data(0, PositionRole).toInt()), item->checkState(0) == Qt::Checked);
    });

    auto* clean = new QPushButton("Clean", this);
    clean->setObjectName("sBitBtn21");
    connect(clean, &QPushButton::clicked, this, [this] { runHandler(m_tool.host(), [this] { m_tool.sBitBtn21Click(); }); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(clean);
    buttons->addStretch();

    auto* row = new QHBoxLayout;
    row->addWidget(m_tree, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PanelHeader("Internet clean", "Help you to delete temp Internet files", this));
    layout->addLayout(row, 1);

    // The constructor does not call refresh; the starting boxes come from node.checked in the loop
    // above.
    m_tool.setChangeCallback([this] { refresh(); });
}

InternetCleanPanel::~InternetCleanPanel()
{
    m_tool.setChangeCallback(nullptr);
}

void InternetCleanPanel::refresh()
{
    m_refreshing = true;
    m_tree->expandAll();
    // The iterator visits every item, top-level and child, so every node's box is updated from the
    // tool.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const auto position = static_cast<size_t>((*it)->data(0, PositionRole).toInt());
        (*it)->setCheckState(0, m_tool.checked(position) ? Qt::Checked : Qt::Unchecked);
    }
    m_refreshing = false;
}

} // namespace tw

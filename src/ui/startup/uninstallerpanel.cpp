/*
 * Builds the uninstall panel: a list without check boxes over the tool's lvUI, five read-only
 * fields for the selected program, and two buttons. Moving the current row first tells the list
 * which row is selected, then runs the tool's lvUIChange through runHandler with the tool's host.
 * The buttons run their tool handlers the same way. The tool's change callback calls refresh,
 * which copies the tool's details into the fields. The destructor clears that callback so the tool
 * stops calling into the panel.
 */
#include "ui/startup/uninstallerpanel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/tool/handlerguard.h"
#include "startup/uninstaller.h"
#include "ui/kit/artwork.h"
#include "ui/kit/checklistmodel.h"
#include "ui/kit/checklistview.h"
#include "ui/kit/panelheader.h"

namespace tw {

UninstallerPanel::UninstallerPanel(Uninstaller& tool, QWidget* parent) : QWidget(parent), m_tool(tool)
{
    setObjectName("pnlUI");

    // The model is parented to the panel, so Qt deletes it with the panel; it reads rows from the
    // tool's lvUI list.
    m_model = new CheckListModel(m_tool.lvUI(), this);
    m_model->setCheckable(false);
    // Every row shows the picture of the "Uninstall" button.
    const QIcon rowIcon = toolIcon(ToolGlyph::Uninstaller);
    // The provider ignores the row index and returns the one icon, captured by value when the
    // panel is built.
    m_model->setIconProvider([rowIcon](int) { return rowIcon; });
    m_list = new QTreeView(this);
    m_list->setObjectName("lvUI");
    configureCheckListView(*m_list, *m_model);
    m_list->setIconSize(QSize(16, 16));
    // The lambda runs even when the new current index is invalid. In that case it skips setting
    // the selected row but still calls lvUIChange.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // The list learns its selected row here too, whichever slot runs first.
        if (current.isValid())
            m_tool.lvUI().setSelectedRow(m_model->listRow(current.row()));
        runHandler(m_tool.host(), [this] { m_tool.lvUIChange(); });
    });

    // Makes one named, read-only line edit owned by the panel. Its text is only ever set by
    // refresh.
    const auto field = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        return edit;
    };
    m_name = field("edUIName");
    m_version = field("edUIVersion");
    m_date = field("edUIInstallDate");
    m_publisher = field("edUIPublisher");
    m_size = field("edUISize");
    auto* details = new QGroupBox(this);
    auto* form = new QFormLayout(details);
    form->addRow("Name:", m_name);
    form->addRow("Version:", m_version);
    form->addRow("Install date:", m_date);
    form->addRow("Publisher:", m_publisher);
    form->addRow("Size:", m_size);

    // The member-function pointer is captured by value, so each button keeps its own handler after
    // this helper returns.
    const auto button = [this](const char* name, const char* caption, const char* hint, void (Uninstaller::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        connect(b, &QPushButton::clicked, this, [this, handler] { runHandler(m_tool.host(), m_tool, handler); });
        return b;
    };
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(button("sBitBtn1", "Uninstall", "Uninstall selected", &Uninstaller::sBitBtn1Click));
    buttons->addWidget(button("sBitBtn2", "Delete entry", "Delete entry from registry", &Uninstaller::sBitBtn2Click));
    buttons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(details, 1);
    bottom->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PanelHeader("Uninstall software", "Help you to uninstall software", this));
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);

    // The callback is set only after all five fields exist, because refresh writes to each of
    // them. The direct call below fills the fields once at start.
    m_tool.setChangeCallback([this] { refresh(); });
    refresh();
}

// Clearing the callback here stops the tool from calling refresh on a panel that is being
// destroyed.
UninstallerPanel::~UninstallerPanel() { m_tool.setChangeCallback(nullptr); }

void UninstallerPanel::refresh()
{
    const Uninstaller::Details& details = m_tool.details();
    m_name->setText(QString::fromStdString(details.name));
    m_version->setText(QString::fromStdString(details.version));
    m_date->setText(QString::fromStdString(details.installDate));
    m_publisher->setText(QString::fromStdString(details.publisher));
    m_size->setText(QString::fromStdString(details.size));
}

} // namespace tw

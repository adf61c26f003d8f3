/*
 * Builds the file wiper panel over a FileWiper tool: a read-only path field with its chooser
 * button, a check list of files backed by a CheckListModel over the tool's list, and the Delete
 * and Clear list buttons. Each click goes through run to the tool's handler. The tool reports
 * changes through the callback set in the constructor, and refresh then copies the tool's path
 * text and enabled flags into the widgets.
 */
#include "ui/filetools/filewiperpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/tool/handlerguard.h"
#include "filetools/filewiper.h"
#include "ui/kit/checklistmodel.h"
#include "ui/kit/checklistview.h"
#include "ui/kit/panelheader.h"

namespace tw {

FileWiperPanel::FileWiperPanel(FileWiper& tool, QWidget* parent) : QWidget(parent), m_tool(tool)
{
    setObjectName("pnlFW");

    m_path = new QLineEdit(this);
    m_path->setObjectName("sEdit6");
    // The field is read-only because only refresh writes it, from the tool's sEdit6.
    m_path->setReadOnly(true);
    m_choose = new QToolButton(this);
    m_choose->setObjectName("sSpeedButton1");
    m_choose->setText("...");
    m_choose->setToolTip("Select a file or folder");
    connect(m_choose, &QToolButton::clicked, this, [this] { run(&FileWiper::sSpeedButton1Click); });
    auto* chooseRow = new QHBoxLayout;
    chooseRow->addWidget(m_path, 1);
    chooseRow->addWidget(m_choose);

    m_model = new CheckListModel(m_tool.fwLV(), this);
    m_list = new QTreeView(this);
    m_list->setObjectName("fwLV");
    configureCheckListView(*m_list, *m_model);

    m_delete = new QPushButton("Delete", this);
    m_delete->setObjectName("btnFWDelete");
    m_delete->setToolTip("Delete selected file");
    connect(m_delete, &QPushButton::clicked, this, [this] { run(&FileWiper::btnFWDeleteClick); });
    m_clear = new QPushButton("Clear list", this);
    m_clear->setObjectName("sBitBtn4");
    m_clear->setToolTip("Clear result list");
    connect(m_clear, &QPushButton::clicked, this, [this] { run(&FileWiper::sBitBtn4Click); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_delete);
    buttons->addWidget(m_clear);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PanelHeader("File wiper", "Help you to securely wipe file", this));
    layout->addWidget(new QLabel("Select file or folder to securely wipe", this));
    layout->addLayout(chooseRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    m_tool.setChangeCallback([this] { refresh(); });
    refresh();
}

FileWiperPanel::~FileWiperPanel()
{
    // The callback captures this, so it is cleared before the panel is destroyed.
    m_tool.setChangeCallback(nullptr);
}

void FileWiperPanel::run(void (FileWiper::*handler)())
{
    runHandler(m_tool.host(), m_tool, handler);
}

void FileWiperPanel::refresh()
{
    const FileWiperControls& controls = m_tool.controls();
    m_path->setText(QString::fromStdString(m_tool.sEdit6()));
    // pnlFW gates all four controls: when it is off, each one is disabled whatever its own flag
    // says. The list has no flag of its own.
    m_choose->setEnabled(controls.pnlFW && controls.sSpeedButton1);
    m_list->setEnabled(controls.pnlFW);
    m_delete->setEnabled(controls.pnlFW && controls.btnFWDelete);
    m_clear->setEnabled(controls.pnlFW && controls.sBitBtn4);
}

} // namespace tw

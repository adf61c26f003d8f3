/*
 * Builds the "Other clean" panel: a check list over the tool's lvOC, and four buttons made from a
 * table. Each button runs its tool handler through run, which passes it to runHandler with the
 * tool's host. The panel has no refresh. The tool's change callback only repaints the list so the
 * view reads the model again. The destructor clears that callback.
 */
#include "ui/system/systemcleanpanel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/tool/handlerguard.h"
#include "system/systemclean.h"
#include "ui/kit/checklistmodel.h"
#include "ui/kit/checklistview.h"
#include "ui/kit/panelheader.h"

namespace tw {

SystemCleanPanel::SystemCleanPanel(SystemClean& tool, QWidget* parent) : QWidget(parent), m_tool(tool)
{
    setObjectName("pnlOC");
    m_model = new CheckListModel(m_tool.lvOC(), this);
    m_list = new QTreeView(this);
    m_list->setObjectName("lvOC");
    configureCheckListView(*m_list, *m_model);

    struct ButtonEntry {
        const char* name;
        const char* caption;
        const char* hint;
        void (SystemClean::*handler)();
    };
    const ButtonEntry entries[] = {
        {"btnOCClean", "Clean", "Clean selected special folder", &SystemClean::btnOCCleanClick},
        {"sBitBtn3", "Select All", "Select all items", &SystemClean::sBitBtn3Click},
        {"sBitBtn8", "Unselect All", "Unselect all items", &SystemClean::sBitBtn8Click},
        {"sBitBtn14", "Invert All", "Invert all selected items", &SystemClean::sBitBtn14Click},
    };
    auto* buttons = new QVBoxLayout;
    for (const ButtonEntry& entry : entries) {
        auto* button = new QPushButton(entry.caption, this);
        button->setObjectName(entry.name);
        button->setToolTip(entry.hint);
        const auto handler = entry.handler;
        // Only the member-function pointer is captured, because the table entry does not outlive
        // the constructor.
        connect(button, &QPushButton::clicked, this, [this, handler] { run(handler); });
        buttons->addWidget(button);
        // The gap after Clean separates it from the three selection buttons.
        if (entry.handler == &SystemClean::btnOCCleanClick)
            buttons->addSpacing(12);
    }
    buttons->addStretch();

    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PanelHeader("Other clean", "Help you to delete files from special folders", this));
    layout->addLayout(row, 1);

    // This only repaints visible cells from the model's current data; it does not reset the model.
    m_tool.setChangeCallback([this] { m_list->viewport()->update(); });
}

SystemCleanPanel::~SystemCleanPanel()
{
    m_tool.setChangeCallback(nullptr);
}

// Every button goes through this single path to runHandler.
void SystemCleanPanel::run(void (SystemClean::*handler)())
{
    runHandler(m_tool.host(), m_tool, handler);
}

} // namespace tw

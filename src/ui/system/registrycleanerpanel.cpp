/*
 * Builds the registry-clean panel: a check list over the tool's sListView1 with extended
 * selection, and six buttons made from a table. Each table entry pairs a button with a bool member
 * of RegistryCleanerControls and a tool handler. refresh enables each button from its bool in the
 * tool's current controls, and enables the list as the list itself reports. The constructor
 * installs a 10 ms row pause and the change callback. The destructor removes both.
 */
#include "ui/system/registrycleanerpanel.h"

#include <chrono>
#include <thread>

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/tool/handlerguard.h"
#include "system/registrycleaner.h"
#include "ui/kit/checklistmodel.h"
#include "ui/kit/checklistview.h"
#include "ui/kit/panelheader.h"

namespace tw {

RegistryCleanerPanel::RegistryCleanerPanel(RegistryCleaner& tool, QWidget* parent) : QWidget(parent), m_tool(tool)
{
    setObjectName("RegCleaner");
    m_model = new CheckListModel(m_tool.sListView1(), this);
    m_list = new QTreeView(this);
    m_list->setObjectName("sListView1");
    configureCheckListView(*m_list, *m_model);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // state points at the bool in RegistryCleanerControls that decides whether this button is
    // enabled.
    struct ButtonEntry {
        bool RegistryCleanerControls::*state;
        const char* name;
        const char* caption;
        const char* hint;
        void (RegistryCleaner::*handler)();
    };
    using C = RegistryCleanerControls;
    using T = RegistryCleaner;
    const ButtonEntry entries[] = {
        {&C::sBitBtn22, "sBitBtn22", "Search", "", &T::sBitBtn22Click},
        {&C::sBitBtn24, "sBitBtn24", "Stop", "", &T::sBitBtn24Click},
        {&C::sBitBtn23, "sBitBtn23", "Delete", "", &T::sBitBtn23Click},
        {&C::sBitBtn25, "sBitBtn25", "Select All", "Select all items", &T::sBitBtn25Click},
        {&C::sBitBtn26, "sBitBtn26", "Unselect All", "Unselect all items", &T::sBitBtn26Click},
        {&C::sBitBtn27, "sBitBtn27", "Invert All", "Invert all selected items", &T::sBitBtn27Click},
    };
    auto* buttons = new QVBoxLayout;
    for (const ButtonEntry& entry : entries) {
        auto* button = new QPushButton(entry.caption, this);
        button->setObjectName(entry.name);
        // An empty hint sets no tool tip; the first three entries use one.
        if (*entry.hint)
            button->setToolTip(entry.hint);
        // The handler is copied out because entries is a local array that no longer exists once
        // the constructor returns.
        const auto handler = entry.handler;
        connect(button, &QPushButton::clicked, this,
            [this, handler] { runHandler(m_tool.host(), m_tool, handler); });
        // Each button is stored with its bool member so refresh can read controls.*state for it.
        m_buttons.push_back({button, entry.state});
        buttons->addWidget(button);
        // The gap after Delete separates Search, Stop and Delete from the three selection buttons.
        if (entry.handler == &T::sBitBtn23Click)
            buttons->addSpacing(12);
    }
    buttons->addStretch();

    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PanelHeader("Registry clean", "Help you to clean Windows Registry", this));
    layout->addLayout(row, 1);

    // The pause blocks whichever thread calls it for 10 ms; when it is called is up to the tool.
    m_tool.setRowPause([] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
    m_tool.setChangeCallback([this] { refresh(); });
    refresh();
}

RegistryCleanerPanel::~RegistryCleanerPanel()
{
    m_tool.setChangeCallback(nullptr);
    m_tool.setRowPause(nullptr);
}

void RegistryCleanerPanel::refresh()
{
    const RegistryCleanerControls& controls = m_tool.controls();
    // For example, the Search button takes its enabled state from controls.sBitBtn22.
    for (const auto& [button, state] : m_buttons)
        button->setEnabled(controls.*state);
    m_list->setEnabled(m_tool.sListView1().enabled());
}

} // namespace tw

/*
 * Builds the shortcut doctor panel over a ShortcutDoctor tool: two check-list views on the tool's
 * place and result lists, each with a column of buttons, under a header. Each button is paired
 * with a flag in the tool's controls, and refresh copies those flags and the lists' enabled state
 * onto the widgets. Button clicks and toggled place check marks go through runHandler to the
 * tool's handlers. The tool's change callback calls refresh, so the panel redraws after any change
 * the tool reports.
 */
#include "ui/filetools/shortcutdoctorpanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/tool/handlerguard.h"
#include "filetools/shortcutdoctor.h"
#include "ui/kit/checklistmodel.h"
#include "ui/kit/checklistview.h"
#include "ui/kit/panelheader.h"

namespace tw {

ShortcutDoctorPanel::ShortcutDoctorPanel(ShortcutDoctor& tool, QWidget* parent) : QWidget(parent), m_tool(tool)
{
    setObjectName("pnlSD");

    m_placeModel = new CheckListModel(m_tool.lvSDPath(), this);
    m_resultModel = new CheckListModel(m_tool.lvSDRes(), this);
    m_places = new QTreeView(this);
    m_places->setObjectName("lvSDPath");
    configureCheckListView(*m_places, *m_placeModel);
    // The exclusion rule of the check marks runs when a click has toggled one.
    connect(m_places, &QTreeView::pressed, this, [this](const QModelIndex& index) {
        const std::optional<size_t> row = m_placeModel->listRow(index.row());
        m_pressedCheck.reset();
        if (row)
            m_pressedCheck = std::make_pair(index.row(), m_tool.lvSDPath().checked(*row));
    });
    connect(m_places, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        const std::optional<size_t> row = m_placeModel->listRow(index.row());
        // The handler runs only when press and release hit the same row and its check mark now
        // differs from the one seen at press. For example, a click on the row text that leaves the
        // mark unchanged does nothing.
        if (row && m_pressedCheck && m_pressedCheck->first == index.row() &&
            m_pressedCheck->second != m_tool.lvSDPath().checked(*row))
            runHandler(m_tool.host(), [this, listRow = *row] { m_tool.lvSDPathMouseUp(listRow); });
        m_pressedCheck.reset();
    });

    m_results = new QTreeView(this);
    m_results->setObjectName("lvSDRes");
    configureCheckListView(*m_results, *m_resultModel);
    // Header clicks are turned off on the result list only.
    m_results->header()->setSectionsClickable(false);

    using C = ShortcutDoctorControls;
    using T = ShortcutDoctor;
    auto* placeButtons = new QVBoxLayout;
    placeButtons->addWidget(addButton(&C::btnSDAddPath, "btnSDAddPath", "Add", "Add path", &T::btnSDAddPathClick));
    placeButtons->addWidget(
        addButton(&C::btnSDRemovePath, "btnSDRemovePath", "Remove", "Remove path", &T::btnSDRemovePathClick));
    placeButtons->addStretch();
    auto* placeRow = new QHBoxLayout;
    placeRow->addWidget(m_places, 1);
    placeRow->addLayout(placeButtons);

    auto* resultButtons = new QVBoxLayout;
    resultButtons->addWidget(addButton(&C::btnSDSearch, "btnSDSearch", "Search", "Start search", &T::btnSDSearchClick));
    resultButtons->addWidget(addButton(&C::btnSDStop, "btnSDStop", "Stop", "Stop search", &T::btnSDStopClick));
    resultButtons->addWidget(
        addButton(&C::btnSDDelete, "btnSDDelete", "Delete", "Delete selected", &T::btnSDDeleteClick));
    // "Repair" exists but is never shown and has no action.
    QPushButton* repair = addButton(&C::btnSDRepare, "btnSDRepare", "Repair", "", nullptr);
    repair->setVisible(false);
    resultButtons->addSpacing(12);
    resultButtons->addWidget(
        addButton(&C::sBitBtn18, "sBitBtn18", "Select All", "Select all items", &T::sBitBtn18Click));
    resultButtons->addWidget(
        addButton(&C::sBitBtn19, "sBitBtn19", "Unselect All", "Unselect all items", &T::sBitBtn19Click));
    resultButtons->addWidget(
        addButton(&C::sBitBtn20, "sBitBtn20", "Invert All", "Invert all selected items", &T::sBitBtn20Click));
    resultButtons->addStretch();
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(m_results, 1);
    resultRow->addLayout(resultButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PanelHeader("Shortcut doctor", "Help you to find and repair broken shortcuts", this));
    // The two rows share the height in a 2 to 3 ratio, and the result list gets the larger part.
    layout->addLayout(placeRow, 2);
    layout->addLayout(resultRow, 3);

    // Refreshing once now makes the widgets start from the tool's current state rather than Qt's
    // defaults.
    m_tool.setChangeCallback([this] { refresh(); });
    refresh();
}

ShortcutDoctorPanel::~ShortcutDoctorPanel()
{
    // Drops the callback so the tool cannot call refresh on a destroyed panel.
    m_tool.setChangeCallback(nullptr);
}

QPushButton* ShortcutDoctorPanel::addButton(bool ShortcutDoctorControls::*state, const char* name,
                                            const QString& caption, const QString& hint,
                                            void (ShortcutDoctor::*handler)())
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    // An empty hint leaves the button without a tooltip.
    if (!hint.isEmpty())
        button->setToolTip(hint);
    if (handler)
        connect(button, &QPushButton::clicked, this, [this, handler] { run(handler); });
    // Refresh reads this pairing of button and control flag, so every button made here is enabled
    // and disabled from the tool's controls.
    m_buttons.push_back({button, state});
    return button;
}

void ShortcutDoctorPanel::run(void (ShortcutDoctor::*handler)())
{
    runHandler(m_tool.host(), m_tool, handler);
}

void ShortcutDoctorPanel::refresh()
{
    // Each button's enabled state comes from its member pointer; for example, the Search button
    // follows controls.btnSDSearch. The place view follows controls.lvSDPath, and the result view
    // follows the result list's own enabled flag.
    const ShortcutDoctorControls& controls = m_tool.controls();
    for (const auto& [button, state] : m_buttons)
        button->setEnabled(controls.*state);
    m_places->setEnabled(controls.lvSDPath);
    m_results->setEnabled(m_tool.lvSDRes().enabled());
}

} // namespace tw

/*
 * Builds the duplicate finder panel as a thin view over a DuplicateFinder tool. Three
 * CheckListModels wrap the tool's path, group and result lists. Check boxes, spin boxes and combo
 * boxes write straight into the tool's options through member pointers, and every button click
 * reaches the tool's handler through run. The constructor registers a change callback that calls
 * refresh, which copies the tool's enabled flags onto the five action buttons that addButton
 * recorded, the two page controls and the result list. The destructor clears both callbacks, so
 * the tool, which outlives the panel, keeps no lambda that captures it.
 */
#include "ui/filetools/duplicatefinderpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>


#include "common/tool/handlerguard.h"
#include "filetools/duplicatefinder.h"
#include "ui/filetools/tfrmadddfgroup.h"
#include "ui/kit/checklistmodel.h"
#include "ui/kit/checklistview.h"
#include "ui/kit/panelheader.h"

namespace tw {

DuplicateFinderPanel::DuplicateFinderPanel(DuplicateFinder& tool, QWidget* parent) : QWidget(parent), m_tool(tool)
{
    setObjectName("pnlDF");
    using T = DuplicateFinder;

    // Each model is built over one of the tool's lists and parented to the panel, so Qt deletes it
    // with the panel.
    m_pathModel = new CheckListModel(m_tool.lvDFPath(), this);
    m_groupModel = new CheckListModel(m_tool.clbDFGroup(), this);
    m_resultModel = new CheckListModel(m_tool.lvDFRes(), this);

    // Page "Search path": the folder list and its three buttons.
    auto* pathPage = new QWidget;
    auto* paths = new QTreeView(pathPage);
    paths->setObjectName("lvDFPath");
    configureCheckListView(*paths, *m_pathModel);
    paths->setHeaderHidden(true);
    auto* pathButtons = new QVBoxLayout;
    pathButtons->addWidget(addButton("sBitBtn9", "Add", "Add path", &T::sBitBtn9Click));
    pathButtons->addWidget(addButton("sBitBtn10", "Remove", "Remove path", &T::sBitBtn10Click));
    pathButtons->addWidget(addButton("sBitBtn11", "Clear", "Clear list", &T::sBitBtn11Click));
    pathButtons->addStretch();
    auto* pathLayout = new QHBoxLayout(pathPage);
    pathLayout->addWidget(paths, 1);
    pathLayout->addLayout(pathButtons);

    // Page "Files groups": the group list and "Manage group".
    auto* groupPage = new QWidget;
    auto* groups = new QTreeView(groupPage);
    groups->setObjectName("clbDFGroup");
    configureCheckListView(*groups, *m_groupModel);
    groups->setHeaderHidden(true);
    auto* groupButtons = new QVBoxLayout;
    groupButtons->addWidget(addButton("sBitBtn12", "Manage", "Manage group", &T::sBitBtn12Click));
    auto* unused = new QPushButton(groupPage);
    unused->setObjectName("sBitBtn13");
    unused->hide();
    groupButtons->addWidget(unused);
    groupButtons->addStretch();
    auto* groupLayout = new QHBoxLayout(groupPage);
    groupLayout->addWidget(groups, 1);
    groupLayout->addLayout(groupButtons);

    m_pages1 = new QTabWidget(this);
    m_pages1->setObjectName("sPageControl1");
    m_pages1->addTab(pathPage, "Search path");
    m_pages1->addTab(groupPage, "Files groups");
    m_pages1->setCurrentIndex(0);

    m_pages2 = new QTabWidget(this);
    m_pages2->setObjectName("sPageControl2");
    m_pages2->addTab(makeOptionsPage(), "Search options");
    m_pages2->addTab(makeSizePage(), "File size");
    // The second page control opens on "File size" (index 1), not on the options page.
    m_pages2->setCurrentIndex(1);

    auto* actions = new QVBoxLayout;
    actions->addWidget(addButton("btnDFSearch", "Search", "Start search", &T::btnDFSearchClick));
    actions->addWidget(addButton("btnDFStop", "Stop", "Stop search", &T::btnDFStopClick));
    actions->addSpacing(8);
    actions->addWidget(addButton("btnDFCopy", "Copy to...", "Copy selected file to custom folder", &T::btnDFCopyClick));
    actions->addWidget(addButton("btnDFMove", "Move to...", "Move selected file to custom folder", &T::btnDFMoveClick));
    actions->addWidget(addButton("btnDFDelete", "Delete", "Delete selected files", &T::btnDFDeleteClick));
    actions->addStretch();

    // The two page controls side by side above; the result list with the search
    // and action buttons beside it below, so that the panel fits the window at
    // its smallest.
    auto* top = new QHBoxLayout;
    top->addWidget(m_pages1, 1);
    top->addWidget(m_pages2);

    m_results = new QTreeView(this);
    m_results->setObjectName("lvDFRes");
    configureCheckListView(*m_results, *m_resultModel);
    m_results->header()->setSectionsClickable(false);
    // A double click on a result row runs the tool's handler just as a button click does; the
    // clicked index is not passed on.
    connect(m_results, &QTreeView::doubleClicked, this, [this] { run(&DuplicateFinder::lvDFResDblClick); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_results, 1);
    bottom->addLayout(actions);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PanelHeader("Duplicate finder", "Help you to find duplicate of files", this));
    // The stretch factors 2 and 3 give the upper row two fifths of the spare height and the result
    // row three fifths.
    layout->addLayout(top, 2);
    layout->addLayout(bottom, 3);

    // The tool asks for the group dialog through this callback. The dialog lives on the stack and
    // runs modally through exec, so it is destroyed before the callback returns.
    m_tool.setGroupDialog([this] {
        TfrmAddDFGroup dialog(m_tool.env(), m_tool.host(), m_tool.programFolder(), this);
        dialog.exec();
    });
    // The callback is registered before the first refresh. From here on, every change the tool
    // reports redraws the enabled states.
    m_tool.setChangeCallback([this] { refresh(); });
    refresh();
}

DuplicateFinderPanel::~DuplicateFinderPanel()
{
    // The tool's callbacks capture this, so they must be cleared before the panel is gone.
    m_tool.setChangeCallback(nullptr);
    m_tool.setGroupDialog(nullptr);
}

QWidget* DuplicateFinderPanel::makeOptionsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    DuplicateFinderOptions& options = m_tool.options();
    // Each row of the table pairs a check box with a bool member of the options. The box starts
    // from the current value and writes back on every toggle, without calling any tool handler.
    const struct {
        const char* name;
        const char* caption;
        bool DuplicateFinderOptions::*value;
    } boxes[] = {
        {"sCheckBox1", "Protect System folders", &DuplicateFinderOptions::sCheckBox1},
        {"sCheckBox2", "Include subfolders", &DuplicateFinderOptions::sCheckBox2},
        {"sCheckBox3", "Include Hidden folders and files", &DuplicateFinderOptions::sCheckBox3},
        {"sCheckBox4", "Zero size file", &DuplicateFinderOptions::sCheckBox4},
    };
    for (const auto& entry : boxes) {
        auto* box = new QCheckBox(entry.caption, page);
        box->setObjectName(entry.name);
        box->setChecked(options.*entry.value);
        // The member pointer is copied for the capture because entry refers into the local table,
        // which no longer exists when the lambda runs.
        const auto value = entry.value;
        connect(box, &QCheckBox::toggled, this, [this, value](bool on) { m_tool.options().*value = on; });
        layout->addWidget(box);
    }
    layout->addStretch();
    return page;
}

QWidget* DuplicateFinderPanel::makeSizePage()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    // There are two rows, minimum and maximum. Each has a spin box bound to an int64_t size and a
    // combo box bound to a SizeUnit. The combo index is cast straight to SizeUnit, so the items
    // "b", "Kb" and "Mb" must stay in the enum's order.
    const struct {
        const char* label;
        const char* edit;
        const char* unit;
        int64_t DuplicateFinderOptions::*value;
        SizeUnit DuplicateFinderOptions::*factor;
    } rows[] = {
        {"min file size", "fSizeMinEdit", "fSizeMinCB", &DuplicateFinderOptions::fSizeMinEdit,
         &DuplicateFinderOptions::fSizeMinCB},
        {"max file size", "fSizeMaxEdit", "fSizeMaxCB", &DuplicateFinderOptions::fSizeMaxEdit,
         &DuplicateFinderOptions::fSizeMaxCB},
    };
    int line = 0;
    for (const auto& row : rows) {
        auto* edit = new QSpinBox(page);
        edit->setObjectName(row.edit);
        // The arrows and the wheel may step below 0, which the search reads as no
        // bound; the range only keeps the field narrow (99999999 Mb is ample).
        edit->setRange(-999999, 99999999);
        // The 64-bit value is narrowed to int for the spin box, and QSpinBox clamps it into the
        // range set above.
        edit->setValue(static_cast<int>(m_tool.options().*row.value));
        auto* unit = new QComboBox(page);
        unit->setObjectName(row.unit);
        unit->addItems({"b", "Kb", "Mb"});
        unit->setCurrentIndex(static_cast<int>(m_tool.options().*row.factor));
        const auto value = row.value;
        const auto factor = row.factor;
        // Edits go only into the options; no refresh and no handler follows.
        connect(edit, &QSpinBox::valueChanged, this, [this, value](int v) { m_tool.options().*value = v; });
        connect(unit, &QComboBox::currentIndexChanged, this,
                [this, factor](int index) { m_tool.options().*factor = static_cast<SizeUnit>(index); });
        layout->addWidget(new QLabel(row.label, page), line, 0);
        layout->addWidget(edit, line, 1);
        layout->addWidget(unit, line, 2);
        ++line;
    }
    // An empty row after the last one takes all spare height, which keeps both rows at the top of
    // the page.
    layout->setRowStretch(line, 1);
    return page;
}

// Creates a button wired to a tool handler. When the button's name is one of the five in the
// table, it is also recorded with its DuplicateFinderControls flag so that refresh can enable it.
// For example, "btnDFStop" matches the second entry and is stored with
// &DuplicateFinderControls::btnDFStop. The path and group buttons match no entry and follow their
// page control instead.
QPushButton* DuplicateFinderPanel::addButton(const char* name, const QString& caption, const QString& hint,
                                             void (DuplicateFinder::*handler)())
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setToolTip(hint);
    connect(button, &QPushButton::clicked, this, [this, handler] { run(handler); });
    static const std::pair<const char*, bool DuplicateFinderControls::*> states[] = {
        {"btnDFSearch", &DuplicateFinderControls::btnDFSearch}, {"btnDFStop", &DuplicateFinderControls::btnDFStop},
        {"btnDFCopy", &DuplicateFinderControls::btnDFCopy},     {"btnDFMove", &DuplicateFinderControls::btnDFMove},
        {"btnDFDelete", &DuplicateFinderControls::btnDFDelete},
    };
    // qstrcmp compares the text, so the name need not be the same pointer as the table entry.
    for (const auto& [buttonName, state] : states) {
        if (qstrcmp(buttonName, name) == 0)
            m_buttons.push_back({button, state});
    }
    return button;
}

void DuplicateFinderPanel::run(void (DuplicateFinder::*handler)())
{
    // Every click is routed through runHandler with the tool's host rather than calling the member
    // directly.
    runHandler(m_tool.host(), m_tool, handler);
}

void DuplicateFinderPanel::refresh()
{
    const DuplicateFinderControls& controls = m_tool.controls();
    // m_buttons holds only the five action buttons, so this loop never touches a path or group
    // button.
    for (const auto& [button, state] : m_buttons)
        button->setEnabled(controls.*state);
    // The page controls hold the lists, their buttons and the options.
    m_pages1->setEnabled(controls.sPageControl1);
    m_pages2->setEnabled(controls.sPageControl2);
    m_results->setEnabled(controls.lvDFRes);
}

} // namespace tw

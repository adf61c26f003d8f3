#pragma once

#include <QWidget>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeView;

namespace tw {

class CheckListModel;
class DuplicateFinder;
struct DuplicateFinderControls;

// The "Duplicate finder" panel (objectName "pnlDF"): the folder and group lists on
// one page control, the options on another, the search and action buttons and
// the result list. It forwards every click and option change to the tool and
// redraws from the tool's state when the tool reports a change.
class DuplicateFinderPanel : public QWidget {
    Q_OBJECT
public:
    // The panel over a tool that outlives it; "Manage group" shows the group dialog over this panel.
    explicit DuplicateFinderPanel(DuplicateFinder& tool, QWidget* parent = nullptr);
    ~DuplicateFinderPanel() override;

    // Shows the tool's enabled states.
    void refresh();

private:
    QPushButton* addButton(const char* name, const QString& caption, const QString& hint,
                           void (DuplicateFinder::*handler)());
    void run(void (DuplicateFinder::*handler)());
    QWidget* makeSizePage();
    QWidget* makeOptionsPage();

    DuplicateFinder& m_tool;
    CheckListModel* m_pathModel = nullptr;
    CheckListModel* m_groupModel = nullptr;
    CheckListModel* m_resultModel = nullptr;
    QTabWidget* m_pages1 = nullptr;
    QTabWidget* m_pages2 = nullptr;
    QTreeView* m_results = nullptr;
    std::vector<std::pair<QPushButton*, bool DuplicateFinderControls::*>> m_buttons;
};

} // namespace tw

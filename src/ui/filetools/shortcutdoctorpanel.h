#pragma once

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QPushButton;
class QTreeView;

namespace tw {

class CheckListModel;
class ShortcutDoctor;
struct ShortcutDoctorControls;

// The "Shortcut doctor" panel (objectName "pnlSD"): the place list with "Add"
// and "Remove", the result list with its buttons. Clicks go to the tool; the
// panel redraws from the tool's state when the tool reports a change.
class ShortcutDoctorPanel : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutDoctorPanel(ShortcutDoctor& tool, QWidget* parent = nullptr);
    ~ShortcutDoctorPanel() override;

    void refresh();

private:
    QPushButton* addButton(bool ShortcutDoctorControls::*state, const char* name, const QString& caption,
                           const QString& hint, void (ShortcutDoctor::*handler)());
    void run(void (ShortcutDoctor::*handler)());

    ShortcutDoctor& m_tool;
    CheckListModel* m_placeModel = nullptr;
    CheckListModel* m_resultModel = nullptr;
    QTreeView* m_places = nullptr;
    QTreeView* m_results = nullptr;
    // The check mark of the place row under the mouse when the button went down.
    std::optional<std::pair<int, bool>> m_pressedCheck;
    std::vector<std::pair<QPushButton*, bool ShortcutDoctorControls::*>> m_buttons;
};

} // namespace tw

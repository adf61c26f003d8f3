#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTreeView;

namespace tw {

class CheckListModel;
class Uninstaller;

// The "Uninstaller" panel (objectName "pnlUI"): the list lvUI, the five detail
// fields of the selected program and the "Uninstall" and "Delete entry" buttons.
class UninstallerPanel : public QWidget {
    Q_OBJECT
public:
    explicit UninstallerPanel(Uninstaller& tool, QWidget* parent = nullptr);
    ~UninstallerPanel() override;

    // Shows the tool's detail texts.
    void refresh();

private:
    Uninstaller& m_tool;
    CheckListModel* m_model = nullptr;
    QTreeView* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_version = nullptr;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_publisher = nullptr;
    QLineEdit* m_size = nullptr;
};

} // namespace tw

#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeView;

namespace tw {

class CheckListModel;
class FileWiper;

// The "File wiper" panel (objectName "pnlFW"): the chooser with its path field,
// the file list and the "Delete" and "Clear list" buttons. Clicks go to the
// tool; the panel redraws from the tool's state when the tool reports a change.
class FileWiperPanel : public QWidget {
    Q_OBJECT
public:
    explicit FileWiperPanel(FileWiper& tool, QWidget* parent = nullptr);
    ~FileWiperPanel() override;

    void refresh();

private:
    void run(void (FileWiper::*handler)());

    FileWiper& m_tool;
    CheckListModel* m_model = nullptr;
    QLineEdit* m_path = nullptr;
    QToolButton* m_choose = nullptr;
    QTreeView* m_list = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace tw

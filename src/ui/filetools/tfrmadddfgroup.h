#pragma once

#include <QDialog>

#include <string_view>

#include "filetools/dfgroupdialog.h"

class QComboBox;
class QListWidget;

namespace tw {

class Environment;
class Host;

// "Duplicate finder group": the modal dialog over DFGroupDialog. It shows the
// group names, the shown group's wildcards and the six operation buttons; every
// operation writes "\config\dfext.ini" at once, so OK, the close box and Escape
// only close it.
class TfrmAddDFGroup : public QDialog {
    Q_OBJECT
public:
    TfrmAddDFGroup(Environment& env, Host& host, std::string_view programFolder, QWidget* parent = nullptr);

    DFGroupDialog& core() { return m_core; }
    // Shows the core's state.
    void refresh();

private:
    void run(void (DFGroupDialog::*handler)());

    DFGroupDialog m_core;
    QComboBox* m_groups = nullptr;
    QListWidget* m_wildcards = nullptr;
    bool m_refreshing = false;
};

} // namespace tw

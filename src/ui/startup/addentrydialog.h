#pragma once

#include <QDialog>

#include "startup/addentry.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tw {

class Environment;
class Host;

// The "Add new entry" dialog (frmAddEntry) over TfrmAddEntry: the fields, the
// eleven locations, OK and Cancel. Every opening starts from an empty form.
class AddEntryDialog : public QDialog {
    Q_OBJECT
public:
    AddEntryDialog(Environment& env, Host& host, QWidget* parent = nullptr);

    TfrmAddEntry& form() { return m_form; }

private:
    void locationChanged(int index);
    void okClicked();

    TfrmAddEntry m_form;
    Host& m_host;
    QLineEdit* m_command = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_location = nullptr;
    QLineEdit* m_parameters = nullptr;
    QLineEdit* m_workingDirectory = nullptr;
    QPushButton* m_workingDirectoryButton = nullptr;
    QCheckBox* m_active = nullptr;
};

} // namespace tw

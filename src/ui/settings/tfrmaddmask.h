#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace tw {

struct WildcardFields;

// The wildcard dialog (caption "frmAddMask"): a wildcard, its description and
// "Active". It starts from the fields given; OK copies the edits back into
// them, Cancel and Escape leave them as they were.
class TfrmAddMask : public QDialog {
    Q_OBJECT
public:
    TfrmAddMask(WildcardFields& fields, QWidget* parent = nullptr);

    void accept() override;

private:
    WildcardFields& m_fields;
    QLineEdit* m_wildcard = nullptr;
    QLineEdit* m_description = nullptr;
    QCheckBox* m_active = nullptr;
};

} // namespace tw

#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QTimeEdit;

namespace tw {

class ChangeAttribute;
struct LocalDateTime;

// The "Change attribute" dialog over its core: shows the core's fields, writes
// them back and applies them on OK; Cancel, the close box and Escape change nothing.
// While OK applies a change (the window keeps processing events meanwhile) the
// dialog takes no input and cannot be closed.
class TfrmChangeAttribute : public QDialog {
    Q_OBJECT
public:
    TfrmChangeAttribute(ChangeAttribute& core, QWidget* parent = nullptr);

    // Cancel, the close box and Escape: ignored while a change runs.
    void reject() override;

private:
    // One row of the DateTime group: its date and time pickers.
    struct MomentRow {
        QDateEdit* date;
        QTimeEdit* time;
    };
    void showMoment(const MomentRow& row, const LocalDateTime& moment);
    LocalDateTime readMoment(const MomentRow& row) const;
    void sBitBtn1Click();

    ChangeAttribute& m_core;
    QCheckBox* m_boxes[6] = {};
    MomentRow m_rows[3] = {};
    bool m_changing = false;
};

} // namespace tw

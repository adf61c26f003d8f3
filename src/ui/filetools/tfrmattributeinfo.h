#pragma once

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tw {

class AttributeInfo;
struct LocalDateTime;

// The "Detail info" dialog: one item's location, size, attributes and times,
// filled from its core when shown.
class TfrmAttributeInfo : public QDialog {
    Q_OBJECT
public:
    TfrmAttributeInfo(AttributeInfo& core, QWidget* parent = nullptr);

    // The text of a time label: the short date and the long time of the locale,
    // the time left out at exactly midnight; "0" for no time.
    static QString momentText(const std::optional<LocalDateTime>& moment);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    AttributeInfo& m_core;
    bool m_filled = false;
    QLineEdit* m_location = nullptr;
    QLabel* m_size = nullptr;
    QCheckBox* m_boxes[4] = {};
    QLabel* m_times[3] = {};
};

} // namespace tw

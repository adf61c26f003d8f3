#pragma once

#include <QLabel>

namespace tw {

// A one-line label that never asks for more width than it gets: a text longer
// than its width is drawn shortened with an ellipsis (in the middle for paths,
// so that the drive and the file name stay readable), and the whole text is
// its tooltip while it is shortened.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};

} // namespace tw

#pragma once

#include <QProxyStyle>

namespace tw {

// The platform's look, plus a focus frame on the controls whose look shows no
// focus of its own (flat tool buttons, the navigation bar's section headers, push buttons in
// some styles),
// so that every control reached with Tab shows that it has the focus.
class FocusFrameStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Wraps the style of that name (the application's current one when empty).
    explicit FocusFrameStyle(const QString& baseStyle = {});

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    // Makes the application's style one of these, once.
    static void install();
};

} // namespace tw

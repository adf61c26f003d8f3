/*
 * Wraps a platform style in a proxy that lets the base style draw first and then adds a dotted,
 * highlight-coloured rectangle on focused tool buttons, toolbox tabs, push buttons and item-view
 * frames. install swaps the application's style for such a proxy, built on the current style's
 * name, and does nothing once a proxy is in place.
 */
#include "ui/kit/focusframestyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace tw {
namespace {

// The rect shrinks by inset on each side and by one more on the right and bottom, because a
// one-pixel outline covers width plus one pixels: a 100x20 rect with inset 1 becomes 97x17 from
// (1,1), and its dots reach x 98 and y 18. save and restore leave the painter's pen and brush as
// the base style set them.
void drawFocusFrame(const QStyleOption& option, QPainter& painter, int inset = 1)
{
    painter.save();
    QPen pen(option.palette.color(QPalette::Highlight));
    pen.setWidth(1);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(option.rect.adjusted(inset, inset, -1 - inset, -1 - inset));
    painter.restore();
}

} // namespace

// An empty name passes nullptr, which QProxyStyle takes as the application's current style.
FocusFrameStyle::FocusFrameStyle(const QString& baseStyle)
    : QProxyStyle(baseStyle.isEmpty() ? nullptr : QStyleFactory::create(baseStyle))
{
}

void FocusFrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const
{
    // The base style paints first so that the frame lies on top of it. The null checks guard the
    // dereferences in drawFocusFrame.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ToolButton && option && painter && (option->state & State_HasFocus))
        drawFocusFrame(*option, *painter);
}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Unfocused controls return here, so they look exactly as the base style draws them.
    if (!option || !painter || !(option->state & State_HasFocus))
        return;
    // A list shows its focus on its current row, and an empty one nowhere: its frame shows it.
    const bool listFrame = element == CE_ShapedFrame && qobject_cast<const QAbstractItemView*>(widget);
    if (listFrame)
        drawFocusFrame(*option, *painter, 0); // the viewport covers everything inside the frame
    else if (element == CE_ToolBoxTab || element == CE_PushButton)
        drawFocusFrame(*option, *painter);
}

void FocusFrameStyle::install()
{
    // The check stops repeated calls, such as one per applySkin, from wrapping proxies around
    // proxies.
    if (qobject_cast<FocusFrameStyle*>(QApplication::style()))
        return;
    // The current style's name recreates a fresh base through QStyleFactory, which the new proxy
    // then wraps.
    QApplication::setStyle(new FocusFrameStyle(QApplication::style()->name()));
}

} // namespace tw

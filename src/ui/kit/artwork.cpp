/*
 * Draws the program's artwork with QPainter: the water-and-drop mark, ten tool glyphs and a
 * banner. markShapes computes the mark's shapes for a given box. drawMark paints those shapes into
 * pixmaps and images, and programIconSvg serialises the same shapes, so the SVG matches the
 * painted icon. Tool glyphs are drawn on a 16-unit grid that toolIcon scales to each pixmap size.
 * wave supplies the curved lines for both the mark and the banner.
 */
#include "ui/kit/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace tw {
namespace {

// These three colours are shared by the mark, the glyphs, the SVG and the banner.
const QColor DeepWater(0x2f, 0x5d, 0x7c);
const QColor ShallowWater(0x4f, 0x8f, 0xb3);
const QColor Foam(0xe8, 0xf3, 0xf9);

// Builds one line of four quadratic arches across the area, starting and ending on its centre
// line. The control points alternate above and below the line by half the height times phase. For
// example, a 192 by 24 band gives 48-unit steps, with control points 12 above, then 12 below, the
// centre line.
QPainterPath wave(const QRectF& area, double phase)
{
    QPainterPath path;
    const int steps = 4;
    const double step = area.width() / steps;
    path.moveTo(area.left(), area.center().y());
    for (int i = 0; i < steps; ++i) {
        const double x = area.left() + i * step;
        // Even steps bend up (negative y) and odd steps bend down, so the four arches alternate
        // into a wave.
        const double lift = (i % 2 == 0 ? -1 : 1) * area.height() / 2 * phase;
        path.quadTo(x + step / 2, area.center().y() + lift, x + step, area.center().y());
    }
    return path;
}

// The program's mark in a box: a rounded square of water, a drop in its upper
// half and three waves below it. Painted for the window and written as SVG for
// the desktop, from the same shapes.
struct MarkShapes {
    QRectF box;
    double radius = 0;
    QPainterPath drop;
    std::vector<QPainterPath> waves;
    double waveWidth = 1;
};

// Everything scales with the box width on a 16-unit grid. For a 256 box: the unit is 16, the
// corner radius is 46.08, the drop tip is at (128, 40) with its bottom at y 144, and the wave
// bands are 192 wide and 24 high at y 160, 192 and 224.
MarkShapes markShapes(const QRectF& box)
{
    MarkShapes shapes;
    shapes.box = box;
    shapes.radius = box.width() * 0.18;
    const double unit = box.width() / 16.0;
    const QPointF tip(box.center().x(), box.top() + 2.5 * unit);
    shapes.drop.moveTo(tip);
    // Two cubics close the drop: one runs from the tip down to a point 6.5 units below it, the
    // other runs back, mirroring it about the vertical centre line.
    shapes.drop.cubicTo(tip + QPointF(3.5 * unit, 3.5 * unit), tip + QPointF(2.5 * unit, 6.5 * unit),
                        tip + QPointF(0, 6.5 * unit));
    shapes.drop.cubicTo(tip + QPointF(-2.5 * unit, 6.5 * unit), tip + QPointF(-3.5 * unit, 3.5 * unit), tip);
    // The wave pen is at least one pixel wide: a 16-pixel icon's 15-wide box gives a unit of
    // 0.9375, which is raised to 1.
    shapes.waveWidth = std::max(1.0, unit);
    for (int i = 0; i < 3; ++i) {
        const QRectF band(box.left() + 2 * unit, box.top() + (10 + 2 * i) * unit, 12 * unit, 1.5 * unit);
        shapes.waves.push_back(wave(band, 1.0));
    }
    return shapes;
}

void drawMark(QPainter& painter, const QRectF& box)
{
    const MarkShapes shapes = markShapes(box);
    // The rounded square is filled without a pen, lighter at the top and deeper at the bottom.
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient water(box.topLeft(), box.bottomLeft());
    water.setColorAt(0, ShallowWater);
    water.setColorAt(1, DeepWater);
    painter.setPen(Qt::NoPen);
    painter.setBrush(water);
    painter.drawRoundedRect(box, shapes.radius, shapes.radius);

    painter.setBrush(Foam);
    painter.drawPath(shapes.drop);

    QPen pen(Foam, shapes.waveWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The waves are only stroked; with a brush, the open paths would also be filled.
    painter.setBrush(Qt::NoBrush);
    for (const QPainterPath& path : shapes.waves)
        painter.drawPath(path);
}

// SVG path data of a painter path (moves, lines and cubic curves).
QString svgPathData(const QPainterPath& path)
{
    QString data;
    // Numbers get three decimals, e.g. 46.08 becomes "46.080".
    const auto number = [](double value) { return QString::number(value, 'f', 3); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            data += QString("M%1 %2 ").arg(number(element.x), number(element.y));
            break;
        case QPainterPath::LineToElement:
            data += QString("L%1 %2 ").arg(number(element.x), number(element.y));
            break;
        // A cubic is stored as a CurveToElement followed by two CurveToDataElement entries, the
        // second control point and the end point, which are consumed here by skipping two.
        // QPainterPath stores quadratics from quadTo, as used by wave, in the same cubic form.
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element second = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            data += QString("C%1 %2 %3 %4 %5 %6 ")
                        .arg(number(element.x), number(element.y), number(second.x), number(second.y),
                             number(end.x), number(end.y));
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    // Trimming drops the space left after the last command.
    return data.trimmed();
}

// A sheet of paper with a folded corner, in a 16-unit grid.
QPainterPath paperSheet(double x, double y, double w, double h)
{
    // The top-right corner is cut by a 3-unit diagonal. With x 2.5 and w 11, the top edge stops at
    // 10.5 and the right edge starts at y + 3.
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + w - 3, y);
    path.lineTo(x + w, y + 3);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    return path;
}

void drawGlyph(QPainter& painter, ToolGlyph glyph)
{
    // Drawn in a 16 by 16 grid; the caller scales it.
    const QColor ink = DeepWater;
    const QColor fill = Foam;
    const QColor accent(0xe0, 0x8a, 0x2c);
    // The pen width is also in grid units, so a 1.0 pen is two pixels wide in a 32-pixel icon and
    // three in a 48.
    QPen pen(ink, 1.0);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(fill);
    switch (glyph) {
    case ToolGlyph::DiskClean:
        painter.drawRoundedRect(QRectF(1.5, 5, 13, 6.5), 1.5, 1.5);
        painter.setBrush(accent);
        painter.drawEllipse(QPointF(12, 8.25), 1, 1);
        painter.setPen(QPen(ink, 0.8));
        painter.drawLine(QPointF(3.5, 8.25), QPointF(9, 8.25));
        break;
    case ToolGlyph::SystemClean:
        painter.drawRoundedRect(QRectF(1.5, 2, 13, 9), 1, 1);
        painter.setBrush(ShallowWater);
        painter.drawRect(QRectF(3, 3.5, 10, 6));
        painter.setBrush(fill);
        painter.drawRect(QRectF(6, 11, 4, 2));
        painter.drawLine(QPointF(4, 14), QPointF(12, 14));
        break;
    case ToolGlyph::InternetClean:
        painter.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(8, 8), 2.8, 6.5);
        painter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        painter.drawLine(QPointF(2.8, 4.5), QPointF(13.2, 4.5));
        painter.drawLine(QPointF(2.8, 11.5), QPointF(13.2, 11.5));
        break;
    case ToolGlyph::DuplicateClean:
        painter.drawPath(paperSheet(1.5, 1.5, 9, 11));
        painter.drawPath(paperSheet(5.5, 3.5, 9, 11));
        painter.setPen(QPen(accent, 1.0));
        painter.drawLine(QPointF(7.5, 8), QPointF(12.5, 8));
        painter.drawLine(QPointF(7.5, 10.5), QPointF(12.5, 10.5));
        break;
    case ToolGlyph::RegistryClean:
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                // Draws a three by three checkerboard of 4-unit cells with half-unit gaps, the
                // cells starting at 1.5, 6 and 10.5. The corners and the centre take ShallowWater.
                painter.setBrush((row + col) % 2 ? fill : QColor(ShallowWater));
                painter.drawRect(QRectF(1.5 + col * 4.5, 1.5 + row * 4.5, 4, 4));
            }
        break;
    case ToolGlyph::StartupManager:
        painter.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        painter.setBrush(accent);
        painter.drawPolygon(QPolygonF({QPointF(6.3, 4.8), QPointF(11.3, 8), QPointF(6.3, 11.2)}));
        break;
    case ToolGlyph::Uninstaller:
        painter.drawRect(QRectF(3.5, 4.5, 9, 10));
        painter.drawLine(QPointF(2, 3.5), QPointF(14, 3.5));
        painter.drawRect(QRectF(6.5, 1.5, 3, 2));
        painter.drawLine(QPointF(6.5, 7), QPointF(6.5, 12.5));
        painter.drawLine(QPointF(9.5, 7), QPointF(9.5, 12.5));
        break;
    case ToolGlyph::ShortcutDoctor:
        painter.drawPath(paperSheet(2.5, 1.5, 11, 13));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(5.5, 11.5), QPointF(10.5, 6.5));
        painter.drawPolyline(QPolygonF({QPointF(7.5, 6.5), QPointF(10.5, 6.5), QPointF(10.5, 9.5)}));
        break;
    case ToolGlyph::FileAttribute:
        painter.drawPath(paperSheet(2.5, 1.5, 11, 13));
        painter.setPen(QPen(ink, 0.8));
        for (int line = 0; line < 3; ++line)
            painter.drawLine(QPointF(4.5, 5 + line * 2.5), QPointF(11.5, 5 + line * 2.5));
        painter.setPen(QPen(ink, 1.0));
        painter.setBrush(accent);
        painter.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
        break;
    case ToolGlyph::FileWiper:
        painter.drawPath(paperSheet(3.5, 1.5, 9, 7));
        painter.drawRect(QRectF(1.5, 8.5, 13, 3));
        painter.setPen(QPen(ink, 0.9));
        for (int strip = 0; strip < 4; ++strip)
            painter.drawLine(QPointF(4.5 + strip * 2.3, 12), QPointF(4.5 + strip * 2.3, 15));
        break;
    }
}

} // namespace

QIcon toolIcon(ToolGlyph glyph)
{
    QIcon icon;
    // The 16-unit grid is scaled by 2 for 32 pixels and by 3 for 48, giving the icon two sizes to
    // choose from.
    for (const int size : {32, 48}) {
        QPixmap pixmap(size, size);
        // The pixmap is cleared to transparent first, since a new QPixmap's content is undefined
        // and the glyph leaves most of it bare.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        drawGlyph(painter, glyph);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // The box is inset half a pixel on each side, so the square spans 0.5 to 15.5 in a
        // 16-pixel icon.
        drawMark(painter, QRectF(0.5, 0.5, size - 1.0, size - 1.0));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QImage programIconImage(int size)
{
    // Premultiplied ARGB keeps the transparent corners around the rounded square.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawMark(painter, QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    painter.end();
    return image;
}

QString programIconSvg()
{
    constexpr double Size = 256;
    // Serialises markShapes at 256 units, the same shapes the painter draws.
    const MarkShapes shapes = markShapes(QRectF(0, 0, Size, Size));
    // QColor::name gives the #rrggbb form that SVG accepts.
    const auto colour = [](const QColor& c) { return c.name(); };
    QString svg;
    svg += QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
               .arg(Size);
    svg += "  <defs>\n";
    // userSpaceOnUse with y2 at the full size runs the gradient over the whole square from top to
    // bottom, matching drawMark's gradient.
    svg += QString("    <linearGradient id=\"water\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"0\" "
                   "y2=\"%1\">\n").arg(Size);
    svg += QString("      <stop offset=\"0\" stop-color=\"%1\"/>\n").arg(colour(ShallowWater));
    svg += QString("      <stop offset=\"1\" stop-color=\"%1\"/>\n").arg(colour(DeepWater));
    svg += "    </linearGradient>\n  </defs>\n";
    // %1 appears twice, so width and height both take 256, and rx and ry take the painted corner
    // radius.
    svg += QString("  <rect width=\"%1\" height=\"%1\" rx=\"%2\" ry=\"%2\" fill=\"url(#water)\"/>\n")
               .arg(Size)
               .arg(shapes.radius);
    svg += QString("  <path d=\"%1\" fill=\"%2\"/>\n").arg(svgPathData(shapes.drop), colour(Foam));
    for (const QPainterPath& path : shapes.waves)
        svg += QString("  <path d=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\" stroke-linecap=\"round\"/>\n")
                   .arg(svgPathData(path), colour(Foam))
                   .arg(shapes.waveWidth);
    svg += "</svg>\n";
    return svg;
}

QPixmap bannerPixmap(QSize size)
{
    // No transparent fill is needed, because the gradient below covers the whole pixmap.
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs horizontally, deep on the left and shallow on the right.
    QLinearGradient sky(0, 0, size.width(), 0);
    sky.setColorAt(0, DeepWater);
    sky.setColorAt(1, ShallowWater);
    painter.fillRect(pixmap.rect(), sky);

    // Rolling waves across the lower part of the banner.
    for (int i = 0; i < 3; ++i) {
        QColor foam = Foam;
        // Opacity rises from 0.25 to 0.45 to 0.65, from the upper wave to the lower.
        foam.setAlphaF(0.25 + 0.2 * i);
        QPen pen(foam, 2.0);
        painter.setPen(pen);
        const double y = size.height() * (0.55 + 0.13 * i);
        // Each wave starts 10, 22 or 34 pixels left of the edge and is 40 pixels wider than the
        // banner, so both ends fall outside it. The bands sit at 55, 68 and 81 percent of the
        // height.
        painter.drawPath(wave(QRectF(-10 - 12 * i, y - 6, size.width() + 40, 12), 1.0));
    }
    const double side = size.height() * 0.6;
    // The mark is 60 percent of the banner's height, vertically centred and 12 pixels from the
    // left edge.
    drawMark(painter, QRectF(12, (size.height() - side) / 2, side, side));
    painter.end();
    return pixmap;
}

} // namespace tw

/*
 * Draws the section icons as vector paths. sectionIcon picks a drawing function by index and hands
 * it to drawnIcon; the function takes a painter and an on flag. Shapes go through part, which
 * follows the flag, or solid, which ignores it. Both take their colour from the painter's pen, so
 * it must be set beforehand.
 */
#include "app/section_icons.h"

#include "widgets/drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double outlineWidth = 1.8;

// A closed part of an icon: stroked in the outline form, filled when selected.
void part(QPainter &p, const QPainterPath &path, bool on)
{
    // The changed pen width and brush stay on the painter afterwards; only the colour carries over
    // unchanged.
    QPen pen = p.pen();
    pen.setWidthF(on ? 1.0 : outlineWidth);
    p.setPen(pen);
    p.setBrush(on ? p.pen().brush() : QBrush(Qt::NoBrush));
    p.drawPath(path);
}

// A thin part that is solid in both forms.
void solid(QPainter &p, const QPainterPath &path)
{
    p.fillPath(path, p.pen().brush());
}

QPainterPath circle(double x, double y, double r)
{
    QPainterPath path;
    path.addEllipse(QPointF(x, y), r, r);
    return path;
}

QPainterPath rect(double x, double y, double w, double h, double radius = 0)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // addPolygon leaves the path open; without this the outline would lack its last edge, for the
    // house (3, 11) to (12, 3.5).
    path.closeSubpath();
    return path;
}

void house(QPainter &p, bool on)
{
    part(p,
         polygon({{12, 3.5}, {21, 11}, {18.5, 11}, {18.5, 20.5}, {14, 20.5}, {14, 15}, {10, 15}, {10, 20.5},
                  {5.5, 20.5}, {5.5, 11}, {3, 11}}),
         on);
}

void meditatingFigure(QPainter &p, bool on)
{
    part(p, circle(12, 4.8, 2.2), on);
    part(p, polygon({{9, 8.8}, {15, 8.8}, {14, 15}, {10, 15}}), on);
    QPainterPath arms;
    arms.moveTo(9, 9.5);
    arms.lineTo(4.5, 13.5);
    arms.moveTo(15, 9.5);
    arms.lineTo(19.5, 13.5);
    p.save();
    p.setBrush(Qt::NoBrush);
    QPen pen = p.pen();
    // Open lines have no area to fill, so the selected form thickens them instead.
    pen.setWidthF(on ? 2.4 : outlineWidth);
    p.setPen(pen);
    p.drawPath(arms);
    p.restore();
    QPainterPath legs;
    legs.moveTo(3.5, 18.5);
    legs.quadTo(12, 14, 20.5, 18.5);
    legs.quadTo(12, 22, 3.5, 18.5);
    part(p, legs, on);
}

void checkeredFlag(QPainter &p, bool on)
{
    solid(p, rect(4.2, 3, 1.6, 18, 0.8));
    const QRectF flag(5.8, 4, 14, 9);
    const double cw = flag.width() / 4, ch = flag.height() / 2;
    // The outline draws the frame and fills every other cell; the filled form is
    // a solid flag with the other cells cut out.
    QPainterPath cells;
    // A cell inside the flag rectangle is covered twice, an even count, and so becomes a hole.
    cells.setFillRule(Qt::OddEvenFill);
    if (on)
        cells.addRect(flag);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Outline: columns 0 and 2 above, 1 and 3 below are filled. Selected: the others are
            // cut out.
            if ((row + col) % 2 == (on ? 1 : 0)) {
                const QRectF cell(flag.x() + col * cw, flag.y() + row * ch, cw, ch);
                // The inset shrinks a 3.5 by 4.5 hole to 2.5 by 3.5, keeping a rim at the flag's
                // edge.
                cells.addRect(on ? cell.adjusted(0.5, 0.5, -0.5, -0.5) : cell);
            }
        }
    }
    if (!on) {
        QPainterPath frame;
        frame.addRect(flag);
        part(p, frame, false);
    }
    solid(p, cells);
}

void tools(QPainter &p, bool on)
{
    // A hammer leaning right and a screwdriver leaning left, crossed.
    p.save();
    p.translate(12, 12);
    p.rotate(-45);
    part(p, rect(-5, -9, 10, 4, 1), on);  // hammer head
    solid(p, rect(-1, -5, 2, 14, 1));     // hammer handle
    p.restore();
    // Starts again from the unrotated state, otherwise the two turns would cancel out.
    p.save();
    p.translate(12, 12);
    p.rotate(45);
    solid(p, rect(-0.8, -9.5, 1.6, 9, 0.5)); // screwdriver shaft
    part(p, rect(-2, -0.5, 4, 9.5, 1.5), on); // screwdriver grip
    p.restore();
}

void person(QPainter &p, bool on)
{
    part(p, circle(12, 8, 3.8), on);
    // The shoulders peak at y 14, clear of the head's lower edge at 11.8.
    QPainterPath body;
    body.moveTo(4, 20.5);
    body.lineTo(4, 19);
    body.cubicTo(4, 15.5, 8, 14, 12, 14);
    body.cubicTo(16, 14, 20, 15.5, 20, 19);
    body.lineTo(20, 20.5);
    body.closeSubpath();
    part(p, body, on);
}

} // namespace

QIcon sectionIcon(int index)
{
    static const IconDrawing drawings[] = {house, meditatingFigure, checkeredFlag, tools, person};
    // An index outside the table, such as -1 or 5, gives a null icon.
    if (index < 0 || index >= int(std::size(drawings)))
        return {};
    return drawnIcon(drawings[index]);
}

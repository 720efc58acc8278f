/*
 * Fills a table with one drawing lambda per icon name; nothing is painted until a caller runs an
 * entry. Each lambda builds its picture from the shared stroke and shape helpers and the local
 * ones, with coordinates given directly on the icon grid. Filled forms mostly get their inner
 * detail by erasing it through punched, which needs a paint device with an alpha channel, while
 * outlined forms stroke that detail. Order matters within a drawing, because a cleared area wipes
 * whatever was painted there before.
 */
#include "widgets/icons/tool_icons.h"

#include "widgets/icons/icon_paint.h"

#include <QPainter>
#include <QPainterPath>

using namespace stockpaint;

namespace {

// Runs `draw` clearing the icon's own layer (a hole) when `clear` is set.
void punched(QPainter &p, bool clear, const std::function<void()> &draw)
{
    p.save();
    // Clear makes the covered pixels transparent whatever the pen or brush colour, so draw only
    // sets the shape of the hole.
    if (clear)
        p.setCompositionMode(QPainter::CompositionMode_Clear);
    draw();
    p.restore();
}

// A line drawn with a pen of `width`.
void thickLine(QPainter &p, QPointF a, QPointF b, double width)
{
    p.save();
    QPen pen = p.pen();
    pen.setWidthF(width);
    p.setPen(pen);
    p.drawLine(a, b);
    p.restore();
}

// An arc of the circle around (12, 13) with radius 7.5, from the top, turning
// `sweep` degrees, with a chevron at the top pointing the other way round.
void circularArrow(QPainter &p, double sweep)
{
    const QRectF circle(4.5, 5.5, 15, 15);
    QPainterPath arc;
    // Qt counts angles anticlockwise from three o'clock, so 90 is the top and a negative sweep
    // runs clockwise.
    arc.arcMoveTo(circle, 90);
    arc.arcTo(circle, 90, sweep);
    stroke(p, arc);
    // The barbs lie on the arc's side of the tip, so the chevron points into the gap: a sweep of
    // 270 leaves the top right quarter open and gives back = -3, so barbs at x = 9 and a tip at
    // 12, pointing right.
    const double back = sweep < 0 ? 3 : -3;
    stroke(p, polyline({{12 + back, 2.5}, {12, 5.5}, {12 + back, 8.5}}));
}

// A claw hammer whose handle runs from the lower left to the middle, its head at the upper right.
void hammer(QPainter &p, bool filled)
{
    thickLine(p, {4.5, 19.5}, {13, 11}, 2.4);
    shape(p, polygon({{13.0, 3.2}, {20.8, 11.0}, {18.0, 13.8}, {10.2, 6.0}}), filled);
}

} // namespace

void addToolIcons(QHash<QString, std::function<void(QPainter &, bool)>> &t)
{
    t["add"] = [](QPainter &p, bool) {
        line(p, {12, 5}, {12, 19});
        line(p, {5, 12}, {19, 12});
    };
    t["edit"] = [](QPainter &p, bool filled) {
        shape(p, polygon({{4, 20}, {4.5, 16}, {15.5, 5}, {19, 8.5}, {8, 19.5}}), filled);
        // Both ends sit on the long edges, where x + y is 20.5 and 27.5, so the cut crosses the
        // full width.
        punched(p, filled, [&] { line(p, {13.3, 7.2}, {16.8, 10.7}); });
    };
    t["save"] = [](QPainter &p, bool filled) {
        shape(p, polygon({{3.5, 3.5}, {16.5, 3.5}, {20.5, 7.5}, {20.5, 20.5}, {3.5, 20.5}}), filled);
        punched(p, filled, [&] {
            if (filled) {
                p.setPen(Qt::NoPen);
                p.drawRect(QRectF(7, 5.5, 8, 3));
                disc(p, {12, 14.5}, 2.8);
            } else {
                stroke(p, polyline({{7, 3.5}, {7, 8}, {15, 8}, {15, 3.5}}));
                ring(p, {12, 14.5}, 2.5);
            }
        });
    };
    t["share"] = [](QPainter &p, bool filled) {
        const QPointF nodes[] = {{18, 5}, {6, 12}, {18, 19}};
        line(p, nodes[1], nodes[0]);
        line(p, nodes[1], nodes[2]);
        for (const QPointF &node : nodes) {
            if (filled) {
                disc(p, node, 3);
            } else {
                // Erases the ends of the links inside the node, so that they stop at the ring
                // instead of showing through it.
                punched(p, true, [&] { disc(p, node, 2.5); });
                ring(p, node, 2.5);
            }
        }
    };
    t["refresh"] = [](QPainter &p, bool) { circularArrow(p, 270); };
    t["replay"] = [](QPainter &p, bool) { circularArrow(p, -270); };
    t["filter_alt"] = [](QPainter &p, bool filled) {
        shape(p, polygon({{3, 4}, {21, 4}, {14, 12.5}, {14, 20}, {10, 18}, {10, 12.5}}), filled);
    };
    t["timelapse"] = [](QPainter &p, bool filled) {
        ring(p, {12, 12}, 9);
        QPainterPath wedge;
        wedge.moveTo(12, 12);
        wedge.lineTo(12, 6.5);
        // The arc starts at (12, 6.5), where the line ended, and sweeps a third of the circle
        // clockwise.
        wedge.arcTo(QRectF(6.5, 6.5, 11, 11), 90, -120);
        wedge.closeSubpath();
        shape(p, wedge, filled);
    };
    t["filter_tilt_shift"] = [](QPainter &p, bool filled) {
        const QRectF circle(3, 3, 18, 18);
        for (int quarter = 0; quarter < 4; ++quarter) {
            QPainterPath arc;
            // Centres each 56 degree arc on an axis: the first runs from -28 to 28 and the next
            // starts at 62, which leaves gaps of 34 degrees on the diagonals.
            arc.arcMoveTo(circle, quarter * 90 - 28);
            arc.arcTo(circle, quarter * 90 - 28, 56);
            stroke(p, arc);
        }
        if (filled)
            disc(p, {12, 12}, 3.2);
        else
            ring(p, {12, 12}, 2.6);
    };
    t["change_history"] = [](QPainter &p, bool filled) {
        const QPainterPath outer = polygon({{12, 3}, {21.5, 20}, {2.5, 20}});
        if (filled)
            shape(p, outer.subtracted(polygon({{12, 8.5}, {16.7, 17}, {7.3, 17}})), true);
        else
            shape(p, outer, false);
    };
    t["print"] = [](QPainter &p, bool filled) {
        stroke(p, polyline({{7, 8}, {7, 3.5}, {17, 3.5}, {17, 8}}));
        shape(p, roundedRect({2.5, 8, 19, 9.5}, 2), filled);
        // Cleared in both forms, and before the sheet is drawn, to leave a margin of 1.2 beside
        // and above it: the hole starts at x = 5.8, the sheet at 7.
        punched(p, true, [&] {
            p.setPen(Qt::NoPen);
            p.drawRect(QRectF(5.8, 12.8, 12.4, 9));
        });
        shape(p, roundedRect({7, 14, 10, 6.5}, 0.5), false);
        punched(p, filled, [&] { disc(p, {17.8, 11}, 1.1); });
    };
    t["payments"] = [](QPainter &p, bool filled) {
        shape(p, roundedRect({2, 5, 16.5, 10.5}, 1.5), filled);
        punched(p, filled, [&] {
            if (filled)
                disc(p, {10.25, 10.25}, 2.7);
            else
                ring(p, {10.25, 10.25}, 2.4);
        });
        stroke(p, polyline({{5.5, 19}, {22, 19}, {22, 9}}));
    };
    t["screen_rotation"] = [](QPainter &p, bool filled) {
        p.save();
        // Moving the origin first makes the rectangle turn about the icon's centre; the arcs below
        // need the restored grid coordinates.
        p.translate(12, 12);
        p.rotate(45);
        shape(p, roundedRect({-3.8, -8, 7.6, 16}, 1.5), filled);
        p.restore();
        const QRectF circle(1.5, 1.5, 21, 21);
        for (const double start : {105.0, 285.0}) {
            QPainterPath arc;
            arc.arcMoveTo(circle, start);
            arc.arcTo(circle, start, 60);
            stroke(p, arc);
        }
    };
    t["construction"] = [](QPainter &p, bool filled) {
        hammer(p, filled);
        QPainterPath head;
        head.addEllipse(QPointF(6, 6), 3.8, 3.8);
        // The subtracted strip opens the head towards the upper left, opposite the handle.
        shape(p, head.subtracted(polygon({{1, 3.5}, {3.5, 1}, {7.2, 4.7}, {4.7, 7.2}})), filled);
        thickLine(p, {8.5, 8.5}, {19.5, 19.5}, 2.4);
    };
    t["handyman"] = [](QPainter &p, bool filled) {
        hammer(p, filled);
        line(p, {5, 5}, {14.5, 14.5});
        p.save();
        QPen grip = p.pen();
        grip.setWidthF(filled ? 4.5 : 2);
        p.setPen(grip);
        if (filled) {
            p.drawLine(QPointF(15.5, 15.5), QPointF(19.5, 19.5));
        } else {
            p.translate(17.5, 17.5);
            p.rotate(45);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(-1.8, -3.8, 3.6, 7.6), 1.5, 1.5);
        }
        p.restore();
    };
}

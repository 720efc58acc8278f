/*
 * Draws icons by name as vector shapes on a 24 by 24 grid and wraps them as QIcons or a small
 * widget. Small helpers build and paint paths, and a table built on first use maps base names to
 * drawing functions. Painting strips a style suffix from the name, looks up the drawing, runs it
 * on a transparent image at twice the requested size, then scales that image into the target box.
 * The icon engine and the widget both end in this one painting function, choosing their colour
 * just before the call. Drawings rely on it for the scaled painter, the round pen, the matching
 * brush and a layer that can be erased.
 */
#include "widgets/icons/stock_icons.h"

#include "theme/ui/scheme_of.h"
#include "widgets/icons/coaching_icons.h"
#include "widgets/icons/help_icons.h"
#include "widgets/icons/home_icons.h"
#include "widgets/icons/icon_paint.h"
#include "widgets/icons/tool_icons.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace stockpaint {

// The painter comes scaled to the 24 grid, pen (2 wide, round) and brush in the icon
// colour; `filled` is false for the outlined form.
using Drawing = std::function<void(QPainter &, bool filled)>;

// Filling drops the pen because a 2 wide outline would push the edge out by 1 unit. Outlining
// therefore reaches 1 unit beyond the path, which is why several drawings use smaller figures for
// their outlined form. Both changes are undone before returning, so the caller keeps its pen and
// brush.
void shape(QPainter &p, const QPainterPath &path, bool filled)
{
    p.save();
    if (!filled)
        p.setBrush(Qt::NoBrush);
    else
        p.setPen(Qt::NoPen);
    p.drawPath(path);
    p.restore();
}

// Uses whatever pen and composition mode the caller has set, so the same call draws ink or erases
// a slit. With the usual round pen, the caps add 1 unit past both end points.
void line(QPainter &p, QPointF a, QPointF b)
{
    p.drawLine(a, b);
}

// The brush has to be switched off here: drawPath fills open paths too, as if they were closed, so
// a tick or an arrow head would come out as a solid shape.
void stroke(QPainter &p, const QPainterPath &path)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

// The pen is off, so the edge lies exactly at r. A ring with the same r reaches r + 1 under the 2
// wide pen.
void disc(QPainter &p, QPointF c, double r)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r, r);
    p.restore();
}

// The line is centred on r: with the usual pen, r = 9 covers the band from 8 to 10, the same outer
// edge as a disc of radius 10.
void ring(QPainter &p, QPointF c, double r)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    p.restore();
}

// The first point has to be a move, since a path that begins with lineTo starts from (0, 0) and
// would gain a stray line from the corner. An empty list gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    return path;
}

// Closing adds the edge from the last point back to the first, so callers don't repeat the first
// point, and the outlined form gets a proper join there instead of two caps.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path = polyline(points);
    path.closeSubpath();
    return path;
}

// Places ten vertices 36 degrees apart, alternating between the outer and inner radius. The angle
// starts at -90 degrees, which is straight up because y grows downwards. For centre (12, 12.5) and
// radii 10 and 4.2, the first point is (12, 2.5) and the second about (14.47, 9.10).
QPainterPath star(QPointF c, double outer, double inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// One closed contour that starts and ends at the tip (12, 2.5). The curves run down the right
// side, round the base at y = 21.5, up the left side to (8.5, 8), then dip to (11, 12.5) to form
// the notch before returning to the tip.
QPainterPath flame()
{
    QPainterPath path;
    path.moveTo(12, 2.5);
    path.cubicTo(13, 6.5, 19, 9, 19, 14.5);
    path.cubicTo(19, 18.5, 15.8, 21.5, 12, 21.5);
    path.cubicTo(8.2, 21.5, 5, 18.5, 5, 14.5);
    path.cubicTo(5, 11.5, 7, 9.5, 8.5, 8);
    path.cubicTo(8.5, 10.5, 9.5, 12, 11, 12.5);
    path.cubicTo(10, 9, 11, 5, 12, 2.5);
    path.closeSubpath();
    return path;
}

// `half` is half the width of the base: tree(8, 3, 16, 5.5) has its tip at (8, 3) and its base
// from x = 2.5 to 13.5. The trunk is left to the caller.
QPainterPath tree(double x, double top, double bottom, double half)
{
    return polygon({{x, top}, {x + half, bottom}, {x - half, bottom}});
}

QPainterPath roundedRect(QRectF rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace stockpaint

using namespace stockpaint;

namespace {

// A disc (or ring) with a bar from barTop to barBottom and a dot at dotY: "i" and "!".
void circleMark(QPainter &p, bool filled, double barTop, double barBottom, double dotY)
{
    // The filled form subtracts the mark from the disc as a path, so it needs no erasing mode. The
    // bar and the dot share one path with the default odd-even fill and must not overlap. For the
    // outlined bar the ends move in by 0.5 and the round caps add 1 back: 10.5 to 17 becomes a
    // line from 11 to 16.5 that shows from 10 to 17.5.
    if (filled) {
        QPainterPath mark;
        mark.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath cut;
        cut.addRect(11, barTop, 2, barBottom - barTop);
        cut.addEllipse(QPointF(12, dotY), 1.3, 1.3);
        shape(p, mark.subtracted(cut), true);
    } else {
        ring(p, {12, 12}, 9);
        line(p, {12, barTop + 0.5}, {12, barBottom - 0.5});
        disc(p, {12, dotY}, 1.3);
    }
}

// The table is a function-local static, built once on the first call and not changed afterwards,
// so references and iterators into it stay valid. Keys must be base names: a key that ended in one
// of the suffixes of splitName could not be found, because the lookup strips them first.
const QHash<QString, Drawing> &drawings()
{
    static const QHash<QString, Drawing> table = [] {
        QHash<QString, Drawing> t;
        t["center_focus_strong"] = [](QPainter &p, bool filled) {
            QPainterPath corners;
            // dx and dy point inwards from the corner. The entry (20, 4, -1, 1) draws from (20, 8)
            // to (20, 4) to (16, 4). The first element spells out its tuple type so that the type
            // of the whole list can be deduced.
            for (auto [x, y, dx, dy] : {std::tuple{4.0, 4.0, 1.0, 1.0}, {20.0, 4.0, -1.0, 1.0}, {4.0, 20.0, 1.0, -1.0},
                                        {20.0, 20.0, -1.0, -1.0}}) {
                corners.moveTo(x, y + 4 * dy);
                corners.lineTo(x, y);
                corners.lineTo(x + 4 * dx, y);
            }
            stroke(p, corners);
            if (filled)
                disc(p, {12, 12}, 4);
            else
                ring(p, {12, 12}, 3.5);
        };
        t["linear_scale"] = [](QPainter &p, bool) {
            line(p, {5, 12}, {19, 12});
            for (double x : {4.5, 12.0, 19.5})
                disc(p, {x, 12}, 2.6);
        };
        t["camera"] = [](QPainter &p, bool filled) {
            ring(p, {12, 12}, 9);
            // Six blades, 60 degrees apart. Each runs from radius 3.5 to the ring at radius 9,
            // with its outer end turned 0.9 radians further, which gives the slant. The first goes
            // from (15.5, 12) to about (17.6, 19.0).
            for (int i = 0; i < 6; ++i) {
                const double a = i * M_PI / 3;
                line(p, {12 + 3.5 * std::cos(a), 12 + 3.5 * std::sin(a)},
                     {12 + 9 * std::cos(a + 0.9), 12 + 9 * std::sin(a + 0.9)});
            }
            if (filled)
                disc(p, {12, 12}, 3.5);
        };
        t["flag"] = [](QPainter &p, bool filled) {
            QPainterPath pole;
            pole.addRect(5, 3, 2, 18);
            shape(p, pole, true);
            QPainterPath pennant;
            pennant.moveTo(7, 4);
            pennant.lineTo(19, 4);
            pennant.lineTo(16, 8.5);
            pennant.lineTo(19, 13);
            pennant.lineTo(7, 13);
            pennant.closeSubpath();
            shape(p, pennant, filled);
        };
        t["camera_alt"] = [](QPainter &p, bool filled) {
            QPainterPath body = roundedRect({2.5, 6.5, 19, 14}, 2);
            body.addRect(8, 4, 8, 2.5);
            shape(p, body, filled);
            p.save();
            // In the filled form the lens is erased from the body: the clear mode makes the
            // covered pixels transparent, so the pen's colour has no effect. In the outlined form
            // the same ring is drawn in the icon colour.
            if (filled) {
                p.setPen(QPen(Qt::white, 2));
                p.setCompositionMode(QPainter::CompositionMode_Clear);
            }
            ring(p, {12, 13.5}, 3.8);
            p.restore();
        };
        t["build"] = [](QPainter &p, bool filled) {
            QPainterPath path;
            path.moveTo(14, 3);
            // Qt measures arc angles in degrees, counterclockwise from three o'clock, so a
            // negative sweep runs clockwise. This one starts at the upper left of the circle (135
            // degrees), passes over the top and the right, and ends at the lower left. arcTo first
            // joins the current point to the arc's start with a line.
            path.arcTo(QRectF(13, 3, 8, 8), 180 - 45, -270);
            path.lineTo(18, 7.5);
            path.lineTo(16.5, 6);
            path.closeSubpath();
            QPainterPath handle = polygon({{13.5, 8.8}, {15.2, 10.5}, {5.8, 19.9}, {4.1, 18.2}});
            shape(p, path, filled);
            shape(p, handle, true);
            QPainterPath head;
            head.addEllipse(QPointF(16.5, 7.5), 5, 5);
            QPainterPath notch = polygon({{17, 2}, {22, 7}, {18.5, 9}, {15, 5.5}});
            shape(p, head.subtracted(notch), filled);
        };
        t["inventory_2"] = [](QPainter &p, bool filled) {
            shape(p, roundedRect({3, 4, 18, 5}, 1), filled);
            shape(p, roundedRect({4.5, 9, 15, 11}, 1), filled);
            p.save();
            // The slot is cut out of the filled box but drawn in ink on the outlined one. The
            // surrounding save and restore keep the clear mode from reaching later drawing.
            if (filled)
                p.setCompositionMode(QPainter::CompositionMode_Clear);
            line(p, {9.5, 13}, {14.5, 13});
            p.restore();
        };
        t["shield"] = [](QPainter &p, bool filled) {
            QPainterPath path;
            path.moveTo(12, 2.5);
            path.lineTo(19.5, 5.5);
            path.lineTo(19.5, 11);
            path.cubicTo(19.5, 16, 16.5, 19.8, 12, 21.5);
            path.cubicTo(7.5, 19.8, 4.5, 16, 4.5, 11);
            path.lineTo(4.5, 5.5);
            path.closeSubpath();
            shape(p, path, filled);
        };
        // The handle is stroked in both forms, as a filled one would be a solid block. It ends at
        // y = 7.5, where the body begins.
        t["work"] = [](QPainter &p, bool filled) {
            QPainterPath handle = roundedRect({8.5, 3.5, 7, 4}, 1);
            stroke(p, handle);
            shape(p, roundedRect({3, 7.5, 18, 13}, 2), filled);
        };
        t["cable"] = [](QPainter &p, bool) {
            QPainterPath wire;
            wire.moveTo(7, 7);
            wire.lineTo(7, 17);
            wire.cubicTo(7, 21, 12, 21, 12, 17);
            wire.lineTo(12, 7);
            wire.cubicTo(12, 3, 17, 3, 17, 7);
            wire.lineTo(17, 17);
            stroke(p, wire);
            // Drawn straight with the painter's pen and brush, so the two plugs are solid in both
            // forms. They are centred on the ends of the wire, x = 7 at the top and x = 17 at the
            // bottom.
            p.drawRoundedRect(QRectF(5, 2.5, 4, 4.5), 1, 1);
            p.drawRoundedRect(QRectF(15, 17, 4, 4.5), 1, 1);
        };
        t["extension"] = [](QPainter &p, bool filled) {
            // The knobs overlap the top and right edges of the square, so the pieces are united
            // into one contour. Merely added to the same path, the overlaps would be left unfilled
            // by the odd-even rule, and the outlined form would show the inner edges.
            QPainterPath piece = roundedRect({4, 7, 13, 13}, 1.5);
            QPainterPath knob;
            knob.addEllipse(QPointF(10.5, 5.5), 2.5, 2.5);
            knob.addEllipse(QPointF(18.5, 13.5), 2.5, 2.5);
            shape(p, piece.united(knob), filled);
        };
        t["category"] = [](QPainter &p, bool filled) {
            shape(p, polygon({{12, 2.5}, {17.5, 11}, {6.5, 11}}), filled);
            QPainterPath circle;
            circle.addEllipse(QPointF(17.5, 17.5), 4, 4);
            shape(p, circle, filled);
            shape(p, roundedRect({3, 13.5, 8, 8}, 0.5), filled);
        };
        t["star"] = [](QPainter &p, bool filled) { shape(p, star({12, 12.5}, 10, 4.2), filled); };
        t["forest"] = [](QPainter &p, bool filled) {
            shape(p, tree(8, 3, 16, 5.5), filled);
            shape(p, tree(16, 6, 17, 5), filled);
            line(p, {8, 16}, {8, 21});
            line(p, {16, 17}, {16, 21});
        };
        t["landscape"] = [](QPainter &p, bool filled) {
            shape(p, polygon({{2, 19}, {9, 8}, {14, 15}, {16, 12}, {22, 19}}), filled);
        };
        t["wb_sunny"] = [](QPainter &p, bool filled) {
            if (filled)
                disc(p, {12, 12}, 4.5);
            else
                ring(p, {12, 12}, 4);
            // Eight rays, 45 degrees apart, from radius 7 to 9.5. The round caps stretch them to
            // about 6 and 10.5, which still leaves a gap to the outlined sun, whose edge lies at
            // 5.
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                line(p, {12 + 7 * std::cos(a), 12 + 7 * std::sin(a)}, {12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)});
            }
        };
        // The crescent is one disc minus another that is shifted up and to the right, so the
        // outlined form follows both curves.
        t["nightlight"] = [](QPainter &p, bool filled) {
            QPainterPath moon;
            moon.addEllipse(QPointF(12, 12), 9, 9);
            QPainterPath bite;
            bite.addEllipse(QPointF(17, 9), 7.5, 7.5);
            shape(p, moon.subtracted(bite), filled);
        };
        t["pets"] = [](QPainter &p, bool filled) {
            QPainterPath pad;
            pad.moveTo(12, 12);
            pad.cubicTo(16, 12, 19, 17, 17, 19.5);
            pad.cubicTo(15.5, 21, 13.5, 19.5, 12, 19.5);
            pad.cubicTo(10.5, 19.5, 8.5, 21, 7, 19.5);
            pad.cubicTo(5, 17, 8, 12, 12, 12);
            pad.closeSubpath();
            // The toes join the pad's path as separate subpaths. They have to stay clear of the
            // pad and of one another, because an overlap would become a hole under the odd-even
            // fill.
            for (auto [x, y] : {std::pair{4.5, 10.5}, {9, 6}, {15, 6}, {19.5, 10.5}})
                pad.addEllipse(QPointF(x, y), 2.2, 2.5);
            shape(p, pad, filled);
        };
        t["terrain"] = [](QPainter &p, bool filled) {
            shape(p, polygon({{2, 19}, {7, 11}, {10, 15.5}, {14, 6}, {22, 19}}), filled);
        };
        t["water"] = [](QPainter &p, bool) {
            // Each wave alternates crest, trough and crest around y. With both control points 2.5
            // away, a curve swings three quarters of that, about 1.9 units.
            for (double y : {7.0, 12.0, 17.0}) {
                QPainterPath wave;
                wave.moveTo(3, y);
                wave.cubicTo(5.5, y - 2.5, 7, y - 2.5, 9, y);
                wave.cubicTo(11, y + 2.5, 13, y + 2.5, 15, y);
                wave.cubicTo(17, y - 2.5, 18.5, y - 2.5, 21, y);
                stroke(p, wave);
            }
        };
        t["local_fire_department"] = [](QPainter &p, bool filled) { shape(p, flame(), filled); };
        t["air"] = [](QPainter &p, bool) {
            QPainterPath gusts;
            gusts.moveTo(3, 9);
            gusts.lineTo(15, 9);
            gusts.cubicTo(19, 9, 19, 3.5, 15.5, 4);
            gusts.moveTo(3, 13);
            gusts.lineTo(18, 13);
            gusts.cubicTo(22, 13, 22, 19, 18, 18.5);
            gusts.moveTo(3, 17);
            gusts.lineTo(11, 17);
            stroke(p, gusts);
        };
        t["arrow_back"] = [](QPainter &p, bool) {
            line(p, {5, 12}, {20, 12});
            QPainterPath head;
            head.moveTo(11, 5);
            head.lineTo(4, 12);
            head.lineTo(11, 19);
            stroke(p, head);
        };
        t["arrow_forward"] = [](QPainter &p, bool) {
            line(p, {4, 12}, {19, 12});
            QPainterPath head;
            head.moveTo(13, 5);
            head.lineTo(20, 12);
            head.lineTo(13, 19);
            stroke(p, head);
        };
        // Three subpaths in one stroke: the frame, left open at the upper right, then the arrow
        // head, then its shaft running down to (11, 13).
        t["open_in_new"] = [](QPainter &p, bool) {
            QPainterPath box;
            box.moveTo(11, 4);
            box.lineTo(4, 4);
            box.lineTo(4, 20);
            box.lineTo(20, 20);
            box.lineTo(20, 13);
            box.moveTo(14, 4);
            box.lineTo(20, 4);
            box.lineTo(20, 10);
            box.moveTo(20, 4);
            box.lineTo(11, 13);
            stroke(p, box);
        };
        t["close"] = [](QPainter &p, bool) {
            line(p, {5.5, 5.5}, {18.5, 18.5});
            line(p, {18.5, 5.5}, {5.5, 18.5});
        };
        t["info"] = [](QPainter &p, bool filled) { circleMark(p, filled, 10.5, 17, 7.8); };
        t["error"] = [](QPainter &p, bool filled) { circleMark(p, filled, 6.5, 13.5, 16.5); };
        t["tips_and_updates"] = [](QPainter &p, bool filled) {
            QPainterPath bulb;
            bulb.addEllipse(QPointF(10, 10), 6, 6);
            bulb.addRect(7.5, 14, 5, 4);
            shape(p, bulb, filled);
            line(p, {7.5, 20.5}, {12.5, 20.5});
            shape(p, star({19, 5}, 3, 1.2), true);
        };
        t["brightness_6"] = [](QPainter &p, bool) {
            ring(p, {12, 12}, 8);
            QPainterPath half;
            half.moveTo(12, 4);
            // Starts at the top and sweeps clockwise through the right side to (12, 20). Closing
            // the path adds the straight edge through the centre, so the right half is solid in
            // both forms.
            half.arcTo(QRectF(4, 4, 16, 16), 90, -180);
            half.closeSubpath();
            shape(p, half, true);
        };
        t["place"] = [](QPainter &p, bool filled) {
            QPainterPath pin;
            pin.moveTo(12, 22);
            pin.cubicTo(8, 17, 5, 13.5, 5, 9.5);
            // The arc begins at (5, 9.5), where the curve before it ended, so no joining line
            // appears. It sweeps clockwise over the top to (19, 9.5), where the second curve takes
            // over.
            pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
            pin.cubicTo(19, 13.5, 16, 17, 12, 22);
            pin.closeSubpath();
            QPainterPath hole;
            hole.addEllipse(QPointF(12, 9.5), 2.6, 2.6);
            // Filled, the hole is cut out of the path itself. Outlined, the pin stays whole and
            // the ring below draws the hole with a slightly smaller radius to allow for the pen.
            shape(p, filled ? pin.subtracted(hole) : pin, filled);
            if (!filled)
                ring(p, {12, 9.5}, 2.2);
        };
        t["my_location"] = [](QPainter &p, bool) {
            ring(p, {12, 12}, 7);
            disc(p, {12, 12}, 3.2);
            line(p, {12, 1.5}, {12, 5});
            line(p, {12, 19}, {12, 22.5});
            line(p, {1.5, 12}, {5, 12});
            line(p, {19, 12}, {22.5, 12});
        };
        t["emoji_events"] = [](QPainter &p, bool filled) {
            QPainterPath cup;
            cup.moveTo(7, 3.5);
            cup.lineTo(17, 3.5);
            cup.lineTo(17, 9);
            cup.cubicTo(17, 12, 14.8, 14, 12, 14);
            cup.cubicTo(9.2, 14, 7, 12, 7, 9);
            cup.closeSubpath();
            shape(p, cup, filled);
            // The right handle mirrors the left about x = 12, so x becomes 24 - x: 4 pairs with
            // 20, and 7.3 with 16.7. Change both together.
            QPainterPath handles;
            handles.moveTo(7, 5.5);
            handles.lineTo(4, 5.5);
            handles.cubicTo(4, 9, 5.5, 10, 7.3, 10.5);
            handles.moveTo(17, 5.5);
            handles.lineTo(20, 5.5);
            handles.cubicTo(20, 9, 18.5, 10, 16.7, 10.5);
            stroke(p, handles);
            line(p, {12, 14}, {12, 17.5});
            shape(p, roundedRect({7.5, 17.5, 9, 3.5}, 0.8), filled);
        };
        t["timer"] = [](QPainter &p, bool filled) {
            QPainterPath face;
            face.addEllipse(QPointF(12, 13.5), 8, 8);
            shape(p, face, filled);
            line(p, {9.5, 2.5}, {14.5, 2.5});
            line(p, {18.2, 6.8}, {19.6, 5.4});
            // The hand is drawn after the face because in the filled form it erases part of it; in
            // the other order the face would cover the cut.
            p.save();
            if (filled)
                p.setCompositionMode(QPainter::CompositionMode_Clear);
            line(p, {12, 13.5}, {12, 9});
            p.restore();
        };
        t["speed"] = [](QPainter &p, bool filled) {
            // A gauge: the dial's arc with its needle leaning towards the high end.
            QPainterPath dial;
            // arcMoveTo starts the path on the arc; without it arcTo would draw a line from (0, 0)
            // first. The sweep runs clockwise from 200 degrees, a little below the left end, over
            // the top to -20 degrees, a little below the right end.
            dial.arcMoveTo(QRectF(3, 4, 18, 18), 200);
            dial.arcTo(QRectF(3, 4, 18, 18), 200, -220);
            stroke(p, dial);
            line(p, {12, 13}, {16.5, 8.5});
            if (filled)
                disc(p, {12, 13}, 2);
            else
                ring(p, {12, 13}, 1.6);
        };
        t["mic"] = [](QPainter &p, bool filled) {
            // The capsule keeps the same outer edge in both forms.
            if (filled)
                shape(p, roundedRect({8.5, 2, 7, 12.5}, 3.5), true);
            else
                shape(p, roundedRect({9.5, 3, 5, 10.5}, 2.5), false);
            QPainterPath cradle;
            cradle.moveTo(5.5, 10);
            // Counterclockwise from 180 degrees, the arc goes down and round the bottom, from
            // (5.5, 11) to (18.5, 11). Its lowest point is y = 17.5, where the stand begins.
            cradle.arcTo(QRectF(5.5, 4.5, 13, 13), 180, 180);
            cradle.lineTo(18.5, 10);
            stroke(p, cradle);
            line(p, {12, 17.5}, {12, 21});
            line(p, {8.5, 21}, {15.5, 21});
        };
        // The two squares differ by half the pen on every side: the outlined one begins at 6.5 and
        // its line reaches out to 5.5, the edge of the filled one.
        t["stop"] = [](QPainter &p, bool filled) {
            if (filled)
                shape(p, roundedRect({5.5, 5.5, 13, 13}, 1.5), true);
            else
                shape(p, roundedRect({6.5, 6.5, 11, 11}, 1), false);
        };
        t["accessibility_new"] = [](QPainter &p, bool filled) {
            if (filled)
                disc(p, {12, 4.5}, 2.3);
            else
                ring(p, {12, 4.5}, 1.9);
            QPainterPath figure;
            figure.moveTo(4, 6.5);
            figure.lineTo(9, 9);
            figure.lineTo(15, 9);
            figure.lineTo(20, 6.5);
            figure.moveTo(10, 9);
            figure.lineTo(10, 21);
            figure.moveTo(14, 9);
            figure.lineTo(14, 21);
            figure.moveTo(10, 14.5);
            figure.lineTo(14, 14.5);
            stroke(p, figure);
        };
        t["timeline"] = [](QPainter &p, bool filled) {
            QPainterPath path;
            path.moveTo(3.5, 17);
            path.lineTo(9, 11);
            path.lineTo(14, 14.5);
            path.lineTo(20.5, 6.5);
            stroke(p, path);
            // These are the corner points of the line above, written out a second time. Moving a
            // bend means changing it in both places, or its dot leaves the line.
            for (QPointF point : {QPointF(3.5, 17), QPointF(9, 11), QPointF(14, 14.5), QPointF(20.5, 6.5)}) {
                if (filled)
                    disc(p, point, 2.2);
                else
                    ring(p, point, 1.8);
            }
        };
        t["checklist"] = [](QPainter &p, bool) {
            for (double y : {7.0, 16.0}) {
                QPainterPath tick;
                tick.moveTo(2.5, y);
                tick.lineTo(4.5, y + 2);
                tick.lineTo(8.5, y - 2);
                stroke(p, tick);
                line(p, {12, y}, {21, y});
            }
        };
        // The form is ignored: the frame is outlined and the hills are solid either way.
        t["image"] = [](QPainter &p, bool) {
            shape(p, roundedRect({3, 3, 18, 18}, 2), false);
            shape(p, polygon({{6, 17}, {10, 12}, {13, 15}, {15, 13}, {18, 17}}), true);
        };
        t["broken_image"] = [](QPainter &p, bool) {
            QPainterPath path;
            path.moveTo(3, 12);
            path.lineTo(3, 3);
            path.lineTo(21, 3);
            path.lineTo(21, 11);
            path.lineTo(17, 14);
            path.lineTo(13, 11);
            path.lineTo(9, 14);
            // Returns to the start by hand, because the closeSubpath at the end closes the lower
            // piece alone.
            path.lineTo(3, 12);
            path.moveTo(3, 16);
            path.lineTo(9, 18);
            path.lineTo(13, 15);
            path.lineTo(17, 18);
            path.lineTo(21, 15);
            path.lineTo(21, 21);
            path.lineTo(3, 21);
            path.closeSubpath();
            stroke(p, path);
        };
        t["check"] = [](QPainter &p, bool) {
            QPainterPath tick;
            tick.moveTo(4.5, 12.5);
            tick.lineTo(9.5, 17.5);
            tick.lineTo(19.5, 7);
            p.save();
            // A slightly heavier pen than the usual 2 units, in the colour already set. Cap and
            // join have to be named again, since a newly made QPen defaults to square caps and
            // bevelled joins.
            p.setPen(QPen(p.pen().color(), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            stroke(p, tick);
            p.restore();
        };
        t["delete"] = [](QPainter &p, bool filled) {
            line(p, {4, 6}, {20, 6});
            QPainterPath handle;
            handle.moveTo(9, 6);
            handle.lineTo(9.5, 3.5);
            handle.lineTo(14.5, 3.5);
            handle.lineTo(15, 6);
            stroke(p, handle);
            shape(p, polygon({{6, 7.5}, {18, 7.5}, {17, 20.5}, {7, 20.5}}), filled);
            p.save();
            // Copying the pen keeps its colour and round caps and changes just the width. The
            // slits are erased from the filled can and drawn in ink on the outlined one.
            QPen slit = p.pen();
            slit.setWidthF(1.6);
            p.setPen(slit);
            if (filled)
                p.setCompositionMode(QPainter::CompositionMode_Clear);
            for (double x : {10.0, 14.0})
                line(p, {x, 10.5}, {x, 17.5});
            p.restore();
        };
        t["movie"] = [](QPainter &p, bool filled) {
            shape(p, roundedRect({3, 9, 18, 11.5}, 1.5), filled);
            QPainterPath board = roundedRect({3, 3.5, 18, 4}, 1);
            stroke(p, board);
            for (double x : {8.0, 13.0, 18.0})
                line(p, {x, 3.8}, {x - 2.2, 7.2});
        };
        t["search"] = [](QPainter &p, bool) {
            ring(p, {10, 10}, 6);
            line(p, {14.5, 14.5}, {20.5, 20.5});
        };
        t["help"] = [](QPainter &p, bool filled) {
            if (filled)
                disc(p, {12, 12}, 10);
            else
                ring(p, {12, 12}, 9);
            // The question mark comes after the disc, since the filled form erases it from there.
            // The dot is erased too, because the clear mode applies to the brush as well as the
            // pen.
            p.save();
            if (filled)
                p.setCompositionMode(QPainter::CompositionMode_Clear);
            QPainterPath hook;
            hook.moveTo(9.2, 9.5);
            hook.cubicTo(9.2, 6, 14.8, 6, 14.8, 9.5);
            hook.cubicTo(14.8, 11.8, 12, 11.8, 12, 14);
            stroke(p, hook);
            disc(p, {12, 17.3}, 1.3);
            p.restore();
        };
        // These run last on the same table, so a helper that assigns a key already set above
        // replaces that drawing.
        addHelpIcons(t);
        addHomeIcons(t);
        addCoachingIcons(t);
        addToolIcons(t);
        return t;
    }();
    return table;
}

// The base name of `name` and whether it asks for the outlined form.
std::pair<QString, bool> splitName(const QString &name)
{
    // At most one suffix is removed. "forest_outlined" gives "forest" and true, while
    // "mic_rounded" gives "mic" and false, the filled form. A name without a listed suffix comes
    // back unchanged as filled.
    for (const char *suffix : {"_outlined", "_outline", "_rounded"}) {
        if (name.endsWith(QLatin1String(suffix))) {
            const QString base = name.chopped(int(qstrlen(suffix)));
            return {base, QLatin1String(suffix) != QLatin1String("_rounded")};
        }
    }
    return {name, false};
}

// Carries the name and the colour choices rather than finished pixels, so a palette or scheme
// change shows the next time the icon is painted. QIcon owns the engine and copies it through
// clone().
class StockIconEngine : public QIconEngine
{
public:
    StockIconEngine(QString name, std::optional<QColor> color, QPalette::ColorRole role,
                    std::optional<QColor> disabledColor = std::nullopt, SchemeRole schemeRole = nullptr)
        : _name(std::move(name)), _color(color), _disabledColor(disabledColor), _role(role), _schemeRole(schemeRole) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // A scheme role wins over a fixed colour, and a fixed colour over the palette role. The
        // Active group is read whatever the window's state, so icons don't dim in an inactive
        // window. Modes other than Disabled share this colour, and the on/off state is ignored.
        QColor color = _schemeRole ? schemeColor(_schemeRole)
                                   : _color.value_or(QGuiApplication::palette().color(QPalette::Active, _role));
        // Disabled, an icon takes the colour of a disabled button's text, whatever it
        // is drawn in otherwise: a faded copy of its own colour can vanish on the
        // disabled fill.
        if (mode == QIcon::Disabled)
            color = _disabledColor.value_or(QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText));
        paintStockIcon(*painter, _name, rect, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined contents, so it must be cleared before the icon is blended
        // onto it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // Every field has to be passed on, or a copied icon would lose part of its colouring. The
    // constructor takes the disabled colour before the scheme role, unlike the order in which the
    // colours are tried.
    QIconEngine *clone() const override
    {
        return new StockIconEngine(_name, _color, _role, _disabledColor, _schemeRole);
    }

private:
    // Kept with its suffix, which is split off during painting.
    QString _name;
    // Empty means that the colour comes from the palette role, unless a scheme role is set.
    std::optional<QColor> _color;
    std::optional<QColor> _disabledColor;
    QPalette::ColorRole _role;
    SchemeRole _schemeRole;
};

} // namespace

// Draws the icon in the largest square that fits the box, centred. The name is resolved on each
// call, and the caller's painter gets its state back.
void paintStockIcon(QPainter &painter, const QString &name, const QRectF &box, const QColor &color)
{
    // An empty or inverted box stops here, before an image without pixels is created.
    const double side = std::min(box.width(), box.height());
    if (side <= 0)
        return;
    const auto [base, outlined] = splitName(name);
    // Icons with holes punch them out of a layer of their own, never out of what lies below.
    QImage layer(QSize(int(std::ceil(side * 2)), int(std::ceil(side * 2))), QImage::Format_ARGB32_Premultiplied);
    // The image's memory starts undefined, and whatever the drawing leaves untouched must stay
    // see-through.
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer is read below. The scale is taken
        // from the rounded-up image size, so the grid fills it exactly: a side of 20 gives 40
        // pixels and a factor of about 1.67, and a side of 10.3 gives 21 pixels.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(layer.width() / 24.0, layer.height() / 24.0);
        p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(color);
        const auto found = drawings().constFind(base);
        // Drawings expect `filled`, the opposite of what splitName reports. An unknown name falls
        // through to a ring in both forms.
        if (found != drawings().constEnd())
            (*found)(p, !outlined);
        else
            ring(p, {12, 12}, 8);
    }
    painter.save();
    // The layer has about twice the box's resolution, so smooth scaling is needed to shrink it
    // without jagged edges. In a 30 by 20 box at (0, 0) the icon lands at x = 5, y = 0 with a side
    // of 20.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(box.x() + (box.width() - side) / 2, box.y() + (box.height() - side) / 2, side, side),
                      layer);
    painter.restore();
}

bool hasStockIcon(const QString &name)
{
    // Goes through the same suffix rule as painting, so a true result means that painting would
    // not fall back to the ring.
    return drawings().contains(splitName(name).first);
}

QStringList stockIconNames()
{
    QStringList names = drawings().keys();
    // QHash returns its keys in no dependable order, so sorting is what makes the list stable.
    names.sort();
    return names;
}

QIcon stockIcon(const QString &name, QPalette::ColorRole role)
{
    return QIcon(new StockIconEngine(name, std::nullopt, role));
}

QIcon stockIcon(const QString &name, SchemeRole role)
{
    // WindowText is the fallback used if the role is null; otherwise the scheme role decides the
    // colour.
    return QIcon(new StockIconEngine(name, std::nullopt, QPalette::WindowText, std::nullopt, role));
}

QIcon stockIcon(const QString &name, const QColor &color)
{
    // No disabled colour is given, so a disabled icon takes the palette's disabled button text
    // instead of `color`.
    return QIcon(new StockIconEngine(name, color, QPalette::WindowText));
}

QIcon stockIcon(const QString &name, const QColor &color, const QColor &disabledColor)
{
    return QIcon(new StockIconEngine(name, color, QPalette::WindowText, disabledColor));
}

StockIconBox::StockIconBox(QString name, int size, IconInk ink, QWidget *parent)
    : QWidget(parent)
    , _name(std::move(name))
    , _ink(ink)
{
    setFixedSize(size, size);
}

// The ink is not applied here; update() just schedules a repaint, and the new ink takes effect
// then.
void StockIconBox::setInk(IconInk ink)
{
    _ink = ink;
    update();
}

void StockIconBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The ink is turned into a colour against this widget at each paint instead of being stored as
    // one.
    paintStockIcon(painter, _name, rect(), _ink.on(this));
}

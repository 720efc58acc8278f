/*
 * Fills the icon table with drawing functions, run later with a painter and the `filled` flag. A
 * drawing paints its main shape first and then its details, which are cleared out of a solid shape
 * where the same colour would hide them. The bell and the calendar frame are shared by two icons
 * each, so a change to either shows in both. Adding a name that the table already holds replaces
 * its drawing.
 */
#include "widgets/icons/home_icons.h"

#include "widgets/icons/icon_paint.h"

#include <QPainter>
#include <QPainterPath>

using namespace stockpaint;

namespace {

// Clears what `draw` paints out of the icon's own layer.
void punch(QPainter &p, const std::function<void()> &draw)
{
    p.save();
    // Clear turns the covered pixels transparent whatever the colour, so the painter must be on a
    // layer of the icon's own; the save and restore keep the mode from reaching later drawing.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    draw();
    p.restore();
}

// The body of the bell without its clapper, which each icon adds as a line below. Closing the path
// draws the rim from (19, 17) back to (5, 17).
QPainterPath bell()
{
    QPainterPath path;
    path.moveTo(5, 17);
    path.lineTo(6.5, 15);
    path.lineTo(6.5, 10.5);
    path.cubicTo(6.5, 7, 9, 4.5, 12, 4.5);
    path.cubicTo(15, 4.5, 17.5, 7, 17.5, 10.5);
    path.lineTo(17.5, 15);
    path.lineTo(19, 17);
    path.closeSubpath();
    return path;
}

// The frame is outlined in both forms, and `filled` only makes the header strip solid, from y 5 to
// 9.5. The body stays empty, which lets a tick be drawn on it without clearing anything.
void calendarFrame(QPainter &p, bool filled)
{
    shape(p, roundedRect({3.5, 5, 17, 15.5}, 2), false);
    // fillRect uses the brush it is given and no pen, so the painter's brush must already hold the
    // icon colour.
    if (filled)
        p.fillRect(QRectF(3.5, 5, 17, 4.5), p.brush());
    else
        line(p, {3.5, 9.5}, {20.5, 9.5});
    line(p, {8, 3}, {8, 6.5});
    line(p, {16, 3}, {16, 6.5});
}

} // namespace

void addHomeIcons(QHash<QString, std::function<void(QPainter &, bool filled)>> &t)
{
    t["check_circle"] = [](QPainter &p, bool filled) {
        if (filled) {
            disc(p, {12, 12}, 10);
            // The tick is cleared with the pen's width, so it shows as a gap in the disc.
            punch(p, [&] {
                QPainterPath tick;
                tick.moveTo(7.5, 12.3);
                tick.lineTo(10.6, 15.3);
                tick.lineTo(16.5, 9);
                stroke(p, tick);
            });
        } else {
            ring(p, {12, 12}, 9);
            QPainterPath tick;
            tick.moveTo(7.5, 12.3);
            tick.lineTo(10.6, 15.3);
            tick.lineTo(16.5, 9);
            stroke(p, tick);
        }
    };
    t["radio_button"] = [](QPainter &p, bool filled) {
        // The ring is there in both forms; `filled` adds the dot in the middle and does not make
        // the circle solid.
        ring(p, {12, 12}, 9);
        if (filled)
            disc(p, {12, 12}, 4.5);
    };
    t["rocket_launch"] = [](QPainter &p, bool filled) {
        QPainterPath body;
        body.moveTo(19.5, 4.5);
        body.cubicTo(14, 4.5, 10, 8.5, 8.5, 13);
        body.lineTo(11, 15.5);
        body.cubicTo(15.5, 14, 19.5, 10, 19.5, 4.5);
        body.closeSubpath();
        shape(p, body, filled);
        shape(p, polygon({{8.5, 13}, {5, 12.5}, {8, 9.5}, {11, 9.5}}), filled);
        shape(p, polygon({{11, 15.5}, {11.5, 19}, {14.5, 16}, {14.5, 13}}), filled);
        line(p, {6.5, 17.5}, {4, 20});
        // The window has to come last: clearing removes only what is already painted, and a solid
        // body drawn afterwards would cover the hole.
        punch(p, [&] { disc(p, {15.2, 8.8}, 1.5); });
    };
    t["house"] = [](QPainter &p, bool filled) {
        // The path walks in round the doorway, from x 14.5 to 9.5 and up to y 14.5, so the door
        // stays open in the solid form without any clearing.
        shape(p, polygon({{4, 11}, {12, 4}, {20, 11}, {20, 20}, {14.5, 20}, {14.5, 14.5}, {9.5, 14.5}, {9.5, 20},
                          {4, 20}}),
              filled);
    };
    t["chevron_left"] = [](QPainter &p, bool) {
        QPainterPath path;
        path.moveTo(14.5, 6);
        path.lineTo(8.5, 12);
        path.lineTo(14.5, 18);
        stroke(p, path);
    };
    t["bell"] = [](QPainter &p, bool filled) {
        shape(p, bell(), filled);
        line(p, {10.5, 19.5}, {13.5, 19.5});
    };
    t["bell_ringing"] = [](QPainter &p, bool filled) {
        shape(p, bell(), filled);
        line(p, {10.5, 19.5}, {13.5, 19.5});
        // The two sound lines mirror each other about x 12: 4.5 with 19.5 and 2.5 with 21.5.
        QPainterPath left;
        left.moveTo(4.5, 4.5);
        left.quadTo(2.5, 7, 2.5, 10);
        stroke(p, left);
        QPainterPath right;
        right.moveTo(19.5, 4.5);
        right.quadTo(21.5, 7, 21.5, 10);
        stroke(p, right);
    };
    // A telephone handset, earpiece at the top left and mouthpiece at the bottom right.
    t["call"] = [](QPainter &p, bool filled) {
        QPainterPath handset;
        handset.moveTo(6.6, 3.5);
        handset.lineTo(9.2, 3.5);
        handset.lineTo(10.4, 8.2);
        handset.lineTo(8.4, 10.2);
        handset.cubicTo(9.5, 12.4, 11.6, 14.5, 13.8, 15.6);
        handset.lineTo(15.8, 13.6);
        handset.lineTo(20.5, 14.8);
        handset.lineTo(20.5, 17.4);
        handset.cubicTo(20.5, 19.2, 19.2, 20.5, 17.4, 20.5);
        handset.cubicTo(10, 20.5, 3.5, 14, 3.5, 6.6);
        // The last curve ends on the starting point, and closing the path there joins the two ends
        // as a corner.
        handset.cubicTo(3.5, 4.8, 4.8, 3.5, 6.6, 3.5);
        handset.closeSubpath();
        shape(p, handset, filled);
    };
    t["calendar"] = [](QPainter &p, bool filled) { calendarFrame(p, filled); };
    t["calendar_check"] = [](QPainter &p, bool filled) {
        calendarFrame(p, filled);
        QPainterPath tick;
        tick.moveTo(8.5, 14.5);
        tick.lineTo(11, 17);
        tick.lineTo(15.5, 12.5);
        stroke(p, tick);
    };
    t["mail"] = [](QPainter &p, bool filled) {
        shape(p, roundedRect({3, 5.5, 18, 13}, 2), filled);
        QPainterPath flap;
        flap.moveTo(3.5, 6.5);
        flap.lineTo(12, 12.5);
        flap.lineTo(20.5, 6.5);
        if (filled)
            punch(p, [&] { stroke(p, flap); });
        else
            stroke(p, flap);
    };
    t["share"] = [](QPainter &p, bool filled) {
        for (const QPointF c : {QPointF(17.5, 5.5), QPointF(6.5, 12), QPointF(17.5, 18.5)}) {
            if (filled)
                disc(p, c, 2.8);
            else
                ring(p, c, 2.5);
        }
        // The links end about 2.64 from the centres of the dots they join. That is just outside
        // the rings of 2.5, which stay empty inside, and within the discs of 2.8, which they
        // touch.
        line(p, {8.8, 10.7}, {15.2, 6.8});
        line(p, {8.8, 13.3}, {15.2, 17.2});
    };
    t["refresh"] = [](QPainter &p, bool) {
        QPainterPath arc;
        // Starts at 60 degrees and runs counter-clockwise for 290, ending at 350. The gap of 70
        // degrees is at the right, and the solid arrow head sits over the starting point, near
        // (15.5, 5.9).
        arc.arcMoveTo(QRectF(5, 5, 14, 14), 60);
        arc.arcTo(QRectF(5, 5, 14, 14), 60, 290);
        stroke(p, arc);
        shape(p, polygon({{14.5, 3}, {20, 5.5}, {15.5, 9.5}}), true);
    };
    t["storefront"] = [](QPainter &p, bool filled) {
        shape(p, polygon({{3.5, 9}, {5, 4}, {19, 4}, {20.5, 9}}), filled);
        // Only the awning takes `filled`; the wall stays an outline so that the door lines inside
        // it remain visible.
        shape(p, roundedRect({5, 11, 14, 9.5}, 1), false);
        line(p, {10, 20.5}, {10, 15});
        line(p, {14, 20.5}, {14, 15});
        line(p, {10, 15}, {14, 15});
    };
    t["celebration"] = [](QPainter &p, bool filled) {
        shape(p, polygon({{3, 21}, {8, 8}, {16, 16}}), filled);
        line(p, {14, 4}, {13, 7.5});
        line(p, {20, 10}, {16.5, 11});
        line(p, {17.5, 5}, {15, 8.5});
        disc(p, {20, 4}, 1);
        disc(p, {11, 3}, 1);
    };
    // The coaching icons use this name too. If both sets go into one table, the set added last
    // supplies the drawing.
    t["person_add"] = [](QPainter &p, bool filled) {
        if (filled)
            disc(p, {10, 8}, 3.8);
        else
            ring(p, {10, 8}, 3.5);
        QPainterPath body;
        body.moveTo(3, 20);
        body.cubicTo(3, 15, 17, 15, 17, 20);
        body.closeSubpath();
        shape(p, body, filled);
        line(p, {19.5, 7}, {19.5, 13});
        line(p, {16.5, 10}, {22.5, 10});
    };
    t["how_to_reg"] = [](QPainter &p, bool filled) {
        shape(p, roundedRect({4.5, 3.5, 15, 17}, 2), filled);
        // The same three lines either way: gaps in the solid card, or strokes on the outlined one.
        // Keep the two copies alike.
        if (filled)
            punch(p, [&] {
                line(p, {8, 8}, {16, 8});
                line(p, {8, 12}, {16, 12});
                line(p, {8, 16}, {12.5, 16});
            });
        else {
            line(p, {8, 8}, {16, 8});
            line(p, {8, 12}, {16, 12});
            line(p, {8, 16}, {12.5, 16});
        }
    };
}

/*
 * Fills the icon table with drawing functions, each keyed by icon name and run later with a
 * painter and the `filled` flag. The lambdas capture nothing, so they can outlive the call that
 * adds them. Assigning through `[]` replaces an entry that already has the name. Where the flag is
 * unnamed, both forms are drawn alike.
 */
#include "widgets/icons/coaching_icons.h"

#include "widgets/icons/icon_paint.h"

#include <QPainter>

using namespace stockpaint;

namespace {

// A speech bubble with its tail at the lower left.
QPainterPath bubble(QRectF box)
{
    // The tail is an open subpath of its own with its tip 3.5 below the box. A box ending at y 17
    // puts the tip at 20.5, so a box must leave that room on the 24 grid.
    QPainterPath path = roundedRect(box, 2.5);
    path.moveTo(box.left() + 2, box.bottom() - 0.5);
    path.lineTo(box.left() + 1, box.bottom() + 3.5);
    path.lineTo(box.left() + 6, box.bottom() - 0.5);
    return path;
}

// Head and shoulders, all measured from the centre of the head. With the head at (12, 7.5) and
// scale 1, the shoulders run from x 5 to 19, peak at y 15 and end at y 19.5.
void person(QPainter &p, QPointF head, double scale, bool filled)
{
    if (filled)
        disc(p, head, 3.5 * scale);
    else
        ring(p, head, 3.2 * scale);
    QPainterPath body;
    body.moveTo(head.x() - 7 * scale, head.y() + 12 * scale);
    body.cubicTo(head.x() - 7 * scale, head.y() + 6 * scale, head.x() + 7 * scale, head.y() + 6 * scale,
                 head.x() + 7 * scale, head.y() + 12 * scale);
    // Only the filled form is closed; the outline stays open under the shoulders.
    if (filled)
        body.closeSubpath();
    filled ? shape(p, body, true) : stroke(p, body);
}

} // namespace

void addCoachingIcons(QHash<QString, std::function<void(QPainter &, bool)>> &t)
{
    t["forum"] = [](QPainter &p, bool filled) {
        shape(p, bubble({2.5, 3, 13, 9.5}), filled);
        QPainterPath second;
        second.moveTo(18, 8);
        second.lineTo(21.5, 8);
        second.lineTo(21.5, 19);
        second.lineTo(19.5, 21);
        second.lineTo(17, 17);
        second.lineTo(8, 17);
        second.lineTo(8, 15);
        stroke(p, second);
    };
    t["rate_review"] = [](QPainter &p, bool filled) {
        shape(p, bubble({3, 3, 18, 14}), filled);
        if (!filled) {
            line(p, {7, 8}, {17, 8});
            line(p, {7, 12}, {13, 12});
        }
    };
    t["add_comment"] = [](QPainter &p, bool filled) {
        shape(p, bubble({3, 3, 18, 14}), filled);
        // The inner marks are left out of the filled form, where the same colour would not show on
        // the solid bubble.
        if (!filled) {
            line(p, {12, 6.5}, {12, 13.5});
            line(p, {8.5, 10}, {15.5, 10});
        }
    };
    t["person"] = [](QPainter &p, bool filled) { person(p, {12, 7.5}, 1.0, filled); };
    t["person_add"] = [](QPainter &p, bool filled) {
        person(p, {10, 7.5}, 0.9, filled);
        line(p, {19, 7}, {19, 13});
        line(p, {16, 10}, {22, 10});
    };
    t["supervisor_account"] = [](QPainter &p, bool filled) {
        person(p, {9, 7.5}, 0.85, filled);
        person(p, {17, 9}, 0.65, filled);
    };
    t["link"] = [](QPainter &p, bool) {
        stroke(p, roundedRect({2.5, 8.5, 10, 7}, 3.5));
        stroke(p, roundedRect({11.5, 8.5, 10, 7}, 3.5));
    };
    t["content_copy"] = [](QPainter &p, bool filled) {
        stroke(p, roundedRect({4, 3, 11, 13}, 1.5));
        shape(p, roundedRect({9, 8, 11, 13}, 1.5), filled);
    };
    // A live signal: a dot with two arcs on each side.
    t["sensors"] = [](QPainter &p, bool filled) {
        if (filled)
            disc(p, {12, 12}, 2.5);
        else
            ring(p, {12, 12}, 2.2);
        for (const double r : {5.5, 9.0}) {
            QPainterPath arcs;
            const QRectF box(12 - r, 12 - r, 2 * r, 2 * r);
            // Qt counts angles counter-clockwise from three o'clock, so 135 to 225 is the left
            // side and -45 to 45 the right. Each arcMoveTo lifts the pen; without it a straight
            // line would join the arcs.
            arcs.arcMoveTo(box, 135);
            arcs.arcTo(box, 135, 90);
            arcs.arcMoveTo(box, -45);
            arcs.arcTo(box, -45, 90);
            stroke(p, arcs);
        }
    };
    t["link_off"] = [](QPainter &p, bool) {
        // The loops are 9 wide, not 10 as in "link", so they end at 11.5 and start again at 12.5,
        // leaving a gap where the whole link overlaps.
        stroke(p, roundedRect({2.5, 8.5, 9, 7}, 3.5));
        stroke(p, roundedRect({12.5, 8.5, 9, 7}, 3.5));
        line(p, {4, 4}, {20, 20});
    };
    t["play_arrow"] = [](QPainter &p, bool filled) { shape(p, polygon({{8, 5}, {19, 12}, {8, 19}}), filled); };
    t["send"] = [](QPainter &p, bool filled) {
        shape(p, polygon({{3, 4}, {21, 12}, {3, 20}, {5.5, 12}}), filled);
        if (!filled)
            line(p, {5.5, 12}, {12, 12});
    };
    t["history"] = [](QPainter &p, bool) {
        QPainterPath arc;
        // This is the point at 180 degrees on the arc's box, so no joining line appears. The
        // negative sweep runs clockwise for 300 degrees and leaves the lower left open.
        arc.moveTo(4.5, 12);
        arc.arcTo(QRectF(4.5, 4, 16, 16), 180, -300);
        stroke(p, arc);
        stroke(p, polygon({{2, 9.5}, {4.5, 12.5}, {7, 9.5}}));
        line(p, {12.5, 8}, {12.5, 12.5});
        line(p, {12.5, 12.5}, {15.5, 14.5});
    };
}

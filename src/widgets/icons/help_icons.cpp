/*
 * Fills the icon table with drawing functions that are run later with a painter and the `filled`
 * flag. The usual pattern is a main shape, solid or outlined, followed by its details. On an
 * outline the details are drawn plainly; on a solid shape they would vanish in the same colour, so
 * the same drawing code is passed to the knock-out helper and becomes a hole. That helper must
 * come after the shape it cuts into. Entries with an unnamed flag look the same in both forms.
 */
#include "widgets/icons/help_icons.h"

#include "widgets/icons/icon_paint.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace stockpaint;

namespace {

// Joins the points in order by straight lines. With `close` the last point is joined to the first,
// which a stroked outline needs for its final edge; pass false for open lines such as ticks and
// arrow heads, which would otherwise turn into triangles. An empty list gives an empty path.
QPainterPath poly(std::initializer_list<QPointF> points, bool close = true)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    if (close)
        path.closeSubpath();
    return path;
}

// Draws in white over a filled shape (a hole that shows the colour under the icon's layer).
void knockOut(QPainter &p, const std::function<void()> &draw)
{
    p.save();
    // Clear makes the pixels that `draw` covers transparent, whatever the pen or brush colour. It
    // therefore needs a painter on a layer with an alpha channel that holds only this icon, or it
    // would also erase what lies beneath. The restore below brings the normal mode back for later
    // drawing.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    draw();
    p.restore();
}

} // namespace

void addHelpIcons(QHash<QString, std::function<void(QPainter &, bool)>> &t)
{
    t["school"] = [](QPainter &p, bool filled) {
        shape(p, poly({{1.5, 9}, {12, 3.5}, {22.5, 9}, {12, 14.5}}), filled);
        // The gown is left open at the top, where the cap sits over it. Its curve only pulls
        // towards the control points at y 19 and reaches about 18.4 at its lowest.
        QPainterPath gown;
        gown.moveTo(6, 11.5);
        gown.lineTo(6, 16.5);
        gown.cubicTo(8, 19, 16, 19, 18, 16.5);
        gown.lineTo(18, 11.5);
        stroke(p, gown);
        p.drawLine(QPointF(21, 9.5), QPointF(21, 15));
    };
    t["manage_search"] = [](QPainter &p, bool) {
        p.drawLine(QPointF(2.5, 6), QPointF(9, 6));
        // The middle line is shorter to stay clear of the lens, whose left edge is at 15 - 4.5 =
        // 10.5.
        p.drawLine(QPointF(2.5, 11), QPointF(7, 11));
        p.drawLine(QPointF(2.5, 16), QPointF(9, 16));
        ring(p, {15, 10.5}, 4.5);
        // The handle starts on the rim at 45 degrees: 4.5 * 0.707 is about 3.2, which added to the
        // centre (15, 10.5) gives (18.2, 13.7).
        p.drawLine(QPointF(18.2, 13.7), QPointF(21.5, 17));
    };
    t["menu_book"] = [](QPainter &p, bool filled) {
        QPainterPath left = poly({{12, 6}, {7, 4.5}, {2, 5}, {2, 19}, {7, 18.5}, {12, 20}});
        QPainterPath right = poly({{12, 6}, {17, 4.5}, {22, 5}, {22, 19}, {17, 18.5}, {12, 20}});
        shape(p, left, filled);
        shape(p, right, filled);
        // Both pages share the edge at x 12, so when solid they would merge into one block; the
        // cleared line, as wide as the pen, keeps the spine visible.
        if (filled)
            knockOut(p, [&] { p.drawLine(QPointF(12, 6), QPointF(12, 20)); });
    };
    t["chevron_right"] = [](QPainter &p, bool) { stroke(p, poly({{9, 5.5}, {15.5, 12}, {9, 18.5}}, false)); };
    t["fullscreen"] = [](QPainter &p, bool) {
        // Four open corners, each drawn through its corner point. They are the same bracket
        // mirrored about the centre, so a change to one needs the matching change in the other
        // three.
        stroke(p, poly({{4, 9}, {4, 4}, {9, 4}}, false));
        stroke(p, poly({{15, 4}, {20, 4}, {20, 9}}, false));
        stroke(p, poly({{20, 15}, {20, 20}, {15, 20}}, false));
        stroke(p, poly({{9, 20}, {4, 20}, {4, 15}}, false));
    };
    t["architecture"] = [](QPainter &p, bool) {
        ring(p, {12, 5}, 2);
        p.drawLine(QPointF(11, 7), QPointF(6, 21));
        p.drawLine(QPointF(13, 7), QPointF(18, 21));
        QPainterPath arc;
        arc.moveTo(7.5, 15);
        arc.quadTo(12, 18, 16.5, 15);
        stroke(p, arc);
    };
    t["straighten"] = [](QPainter &p, bool filled) {
        shape(p, roundedRect({2, 7.5, 20, 9}, 1.5), filled);
        const auto ticks = [&] {
            // Ticks hang from the ruler's top edge at 7.5, and every second one is longer: those
            // at 10 and 18 end at 13, the others at 11. Comparing doubles with == works here
            // because x takes its value straight from the same literals.
            for (double x : {6.0, 10.0, 14.0, 18.0})
                p.drawLine(QPointF(x, 7.5), QPointF(x, x == 10.0 || x == 18.0 ? 13 : 11));
        };
        if (filled)
            knockOut(p, ticks);
        else
            ticks();
    };
    t["child_care"] = [](QPainter &p, bool filled) {
        if (filled)
            disc(p, {12, 12.5}, 9.5);
        else
            ring(p, {12, 12.5}, 9);
        // Eyes and smile go through one lambda because clearing works on fills and strokes alike,
        // so both turn into holes on the solid head.
        const auto face = [&] {
            disc(p, {9, 11.5}, 1.2);
            disc(p, {15, 11.5}, 1.2);
            QPainterPath smile;
            smile.moveTo(9, 15.5);
            smile.quadTo(12, 18, 15, 15.5);
            stroke(p, smile);
        };
        if (filled)
            knockOut(p, face);
        else
            face();
        QPainterPath curl;
        curl.moveTo(11, 3.5);
        curl.quadTo(14, 2, 13.5, 5);
        stroke(p, curl);
    };
    t["build_circle"] = [](QPainter &p, bool filled) {
        if (filled)
            disc(p, {12, 12}, 10);
        else
            ring(p, {12, 12}, 9.5);
        const auto wrench = [&] {
            QPainter::RenderHints hints = p.renderHints();
            Q_UNUSED(hints);
            p.drawLine(QPointF(8, 16), QPointF(13.5, 10.5));
            ring(p, {15, 9}, 2.4);
        };
        if (filled)
            knockOut(p, wrench);
        else
            wrench();
    };
    t["tune"] = [](QPainter &p, bool) {
        p.drawLine(QPointF(3, 6), QPointF(21, 6));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.drawLine(QPointF(3, 18), QPointF(21, 18));
        // Each knob is centred on its slider line, 3 wide and 6 high: the one at (15, 6) covers x
        // 13.5 to 16.5 and y 3 to 9. drawRect takes the painter's current pen and brush, so
        // `filled` plays no part.
        for (QPointF c : {QPointF(15, 6), QPointF(8, 12), QPointF(13, 18)}) {
            p.save();
            p.drawRect(QRectF(c.x() - 1.5, c.y() - 3, 3, 6));
            p.restore();
        }
    };
    t["scatter_plot"] = [](QPainter &p, bool filled) {
        for (QPointF c : {QPointF(7, 15), QPointF(11, 8), QPointF(16, 12), QPointF(17, 5.5), QPointF(6.5, 6.5)}) {
            if (filled)
                disc(p, c, 2.6);
            else
                ring(p, c, 2.2);
        }
        // The two axes are plain lines meeting at (3, 21); they are the same in both forms.
        p.drawLine(QPointF(3, 3), QPointF(3, 21));
        p.drawLine(QPointF(3, 21), QPointF(21, 21));
    };
    t["shopping_bag"] = [](QPainter &p, bool filled) {
        shape(p, roundedRect({4, 7.5, 16, 13.5}, 2), filled);
        QPainterPath handle;
        handle.moveTo(8.5, 10);
        handle.lineTo(8.5, 6.5);
        handle.cubicTo(8.5, 2, 15.5, 2, 15.5, 6.5);
        handle.lineTo(15.5, 10);
        p.save();
        if (filled)
            p.setCompositionMode(QPainter::CompositionMode_Source);
        stroke(p, handle);
        p.restore();
    };
    t["settings"] = [](QPainter &p, bool filled) {
        QPainterPath gear;
        // Eight teeth, one every 45 degrees (0.785 rad). Each adds two points on the outer radius
        // 9.5, at 0.22 rad either side of its middle, then one on the inner radius 7. That inner
        // point lies at 0.55, just before the next tooth starts at 0.785 - 0.22 = 0.565, so the
        // line climbs almost straight out to it. For i = 0 the points are about (21.3, 9.9),
        // (21.3, 14.1) and (18, 15.7).
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            const double a0 = a - 0.22, a1 = a + 0.22;
            const QPointF o0(12 + 9.5 * std::cos(a0), 12 + 9.5 * std::sin(a0));
            const QPointF o1(12 + 9.5 * std::cos(a1), 12 + 9.5 * std::sin(a1));
            const QPointF i1(12 + 7 * std::cos(a + 0.55), 12 + 7 * std::sin(a + 0.55));
            // Only the first tooth may move the pen. A moveTo for the others would split the gear
            // into separate pieces.
            if (i == 0)
                gear.moveTo(o0);
            else
                gear.lineTo(o0);
            gear.lineTo(o1);
            gear.lineTo(i1);
        }
        gear.closeSubpath();
        shape(p, gear, filled);
        // The hub is a hole in the solid gear and a circle in the outlined one, both of radius 3.
        if (filled)
            knockOut(p, [&] { disc(p, {12, 12}, 3); });
        else
            ring(p, {12, 12}, 3);
    };
    t["touch_app"] = [](QPainter &p, bool filled) {
        QPainterPath finger;
        finger.moveTo(9, 21);
        finger.lineTo(7, 15);
        finger.lineTo(9, 14);
        finger.lineTo(9, 6);
        finger.cubicTo(9, 4, 12, 4, 12, 6);
        finger.lineTo(12, 11);
        finger.lineTo(17, 12);
        finger.cubicTo(18.5, 12.5, 19, 13.5, 18.7, 15);
        finger.lineTo(17.5, 21);
        finger.closeSubpath();
        shape(p, finger, filled);
        // This local path hides the ring() helper for the rest of the lambda, so ring() cannot be
        // called below it. The curve peaks at about y 3.9, just above the fingertip at 4.5.
        QPainterPath ring;
        ring.moveTo(5.5, 8);
        ring.cubicTo(5, 2.5, 16, 2.5, 15.5, 8);
        stroke(p, ring);
    };
    t["compare_arrows"] = [](QPainter &p, bool) {
        p.drawLine(QPointF(3, 8), QPointF(19, 8));
        // The head's tip at 19.5 lies slightly past the end of its line at 19, so the line does
        // not poke through. The lower arrow is the same one turned half round about the centre.
        stroke(p, poly({{15.5, 4.5}, {19.5, 8}, {15.5, 11.5}}, false));
        p.drawLine(QPointF(5, 16), QPointF(21, 16));
        stroke(p, poly({{8.5, 12.5}, {4.5, 16}, {8.5, 19.5}}, false));
    };
    t["format_list_numbered"] = [](QPainter &p, bool) {
        for (double y : {6.0, 12.0, 18.0})
            p.drawLine(QPointF(9, y), QPointF(21, y));
        QFont f;
        // A pixel size is counted in the painter's own units, so the digits scale with the 24
        // grid; a point size would also depend on the resolution of the device.
        f.setPixelSize(6);
        f.setBold(true);
        p.save();
        p.setFont(f);
        // Each digit is centred in a box 6 high whose middle is the height of its line: 3 to 9 for
        // the line at 6, then 9 to 15 for 12 and 15 to 21 for 18.
        p.drawText(QRectF(2, 3, 5, 6), Qt::AlignCenter, QStringLiteral("1"));
        p.drawText(QRectF(2, 9, 5, 6), Qt::AlignCenter, QStringLiteral("2"));
        p.drawText(QRectF(2, 15, 5, 6), Qt::AlignCenter, QStringLiteral("3"));
        p.restore();
    };
    t["description"] = [](QPainter &p, bool filled) {
        // The slanted edge from (14.5, 2.5) to (19.5, 7.5) cuts off the top right corner of the
        // page.
        shape(p, poly({{5, 2.5}, {14.5, 2.5}, {19.5, 7.5}, {19.5, 21.5}, {5, 21.5}}), filled);
        const auto lines = [&] {
            p.drawLine(QPointF(8.5, 13), QPointF(16, 13));
            p.drawLine(QPointF(8.5, 17), QPointF(16, 17));
        };
        if (filled)
            knockOut(p, lines);
        else
            lines();
    };
    t["gps_fixed"] = [](QPainter &p, bool) {
        ring(p, {12, 12}, 7);
        disc(p, {12, 12}, 2.8);
        // The four hairs stop at the ring instead of crossing it: with radius 7 its edges lie at
        // 12 - 7 = 5 and 12 + 7 = 19.
        p.drawLine(QPointF(12, 1.5), QPointF(12, 5));
        p.drawLine(QPointF(12, 19), QPointF(12, 22.5));
        p.drawLine(QPointF(1.5, 12), QPointF(5, 12));
        p.drawLine(QPointF(19, 12), QPointF(22.5, 12));
    };
    t["sync"] = [](QPainter &p, bool) {
        QPainterPath top;
        // The arc starts at 160 degrees, upper left, and the negative sweep takes it clockwise
        // over the top to 10 degrees. Without arcMoveTo the path would begin with a line from (0,
        // 0).
        top.arcMoveTo(QRectF(4, 4, 16, 16), 160);
        top.arcTo(QRectF(4, 4, 16, 16), 160, -150);
        stroke(p, top);
        stroke(p, poly({{16.5, 9.5}, {19.7, 9.3}, {20.5, 6}}, false));
        QPainterPath bottom;
        // The top half turned by 180 degrees: the start is 160 - 180 = -20, and each point of the
        // arrow head is 24 minus its partner, so (16.5, 9.5) becomes (7.5, 14.5). Change both
        // halves together.
        bottom.arcMoveTo(QRectF(4, 4, 16, 16), -20);
        bottom.arcTo(QRectF(4, 4, 16, 16), -20, -150);
        stroke(p, bottom);
        stroke(p, poly({{7.5, 14.5}, {4.3, 14.7}, {3.5, 18}}, false));
    };
    t["query_stats"] = [](QPainter &p, bool) {
        ring(p, {10, 10}, 6.5);
        p.drawLine(QPointF(14.8, 14.8), QPointF(21, 21));
        stroke(p, poly({{6, 12}, {8.5, 9}, {11, 11}, {14, 7}}, false));
    };
    t["balance"] = [](QPainter &p, bool filled) {
        p.drawLine(QPointF(12, 3), QPointF(12, 20));
        p.drawLine(QPointF(7, 20.5), QPointF(17, 20.5));
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        QPainterPath left;
        left.moveTo(1.5, 13);
        left.lineTo(4, 6.5);
        left.lineTo(6.5, 13);
        // The pan's lower edge starts at angle 0 of its box, which is (6.5, 13), the current
        // point, so no extra line appears. Sweeping -180 passes the bottom at (4, 15.5) and ends
        // at (1.5, 13), where the path began.
        left.arcTo(QRectF(1.5, 10.5, 5, 5), 0, -180);
        QPainterPath right;
        // The left pan moved 16 to the right.
        right.moveTo(17.5, 13);
        right.lineTo(20, 6.5);
        right.lineTo(22.5, 13);
        right.arcTo(QRectF(17.5, 10.5, 5, 5), 0, -180);
        shape(p, left, filled);
        shape(p, right, filled);
    };
    t["fitness_center"] = [](QPainter &p, bool filled) {
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
        // The plates touch the ends of the bar at x 7 and 17, and the right one mirrors the left
        // about x 12.
        for (QRectF r : {QRectF(3.5, 6.5, 3.5, 11), QRectF(17, 6.5, 3.5, 11)})
            shape(p, roundedRect(r, 1), filled);
        p.drawLine(QPointF(1.5, 10), QPointF(1.5, 14));
        p.drawLine(QPointF(22.5, 10), QPointF(22.5, 14));
    };
    t["psychology"] = [](QPainter &p, bool filled) {
        QPainterPath head;
        head.moveTo(8, 21.5);
        head.lineTo(8, 17);
        head.cubicTo(3.5, 15, 3, 9, 5.5, 6);
        head.cubicTo(9, 1.5, 18, 2, 19, 9);
        head.lineTo(21, 13);
        head.lineTo(19, 13);
        head.lineTo(19, 17);
        head.lineTo(15.5, 17);
        head.lineTo(15.5, 21.5);
        shape(p, head, filled);
        const auto gear = [&] {
            ring(p, {12, 9.5}, 2.4);
            // Six short spokes, 60 degrees apart, run from the ring's radius 2.4 out to 3.8; the
            // first goes from (14.4, 9.5) to (15.8, 9.5).
            for (int i = 0; i < 6; ++i) {
                const double a = i * M_PI / 3;
                p.drawLine(QPointF(12 + 2.4 * std::cos(a), 9.5 + 2.4 * std::sin(a)),
                           QPointF(12 + 3.8 * std::cos(a), 9.5 + 3.8 * std::sin(a)));
            }
        };
        if (filled)
            knockOut(p, gear);
        else
            gear();
    };
    t["self_improvement"] = [](QPainter &p, bool) {
        disc(p, {12, 4.5}, 2.3);
        QPainterPath body;
        body.moveTo(12, 7.5);
        body.lineTo(12, 14);
        stroke(p, body);
        stroke(p, poly({{4, 11}, {8, 12.5}, {12, 9.5}, {16, 12.5}, {20, 11}}, false));
        QPainterPath legs;
        legs.moveTo(4, 19);
        legs.cubicTo(8, 15.5, 16, 15.5, 20, 19);
        // Closes the legs by hand with a straight base line.
        legs.lineTo(4, 19);
        stroke(p, legs);
    };
    t["event_note"] = [](QPainter &p, bool filled) {
        shape(p, roundedRect({3, 4.5, 18, 17}, 2), filled);
        // The two binder pins stand outside the knock-out, as their upper part rises above the
        // page's top edge at 4.5 and has to be painted, not cleared.
        p.drawLine(QPointF(7.5, 2.5), QPointF(7.5, 6));
        p.drawLine(QPointF(16.5, 2.5), QPointF(16.5, 6));
        const auto notes = [&] {
            p.drawLine(QPointF(3, 9), QPointF(21, 9));
            p.drawLine(QPointF(7, 13), QPointF(17, 13));
            p.drawLine(QPointF(7, 17), QPointF(13, 17));
        };
        if (filled)
            knockOut(p, notes);
        else
            notes();
    };
    t["list_alt"] = [](QPainter &p, bool filled) {
        shape(p, roundedRect({3, 3, 18, 18}, 2), filled);
        const auto rows = [&] {
            // Each row keeps its dot and its line on the same y, so a row can be moved by changing
            // one number.
            for (double y : {8.0, 12.0, 16.0}) {
                disc(p, {7.5, y}, 1.1);
                p.drawLine(QPointF(10.5, y), QPointF(17, y));
            }
        };
        if (filled)
            knockOut(p, rows);
        else
            rows();
    };
    t["rule"] = [](QPainter &p, bool) {
        stroke(p, poly({{2.5, 8}, {5, 10.5}, {9.5, 5.5}}, false));
        p.drawLine(QPointF(12.5, 8), QPointF(21.5, 8));
        p.drawLine(QPointF(3, 16.5), QPointF(21.5, 16.5));
    };
    t["health_and_safety"] = [](QPainter &p, bool filled) {
        QPainterPath shield;
        shield.moveTo(12, 2.5);
        shield.lineTo(20, 5.5);
        shield.lineTo(20, 11);
        // The right side is drawn downwards and the left side back up with control points mirrored
        // about x 12 (20 and 4, 16.5 and 7.5). Keep the pairs matched or the shield leans.
        shield.cubicTo(20, 16, 16.5, 20, 12, 21.5);
        shield.cubicTo(7.5, 20, 4, 16, 4, 11);
        shield.lineTo(4, 5.5);
        shield.closeSubpath();
        shape(p, shield, filled);
        const auto cross = [&] {
            p.drawLine(QPointF(12, 8), QPointF(12, 16));
            p.drawLine(QPointF(8, 12), QPointF(16, 12));
        };
        if (filled)
            knockOut(p, cross);
        else
            cross();
    };
    t["leaderboard"] = [](QPainter &p, bool filled) {
        // One outline goes round all three columns, which stand 9, 16 and 12 high on the base line
        // at 21.
        shape(p, poly({{2.5, 21}, {2.5, 12}, {8.5, 12}, {8.5, 5}, {15.5, 5}, {15.5, 9}, {21.5, 9}, {21.5, 21}}),
                     filled);
        // The outline alone has no inner edges, so the dividers are added here; each runs from the
        // top of the lower neighbour down to the base.
        if (!filled) {
            p.drawLine(QPointF(8.5, 12), QPointF(8.5, 21));
            p.drawLine(QPointF(15.5, 9), QPointF(15.5, 21));
        }
    };
    t["park"] = [](QPainter &p, bool filled) {
        shape(p, poly({{12, 2}, {18.5, 11}, {16, 11}, {20.5, 17}, {3.5, 17}, {8, 11}, {5.5, 11}}), filled);
        p.drawLine(QPointF(12, 17), QPointF(12, 22));
    };
    t["show_chart"] = [](QPainter &p, bool) {
        stroke(p, poly({{3, 17.5}, {9, 11}, {13, 15}, {21, 6}}, false));
    };
    t["bolt"] = [](QPainter &p, bool filled) {
        shape(p, poly({{13.5, 2}, {5, 13.5}, {11, 13.5}, {10, 22}, {19, 10}, {13, 10}}), filled);
    };
    t["explore"] = [](QPainter &p, bool filled) {
        ring(p, {12, 12}, 9.5);
        shape(p, poly({{16.5, 7.5}, {13.5, 13.5}, {7.5, 16.5}, {10.5, 10.5}}), filled);
        // Half of the needle is solid even in the outlined form, so that its upper right end
        // stands out from the other.
        shape(p, poly({{16.5, 7.5}, {13.5, 13.5}, {10.5, 10.5}}), true);
    };
    t["table_chart"] = [](QPainter &p, bool filled) {
        shape(p, roundedRect({3, 4, 18, 16}, 2), filled);
        const auto grid = [&] {
            p.drawLine(QPointF(3, 9.5), QPointF(21, 9.5));
            p.drawLine(QPointF(3, 14.5), QPointF(21, 14.5));
            // The column lines start at 9.5, below the first row line, so the top row stays
            // undivided as a header.
            p.drawLine(QPointF(9.5, 9.5), QPointF(9.5, 20));
            p.drawLine(QPointF(15, 9.5), QPointF(15, 20));
        };
        if (filled)
            knockOut(p, grid);
        else
            grid();
    };
}

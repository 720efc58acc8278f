/*
 * Turns an ArcherPose into joint positions in figure units, then strokes the archer and the gear
 * from back to front, so later parts cover earlier ones. Pose fields first move hip, neck,
 * shoulders and head, and the hands are worked out from those; bow, string, band, arrow and
 * highlight are then placed from the finished joints. A change to a joint therefore moves whatever
 * hangs on it. Each paint also records the string hand in canvas pixels for the caller.
 */
#include "features/practice/ui/art/archer_figure.h"

#include "features/practice/ui/art/round_strokes.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

ArcherPalette ArcherPalette::dark()
{
    return {QColor(0xE6EEE9), QColor(0x6FD3A6), QColor(0xFFB84D), QColor(0xFFC145), QColor(0x17211C)};
}

ArcherPalette ArcherPalette::light()
{
    return {QColor(0x22303A), QColor(0x2F8F6B), QColor(0xE59B2E), QColor(0xFFC145), QColor(0xF3F7F4)};
}

namespace {

// Multiplies the colour's own alpha instead of replacing it, so fading a half-clear palette colour
// by 0.5 leaves a quarter.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(std::clamp(alpha, 0.0, 1.0) * c.alphaF());
    return c;
}

// A zero-length vector gives (1, 0), which spares the arrow drawing a division by zero when both
// ends meet.
QPointF unit(QPointF v)
{
    const double length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF(1, 0);
}

} // namespace

void ArcherFigure::paint(QPainter &p, QPointF origin, const ArcherPose &pose, double s, const Options &options)
{
    const double w = strokeWidth(s);
    // Figure y grows upwards and canvas y downwards, hence the minus: origin (100, 300) and s =
    // 200 put (0.1, 0.5) at (120, 200).
    const auto pt = [&](QPointF f) { return QPointF(origin.x() + f.x() * s, origin.y() - f.y() * s); };
    const QPen linePen(_palette.line, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Holds at most four points, the size of the fixed array; a longer limb needs a larger array.
    const auto seg = [&](std::initializer_list<QPointF> points) {
        std::array<QPointF, 4> canvas;
        Q_ASSERT(points.size() <= canvas.size());
        std::size_t n = 0;
        for (const QPointF &f : points)
            canvas[n++] = pt(f);
        strokeRound(p, std::span<const QPointF>(canvas.data(), n), _palette.line, w);
    };

    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Skeleton.
    const double c = 0.48 - 0.06 * pose.knee - 0.22 * pose.kneel;
    const QPointF hip(0, c);
    // Upright and with breath at 0, the hip is at 0.48 and the neck at 0.80; a full bend brings
    // the neck down to 0.50 and 0.12 forward.
    const QPointF neck(0.12 * pose.bend, c + 0.32 + 0.005 * pose.breath - 0.3 * pose.bend);
    const double yS = neck.y() - 0.01 + 0.035 * pose.shrug;
    const QPointF shoulderL(neck.x() - 0.1 + pose.squeeze, yS);
    const QPointF shoulderR(neck.x() + 0.1 - pose.squeeze, yS);
    const QPointF head(neck.x() + 0.015 + pose.headX + 0.05 * pose.bend, neck.y() + 0.09 + pose.headY - 0.17 * pose.bend);
    const double headR = 0.062;

    // Arms.
    const double a = 0.05 * pose.armSway;
    const double r = ease(pose.raise);
    // Fed 1.4 times the raise, the string hand runs ahead of the bow arm: at raise 0.5 its input
    // is 0.7.
    const double r2 = ease(1.4 * pose.raise);
    const double d = ease(pose.draw);
    QPointF bowHand = mix({0.17 + a, c},
                          {0.43, yS + 0.005 + 0.004 * pose.shake * std::sin(40 * pose.breath + 1.3) + 0.07 * pose.aimTilt}, r);
    QPointF bowElbow = mix({0.15 + 0.5 * a, c + 0.17}, {0.265, yS - 0.005 + 0.035 * pose.aimTilt}, r);
    const QPointF anchor(head.x() + 0.01, neck.y() + 0.01);
    const QPointF anchorElbow(shoulderL.x() - 0.14, yS + 0.012);
    // The inner blend lifts the hand from the side to the string, the outer one pulls it on to the
    // anchor, so with no draw only the raise counts.
    QPointF stringHand = mix(mix({-0.17 - a, c}, {0.24, yS + 0.004}, r2), anchor, d);
    QPointF stringElbow = mix(mix({-0.15 - 0.5 * a, c + 0.17}, {0.06, yS - 0.03}, r2), anchorElbow, d);
    // Release replaces the blends: the hand starts at the anchor whatever the draw says and ends
    // 0.17 behind it.
    if (pose.release > 0) {
        stringHand = anchor + pose.release * QPointF(-0.17, 0.035);
        stringElbow = anchorElbow + pose.release * QPointF(-0.06, 0.02);
    }
    // Given joints win over raise, draw and release. They must be in place before the string hand
    // is stored and before the bow and arrow are derived from the hands.
    if (pose.arms) {
        stringElbow = pose.arms->leftElbow;
        stringHand = pose.arms->leftHand;
        bowElbow = pose.arms->rightElbow;
        bowHand = pose.arms->rightHand;
    }
    _lastStringHand = pt(stringHand);

    // 1. Legs, spine, shoulders.
    if (pose.kneel <= 0.5) {
        const QPointF footL(-0.115, -0.13 * pose.slope);
        const QPointF footR(0.115, 0.13 * pose.slope);
        // The foot x of 0.115 halved gives 0.0575, the middle of the leg; the extra offset bends
        // both knees towards the target, for the right knee from 0.012 when straight to 0.062 at
        // knee = 1.
        const double k = 0.012 + 0.05 * pose.knee;
        const QPointF kneeL(0.6 * k - 0.0575, (c + footL.y()) / 2);
        const QPointF kneeR(k + 0.0575, (c + footR.y()) / 2);
        seg({{-0.02, c}, kneeL, footL, footL + QPointF(-0.045, 0)});
        seg({{0.02, c}, kneeR, footR, footR + QPointF(0.045, 0)});
    } else {
        seg({{-0.03, c}, {-0.14, 0.03}, {-0.33, 0}});
        seg({{0.03, c}, {0.19, 0.25}, {0.19, 0}, {0.27, 0}});
    }
    seg({hip, neck});
    seg({shoulderL, shoulderR});

    // 2. Head.
    const double hr = headR * s;
    p.setPen(Qt::NoPen);
    // Filling with the background first hides strokes already painted behind the head.
    p.setBrush(_palette.background);
    p.drawEllipse(pt(head), hr, hr);
    p.setPen(linePen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(pt(head), hr, hr);

    // 3. Eye.
    const QPointF eye = pt(head) + QPointF(0.42 * hr, -0.08 * hr);
    if (pose.eyesClosed) {
        const QRectF lid(eye.x() - 0.8 * w, eye.y() - 0.3 * w - 1.3 * w, 1.6 * w, 2.6 * w);
        QPainterPath arc;
        // Qt measures arcs in degrees, counter-clockwise positive. From about -11.5, a sweep of
        // -157 runs through the bottom of the box and gives a lid that curves down.
        const double start = -0.2 * 180 / std::numbers::pi;
        const double sweep = -(std::numbers::pi - 0.4) * 180 / std::numbers::pi;
        arc.arcMoveTo(lid, start);
        arc.arcTo(lid, start, sweep);
        p.strokePath(arc, QPen(_palette.line, 0.55 * w, Qt::SolidLine, Qt::RoundCap));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(_palette.line);
        p.drawEllipse(eye, 0.5 * w, 0.5 * w);
    }

    // 4. Wall.
    if (pose.wall) {
        p.setPen(QPen(withAlpha(_palette.line, 0.55), 2.2 * w, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(pt({-0.265, 0}), pt({-0.265, 1.06}));
    }

    // 5. Arms.
    seg({shoulderR, bowElbow, bowHand});
    seg({shoulderL, stringElbow, stringHand});

    // 6, 7. Bow and string.
    const double tipX = bowHand.x() - 0.075 - 0.045 * pose.draw * (1 - pose.release);
    // The tips sit 0.075 behind the bow hand, 0.12 at full draw, and release gives the bend back:
    // draw 1 with release 0.5 makes 0.0975. The arrow uses this x too, even with no bow.
    const QPointF top(tipX, bowHand.y() + 0.235);
    const QPointF bottom(tipX, bowHand.y() - 0.235);
    if (pose.bow) {
        QPainterPath limb;
        limb.moveTo(pt(top));
        limb.cubicTo(pt({bowHand.x() + 0.095, bowHand.y() + 0.28}), pt({bowHand.x() + 0.095, bowHand.y() - 0.28}), pt(bottom));
        p.strokePath(limb, QPen(_palette.limb, 1.25 * w, Qt::SolidLine, Qt::RoundCap));
        QPainterPath string;
        string.moveTo(pt(top));
        // Between raise 0.3 and 0.5 the string joins the hand only once the draw has begun. After
        // release it swings, and otherwise it runs straight between the tips.
        if (pose.release == 0 && pose.raise > 0.3 && (pose.draw > 0 || pose.raise > 0.5)) {
            string.lineTo(pt(stringHand));
            string.lineTo(pt(bottom));
        } else if (pose.release > 0) {
            const double vibration = 0.035 * std::sin(26 * pose.release) * (1 - pose.release);
            string.quadTo(pt({tipX - vibration, bowHand.y()}), pt(bottom));
        } else {
            string.lineTo(pt(bottom));
        }
        p.strokePath(string, QPen(withAlpha(_palette.line, 0.75), std::max(1.4, 0.4 * w), Qt::SolidLine, Qt::RoundCap));
    }

    // 8. Band.
    if (pose.band)
        strokeRound(p, {pt(bowHand), pt(stringHand)}, _palette.accent, 1.5 * w);

    // 9. Hands.
    p.setPen(Qt::NoPen);
    p.setBrush(_palette.line);
    p.drawEllipse(pt(bowHand), 0.95 * w, 0.95 * w);
    p.drawEllipse(pt(stringHand), 0.95 * w, 0.95 * w);

    // 10. Arrow.
    if (pose.arrow && pose.raise > 0.3) {
        const double y0 = bowHand.y() + 0.004;
        const double tipAtRest = bowHand.x() + 0.085;
        // While held, the tail follows the string hand; after release it jumps to the string's
        // rest position, so the arrow lies level at bow height.
        const double tailAtRest = pose.release <= 0 ? stringHand.x() + 0.012 : tipX;
        QPointF tail;
        QPointF tip;
        double opacity = 1;
        if (pose.flight <= 0) {
            tail = pose.release <= 0 ? QPointF(tailAtRest, stringHand.y()) : QPointF(tailAtRest, y0);
            tip = QPointF(tipAtRest, y0);
        } else {
            const double length = tipAtRest - tailAtRest;
            tail = QPointF(tipX + options.flightSpan * pose.flight, y0);
            tip = tail + QPointF(length, 0);
            opacity = std::clamp(1 - 0.5 * pose.flight, 0.0, 1.0);
        }
        const QPointF tailPx = pt(tail);
        const QPointF tipPx = pt(tip);
        // The direction is taken in pixels after mapping, so head and fletching tilt with an arrow
        // whose tail is higher or lower than its tip.
        const QPointF u = unit(tipPx - tailPx);
        const QPointF n(-u.y(), u.x());
        const QColor shaft = withAlpha(_palette.accent, opacity);
        strokeRound(p, {tailPx, tipPx}, shaft, 0.9 * w);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(_palette.line, opacity));
        p.drawPolygon(QPolygonF({tipPx + 1.8 * w * u, tipPx - 0.4 * w * u + 0.9 * w * n, tipPx - 0.4 * w * u - 0.9 * w * n}));
        for (int k = 0; k < 2; ++k) {
            const QPointF base = tailPx + (1.2 + 1.6 * k) * w * u;
            strokeRound(p, {base - 1.2 * w * u + 1.5 * w * n, base, base - 1.2 * w * u - 1.5 * w * n}, shaft, 0.7 * w);
        }
    }

    // 11. Highlight.
    const double pulse = options.pulse;
    const QColor haloFill = withAlpha(_palette.halo, 0.3 + 0.25 * pulse);
    const QPen ringPen(_palette.halo, 0.7 * w);
    const auto haloAndRing = [&](const QPointF &centre, double rx, double ry) {
        p.setPen(Qt::NoPen);
        p.setBrush(haloFill);
        p.drawEllipse(centre, rx, ry);
        p.setPen(ringPen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, rx, ry);
    };
    const auto circleAt = [&](QPointF f, double radius) { haloAndRing(pt(f), radius * s, radius * s); };
    switch (options.highlight) {
    case BodyRegion::none:
        break;
    case BodyRegion::feet:
        for (const double x : {-0.115, 0.115}) {
            // Repeats the skeleton's foot heights, so a change to 0.13 or 0.115 there has to be
            // made here too.
            const double footY = (x < 0 ? -0.13 : 0.13) * pose.slope;
            haloAndRing(pt({x, footY}) - QPointF(0, 0.6 * w), (0.19 + 0.02 * pulse) * s / 2, 0.07 * s / 2);
        }
        break;
    case BodyRegion::jaw:
        circleAt(head + QPointF(0.012, -0.045), 0.085 + 0.012 * pulse);
        break;
    case BodyRegion::back: {
        const QPointF centre = pt({neck.x(), neck.y() - 0.1});
        p.setPen(Qt::NoPen);
        p.setBrush(haloFill);
        p.drawEllipse(centre, 0.1 * s, 0.11 * s);
        // As pulse goes from 0 to 1 the gap shrinks from 0.075 to 0.05, and the two arrows move in
        // towards the spine.
        const double g = (0.075 - 0.025 * pulse) * s;
        for (const int side : {-1, 1}) {
            const QPointF outer(centre.x() + side * (0.045 * s + g), centre.y());
            const QPointF inner(centre.x() + side * g, centre.y());
            strokeRound(p, {outer, inner}, _palette.line, w);
            strokeRound(p,
                        {QPointF(inner.x() + side * 0.02 * s, inner.y() - 0.016 * s), inner,
                         QPointF(inner.x() + side * 0.02 * s, inner.y() + 0.016 * s)},
                        _palette.line, w);
        }
        break;
    }
    case BodyRegion::shoulders:
        circleAt(shoulderL, 0.06 + 0.01 * pulse);
        circleAt(shoulderR, 0.06 + 0.01 * pulse);
        break;
    case BodyRegion::bowHand:
        circleAt(bowHand, 0.055 + 0.01 * pulse);
        break;
    case BodyRegion::stringHand:
        circleAt(stringHand, 0.055 + 0.01 * pulse);
        break;
    case BodyRegion::elbow:
        circleAt(stringElbow, 0.06 + 0.01 * pulse);
        break;
    }
    p.restore();
}

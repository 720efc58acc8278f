/*
 * Paints one frame of a drill scene from its spec, the scene time and the breathing options.
 * paint() fills the background and picks a scene; each scene lays the ground first, takes heights
 * from it, and puts figure and props on top. Sizes are largely fractions of the canvas width and
 * height, with some strokes and marks in fixed pixels. Motion here comes from sines and remainders
 * of the time, so a frame needs nothing from the one before. Some marks depend on where the
 * figure's string hand ended up, so they follow its paint.
 */
#include "features/practice/ui/art/guided_scene_painter.h"

#include "features/practice/ui/art/round_strokes.h"
#include "widgets/kit/kit_colors.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
const QColor gold(0xFFC145);
const QColor signalRed(0xE5483B);
// From the outer ring to the centre; target() paints them in this order, each smaller disc over
// the last.
const QColor faceColours[5] = {QColor(0xFFFFFF), QColor(0x3A4651), QColor(0x3B8FD9), QColor(0xE5483B), QColor(0xF2C233)};
const QColor straw(0xE7C873);
const QColor strawLine(0xB8964A);

QColor alpha(QColor c, double a)
{
    c.setAlphaF(std::clamp(a, 0.0, 1.0));
    return c;
}

double smooth(double x)
{
    return ease(x);
}

} // namespace

GuidedScenePainter::GuidedScenePainter(bool dark, SceneSpec spec, double time, Options options)
    : _dark(dark), _spec(spec), _time(time), _options(std::move(options)),
      _figure(dark ? ArcherPalette::dark() : ArcherPalette::light()),
      _ground(dark ? QColor(0x263A31) : QColor(0xDDEADF)), _bubble(dark ? QColor(0x2B4038) : QColor(0xE4EDE7))
{
}

bool GuidedScenePainter::shouldRepaint(const GuidedScenePainter &old) const
{
    return _time != old._time || _dark != old._dark || _options.breathPhase != old._options.breathPhase
           || _options.breathProgress != old._options.breathProgress || !(_spec == old._spec);
}

double GuidedScenePainter::pulse(double f) const
{
    return (std::sin(f * _time) + 1) / 2;
}

QPen GuidedScenePainter::stroke(double width, std::optional<QColor> color) const
{
    return QPen(color.value_or(_figure.palette().line), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void GuidedScenePainter::line(QPainter &p, std::initializer_list<QPointF> points, double width,
                              std::optional<QColor> color) const
{
    strokeRound(p, points, color.value_or(_figure.palette().line), width);
}

// With a given phase the breathing scene follows breathProgress alone and ignores the time, so
// repainting it on a timer would show nothing new.
bool GuidedScenePainter::movesWithTime(const SceneSpec &spec, std::optional<int> breathPhase)
{
    return spec.kind != SceneKind::breathe || !breathPhase;
}

void GuidedScenePainter::paint(QPainter &p, QSizeF size)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(QPointF(0, 0), size), _figure.palette().background);
    switch (_spec.kind) {
    case SceneKind::breathe: breathe(p, size); break;
    case SceneKind::clock: clockScene(p, size, _spec.withArcher); break;
    case SceneKind::target: targetScene(p, size, false); break;
    case SceneKind::distance: targetScene(p, size, true); break;
    case SceneKind::wind: windScene(p, size); break;
    case SceneKind::done: doneScene(p, size); break;
    // The remaining kinds share the archer scene, which tells them apart itself; a new kind lands
    // there unless it gets a case.
    default: archerScene(p, size); break;
    }
    p.restore();
}

// Canvas y grows downwards, so an uphill slope has a negative gradient: slope 1 rises 0.2 px per
// px, slope -1 falls 0.12. Downhill starts higher, at 0.78 of the height, which leaves room for
// the fall.
GuidedScenePainter::Ground GuidedScenePainter::groundAt(QSizeF size, double slope) const
{
    const double H = size.height();
    return {slope >= 0 ? 0.9 * H : 0.78 * H, -slope * (slope >= 0 ? 0.2 : 0.12), 0.3 * size.width()};
}

GuidedScenePainter::Ground GuidedScenePainter::drawGround(QPainter &p, QSizeF size, double slope) const
{
    const double W = size.width(), H = size.height();
    const Ground y = groundAt(size, slope);
    QPainterPath ground;
    ground.moveTo(0, y(0));
    ground.lineTo(W, y(W));
    ground.lineTo(W, H);
    ground.lineTo(0, H);
    ground.closeSubpath();
    p.fillPath(ground, _ground);
    line(p, {QPointF(0, y(0)), QPointF(W, y(W))}, 3);
    return y;
}

// The spread grows with the radius and the height of the centre: r = 100 at 200 above the ground
// gives 55 + 24 = 79 to each side. The minimum widths keep the legs visible on small targets.
void GuidedScenePainter::standLegs(QPainter &p, QPointF c, double r, double groundY) const
{
    const double e = 0.55 * r + 0.12 * (groundY - c.y());
    const double legs = std::max(0.12 * r, 3.0);
    line(p, {c + QPointF(0, 0.2 * r), QPointF(c.x() - e, groundY)}, legs);
    line(p, {c + QPointF(0, 0.2 * r), QPointF(c.x() + e, groundY)}, legs);
    const double barY = c.y() + 0.62 * (groundY - c.y());
    line(p, {QPointF(c.x() - 0.62 * e, barY), QPointF(c.x() + 0.62 * e, barY)}, std::max(0.07 * r, 2.0));
}

void GuidedScenePainter::target(QPainter &p, QPointF c, double r, double groundY) const
{
    standLegs(p, c, r, groundY);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        p.setBrush(faceColours[i]);
        p.drawEllipse(c, (1 - 0.2 * i) * r, (1 - 0.2 * i) * r);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(stroke(std::max(0.06 * r, 2.0)));
    p.drawEllipse(c, r, r);
}

void GuidedScenePainter::bale(QPainter &p, QPointF c, double r, double groundY) const
{
    standLegs(p, c, r, groundY);
    const QRectF box(c.x() - 0.85 * r, c.y() - 1.05 * r, 1.7 * r, 2.1 * r);
    p.setPen(Qt::NoPen);
    p.setBrush(straw);
    p.drawRoundedRect(box, 0.18 * r, 0.18 * r);
    // Five lines from -0.6 r to 0.6 r, which overhang the box by 0.1 r at either side.
    for (int i = -2; i <= 2; ++i)
        line(p, {QPointF(c.x() - 0.95 * r, c.y() + 0.3 * r * i), QPointF(c.x() + 0.95 * r, c.y() + 0.3 * r * i)},
             std::max(0.04 * r, 1.5), strawLine);
    p.setBrush(Qt::NoBrush);
    p.setPen(stroke(std::max(0.06 * r, 2.0)));
    p.drawRoundedRect(box, 0.18 * r, 0.18 * r);
}

// q is the point hit. The shaft runs 1.7 s to its left, and the fletches sit 1.7 s and 1.52 s from
// the tip.
void GuidedScenePainter::arrowInTarget(QPainter &p, QPointF q, double s) const
{
    const QColor accent = _figure.palette().accent;
    line(p, {q, q + QPointF(-1.7 * s, 0)}, std::max(0.18 * s, 3.0), accent);
    for (int i = 0; i < 2; ++i) {
        const QPointF b(q.x() - 1.7 * s + 0.18 * s * i, q.y());
        line(p, {QPointF(b.x() - 0.14 * s, q.y() - 0.18 * s), b, QPointF(b.x() - 0.14 * s, q.y() + 0.18 * s)},
             std::max(0.1 * s, 2.0), accent);
    }
}

void GuidedScenePainter::motionArrow(QPainter &p, QPointF from, QPointF to, double bulge, double a) const
{
    // The control point lies bulge above the middle, which lifts the curve itself by half of that.
    const QPointF control = (from + to) / 2 - QPointF(0, bulge);
    QPainterPath curve;
    curve.moveTo(from);
    curve.quadTo(control, to);
    const QPen pen = stroke(5, alpha(signalRed, a));
    p.strokePath(curve, pen);
    // A quadratic curve ends in the direction from control point to end point, so the arrowhead
    // lines up with it.
    QPointF u = to - control;
    const double length = std::hypot(u.x(), u.y());
    u = length > 0 ? u / length : QPointF(1, 0);
    const QPointF n(-u.y(), u.x());
    p.setPen(pen);
    p.drawLine(to, to - 14 * u + 8 * n);
    p.drawLine(to, to - 14 * u - 8 * n);
}

void GuidedScenePainter::questionMark(QPainter &p, QPointF centre, double s) const
{
    const QRectF box(centre.x() - 2 * s, centre.y() - 2 * s, 4 * s, 4 * s);
    QFont font = p.font();
    // Qt accepts only pixel sizes above zero, so a tiny canvas still gets 1.
    font.setPixelSize(std::max(1, int(std::lround(1.5 * s))));
    font.setWeight(QFont::ExtraBold);
    p.setFont(font);
    p.setPen(_figure.palette().line);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
}

void GuidedScenePainter::thinkBubble(QPainter &p, QSizeF size) const
{
    const double W = size.width(), H = size.height();
    const double a = 0.22 * H;
    const QPointF c(0.68 * W, 0.34 * H);
    p.setBrush(_bubble);
    p.setPen(stroke(3));
    p.drawEllipse(c, a, a);
    const double radii[3] = {0.016 * H, 0.024 * H, 0.034 * H};
    p.setPen(stroke(2.4));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF((0.4 + 0.045 * i) * W, (0.18 - 0.03 * i) * H), radii[i], radii[i]);
    const QPointF bulb = c - QPointF(0, 0.1 * a);
    const double glow = pulse(2.6);
    p.setPen(Qt::NoPen);
    p.setBrush(blendedOver(alpha(gold, 0.22 + 0.2 * glow), _bubble)); // the glow lies on the bubble's fill
    p.drawEllipse(bulb, (0.58 + 0.1 * glow) * a, (0.58 + 0.1 * glow) * a);
    p.setBrush(gold);
    p.setPen(stroke(3));
    p.drawEllipse(bulb, 0.34 * a, 0.34 * a);
    line(p, {bulb + QPointF(-0.14 * a, 0.42 * a), bulb + QPointF(0.14 * a, 0.42 * a)}, 3);
    line(p, {bulb + QPointF(-0.1 * a, 0.54 * a), bulb + QPointF(0.1 * a, 0.54 * a)}, 3);
}

void GuidedScenePainter::thoughtBubble(QPainter &p, QSizeF size, SceneKind inner)
{
    const double W = size.width(), H = size.height();
    const QRectF box(0.47 * W, 0.07 * H, 0.47 * W, 0.72 * H);
    const QRectF inside = box.adjusted(2, 2, -2, -2);
    const double bh = box.height();
    const double groundLine = box.top() + 0.9 * bh;
    const double corner = 0.16 * H;
    p.setBrush(_bubble);
    p.setPen(stroke(3));
    p.drawRoundedRect(box, corner, corner);
    const double radii[3] = {0.016 * H, 0.024 * H, 0.034 * H};
    p.setPen(stroke(2.4));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF((0.385 + 0.03 * i) * W, (0.2 - 0.025 * i) * H), radii[i], radii[i]);
    // A rectangle clip would leave the ground line sticking out of the box's rounded
    // corners: the line stops where they begin.
    const double rise = std::max(0.0, corner - (inside.bottom() - groundLine));
    // At a height of 300 the corner is 48 and the ground line lies 19.6 above the inside edge, so
    // rise is 28.4 and inset 48 - 38.7 = 9.3.
    const double inset = corner - std::sqrt(std::max(0.0, corner * corner - rise * rise));
    line(p, {QPointF(inside.left() + inset, groundLine), QPointF(inside.right() - inset, groundLine)}, 2.4);

    p.save();
    // Keeps figure and flying arrow inside the bubble; the surrounding save and restore lift the
    // clip again.
    p.setClipRect(inside);
    ArcherPose pose;
    const double time = 0.9 * _time;
    // A clock inside the bubble shows the hold pose; standing has its arms down and no arrow.
    if (inner == SceneKind::clock) {
        pose = poseAt(SceneKind::hold, time);
    } else if (inner == SceneKind::stand) {
        pose = poseAt(SceneKind::stand, time);
        pose.arrow = false;
        pose.raise = 0;
    } else {
        pose = poseAt(inner, time);
    }
    // The span is shorter than the default to suit the bubble, where the target stands 0.56 of the
    // box width from the archer.
    _figure.paint(p, QPointF(box.left() + 0.3 * box.width(), groundLine), pose, 0.74 * bh, {.flightSpan = 1.15});
    if (inner != SceneKind::stand)
        target(p, QPointF(box.left() + 0.86 * box.width(), groundLine - 0.79 * 0.74 * bh), 0.1 * bh, groundLine);
    p.restore();
}

void GuidedScenePainter::archerScene(QPainter &p, QSizeF size)
{
    const double W = size.width(), H = size.height();
    const SceneKind kind = _spec.kind;
    const bool sloped = kind == SceneKind::slope || _spec.slope != 0;
    const Ground y = drawGround(p, size, sloped ? _spec.slope : 0);
    // A bare-handed exercise stands larger in the middle.
    const bool centred = !_spec.bow && kind != SceneKind::visualize && kind != SceneKind::think;
    const double fx = centred ? 0.5 * W : 0.28 * W;
    const double h = centred ? 0.84 * H : 0.7 * H;
    const QPointF foot(fx, y(fx));
    const bool showTarget = _spec.bow
                            && (kind == SceneKind::sequence || kind == SceneKind::aim || kind == SceneKind::release
                                || kind == SceneKind::followThrough || kind == SceneKind::hold
                                || kind == SceneKind::drawCycle || kind == SceneKind::letDown || kind == SceneKind::slope);

    ArcherPose pose;
    if (kind == SceneKind::sequence && _options.posture) {
        pose = *_options.posture;
    } else {
        // Converts the ground's gradient to the pose's foot offset: uphill, 0.115 of foot spread
        // times 0.2 is 0.023, and so is 0.13 times 0.177, so both feet touch the line. Changing
        // the gradients in groundAt() means changing these factors.
        const double g = sloped ? _spec.slope * (_spec.slope >= 0 ? 0.177 : 0.106) : 0;
        pose = poseAt(kind, _time, _spec.kneel, g);
    }
    // The spec can add a band or closed eyes and take away arrow or bow; it cannot give a pose an
    // arrow it lacks.
    if (_spec.band)
        pose.band = true;
    if (!_spec.arrow)
        pose.arrow = false;
    if (!_spec.bow)
        pose.bow = false;
    if (_spec.eyesClosed)
        pose.eyesClosed = true;

    const double tx = 0.88 * W;
    const double gy = y(tx);
    const double v = 0.14 * H;
    // 0.79 is the shoulder height of an upright figure, so the target's centre is level with the
    // raised arm.
    double ty = y(fx) - (_spec.kneel ? 0.46 : 0.79) * h;
    // The target takes half of the ground's rise or fall, stays at least 0.2 H below the top and,
    // where there is room, 1.6 v above its own ground. The inner max keeps the upper bound from
    // dropping under the lower, which std::clamp does not allow.
    if (sloped)
        ty = std::clamp(ty + (gy - y(fx)) * 0.5, 0.2 * H, std::max(0.2 * H, gy - 1.6 * v));
    const QPointF targetCentre(tx, ty);
    if (showTarget) {
        if (_spec.bale)
            bale(p, targetCentre, v, gy);
        else
            target(p, targetCentre, v, gy);
    }

    switch (kind) {
    case SceneKind::visualize: {
        ArcherPose still = poseAt(SceneKind::visualize, _time);
        still.eyesClosed = true;
        _figure.paint(p, foot, still, h);
        thoughtBubble(p, size, _spec.inner);
        return;
    }
    case SceneKind::think:
        _figure.paint(p, foot, pose, h);
        thinkBubble(p, size);
        return;
    case SceneKind::aim:
        _figure.paint(p, foot, pose, h);
        p.setPen(stroke(2, alpha(signalRed, 0.3 + 0.3 * pulse(3))));
        p.drawLine(QPointF(fx + 0.09 * h, y(fx) - 0.89 * h), targetCentre);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(signalRed, 0.9));
        p.drawEllipse(targetCentre, 0.12 * v, 0.12 * v);
        return;
    case SceneKind::scan:
        // Scanning puts raise and draw at one end or the other, whatever poseAt() returned, so the
        // arms match the spec's drawn flag at any time.
        pose.eyesClosed = _spec.eyesClosed;
        pose.raise = pose.draw = _spec.drawn ? 1 : 0;
        pose.arrow = _spec.drawn ? _spec.arrow : false;
        _figure.paint(p, foot, pose, h, {.highlight = _spec.region, .pulse = pulse(3.4)});
        return;
    default:
        break;
    }
    // The nocked arrow's tip is 0.515 in front of the archer (0.43 + 0.085). With W = 480 and H =
    // 300 on flat ground, the gap to the target is 179.85 px / 210 = 0.856, so span is 0.941.
    const double span = std::clamp((targetCentre.x() - (fx + 0.515 * h)) / h, 0.4, 3.0) + 0.085;
    _figure.paint(p, foot, pose, h, {.flightSpan = span, .highlight = _spec.region, .pulse = pulse(3.4)});
    const bool shooting = kind == SceneKind::release || kind == SceneKind::sequence;
    // Valid only after the paint above, and already in canvas pixels.
    const QPointF s = _figure.lastStringHand();
    if (shooting && pose.flight >= 0.99 && pose.arrow)
        arrowInTarget(p, targetCentre, 0.5 * v);
    // Points backwards from the hand and fades out as release nears 0.8; at 0.4 it is half clear.
    if (shooting && pose.release > 0.02 && pose.release < 0.8)
        motionArrow(p, s + QPointF(-0.02 * h, 0.13 * h), s + QPointF(-0.2 * h, 0.11 * h), 0.05 * h,
                    std::clamp(1 - pose.release / 0.8, 0.0, 1.0));
    // Here the arrow points forwards, since the string hand moves back towards the bow. The limits
    // drop it at both ends of the movement.
    if (kind == SceneKind::letDown && pose.draw > 0.05 && pose.draw < 0.95)
        motionArrow(p, s + QPointF(0.02 * h, 0.13 * h), s + QPointF(0.2 * h, 0.13 * h), 0.04 * h, 0.9);
    if (shooting && pose.release > 0.6) {
        // Spreads and fades the ring over the last part of the release: at 0.8, k is 0.5, the
        // radius 0.55 v and the alpha 0.4.
        const double k = std::clamp((pose.release - 0.6) / 0.4, 0.0, 1.0);
        p.setBrush(Qt::NoBrush);
        p.setPen(stroke(3, alpha(gold, (1 - k) * 0.8)));
        p.drawEllipse(targetCentre, v * (0.5 * k + 0.3), v * (0.5 * k + 0.3));
    }
}

void GuidedScenePainter::breathe(QPainter &p, QSizeF size) const
{
    const double W = size.width(), H = size.height();
    drawGround(p, size);
    const QPointF c(0.5 * W, 0.46 * H);
    const double R = 0.26 * H;
    // The square's corners: bottom-left, top-left, top-right, bottom-right, so side i
    // (corner i to corner i + 1) is breathing phase i.
    const double half = 1.45 * R;
    const std::array<QPointF, 4> corners{c + QPointF(-half, half), c + QPointF(-half, -half), c + QPointF(half, -half),
                                         c + QPointF(half, half)};
    for (int i = 0; i < 4; ++i) {
        if (_options.breathPhase && *_options.breathPhase == i)
            line(p, {corners[i], corners[(i + 1) % 4]}, 6, gold);
        else
            line(p, {corners[i], corners[(i + 1) % 4]}, 3, alpha(_figure.palette().line, 0.25));
    }
    // Without a phase the circle breathes by itself, starting empty and taking about 9 s a cycle.
    double e = (std::sin(0.7 * _time - pi / 2) + 1) / 2;
    const double q = std::clamp(_options.breathProgress, 0.0, 1.0);
    if (_options.breathPhase) {
        // Phase 0 fills, 1 holds full, 2 empties and whatever else holds empty, in step with the
        // side the dot travels.
        switch (*_options.breathPhase) {
        case 0: e = smooth(q); break;
        case 1: e = 1; break;
        case 2: e = 1 - smooth(q); break;
        default: e = 0; break;
        }
    }
    const QColor limb = _figure.palette().limb;
    // The circle lies on the plain background, so its translucent fill is the mix of the
    // two colours; an opaque fill is drawn without the raster engine's threaded blending.
    p.setBrush(blendedOver(alpha(limb, 0.28), _figure.palette().background));
    p.setPen(stroke(4, limb));
    p.drawEllipse(c, (0.6 + 0.4 * e) * R, (0.6 + 0.4 * e) * R);
    if (_options.breathPhase) {
        // The clamp keeps the corner index valid for a phase outside 0 to 3. The dot moves evenly
        // along its side while the circle's growth is eased.
        const int i = std::clamp(*_options.breathPhase, 0, 3);
        const QPointF dot = corners[i] + (corners[(i + 1) % 4] - corners[i]) * q;
        p.setBrush(gold);
        p.setPen(stroke(3));
        p.drawEllipse(dot, 9, 9);
    }
}

void GuidedScenePainter::clockScene(QPainter &p, QSizeF size, bool withArcher)
{
    const double W = size.width(), H = size.height();
    const Ground y = drawGround(p, size);
    if (withArcher) {
        ArcherPose pose = poseAt(SceneKind::hold, _time);
        pose.shake = 0.4;
        _figure.paint(p, QPointF(0.17 * W, y(0.17 * W)), pose, 0.6 * H);
    }
    const QPointF centre = withArcher ? QPointF(0.56 * W, 0.2 * H) : QPointF(0.42 * W, 0.5 * H);
    const double c = (withArcher ? 0.135 : 0.34) * H;
    const QPointF top = centre - QPointF(0, c);
    line(p, {top, top - QPointF(0, 0.05 * H)}, 6);
    line(p, {top - QPointF(0.13 * c, 0.05 * H), top - QPointF(-0.13 * c, 0.05 * H)}, 6);
    p.setBrush(_bubble);
    p.setPen(stroke(5));
    p.drawEllipse(centre, c, c);
    for (int i = 0; i < 12; ++i) {
        // Taking off pi / 2 puts mark 0 at the top, and because y grows downwards larger angles
        // run clockwise.
        const double angle = 2 * pi * i / 12 - pi / 2;
        const QPointF d(std::cos(angle), std::sin(angle));
        line(p, {centre + 0.8 * c * d, centre + 0.92 * c * d}, 3);
    }
    // The hand goes round once every 12 s; the red sector is the part of the turn left.
    const double m = std::fmod(_time, 12.0);
    QPainterPath sector;
    sector.moveTo(centre);
    const QRectF disc(centre.x() - 0.72 * c, centre.y() - 0.72 * c, 1.44 * c, 1.44 * c);
    // Qt counts arc angles counter-clockwise from three o'clock, so 90 is the top and a negative
    // sweep runs clockwise. At m = 3 it covers 270 degrees.
    sector.arcTo(disc, 90, -(1 - m / 12) * 360);
    sector.closeSubpath();
    p.fillPath(sector, alpha(signalRed, 0.25));
    const double handAngle = 2 * pi * m / 12 - pi / 2;
    line(p, {centre, centre + 0.84 * c * QPointF(std::cos(handAngle), std::sin(handAngle))}, 5, signalRed);
    p.setPen(Qt::NoPen);
    p.setBrush(_figure.palette().line);
    p.drawEllipse(centre, 7, 7);
    target(p, QPointF(0.84 * W, 0.6 * H), 0.1 * H, 0.9 * H);
}

void GuidedScenePainter::targetScene(QPainter &p, QSizeF size, bool isDistance)
{
    const double W = size.width(), H = size.height();
    const Ground ground = drawGround(p, size);
    const double y = ground(0.5 * W);
    if (!isDistance) {
        const QPointF centre(0.5 * W, y - 0.5 * H);
        const double r = 0.3 * H;
        target(p, centre, r, y);
        const QPointF hit = centre + QPointF(0.3 * r, -0.22 * r);
        arrowInTarget(p, hit, 0.5 * r);
        p.setBrush(Qt::NoBrush);
        p.setPen(stroke(3));
        p.drawEllipse(hit, r * (0.2 + 0.06 * pulse(3)), r * (0.2 + 0.06 * pulse(3)));
        return;
    }
    const QPointF centre(0.74 * W, y - 0.34 * H);
    const double r = 0.2 * H;
    target(p, centre, r, y);
    // The measured walk: gold dashes with an upright tick at each end.
    const double walkY = 0.955 * H;
    const double from = 0.14 * W, to = 0.74 * W - 0.2 * r;
    // Dashes of 9 px every 16 px; the min cuts the last one at the end tick.
    for (double x = from; x < to; x += 16)
        line(p, {QPointF(x, walkY), QPointF(std::min(x + 9, to), walkY)}, 3, gold);
    line(p, {QPointF(from, walkY - 9), QPointF(from, walkY + 9)}, 3, gold);
    line(p, {QPointF(to, walkY - 9), QPointF(to, walkY + 9)}, 3, gold);
    const QPointF bubble((from + to) / 2, 0.62 * H);
    const double radius = (0.085 + 0.01 * pulse(3)) * H;
    p.setBrush(gold);
    p.setPen(stroke(3));
    p.drawEllipse(bubble, radius, radius);
    questionMark(p, bubble, 0.085 * H);
    ArcherPose pose = poseAt(SceneKind::stand, _time);
    pose.arrow = false;
    _figure.paint(p, QPointF(0.14 * W, ground(0.14 * W)), pose, 0.46 * H);
}

void GuidedScenePainter::windScene(QPainter &p, QSizeF size)
{
    const double W = size.width(), H = size.height();
    const Ground ground = drawGround(p, size);
    // The sign mirrors whatever the wind moves: grass, streaks, flag and the aim mark.
    const double d = _spec.windFromLeft ? 1 : -1;
    for (int i = 0; i < 22; ++i) {
        const double x = (0.04 + 0.044 * i) * W;
        const double gy = ground(x);
        // Blades lean 8 px downwind and sway 3 px about that; the phase shift of 0.7 per blade
        // makes the sway pass along the row.
        line(p, {QPointF(x, gy), QPointF(x + 3 * std::sin(0.7 * i + 2.4 * _time) + 8 * d, gy - (0.045 + 0.015 * (i % 3)) * H)},
             2.4, _figure.palette().limb);
    }
    p.setPen(stroke(3, alpha(_figure.palette().line, 0.3)));
    for (int i = 0; i < 4; ++i) {
        // Each streak's front starts 40 px outside one edge and goes 40 px past the other, then
        // wraps. The 0.23 per streak staggers them.
        const double u = std::fmod(0.23 * i + 0.35 * _time, 1.0) * (W + 80);
        const double x = d > 0 ? u - 40 : W + 40 - u;
        const double yy = (0.18 + 0.12 * i) * H;
        p.drawLine(QPointF(x, yy), QPointF(x - (44 + 8 * i) * d, yy));
    }
    const QPointF base(0.56 * W, ground(0.56 * W));
    const QPointF top = base - QPointF(0, 0.4 * H);
    line(p, {base, top}, 4);
    QPainterPath flag;
    QList<QPointF> upper;
    // The factor j / 8 holds the flag still at the pole and gives the free end the full swing,
    // while the lag in phase makes the ripple run outwards.
    for (int j = 0; j <= 8; ++j)
        upper.append(top + QPointF(d * (j / 8.0) * 0.24 * H, std::sin(5 * _time - 5.0 * j / 8) * 0.022 * H * (j / 8.0)));
    flag.moveTo(upper[0]);
    for (int j = 1; j <= 8; ++j)
        flag.lineTo(upper[j]);
    // Walks the lower edge back to the pole, so the outline closes without crossing itself.
    for (int j = 8; j >= 0; --j)
        flag.lineTo(upper[j] + QPointF(0, 0.09 * H));
    flag.closeSubpath();
    p.fillPath(flag, signalRed);
    p.strokePath(flag, stroke(2.4));
    const double l = 0.15 * H;
    const double targetGround = ground(0.87 * W);
    const QPointF c(0.87 * W, targetGround - 0.4 * H);
    target(p, c, l, targetGround);
    // The aim mark lies upwind of the centre: with wind from the left d is 1 and it moves 0.75 l
    // left. The small arrow above it points back downwind.
    const QPointF aimOff = c + QPointF(-d * 0.75 * l, 0);
    p.setBrush(gold);
    p.setPen(stroke(2.4));
    p.drawEllipse(aimOff, l * (0.1 + 0.03 * pulse(3)), l * (0.1 + 0.03 * pulse(3)));
    const QPointF head = aimOff + QPointF(0.55 * d * l, -0.28 * l);
    line(p, {aimOff + QPointF(6 * d, -0.28 * l), head}, 3);
    line(p, {aimOff + QPointF(0.42 * d * l, -0.36 * l), head, aimOff + QPointF(0.42 * d * l, -0.2 * l)}, 3);
    ArcherPose pose;
    if (_spec.drawn) {
        pose = poseAt(SceneKind::hold, _time);
        pose.shake = 0.4;
    } else {
        pose = poseAt(SceneKind::stand, _time);
        pose.arrow = false;
    }
    _figure.paint(p, QPointF(0.16 * W, ground(0.16 * W)), pose, 0.62 * H);
}

void GuidedScenePainter::doneScene(QPainter &p, QSizeF size)
{
    const double W = size.width(), H = size.height();
    const Ground ground = drawGround(p, size);
    ArcherPose pose = poseAt(SceneKind::stand, _time);
    pose.arrow = false;
    _figure.paint(p, QPointF(0.28 * W, ground(0.28 * W)), pose, 0.7 * H);
    const QPointF b(0.7 * W, 0.42 * H);
    const double R = 0.2 * H;
    // The input passes 1 after 0.6 s and climbs towards 10 before the turn restarts, so the disc
    // needs ease() to stay at 1 from there. It grows anew every 6 s.
    const double k = smooth(std::fmod(_time, 6.0) / 0.6);
    for (int i = 0; i < 12; ++i) {
        const double angle = 2 * pi * i / 12 + 0.3 * _time;
        const QPointF dir(std::cos(angle), std::sin(angle));
        // The rays turn at 0.3 radians per second, and adding i to the phase makes their outer
        // ends pulse one after another.
        line(p, {b + 1.25 * R * dir, b + (1.55 + 0.1 * std::sin(i + 3 * _time)) * R * dir}, 4, gold);
    }
    p.setBrush(_figure.palette().limb);
    p.setPen(stroke(4));
    p.drawEllipse(b, k * R, k * R);
    // Scaled by k like the disc, so the tick grows with it.
    line(p, {b + QPointF(-0.42, 0) * k * R, b + QPointF(-0.1, 0.34) * k * R, b + QPointF(0.46, -0.32) * k * R}, 9,
         Qt::white);
}

/*
 * Computes the archer figure's pose for a scene at a given time, with no state kept between calls.
 * `poseAt` takes the scene's own movement from `tablePose` and then lays slope, kneeling and
 * breathing over it. Cyclic scenes turn the time into a fraction of their period and cut it into
 * eased windows, or use sine waves directly. Multiplying a rising window by one minus a later
 * window gives a value that goes up, holds and comes back down.
 */
#include "features/practice/scenes/archer_pose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// The non-negative remainder of t over `period`, as a fraction of it.
double loop(double t, double period)
{
    // `fmod` keeps the sign of t, so negative times need the shift: t = -1 with a period of 4
    // gives -1, then 3, then 0.75.
    double r = std::fmod(t, period);
    if (r < 0)
        r += period;
    return r / period;
}

// 0 → 1 → 0 once every `period` seconds.
double swell(double t, double period)
{
    // Starts at 0, reaches 1 at half the period and is 0 again at its end, without a jump between
    // rounds.
    return (1 - std::cos(2 * pi * t / period)) / 2;
}

QPointF mirrored(QPointF p)
{
    return {-p.x(), p.y()};
}

ArcherPose armed()
{
    ArcherPose pose;
    pose.arrow = true;
    return pose;
}

ArcherPose bareHanded(ArmPoints arms)
{
    ArcherPose pose;
    pose.bow = false;
    pose.arms = arms;
    return pose;
}

ArcherPose tablePose(SceneKind kind, double t, double slope)
{
    // These scenes have no movement of their own here; the figure still gets its breathing from
    // `poseAt`.
    switch (kind) {
    case SceneKind::stand:
    case SceneKind::visualize:
    case SceneKind::breathe:
    case SceneKind::clock:
    case SceneKind::target:
    case SceneKind::distance:
    case SceneKind::wind:
    case SceneKind::done:
    case SceneKind::think:
    case SceneKind::sequence:
        return {};
    case SceneKind::shakeOut: {
        ArcherPose pose;
        pose.armSway = std::sin(5.5 * t);
        pose.knee = 0.1;
        return pose;
    }
    case SceneKind::drawCycle: {
        const double x = loop(t, 9);
        ArcherPose pose = armed();
        // In the 9-second round the bow rises until 1.6 s, is drawn by 4.5 s, held until 7.2 s,
        // let down by 8.1 s and lowered by 9 s, so the next round starts from the same pose.
        pose.raise = easeWindow(x, 0, 0.18) * (1 - easeWindow(x, 0.9, 1));
        pose.draw = easeWindow(x, 0.18, 0.5) * (1 - easeWindow(x, 0.8, 0.9));
        // Trembling starts near full draw, not during the pull.
        pose.shake = pose.draw > 0.95 ? 0.6 : 0;
        return pose;
    }
    case SceneKind::hold:
    case SceneKind::aim: {
        ArcherPose pose = armed();
        pose.raise = pose.draw = pose.shake = 1;
        pose.knee = 0.15;
        return pose;
    }
    case SceneKind::release: {
        const double x = loop(t, 8);
        ArcherPose pose = armed();
        pose.raise = pose.draw = 1;
        // Full draw with trembling lasts 0.42 of 8 seconds, about 3.4 s; then the release begins
        // and the trembling stops.
        if (x < 0.42) {
            pose.shake = 1;
        } else {
            pose.release = easeWindow(x, 0.42, 0.95);
        }
        // The flight starts a little after the release and ends at 0.9, before the arrow is hidden
        // at 0.95.
        pose.flight = easeWindow(x, 0.44, 0.9);
        pose.arrow = x <= 0.95;
        return pose;
    }
    case SceneKind::followThrough: {
        ArcherPose pose;
        pose.raise = pose.draw = 1;
        pose.release = easeWindow(loop(t, 6), 0.02, 0.3);
        return pose;
    }
    case SceneKind::letDown: {
        const double x = loop(t, 8);
        ArcherPose pose;
        // The string comes back first, from about 1 s to 4 s, and the arms sink only after that,
        // until about 6.6 s.
        pose.draw = 1 - easeWindow(x, 0.12, 0.5);
        pose.raise = 1 - easeWindow(x, 0.5, 0.82);
        pose.arrow = pose.raise > 0.3;
        return pose;
    }
    case SceneKind::scan: {
        ArcherPose pose = armed();
        pose.raise = pose.draw = 1;
        pose.eyesClosed = true;
        pose.knee = 0.1;
        return pose;
    }
    case SceneKind::slope: {
        ArcherPose pose = armed();
        pose.raise = pose.draw = pose.shake = 1;
        pose.knee = 0.15;
        // Only the sign of the slope sets the tilt; its real value reaches the pose in `poseAt`.
        pose.aimTilt = slope > 0 ? 0.7 : slope < 0 ? -0.7 : 0;
        return pose;
    }
    case SceneKind::armSwing: {
        // The angle runs from -90 degrees to 0 and back, around the pivot (0.1, 0.79). The hand
        // moves from (0.1, 0.48) to (0.41, 0.79), with the elbow at half that radius.
        const double theta = swell(t, 3.6) * pi / 2 - pi / 2;
        const QPointF elbow(0.1 + 0.155 * std::cos(theta), 0.79 + 0.155 * std::sin(theta));
        const QPointF hand(0.1 + 0.31 * std::cos(theta), 0.79 + 0.31 * std::sin(theta));
        return bareHanded({mirrored(elbow), mirrored(hand), elbow, hand});
    }
    case SceneKind::armCircle: {
        const double phi = 2 * pi * t / 1.7;
        const QPointF right(0.41 + 0.055 * std::cos(phi), 0.79 + 0.055 * std::sin(phi));
        const QPointF left(-0.41 - 0.055 * std::cos(phi), 0.79 + 0.055 * std::sin(phi));
        // Each elbow is the midpoint between its hand and the pivot, which keeps the arm straight
        // while the hand circles.
        return bareHanded({(left + QPointF(-0.1, 0.79)) / 2, left, (right + QPointF(0.1, 0.79)) / 2, right});
    }
    case SceneKind::neckRoll: {
        ArcherPose pose;
        pose.bow = false;
        pose.headX = 0.055 * std::sin(2 * pi * t / 4);
        // Sharing the 4-second period with `headX` closes the path into a loop: the head is
        // centred at 0 s and 2 s, but 0.03 apart in height.
        pose.headY = -0.03 * swell(t, 4) - 0.004;
        return pose;
    }
    case SceneKind::neckTilt: {
        const double q = std::sin(2 * pi * t / 10);
        ArcherPose pose;
        pose.bow = false;
        pose.headX = 0.065 * q;
        // The absolute value gives the same height change on either side.
        pose.headY = -0.03 * std::abs(q);
        return pose;
    }
    case SceneKind::wristRoll: {
        const double phi = 2 * pi * t / 1.4;
        return bareHanded({{-0.14, 0.6},
                           {-0.075 - 0.03 * std::cos(phi), 0.7 + 0.03 * std::sin(phi)},
                           {0.14, 0.6},
                           {0.075 + 0.03 * std::cos(phi), 0.7 + 0.03 * std::sin(phi)}});
    }
    case SceneKind::rotatorCuff: {
        // The factor runs from -0.9 to 1, so h goes from -0.028 to 0.295: at the inner end the
        // hands pass the middle line slightly.
        const double h = 0.125 + 0.17 * (1.9 * swell(t, 3.4) - 0.9);
        return bareHanded({{-0.125, 0.6}, {-h, 0.6}, {0.125, 0.6}, {h, 0.6}});
    }
    case SceneKind::bladeSqueeze: {
        ArcherPose pose;
        pose.bow = false;
        pose.shrug = -0.8 * swell(t, 3);
        pose.squeeze = 0.032 * swell(t, 3);
        return pose;
    }
    case SceneKind::crossBody: {
        // The sides swap every 7 seconds, starting with the right arm.
        const bool rightCrossing = int(std::floor(t / 7)) % 2 == 0;
        // Time within the turn divided by 1.2 and capped at 1: the arm moves across in 1.2 s and
        // stays for the rest. At t = 7.6 the other side is 0.6 s in, so l is 0.5.
        const double l = ease(std::min(1.0, loop(t, 7) * 7 / 1.2));
        const QPointF crossingElbow = mix({0.15, 0.65}, {0, 0.775}, l);
        const QPointF crossingHand = mix({0.17, 0.48}, {-0.17, 0.765}, l);
        const QPointF holdingElbow = mix({-0.15, 0.65}, {-0.15, 0.6}, l);
        const QPointF holdingHand = mix({-0.17, 0.48}, {0, 0.745}, l);
        if (rightCrossing)
            return bareHanded({holdingElbow, holdingHand, crossingElbow, crossingHand});
        return bareHanded({mirrored(crossingElbow), mirrored(crossingHand), mirrored(holdingElbow), mirrored(holdingHand)});
    }
    case SceneKind::upperBack: {
        const QPointF hands(0.07 * std::sin(2 * pi * t / 5), 0.655);
        ArcherPose pose = bareHanded({{-0.15, 0.675}, hands, {0.15, 0.675}, hands});
        pose.bend = 0.08;
        pose.headY = -0.01;
        pose.squeeze = 0.04;
        return pose;
    }
    case SceneKind::reachBend: {
        const double x = loop(t, 9);
        const double o = easeWindow(x, 0, 0.2) * (1 - easeWindow(x, 0.4, 0.55));
        // The bend starts at 0.45, before the reach has faded at 0.55. The nested `mix` calls
        // below blend the two, so the arms pass from one to the other without stopping at rest.
        const double m = easeWindow(x, 0.45, 0.7) * (1 - easeWindow(x, 0.92, 1));
        const QPointF elbow = mix(mix({0.14, 0.62}, {0.1, 0.97}, o), {0.09, 0.33}, m);
        const QPointF hand = mix(mix({0.15, 0.5}, {0.07, 1.12}, o), {0.07, 0.13}, m);
        ArcherPose pose = bareHanded({mirrored(elbow), mirrored(hand), elbow, hand});
        pose.bend = m;
        return pose;
    }
    case SceneKind::wallDrill: {
        const double p = swell(t, 3.5);
        // Just one elbow moves, by 0.012, in step with the squeeze; the hands stay fixed.
        ArcherPose pose = bareHanded({{-0.245 - 0.012 * p, 0.785}, {-0.155, 0.925}, {0.15, 0.65}, {0.17, 0.48}});
        pose.wall = true;
        pose.squeeze = 0.015 * p;
        return pose;
    }
    case SceneKind::bandSet: {
        ArcherPose pose;
        pose.band = true;
        pose.raise = 1;
        return pose;
    }
    case SceneKind::braceStance: {
        ArcherPose pose;
        pose.knee = 1;
        return pose;
    }
    case SceneKind::shrugDrop: {
        ArcherPose pose;
        pose.bow = false;
        // The sine is shifted from -1..1 to 0..1 before easing, so the cycle begins halfway up.
        pose.shrug = ease((std::sin(2 * pi * t / 3.2) + 1) / 2);
        return pose;
    }
    }
    // Reached for a value that matches no case above, which then gets the default pose.
    return {};
}

} // namespace

// Smooth step with no speed at either end; input outside 0..1 is clamped, so 0.25 gives 0.156 and
// 1.3 gives 1.
double ease(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// Gives 0 before a, 1 after b and an eased rise between them. b must be greater than a, since the
// width is a divisor: x = 0.34 in 0.18..0.5 gives 0.5.
double easeWindow(double x, double a, double b)
{
    return ease((x - a) / (b - a));
}

QPointF mix(QPointF a, QPointF b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return a + (b - a) * t;
}

ArcherPose poseAt(SceneKind kind, double t, bool kneel, double slope)
{
    ArcherPose pose = tablePose(kind, t, slope);
    pose.slope = slope;
    pose.kneel = kneel ? 1 : 0;
    // Set after the scene's pose, so kneeling overrides the knee bend a scene asked for, even the
    // full one of `braceStance`.
    if (kneel)
        pose.knee = 0;
    // One breath takes 2π / 1.1, about 5.7 seconds, independent of the scene's own period.
    pose.breath = std::sin(1.1 * t);
    return pose;
}

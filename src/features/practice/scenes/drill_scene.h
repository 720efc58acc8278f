#pragma once

#include <optional>

// The picture of one drill step. The order is the painter's and the poses' index order.
enum class SceneKind {
    stand, shakeOut, visualize, drawCycle, hold, aim, release, followThrough, letDown, breathe, scan, clock,
    target, distance, wind, slope, done, think, sequence, armSwing, armCircle, neckRoll, neckTilt, wristRoll,
    rotatorCuff, bladeSqueeze, crossBody, upperBack, reachBend, wallDrill, bandSet, braceStance, shrugDrop,
};
inline constexpr int sceneKindCount = 33;

// The part of the figure a scene highlights.
enum class BodyRegion { none, feet, jaw, back, shoulders, bowHand, stringHand, elbow };

// What a drill step shows: the scene and how the archer appears in it.
struct SceneSpec
{
    SceneKind kind = SceneKind::stand;
    SceneKind inner = SceneKind::stand; // pictured in a `visualize` bubble
    BodyRegion region = BodyRegion::none;
    double slope = 0.0;                 // positive rises towards the target
    bool kneel = false;
    bool windFromLeft = true;
    bool eyesClosed = false;
    bool drawn = true;
    bool arrow = true;
    bool bow = true;
    bool bale = false;
    bool withArcher = false;
    bool band = false;

    struct Flags
    {
        std::optional<bool> arrow = {};
        std::optional<bool> bale = {};
        std::optional<bool> band = {};
        std::optional<bool> bow = {};
    };
    SceneSpec copyWith(const Flags &flags) const
    {
        SceneSpec copy = *this;
        copy.arrow = flags.arrow.value_or(arrow);
        copy.bale = flags.bale.value_or(bale);
        copy.band = flags.band.value_or(band);
        copy.bow = flags.bow.value_or(bow);
        return copy;
    }
    bool operator==(const SceneSpec &) const = default;
};

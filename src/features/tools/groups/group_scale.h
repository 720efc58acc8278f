#pragma once

#include <QPointF>

namespace groups {
// The standard distance in yards over the standard face radius in inches (19.7 / 7.87).
inline constexpr double standardScale = 2.5031766200762386;
inline constexpr double standardRadiusIn = 7.87;
inline constexpr double standardDistanceYd = 19.7;
// The vitals radius that 3D hits are measured in.
inline constexpr double vitalsRadiusIn = 4.25;
} // namespace groups

// A position on a face of `faceRadiusIn` inches shot from `distanceYd` yards, moved to
// the 40 cm face at 18 m so that it keeps its angle as the archer saw it. A radius or
// distance that is not above zero takes the standard one.
QPointF toStandardFace(QPointF position, double distanceYd, double faceRadiusIn);

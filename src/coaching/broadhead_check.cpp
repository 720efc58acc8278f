/*
 * Compares where broadheads land with where field points land and turns the gap into tuning
 * advice. Hits from a face are first scaled by toStandard() into distance-independent units.
 * compare() reduces both groups to centre and spread, converts the gap back to inches at the
 * shooting distance and picks a verdict. offsetWords() and advice() then read the stored result,
 * so they need a result that compare() has filled.
 */
#include "coaching/broadhead_check.h"

#include "features/tools/groups/group_stats.h"

#include <algorithm>
#include <cmath>

double BroadheadResult::offset() const
{
    return std::sqrt(dx * dx + dy * dy);
}

// Offsets under a quarter inch on an axis are left out, so dx = -1.0 with dy = 0.1 gives "1.0 in
// left", and two small offsets give "in the same place" whatever the verdict says.
QString BroadheadResult::offsetWords() const
{
    QStringList parts;
    if (std::abs(dx) >= 0.25)
        parts << QString::number(std::abs(dx), 'f', 1) + QStringLiteral(" in ")
                     + (dx > 0 ? QStringLiteral("right") : QStringLiteral("left"));
    if (std::abs(dy) >= 0.25)
        parts << QString::number(std::abs(dy), 'f', 1) + QStringLiteral(" in ")
                     + (dy > 0 ? QStringLiteral("high") : QStringLiteral("low"));
    return parts.isEmpty() ? QStringLiteral("in the same place") : parts.join(QStringLiteral(" and "));
}

QStringList BroadheadResult::advice(bool rightHanded) const
{
    switch (verdict) {
    case BroadheadVerdict::notEnough:
        return {QStringLiteral("Plot at least 3 arrows of each, field points and broadheads, from the same distance, "
                               "to compare them.")};
    case BroadheadVerdict::together:
        return {QStringLiteral(
            "They group together. Re-sight to the broadheads at your usual distances and you are done.")};
    case BroadheadVerdict::apart:
        break;
    }
    QStringList lines;
    const double ax = std::abs(dx), ay = std::abs(dy);
    // An axis counts when it is at least a quarter inch and at least half the other one. With ax =
    // 1.0 and ay = 0.4 just the sideways line appears; with ay = 0.6 both lines do.
    if (ax >= 0.25 && ax >= 0.5 * ay) {
        const QString side = dx < 0 ? QStringLiteral("left") : QStringLiteral("right");
        // Handedness mirrors the reading: landing left means stiff for a right-handed archer and
        // weak for a left-handed one.
        const bool stiff = (rightHanded && dx < 0) || (!rightHanded && dx >= 0);
        lines << (stiff ? QStringLiteral("The broadheads are landing ") + side
                              + QStringLiteral(" of the field points: that is an arrow acting stiff. Move the rest left "
                                               "1/64 in and shoot again. If it takes more than two moves, use a weaker "
                                               "spine or a heavier point.")
                        : QStringLiteral("The broadheads are landing ") + side
                              + QStringLiteral(" of the field points: that is an arrow acting weak. Move the rest right "
                                               "1/64 in and shoot again. If it stays that way, use a stiffer spine or a "
                                               "lighter point."));
    }
    if (ay >= 0.25 && ay >= 0.5 * ax)
        lines << (dy > 0 ? QStringLiteral("The broadheads are landing high: move the rest up a hair (or the nocking "
                                          "point down), then re-check.")
                         : QStringLiteral("The broadheads are landing low: move the rest down a hair (or the nocking "
                                          "point up), then re-check."));
    // The larger offset always passes the half test, so two plain offsets get here when both are
    // under a quarter inch. An apart verdict allows that at short range, where the tolerance is
    // small: 0.19 in at 5 yd.
    if (lines.isEmpty())
        lines << QStringLiteral("They are apart but not in one clear direction. Check each broadhead spins true on its "
                                "tip, then shoot more of each.");
    lines << QStringLiteral("If rest moves get large, the real problem is spine or cam lean: go back to bare-shaft "
                            "tuning, then tune the yoke. Check the spin test and that the head is tight first.");
    return lines;
}

BroadheadResult BroadheadCheck::compare(const PlottedGroup &fieldPoints, const PlottedGroup &broadheads)
{
    const GroupStats field = GroupStats::of(fieldPoints.shots);
    const GroupStats heads = GroupStats::of(broadheads.shots);
    BroadheadResult result;
    // The distance comes from the broadhead group alone; the field-point group's own distance is
    // not read, which is why both must be shot from the same place.
    result.distanceYd = broadheads.distanceYd > 0 ? broadheads.distanceYd : 19.7;
    // Inches per standard unit at this distance: 7.87 at 19.7 yd, about 15.98 at 40 yd.
    const double k = 7.87 * result.distanceYd / 19.7;
    result.dx = (heads.centreX - field.centreX) * k;
    result.dy = (heads.centreY - field.centreY) * k;
    // The floor is 0.75 in per 20 yd, and the looser group can raise it. At 40 yd the floor is 1.5
    // in, but an rmsRadius of 0.2 gives 0.6 * 15.98 * 0.2 = 1.92 in, so scattered groups need a
    // wider gap to count as apart.
    result.tolerance =
        std::max(0.75 * result.distanceYd / 20.0, 0.6 * k * std::max(field.rmsRadius, heads.rmsRadius));
    // The offsets are filled in even for this verdict, so check the verdict before showing them. A
    // gap exactly equal to the tolerance counts as together.
    if (field.count < 3 || heads.count < 3)
        result.verdict = BroadheadVerdict::notEnough;
    else
        result.verdict = result.offset() > result.tolerance ? BroadheadVerdict::apart : BroadheadVerdict::together;
    return result;
}

QPointF BroadheadCheck::toStandard(QPointF hit, double faceRadiusIn, double distanceYd)
{
    const double r = faceRadiusIn > 0 ? faceRadiusIn : 7.87;
    const double d = distanceYd > 0 ? distanceYd : 19.7;
    // Radius over distance is the angle the face covers, and the factor makes 7.87 in at 19.7 yd
    // come out as 1. A hit on the edge of a 16 in radius face at 40 yd becomes about 1.0 too.
    return hit * (r / d) * standardFactor;
}

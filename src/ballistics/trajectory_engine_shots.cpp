// Shot answers of the flight model: angle shots, wind, fixed pins and range forgiveness.
#include "ballistics/trajectory_engine.h"

#include "ballistics/bisection_tree.h"
#include "ballistics/ballistics_checks.h"
#include "ballistics/ballistics_units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using U = BallisticsUnits;

// Radians, just under 85 degrees: the launch angle search in _shootFor runs from minus to plus
// this, short of vertical, where an arrow would cover no ground.
constexpr double steepest = 1.4835;
// The top of the tape. A level distance equal to it can mean that the arrow would carry even
// farther, which is why rangeForgiveness rejects it.
constexpr double greatestSetting = 250; // yards or metres

double degreesToRadians(double deg)
{
    return deg * std::numbers::pi / 180;
}

// A clock position reduced to [0, 12) and turned into an angle from 12 o'clock.
double clockAngle(double clock)
{
    double c = std::fmod(clock, 12.0);
    // fmod keeps the sign of its input, so -3 arrives as -3 and becomes 9.
    if (c < 0)
        c += 12;
    // A tiny negative remainder plus 12 can round to exactly 12, which would fall outside the
    // half-open range.
    if (c >= 12)
        c = 0;
    return c / 12 * 2 * std::numbers::pi;
}

} // namespace

// Finds where an arrow launched at this angle over level ground falls back to launch height, in
// metres. That turns a launch angle into the distance a sight would be set to. The result stays
// between 0.5 and greatestDistanceM.
double TrajectoryEngine::_levelDistanceForAngle(double launchAngleRad, double greatestDistanceM) const
{
    // An arrow that does not start upwards never comes back down to launch height, so the shortest
    // distance stands in. The negated test also catches NaN.
    if (!(launchAngleRad > 0))
        return 0.5;
    const FlightIntegrator flight = _integrator();
    // Still at or above launch height at the far end: there is no crossing to bisect, and the
    // result is capped.
    if (flight.flyTo(greatestDistanceM, launchAngleRad).heightM >= 0)
        return greatestDistanceM;
    return BisectionTree::bisect(0.5, greatestDistanceM, 36, [&](double mid) {
        return !(flight.flyTo(mid, launchAngleRad).heightM > 0);
    });
}

double TrajectoryEngine::levelDistanceForAngle(double launchAngleRad, double greatestDistanceM) const
{
    _checkFlight();
    BallisticsChecks::finite({launchAngleRad});
    BallisticsChecks::distance(greatestDistanceM);
    return _levelDistanceForAngle(launchAngleRad, greatestDistanceM);
}

// Turns a sloped shot into a tape setting in three steps: split the distance along the slope into
// horizontal and vertical parts, find the launch angle that hits that point, then ask the tape
// engine which level distance needs the same angle above the line of sight. An unreachable target
// gives NaN, which each caller handles in its own way. At 30 degrees, 40 yards become 34.64 across
// and 20 up.
double TrajectoryEngine::_shootFor(bool metric, double angleDeg, double distance, const TrajectoryEngine &tape) const
{
    const double u = U::unitFactor(metric);
    const double slope = degreesToRadians(angleDeg);
    const double x = distance * u * std::cos(slope);
    const double y = distance * u * std::sin(slope);
    // Nearly straight up or down, or very close, there is too little horizontal run to solve for,
    // so the distance is returned unchanged.
    if (x < 0.5)
        return distance;
    const FlightIntegrator flight = _integrator();
    const double theta = BisectionTree::bisect(-steepest, steepest, 48, [&](double mid) {
        return !(flight.flyTo(x, mid).heightM < y);
    });
    // No angle reaches the point: the search ends at the edge of its range.
    if (!(std::abs(flight.flyTo(x, theta).heightM - y) <= 0.02))
        return std::nan("");
    // Subtracting the slope leaves the arrow's angle relative to the line of sight, which is what
    // a sight setting fixes.
    return tape._levelDistanceForAngle(theta - slope, greatestSetting * u) / u;
}

// Without a tape engine this engine serves as its own tape. Here an unreachable target is an
// exception, while cutChart keeps the NaN and solveShot returns nothing.
double TrajectoryEngine::shootForDistance(bool metric, double angleDeg, double distance,
                                          const std::optional<TrajectoryEngine> &tape) const
{
    _checkFlight();
    if (tape)
        tape->_checkFlight();
    BallisticsChecks::finite({angleDeg, distance});
    const double setting = _shootFor(metric, angleDeg, distance, tape ? *tape : *this);
    if (std::isnan(setting))
        throw BallisticsError(BallisticsFailure::outOfRange);
    return setting;
}

std::vector<std::vector<double>> TrajectoryEngine::cutChart(const std::vector<double> &distances, bool metric) const
{
    _checkFlight();
    for (double d : distances)
        BallisticsChecks::finite({d});
    std::vector<std::vector<double>> chart;
    chart.reserve(distances.size());
    for (double d : distances) {
        std::vector<double> row;
        // One column per uphill angle; a cell the arrow cannot reach stays NaN, so the other cells
        // survive.
        for (double angle : {10.0, 20.0, 30.0, 40.0, 50.0})
            row.push_back(_shootFor(metric, angle, d, *this));
        chart.push_back(std::move(row));
    }
    return chart;
}

std::optional<ShotSolution> TrajectoryEngine::solveShot(bool metric, const TrajectoryEngine &tapeEngine,
                                                        double angleDeg, double distance, double windClock,
                                                        double windMph) const
{
    _checkFlight();
    tapeEngine._checkFlight();
    BallisticsChecks::finite({angleDeg, windClock, windMph});
    const double u = U::unitFactor(metric);
    const double slope = degreesToRadians(angleDeg);
    const double x = distance * u * std::cos(slope);
    const double y = distance * u * std::sin(slope);
    // The distance is left out of the finite check above because a bad one should mean no solution
    // here, not an exception.
    if (!std::isfinite(distance * u) || x < 0.5)
        return std::nullopt;

    const double phi = clockAngle(windClock);
    const double w = windMph * U::metresPerSecondPerMph;
    // The clock names where the wind comes from: at 12 it blows against the shot and windX is -w,
    // at 3 it is all crosswind and windZ is +w.
    const double windX = -w * std::cos(phi);
    const double windZ = w * std::sin(phi);

    const double aim = _aimAt(x, y, windX, windZ);
    if (std::isnan(aim))
        return std::nullopt;
    // The aim was solved for this same wind, and the flight must get both components again or it
    // would miss the point aimed at.
    const Flight flight = _integrate(aim, windZ, x, x, y, windX);
    if (!flight.reached)
        return std::nullopt;

    ShotSolution s;
    s.aimAngleRad = aim;
    // The setting is worked out without the wind, so it can differ from what aimAngleRad alone
    // would suggest.
    s.shootFor = _shootFor(metric, angleDeg, distance, tapeEngine);
    if (std::isnan(s.shootFor))
        return std::nullopt;
    s.distance = distance;
    s.driftIn = flight.lateralM / U::metresPerInch;
    s.timeS = flight.timeS;
    s.launchFps = _launchSpeedFps;
    s.arrivalFps = flight.speedMs / U::metresPerFoot;
    s.launchEnergyFtLb = kineticEnergyFtLb(_arrowGrains, s.launchFps);
    s.arrivalEnergyFtLb = kineticEnergyFtLb(_arrowGrains, s.arrivalFps);
    s.peakIn = flight.peakM / U::metresPerInch;
    s.peakAlong = flight.peakAlongM / u;
    return s;
}

double TrajectoryEngine::impactVsAimIn(double targetM, double sightedM) const
{
    _checkFlight();
    _checkSight();
    BallisticsChecks::distance(targetM);
    BallisticsChecks::distance(sightedM);
    const double p = _peepHeightIn * U::metresPerInch;
    // A sight fixes the angle between arrow and sight line, and the sight line tilts with target
    // distance because the peep sits p above the arrow. The two atan terms swap the tilt at the
    // sighted distance for the one at the target. They cancel when both distances agree; with p =
    // 0.1 m, sighted at 20 m and aimed at 40 m, they add 0.0025 rad. A positive result is a hit
    // above the aim.
    const double theta = _launchAngleFor(sightedM) + std::atan(p / sightedM) - std::atan(p / targetM);
    return _flyTo(targetM, theta).heightM / U::metresPerInch;
}

std::vector<FixedPinHold> TrajectoryEngine::fixedPinHolds(const std::vector<double> &distances, bool metric,
                                                          const std::vector<double> &pinDistances) const
{
    // With no pins the answer is empty even if the engine or the distances would fail the checks
    // below.
    if (pinDistances.empty())
        return {};
    _checkFlight();
    _checkSight();
    for (double d : distances)
        BallisticsChecks::distance(d);
    for (double p : pinDistances)
        BallisticsChecks::distance(p);
    const double u = U::unitFactor(metric);
    std::vector<FixedPinHold> holds;
    holds.reserve(distances.size());
    for (double d : distances) {
        std::optional<FixedPinHold> best;
        for (double pin : pinDistances) {
            const double impact = impactVsAimIn(d * u, pin * u);
            // Compares sizes without sign, so 2.5 in high beats 3 in low; on a tie the pin listed
            // first stays.
            if (!best || std::abs(impact) < std::abs(best->holdIn))
                best = FixedPinHold{d, pin, impact};
        }
        // The early return for an empty pin list guarantees that best holds a value.
        holds.push_back(*best);
    }
    return holds;
}

std::vector<PinGap> TrajectoryEngine::fixedPinGaps(bool metric, const std::vector<double> &pinDistances) const
{
    if (pinDistances.empty())
        return {};
    _checkFlight();
    _checkSight();
    for (double p : pinDistances)
        BallisticsChecks::distance(p);
    const double u = U::unitFactor(metric);
    std::vector<double> pins = pinDistances;
    // Sorting a copy puts the nearest pin first. It is the top one, so its gap is 0 and the others
    // are measured down from it; repeated distances stay and get equal gaps.
    std::sort(pins.begin(), pins.end());
    const double top = _pinHeightIn(pins.front() * u);
    std::vector<PinGap> gaps;
    gaps.reserve(pins.size());
    for (double pin : pins)
        gaps.push_back({pin, top - _pinHeightIn(pin * u)});
    return gaps;
}

// Shows how far the set distance may be off before the arrow leaves a zone centred on the target.
// It solves the setting three times, for the centre, the upper edge and the lower edge: a 0.2 m
// zone means y, y + 0.1 and y - 0.1. Hitting high comes from setting too long, so the upper edge
// gives the long limit. If one of the three fails, there is no answer.
std::optional<RangeForgiveness> TrajectoryEngine::rangeForgiveness(bool metric, double angleDeg, double distance,
                                                                   double zoneHeightM) const
{
    _checkFlight();
    BallisticsChecks::finite({angleDeg, distance});
    const double u = U::unitFactor(metric);
    const double slope = degreesToRadians(angleDeg);
    const double x = distance * u * std::cos(slope);
    const double y = distance * u * std::sin(slope);
    if (x < 0.5 || !(zoneHeightM > 0) || std::isinf(zoneHeightM))
        return std::nullopt;

    auto crossing = [&](double height) -> std::optional<double> {
        const double aim = _aimAt(x, height);
        if (std::isnan(aim))
            return std::nullopt;
        const double level = _levelDistanceForAngle(aim - slope, greatestSetting * u);
        // A level distance at the cap is a cut-off and not a real crossing; the small margin
        // absorbs rounding.
        if (level >= greatestSetting * u - 1e-6)
            return std::nullopt;
        return level / u;
    };
    const auto shootFor = crossing(y);
    const auto longLimit = crossing(y + zoneHeightM / 2);
    const auto shortLimit = crossing(y - zoneHeightM / 2);
    if (!shootFor || !longLimit || !shortLimit)
        return std::nullopt;
    return RangeForgiveness{*shootFor, *longLimit, *shortLimit};
}

double TrajectoryEngine::windDriftIn(bool metric, double windMph, double distance) const
{
    _checkFlight();
    BallisticsChecks::finite({windMph, distance});
    const double w = windMph * U::metresPerSecondPerMph;
    const double x = distance * U::unitFactor(metric);
    // Negligible wind or distance gives zero drift without a flight; a negative distance ends here
    // too.
    if (std::abs(w) < 1e-6 || x < 0.5)
        return 0;
    // The launch angle is the one for this level distance, and the whole wind is applied sideways.
    return _integrate(_launchAngleFor(x), w, x).lateralM / U::metresPerInch;
}

// Positive from the 3 o'clock side and negative from 9: 10 mph at 1.5 gives about 7.07.
double TrajectoryEngine::crosswindComponent(double windMph, double clock)
{
    return windMph * std::sin(clockAngle(clock));
}

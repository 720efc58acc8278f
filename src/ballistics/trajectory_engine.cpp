/*
 * Computes an arrow's flight and sight settings from its speed, weight, size, drag and air. Public
 * operations validate first and then call unchecked private forms, which convert to SI units, have
 * LaunchAngleSolver find the zero angle and FlightIntegrator fly the shot, and convert back. A
 * solved angle is flown again before public results rely on it, since the solver's answer alone
 * does not prove that the arrow gets there. Engines are not modified: a changed speed, drag or air
 * gives a copy.
 */
#include "ballistics/trajectory_engine.h"

#include "ballistics/bisection_tree.h"
#include "ballistics/atmosphere.h"
#include "ballistics/ballistics_checks.h"
#include "ballistics/ballistics_units.h"

#include <cmath>
#include <numbers>

namespace {

using U = BallisticsUnits;

// Standard atmosphere in kelvin, kelvin per metre and J/(kg K). The exponent equals g / (R *
// lapse), so it must change together with the lapse rate or the gas constant.
constexpr double isaT0 = 288.15;
constexpr double isaLapse = 0.0065;
constexpr double isaExponent = 5.25578774055217;
constexpr double dryAirGasConstant = 287.0578986618055;

} // namespace

TrajectoryEngine::TrajectoryEngine(double launchSpeedFps, double arrowGrains, double arrowDiameterIn,
                                   double densityAltitudeFt, double dragCoefficient, double sightRadiusIn,
                                   double peepHeightIn)
    : _launchSpeedFps(launchSpeedFps)
    , _arrowGrains(arrowGrains)
    , _arrowDiameterIn(arrowDiameterIn)
    , _densityAltitudeFt(densityAltitudeFt)
    , _dragCoefficient(dragCoefficient)
    , _sightRadiusIn(sightRadiusIn)
    , _peepHeightIn(peepHeightIn)
{
}

// Only the fields set in changes are replaced. The new values are not checked here; the next
// public operation on the copy does that.
TrajectoryEngine TrajectoryEngine::copyWith(const Changes &changes) const
{
    TrajectoryEngine copy = *this;
    if (changes.densityAltitudeFt)
        copy._densityAltitudeFt = *changes.densityAltitudeFt;
    if (changes.dragCoefficient)
        copy._dragCoefficient = *changes.dragCoefficient;
    if (changes.launchSpeedFps)
        copy._launchSpeedFps = *changes.launchSpeedFps;
    return copy;
}

TrajectoryEngine TrajectoryEngine::withDrag(double cd) const
{
    TrajectoryEngine copy = *this;
    copy._dragCoefficient = cd;
    return copy;
}

TrajectoryEngine TrajectoryEngine::withSpeed(double fps) const
{
    TrajectoryEngine copy = *this;
    copy._launchSpeedFps = fps;
    return copy;
}

// Each step copies the engine and sets a different field, so the order does not matter.
TrajectoryEngine TrajectoryEngine::withSpeedAndDrag(double fps, double cd) const
{
    return withSpeed(fps).withDrag(cd);
}

void TrajectoryEngine::_checkFlight() const
{
    // The finite test goes first because the drag test below would let NaN pass: NaN < 0 is false.
    // A drag of exactly 0 is allowed.
    BallisticsChecks::finite({_launchSpeedFps, _arrowGrains, _arrowDiameterIn, _densityAltitudeFt, _dragCoefficient});
    BallisticsChecks::positive(_launchSpeedFps, BallisticsFailure::speedNotPositive);
    BallisticsChecks::positive(_arrowGrains, BallisticsFailure::weightNotPositive);
    BallisticsChecks::positive(_arrowDiameterIn, BallisticsFailure::diameterNotPositive);
    if (_dragCoefficient < 0)
        throw BallisticsError(BallisticsFailure::dragNegative);
}

// Separate from _checkFlight because only pin heights and tapes use the sight; launch angles,
// speeds and downrange values work without valid sight data. A peep height of 0 is allowed.
void TrajectoryEngine::_checkSight() const
{
    BallisticsChecks::finite({_sightRadiusIn, _peepHeightIn});
    if (!(_sightRadiusIn > 0) || _peepHeightIn < 0)
        throw BallisticsError(BallisticsFailure::sightNotPositive);
}

double TrajectoryEngine::dragIndex() const
{
    const double r = _arrowDiameterIn * U::metresPerInch / 2;
    // Example: 0.3 in diameter has a frontal area of about 4.56e-5 m^2, so a coefficient of 2
    // gives about 101.
    return _dragCoefficient * std::numbers::pi * r * r / 9e-7;
}

double TrajectoryEngine::airDensity(double densityAltitudeFt)
{
    // Pressure follows from temperature by the standard power law in hPa, hence the factor 100 to
    // pascals; the ideal gas law then gives density. At 288.15 K this is about 1.225 kg/m^3.
    auto densityAt = [](double t) {
        const double p = 1013.25 * std::pow(t / isaT0, isaExponent);
        return p * 100 / (dryAirGasConstant * t);
    };
    constexpr double coldest = isaT0 * 0.02; // 5.763 K
    const double t = isaT0 - isaLapse * (densityAltitudeFt * U::metresPerFoot);
    // The temperature reaches 0 K near 145,400 ft. Beyond that the power of a negative base would
    // be NaN. The negated test also catches a NaN altitude.
    if (!(t > 0))
        return densityAt(coldest);
    const double rho = densityAt(t);
    // A density altitude so far below sea level that the power overflows is
    // treated like the other end of the range rather than answering NaN.
    return std::isfinite(rho) ? rho : densityAt(coldest);
}

double TrajectoryEngine::densityAltitudeFrom(double temperatureC)
{
    const double p = Atmosphere::stationPressureFromSeaLevel(0);
    const double rho = Atmosphere::densityFromStation(std::nullopt, p, temperatureC + 273.15);
    double ratio = rho / Atmosphere::seaLevelDensity;
    // NaN must be replaced before the clamp, which would return it unchanged; an infinite ratio is
    // handled by the clamp itself.
    if (std::isnan(ratio))
        ratio = 1.5;
    ratio = std::clamp(ratio, 0.05, 1.5);
    return Atmosphere::densityAltitudeFtFromRatio(ratio);
}

// Gathers density, drag coefficient, frontal area and mass into one factor k in 1/m, so that the
// deceleration is k * v^2. Mass is the divisor, so _checkFlight must have ruled out a weight of 0.
double TrajectoryEngine::_dragFactor() const
{
    const double rho = airDensity(_densityAltitudeFt);
    const double r = _arrowDiameterIn * U::metresPerInch / 2;
    const double m = _arrowGrains * U::kilogramsPerGrain;
    return rho * _dragCoefficient * (std::numbers::pi * r * r) / (2 * m);
}

FlightIntegrator TrajectoryEngine::_integrator() const
{
    // One fps is 0.3048 m/s, so the feet-to-metres factor converts speeds too.
    return FlightIntegrator(_dragFactor(), _launchSpeedFps * U::metresPerFoot);
}

PlanarArrival TrajectoryEngine::_flyTo(double distanceM, double angleRad) const
{
    return _integrator().flyTo(distanceM, angleRad);
}

Flight TrajectoryEngine::_integrate(double angleRad, double windZ, double targetX, std::optional<double> losX,
                                    std::optional<double> losY, double windX) const
{
    return _integrator().integrate(angleRad, windZ, targetX, losX, losY, windX);
}

// Takes drag and speed from the integrator itself, so the solver works with exactly the values
// later flights use.
ZeroingShot TrajectoryEngine::_zeroingShot(double distanceM) const
{
    const FlightIntegrator flight = _integrator();
    return {flight.dragFactor(), flight.launchSpeedMs(), distanceM};
}

// Runs the batch solver on a single shot. The answer may be the edge of its search range; use
// _reachableAngleFor where that must be an error.
double TrajectoryEngine::_launchAngleFor(double distanceM) const
{
    return LaunchAngleSolver::solve({_zeroingShot(distanceM)}).front();
}

void TrajectoryEngine::_checkReaches(double distanceM, double angleRad) const
{
    constexpr double toleranceM = 0.02;
    // Written as a negated comparison so that a NaN height also throws. A distance of 0 needs no
    // flight and passes.
    if (distanceM > 0 && !(std::abs(_flyTo(distanceM, angleRad).heightM) <= toleranceM))
        throw BallisticsError(BallisticsFailure::outOfRange);
}

double TrajectoryEngine::_reachableAngleFor(double distanceM) const
{
    const double angle = _launchAngleFor(distanceM);
    _checkReaches(distanceM, angle);
    return angle;
}

double TrajectoryEngine::launchAngleFor(double distanceM) const
{
    _checkFlight();
    BallisticsChecks::distanceOrZero(distanceM);
    return _reachableAngleFor(distanceM);
}

// Does not throw when the distance is out of reach, unlike speedAtFps, which checks the fields and
// the angle first.
double TrajectoryEngine::_speedAtFps(double distanceM) const
{
    return _flyTo(distanceM, _launchAngleFor(distanceM)).speedMs / U::metresPerFoot;
}

double TrajectoryEngine::speedAtFps(double distanceM) const
{
    _checkFlight();
    BallisticsChecks::distanceOrZero(distanceM);
    return _flyTo(distanceM, _reachableAngleFor(distanceM)).speedMs / U::metresPerFoot;
}

double TrajectoryEngine::_pinHeightIn(double distanceM) const
{
    return _pinHeightForAngle(_launchAngleFor(distanceM), distanceM);
}

// The line of sight drops from the peep by atan(p / distance), and the launch angle adds to that;
// r * tan of the sum is how far below the peep the pin sits. With peep 4 in, radius 30 in, 20 m
// and 0.02 rad the pin is at about 3.25 in. The division is why callers check with distance() and
// not distanceOrZero().
double TrajectoryEngine::_pinHeightForAngle(double theta, double distanceM) const
{
    const double p = _peepHeightIn * U::metresPerInch;
    const double r = _sightRadiusIn * U::metresPerInch;
    return (p - r * std::tan(theta + std::atan(p / distanceM))) / U::metresPerInch;
}

double TrajectoryEngine::pinHeightIn(double distanceM) const
{
    _checkFlight();
    _checkSight();
    BallisticsChecks::distance(distanceM);
    return _pinHeightForAngle(_reachableAngleFor(distanceM), distanceM);
}

std::vector<double> TrajectoryEngine::_pinHeightsIn(const std::vector<double> &distancesM) const
{
    std::vector<PinQuery> queries;
    queries.reserve(distancesM.size());
    for (double d : distancesM)
        queries.push_back({this, d});
    return _pinHeightsIn(queries);
}

// Results keep the order of the queries, which relies on solve() answering shot by shot. The
// engines are held by pointer and must outlive the call.
std::vector<double> TrajectoryEngine::_pinHeightsIn(const std::vector<PinQuery> &queries)
{
    std::vector<ZeroingShot> shots;
    shots.reserve(queries.size());
    for (const PinQuery &q : queries)
        shots.push_back(q.engine->_zeroingShot(q.distanceM));
    const std::vector<double> angles = LaunchAngleSolver::solve(shots);
    std::vector<double> pins;
    pins.reserve(queries.size());
    for (size_t i = 0; i < queries.size(); ++i)
        pins.push_back(queries[i].engine->_pinHeightForAngle(angles[i], queries[i].distanceM));
    return pins;
}

std::vector<TapeMark> TrajectoryEngine::tape(const std::vector<double> &distances, bool metric,
                                             double zeroDistance) const
{
    _checkFlight();
    _checkSight();
    BallisticsChecks::distance(zeroDistance);
    // Every distance is checked before any solving, so one bad entry throws without wasted work.
    for (double d : distances)
        BallisticsChecks::distance(d);
    const double u = U::unitFactor(metric);
    // The zero goes in front, which shifts every requested distance by one place: distances[i]
    // belongs to pins[i + 1].
    std::vector<double> distancesM{zeroDistance * u};
    for (double d : distances)
        distancesM.push_back(d * u);
    std::vector<ZeroingShot> shots;
    shots.reserve(distancesM.size());
    for (double d : distancesM)
        shots.push_back(_zeroingShot(d));
    const std::vector<double> angles = LaunchAngleSolver::solve(shots);
    std::vector<double> pins;
    pins.reserve(distancesM.size());
    for (size_t i = 0; i < distancesM.size(); ++i) {
        // One distance out of reach throws for the whole tape; no partial list is returned.
        _checkReaches(distancesM[i], angles[i]);
        pins.push_back(_pinHeightForAngle(angles[i], distancesM[i]));
    }
    std::vector<TapeMark> marks;
    marks.reserve(distances.size());
    for (size_t i = 0; i < distances.size(); ++i)
        marks.push_back({distances[i], pins[0] - pins[i + 1]});
    return marks;
}

DownrangePoint TrajectoryEngine::_downrange(bool metric, double distance) const
{
    const double x = distance * U::unitFactor(metric);
    // At or behind the bow nothing has been flown yet, so the launch values are returned with no
    // drop and no time.
    if (x <= 0) {
        return {0, kineticEnergyFtLb(_arrowGrains, _launchSpeedFps), momentum(_arrowGrains, _launchSpeedFps),
                _launchSpeedFps, 0};
    }
    const LevelArrival end = _integrator().level(x);
    const double fps = end.speedMs / U::metresPerFoot;
    // The height is negated so that a fall below launch level reads as a positive drop.
    return {-end.heightM / U::metresPerInch, kineticEnergyFtLb(_arrowGrains, fps), momentum(_arrowGrains, fps), fps,
            end.timeS};
}

DownrangePoint TrajectoryEngine::downrange(bool metric, double distance) const
{
    _checkFlight();
    // Tests only for finite input because 0 and negative distances have a defined answer in
    // _downrange.
    BallisticsChecks::finite({distance});
    return _downrange(metric, distance);
}

// Finds the angle that passes through the point (x, y) in metres, wind included, or NaN if none is
// found. Callers must test for NaN, since nothing is thrown.
double TrajectoryEngine::_aimAt(double x, double y, double windX, double windZ) const
{
    constexpr double steepest = 1.4835;
    const FlightIntegrator flight = _integrator();
    // Tries the steepest angle, about 85 degrees, first: if that flight arrives below the target,
    // the search is skipped.
    const Flight top = flight.integrate(steepest, windZ, x, {}, {}, windX);
    if (top.reached && top.heightM < y)
        return std::nan("");
    const double angle = BisectionTree::bisect(-steepest, steepest, 34, [&](double mid) {
        const Flight f = flight.integrate(mid, windZ, x, {}, {}, windX);
        // True means the arrow arrived at or above the target; a flight that falls short counts as
        // too low.
        return f.reached && !(f.heightM < y);
    });
    // The bisection yields an angle even when no flight meets the target, so the result is flown
    // once more and accepted only within 2 cm, the same tolerance as in _checkReaches.
    const Flight f = flight.integrate(angle, windZ, x, {}, {}, windX);
    if (f.reached && std::abs(f.heightM - y) <= 0.02)
        return angle;
    return std::nan("");
}

double TrajectoryEngine::momentum(double grains, double fps)
{
    return BallisticsUnits::momentum(grains, fps);
}

double TrajectoryEngine::kineticEnergyFtLb(double grains, double fps)
{
    return BallisticsUnits::kineticEnergyFtLb(grains, fps);
}

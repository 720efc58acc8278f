// Calibrations of the flight model: fits of the drag coefficient, and where
// asked the launch speed, to what the archer measured.
#include "ballistics/trajectory_engine.h"

#include "ballistics/ballistics_checks.h"
#include "ballistics/ballistics_units.h"

#include "ballistics/parallel_map.h"

#include <cmath>

namespace {

using U = BallisticsUnits;

constexpr double goldenRatio = 0.6180339887498949;

} // namespace

double TrajectoryEngine::_golden(const std::function<double(double)> &f, int iterations, double low, double high)
{
    double a = low, b = high;
    double x1 = b - goldenRatio * (b - a);
    double x2 = a + goldenRatio * (b - a);
    double f1 = f(x1);
    double f2 = f(x2);
    for (int i = 0; i < iterations; ++i) {
        if (!(f1 < f2)) {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + goldenRatio * (b - a);
            f2 = f(x2);
        } else {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - goldenRatio * (b - a);
            f1 = f(x1);
        }
    }
    return (a + b) / 2;
}

TrajectoryEngine TrajectoryEngine::_calibrateDrag(bool metric, double farDistance, double travelIn,
                                                  double nearDistance) const
{
    const double u = U::unitFactor(metric);
    double lo = 0, hi = 10;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        const std::vector<double> pins = withDrag(mid)._pinHeightsIn({nearDistance * u, farDistance * u});
        const double predicted = pins[0] - pins[1];
        if (!(predicted < travelIn))
            hi = mid;
        else
            lo = mid;
    }
    return withDrag((lo + hi) / 2);
}

TrajectoryEngine TrajectoryEngine::calibrateDrag(bool metric, double farDistance, double travelIn,
                                                 double nearDistance) const
{
    _checkFlight();
    _checkSight();
    BallisticsChecks::distance(farDistance);
    BallisticsChecks::distance(nearDistance);
    BallisticsChecks::finite({travelIn});
    return _calibrateDrag(metric, farDistance, travelIn, nearDistance);
}

double TrajectoryEngine::_bestScanSpeed(const std::vector<double> &speeds, const std::vector<double> &residuals,
                                        double fallback)
{
    double best = fallback;
    double bestResidual = std::nan("");
    for (size_t i = 0; i < speeds.size() && i < residuals.size(); ++i) {
        const double r = residuals[i];
        if (std::isnan(r))
            continue;
        if (std::isnan(bestResidual) || r < bestResidual) {
            best = speeds[i];
            bestResidual = r;
        }
    }
    return best;
}

TrajectoryEngine TrajectoryEngine::calibrateFromMarks(const std::vector<SightedMark> &marks, bool metric,
                                                      double zeroDistance, bool solveSpeed) const
{
    _checkFlight();
    _checkSight();
    if (marks.empty())
        throw BallisticsError(BallisticsFailure::noMarks);
    BallisticsChecks::distance(zeroDistance);
    for (const SightedMark &m : marks) {
        BallisticsChecks::distance(m.distance);
        BallisticsChecks::finite({m.travelIn});
    }

    const double u = U::unitFactor(metric);
    // The farthest mark; among equal distances the last one listed.
    const SightedMark *farthest = &marks.front();
    for (const SightedMark &m : marks)
        if (m.distance >= farthest->distance)
            farthest = &m;

    std::vector<double> distancesM{zeroDistance * u};
    for (const SightedMark &m : marks)
        distancesM.push_back(m.distance * u);
    auto residual = [&](const TrajectoryEngine &e) {
        const std::vector<double> pins = e._pinHeightsIn(distancesM);
        double sum = 0;
        for (size_t i = 0; i < marks.size(); ++i) {
            const double miss = (pins[0] - pins[i + 1]) - marks[i].travelIn;
            sum += miss * miss;
        }
        return sum;
    };
    auto fitCd = [&](double speedFps) {
        const TrajectoryEngine base = withSpeed(speedFps);
        const TrajectoryEngine first = base._calibrateDrag(metric, farthest->distance, farthest->travelIn,
                                                            zeroDistance);
        if (marks.size() < 2)
            return first;
        const double c = first._dragCoefficient;
        const double cd = _golden([&](double x) { return residual(base.withDrag(x)); }, 30,
                                  std::max(0.05, 0.6 * c), 1.4 * c + 0.1);
        return base.withDrag(cd);
    };

    if (!solveSpeed)
        return fitCd(_launchSpeedFps);

    // The scan's fits are independent of each other: they run side by side (each
    // one serially inside) and the choice is made afterwards in scan order, as a
    // serial scan would. The golden search is sequential; its fits spread their
    // pin heights instead.
    std::vector<double> speeds;
    for (int i = 0; i <= 40; ++i)
        speeds.push_back(100.0 + 10.0 * i);
    const std::vector<double> residuals = ParallelMap::map(speeds, [&](double v) { return residual(fitCd(v)); });
    const double best = _bestScanSpeed(speeds, residuals, _launchSpeedFps);
    const double speed = _golden([&](double v) { return residual(fitCd(v)); }, 26, best - 10, best + 10);
    return fitCd(speed);
}

TrajectoryEngine TrajectoryEngine::calibrateFromDownrangeSpeeds(bool metric, double farDistance, double farSpeedFps,
                                                                double nearDistance, double nearSpeedFps) const
{
    _checkFlight();
    BallisticsChecks::distance(farDistance);
    BallisticsChecks::distanceOrZero(nearDistance);
    BallisticsChecks::positive(farSpeedFps, BallisticsFailure::speedNotPositive);
    BallisticsChecks::positive(nearSpeedFps, BallisticsFailure::speedNotPositive);

    const double u = U::unitFactor(metric);
    auto withLaunchFor = [&](double cd) {
        if (nearDistance * u < 0.5)
            return withSpeedAndDrag(nearSpeedFps, cd);
        double lo = nearSpeedFps, hi = 1.5 * nearSpeedFps;
        for (int i = 0; i < 36; ++i) {
            const double mid = (lo + hi) / 2;
            if (!(withSpeedAndDrag(mid, cd)._speedAtFps(nearDistance * u) < nearSpeedFps))
                hi = mid;
            else
                lo = mid;
        }
        return withSpeedAndDrag((lo + hi) / 2, cd);
    };

    double lo = 0, hi = 10;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (!(withLaunchFor(mid)._speedAtFps(farDistance * u) > farSpeedFps))
            hi = mid;
        else
            lo = mid;
    }
    return withLaunchFor((lo + hi) / 2);
}

double TrajectoryEngine::_launchSpeedFromFlightTime(bool metric, double distance, double flightTimeS) const
{
    const double average = U::unitFactor(metric) * distance / flightTimeS / U::metresPerFoot;
    if (!(average > 0) || std::isinf(average))
        return _launchSpeedFps;
    double lo = average, hi = 1.6 * average;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (!(withSpeed(mid)._downrange(metric, distance).timeS > flightTimeS))
            hi = mid;
        else
            lo = mid;
    }
    return (lo + hi) / 2;
}

double TrajectoryEngine::launchSpeedFromFlightTime(bool metric, double distance, double flightTimeS) const
{
    _checkFlight();
    BallisticsChecks::finite({distance, flightTimeS});
    return _launchSpeedFromFlightTime(metric, distance, flightTimeS);
}

TrajectoryEngine TrajectoryEngine::calibrateFromChronoFlightTimes(bool metric, double farDistance, double farTimeS,
                                                                  double nearDistance, double nearTimeS) const
{
    _checkFlight();
    BallisticsChecks::distance(farDistance);
    BallisticsChecks::distance(nearDistance);
    BallisticsChecks::positive(farTimeS, BallisticsFailure::timeNotPositive);
    BallisticsChecks::positive(nearTimeS, BallisticsFailure::timeNotPositive);

    double lo = 0.05, hi = 10;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        const TrajectoryEngine e = withDrag(mid);
        const double v = e._launchSpeedFromFlightTime(metric, nearDistance, nearTimeS);
        if (!(e.withSpeed(v)._downrange(metric, farDistance).timeS < farTimeS))
            hi = mid;
        else
            lo = mid;
    }
    const TrajectoryEngine e = withDrag((lo + hi) / 2);
    return e.withSpeed(e._launchSpeedFromFlightTime(metric, nearDistance, nearTimeS));
}

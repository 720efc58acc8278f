// Calibrations of the flight model: fits of the drag coefficient, and where
// asked the launch speed, to what the archer measured.
#include "ballistics/trajectory_engine.h"

#include "ballistics/ballistics_checks.h"
#include "ballistics/ballistics_units.h"
#include "ballistics/bisection_tree.h"
#include "ballistics/golden_search.h"
#include "ballistics/parallel_map.h"

#include <cmath>

namespace {

using U = BallisticsUnits;

// Bisection levels of the drag calibration settled per round of pin heights.
constexpr int dragLookahead = 2;

} // namespace

double TrajectoryEngine::_golden(const std::function<double(double)> &f, int iterations, double low, double high)
{
    return GoldenSearch::run(f, iterations, low, high);
}

// Finds the drag coefficient in 0 to 10 at which the sight pin moves by travelIn between the two
// distances, with the launch speed left alone. More drag drops the far shot more and so widens the
// travel, which gives the search one crossing to close in on when farDistance lies beyond
// nearDistance.
TrajectoryEngine TrajectoryEngine::_calibrateDrag(bool metric, double farDistance, double travelIn,
                                                  double nearDistance) const
{
    const double u = U::unitFactor(metric);
    // Several bisection levels per round: the pins of every drag coefficient the
    // next levels may try are solved together.
    const double cd = BisectionTree::run(0, 10, 40, dragLookahead, [&](const std::vector<double> &mids) {
        std::vector<TrajectoryEngine> engines;
        // The queries hold pointers into this vector, so it must never reallocate while it fills;
        // without the reserve, a later push_back could leave the earlier pointers dangling.
        engines.reserve(mids.size());
        std::vector<PinQuery> queries;
        for (double mid : mids) {
            engines.push_back(withDrag(mid));
            queries.push_back({&engines.back(), nearDistance * u});
            queries.push_back({&engines.back(), farDistance * u});
        }
        const std::vector<double> pins = _pinHeightsIn(queries);
        std::vector<bool> upper;
        // Each drag put in two queries, near then far, so candidate i owns pins 2i and 2i + 1. The
        // near pin sits higher, and near minus far is the predicted travel in inches.
        for (size_t i = 0; i < mids.size(); ++i) {
            const double predicted = pins[2 * i] - pins[2 * i + 1];
            // True makes this drag the new upper end, because it already gives enough travel.
            // Writing it as a negated less-than sends a NaN prediction the same way, towards less
            // drag.
            upper.push_back(!(predicted < travelIn));
        }
        return upper;
    });
    return withDrag(cd);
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

// Picks the speed with the smallest residual and skips NaN entries, so one failed fit cannot spoil
// the choice. The strict comparison keeps the first of equals: residuals NaN, 4, 2, 2 at 100, 110,
// 120, 130 fps give 120. With no usable residual the fallback comes back.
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

// Fits drag to all marks at a fixed launch speed or, with solveSpeed, looks for the speed whose
// own best drag leaves the smallest squared miss. Each speed tried costs a complete drag fit,
// which is why the speed search is split into a coarse scan and a narrow refinement.
TrajectoryEngine TrajectoryEngine::calibrateFromMarks(const std::vector<SightedMark> &marks, bool metric,
                                                      double zeroDistance, bool solveSpeed,
                                                      const std::atomic_bool *cancel) const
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

    // The residual of each engine: the sum of squared misses of its predicted
    // travels from the measured ones. The pins of all the engines are solved together.
    auto residuals = [&](const std::vector<TrajectoryEngine> &engines) {
        std::vector<PinQuery> queries;
        // Every engine adds one block of marks.size() + 1 queries, the zero distance first and
        // then the marks in order. The summing loop below depends on this layout.
        for (const TrajectoryEngine &e : engines) {
            queries.push_back({&e, zeroDistance * u});
            for (const SightedMark &m : marks)
                queries.push_back({&e, m.distance * u});
        }
        const std::vector<double> pins = _pinHeightsIn(queries);
        std::vector<double> sums;
        // Steps from block to block: with three marks the blocks start at pins 0, 4 and 8.
        for (size_t at = 0; at < pins.size(); at += marks.size() + 1) {
            double sum = 0;
            for (size_t i = 0; i < marks.size(); ++i) {
                // Travel is measured down from the zero pin. A zero pin at 4.0 in and a mark pin
                // at 3.2 in predict 0.8; against a measured 0.75 the miss is 0.05 and adds 0.0025
                // to the sum.
                const double miss = (pins[at] - pins[at + i + 1]) - marks[i].travelIn;
                sum += miss * miss;
            }
            sums.push_back(sum);
        }
        return sums;
    };
    // Fits the drag for one launch speed. The farthest mark alone gives a first value, since drag
    // shows most there; a golden search around it then weighs all the marks. A single mark is
    // already met by the first fit, so nothing is left to balance.
    auto fitCd = [&](double speedFps) {
        const TrajectoryEngine base = withSpeed(speedFps);
        const TrajectoryEngine first = base._calibrateDrag(metric, farthest->distance, farthest->travelIn,
                                                            zeroDistance);
        if (marks.size() < 2)
            return first;
        const double c = first._dragCoefficient;
        auto residualsAt = [&](const std::vector<double> &cds) {
            std::vector<TrajectoryEngine> engines;
            for (double cd : cds)
                engines.push_back(base.withDrag(cd));
            return residuals(engines);
        };
        // The bracket scales with the first fit, so c = 2 searches 1.2 to 2.9. The constants keep
        // it open and above zero when c is tiny: c = 0 still gives 0.05 to 0.1.
        const double cd = GoldenSearch::runAhead(residualsAt, 30, std::max(0.05, 0.6 * c), 1.4 * c + 0.1);
        return base.withDrag(cd);
    };
    auto fitResidual = [&](double speedFps) { return residuals({fitCd(speedFps)}).front(); };

    if (!solveSpeed)
        return fitCd(_launchSpeedFps);

    // The scan's fits are independent: they run side by side on the thread pool
    // and the choice is made afterwards in scan order, as a serial scan would.
    // The golden search then fits the three speeds of two iterations at a time.
    std::vector<double> speeds;
    // Speeds from 100 to 500 fps in steps of 10, both ends included, which makes 41 fits.
    for (int i = 0; i <= 40; ++i)
        speeds.push_back(100.0 + 10.0 * i);
    // Called after each parallel stage and before its result is used, so a cancelled run ends in
    // an exception instead of a calibration. A null flag means the run cannot be cancelled.
    const auto stopIfCancelled = [cancel] {
        if (cancel && cancel->load())
            throw BallisticsError(BallisticsFailure::cancelled);
    };
    const std::vector<double> scanResiduals = ParallelMap::map(speeds, fitResidual, cancel);
    stopIfCancelled();
    const double best = _bestScanSpeed(speeds, scanResiduals, _launchSpeedFps);
    // One scan step to either side of the best scanned speed: a best of 280 is refined within 270
    // to 290.
    const double speed = GoldenSearch::runAhead(
        [&](const std::vector<double> &vs) { return ParallelMap::map(vs, fitResidual, cancel); }, 26, best - 10,
        best + 10);
    stopIfCancelled();
    // The search returns only a speed, so the drag that belongs to it is fitted once more here.
    return fitCd(speed);
}

// Solves drag and launch speed from two speed readings by nesting two bisections. For each drag
// tried, the inner one finds the launch speed that reproduces the near reading, and the outer one
// compares the resulting far speed. No pin heights are involved, so the sight is not checked.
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
        // A near reading taken within half a metre of the bow counts as the launch speed itself;
        // this also covers a near distance of zero.
        if (nearDistance * u < 0.5)
            return withSpeedAndDrag(nearSpeedFps, cd);
        // The arrow only loses speed on the way, so the launch speed is at least the near reading.
        // A reading of 280 fps is searched from 280 to 420.
        const double launchFps = BisectionTree::bisect(nearSpeedFps, 1.5 * nearSpeedFps, 36, [&](double mid) {
            return !(withSpeedAndDrag(mid, cd)._speedAtFps(nearDistance * u) < nearSpeedFps);
        });
        return withSpeedAndDrag(launchFps, cd);
    };

    // More drag means a slower arrival, so a drag whose far speed is no longer above the reading
    // becomes the upper end.
    const double dragCoefficient = BisectionTree::bisect(0, 10, 40, [&](double mid) {
        return !(withLaunchFor(mid)._speedAtFps(farDistance * u) > farSpeedFps);
    });
    return withLaunchFor(dragCoefficient);
}

// Drag makes the launch speed at least as high as the average speed over the distance, so the
// average is the lower end of the search. For 20 yards in 0.25 s, 18.288 m / 0.25 s is 240 fps,
// and the search runs from 240 to 384.
double TrajectoryEngine::_launchSpeedFromFlightTime(bool metric, double distance, double flightTimeS) const
{
    const double average = U::unitFactor(metric) * distance / flightTimeS / U::metresPerFoot;
    // A zero, negative, NaN or infinite average offers no bracket, so the engine's own launch
    // speed is returned.
    if (!(average > 0) || std::isinf(average))
        return _launchSpeedFps;
    return BisectionTree::bisect(average, 1.6 * average, 40, [&](double mid) {
        return !(withSpeed(mid)._downrange(metric, distance).timeS > flightTimeS);
    });
}

// Only finiteness is demanded here; a zero distance or time passes and yields the engine's current
// launch speed.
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

    // Every drag tried first gets the launch speed that matches the near time, so the far time
    // alone decides. Greater drag lengthens the flight beyond the near point, and a drag that
    // already takes long enough becomes the upper end.
    const double dragCoefficient = BisectionTree::bisect(0.05, 10, 40, [&](double mid) {
        const TrajectoryEngine e = withDrag(mid);
        const double v = e._launchSpeedFromFlightTime(metric, nearDistance, nearTimeS);
        return !(e.withSpeed(v)._downrange(metric, farDistance).timeS < farTimeS);
    });
    // The bisection hands back only the drag, so its matching launch speed is worked out again
    // before both go into the result.
    const TrajectoryEngine e = withDrag(dragCoefficient);
    return e.withSpeed(e._launchSpeedFromFlightTime(metric, nearDistance, nearTimeS));
}

#pragma once

#include "ballistics/ballistics_types.h"
#include "ballistics/flight_integrator.h"
#include "ballistics/launch_angle_solver.h"

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// The point-mass flight model of one arrow, with its calibrations and shot
// answers. An immutable value: every operation returns numbers or a new engine.
// SI units inside; fields and results in archer's units. Distances in the
// archer's units come with a flag `metric` (metres when true, yards otherwise).
//
// Public operations check their arguments and the engine's fields and throw
// BallisticsError for values outside physical sense (non-finite numbers,
// non-positive speed, weight, diameter, distance or time); inputs with a
// defined degenerate answer (a downrange distance of 0, a horizontal distance
// under 0.5 m, a negligible wind) keep that answer.
class TrajectoryEngine
{
public:
    static constexpr double stepS = FlightIntegrator::defaultStepS;

    TrajectoryEngine(double launchSpeedFps, double arrowGrains, double arrowDiameterIn, double densityAltitudeFt,
                     double dragCoefficient, double sightRadiusIn, double peepHeightIn);

    double launchSpeedFps() const { return _launchSpeedFps; }
    double arrowGrains() const { return _arrowGrains; }
    double arrowDiameterIn() const { return _arrowDiameterIn; }
    double densityAltitudeFt() const { return _densityAltitudeFt; }
    double dragCoefficient() const { return _dragCoefficient; }
    double sightRadiusIn() const { return _sightRadiusIn; }
    double peepHeightIn() const { return _peepHeightIn; }

    struct Changes
    {
        std::optional<double> densityAltitudeFt = std::nullopt;
        std::optional<double> dragCoefficient = std::nullopt;
        std::optional<double> launchSpeedFps = std::nullopt;
    };
    TrajectoryEngine copyWith(const Changes &changes) const;

    // Display figure: Cd x frontal area / 9e-7 m^2.
    double dragIndex() const;

    // ISA troposphere density (kg/m^3) at a density altitude in feet; a tiny
    // positive density where the standard temperature is not above 0 K.
    static double airDensity(double densityAltitudeFt);

    // Density altitude in feet of dry air at standard sea-level pressure.
    static double densityAltitudeFrom(double temperatureC);

    // --- Flight --------------------------------------------------------
    double launchAngleFor(double distanceM) const;
    double speedAtFps(double distanceM) const;
    double pinHeightIn(double distanceM) const;
    std::vector<TapeMark> tape(const std::vector<double> &distances, bool metric, double zeroDistance) const;
    DownrangePoint downrange(bool metric, double distance) const;

    // --- Calibration ---------------------------------------------------
    TrajectoryEngine calibrateDrag(bool metric, double farDistance, double travelIn, double nearDistance) const;
    // With `solveSpeed` the speed scan runs on the thread pool, also when this is
    // called from a background job; a set `cancel` flag stops it with `cancelled`.
    TrajectoryEngine calibrateFromMarks(const std::vector<SightedMark> &marks, bool metric, double zeroDistance,
                                        bool solveSpeed = false, const std::atomic_bool *cancel = nullptr) const;
    TrajectoryEngine calibrateFromDownrangeSpeeds(bool metric, double farDistance, double farSpeedFps,
                                                  double nearDistance, double nearSpeedFps) const;
    double launchSpeedFromFlightTime(bool metric, double distance, double flightTimeS) const;
    TrajectoryEngine calibrateFromChronoFlightTimes(bool metric, double farDistance, double farTimeS,
                                                    double nearDistance, double nearTimeS) const;

    // --- Shot answers --------------------------------------------------
    std::optional<ShotSolution> solveShot(bool metric, const TrajectoryEngine &tapeEngine, double angleDeg,
                                          double distance, double windClock, double windMph) const;
    double shootForDistance(bool metric, double angleDeg, double distance,
                            const std::optional<TrajectoryEngine> &tape = {}) const;
    double levelDistanceForAngle(double launchAngleRad, double greatestDistanceM) const;
    // Rows per distance, columns for 10..50 degrees; a cell out of reach is NaN.
    std::vector<std::vector<double>> cutChart(const std::vector<double> &distances, bool metric) const;
    double impactVsAimIn(double targetM, double sightedM) const;
    std::vector<FixedPinHold> fixedPinHolds(const std::vector<double> &distances, bool metric,
                                            const std::vector<double> &pinDistances) const;
    std::vector<PinGap> fixedPinGaps(bool metric, const std::vector<double> &pinDistances) const;
    std::optional<RangeForgiveness> rangeForgiveness(bool metric, double angleDeg, double distance,
                                                     double zoneHeightM) const;
    double windDriftIn(bool metric, double windMph, double distance) const;
    static double crosswindComponent(double windMph, double clock);
    static double momentum(double grains, double fps);
    static double kineticEnergyFtLb(double grains, double fps);

private:
    friend struct TrajectoryEngineTestAccess;

    TrajectoryEngine withDrag(double cd) const;
    TrajectoryEngine withSpeed(double fps) const;
    TrajectoryEngine withSpeedAndDrag(double fps, double cd) const;

    void _checkFlight() const;
    void _checkSight() const;
    // Throws outOfRange unless the flight at `angleRad` ends within 2 cm of the
    // line of sight at `distanceM`: a solver that found no angle answers with the
    // edge of its search range, which must not pass for a zero.
    void _checkReaches(double distanceM, double angleRad) const;
    double _reachableAngleFor(double distanceM) const;

    double _dragFactor() const;
    FlightIntegrator _integrator() const;
    PlanarArrival _flyTo(double distanceM, double angleRad) const;
    Flight _integrate(double angleRad, double windZ, double targetX, std::optional<double> losX = {},
                      std::optional<double> losY = {}, double windX = 0) const;
    double _aimAt(double x, double y, double windX = 0, double windZ = 0) const;

    // Unchecked forms used inside calibrations and answers.
    ZeroingShot _zeroingShot(double distanceM) const;
    double _launchAngleFor(double distanceM) const;
    double _speedAtFps(double distanceM) const;
    double _pinHeightIn(double distanceM) const;
    double _pinHeightForAngle(double launchAngleRad, double distanceM) const;
    // Pin heights of several distances, their zero angles solved together.
    std::vector<double> _pinHeightsIn(const std::vector<double> &distancesM) const;
    // The pin height of each engine at the distance beside it, all solved together.
    struct PinQuery
    {
        const TrajectoryEngine *engine;
        double distanceM;
    };
    static std::vector<double> _pinHeightsIn(const std::vector<PinQuery> &queries);
    DownrangePoint _downrange(bool metric, double distance) const;
    TrajectoryEngine _calibrateDrag(bool metric, double farDistance, double travelIn, double nearDistance) const;
    double _launchSpeedFromFlightTime(bool metric, double distance, double flightTimeS) const;
    double _shootFor(bool metric, double angleDeg, double distance, const TrajectoryEngine &tape) const;
    double _levelDistanceForAngle(double launchAngleRad, double greatestDistanceM) const;

    static double _golden(const std::function<double(double)> &f, int iterations, double low, double high);
    static double _bestScanSpeed(const std::vector<double> &speeds, const std::vector<double> &residuals,
                                 double fallback);

    double _launchSpeedFps;
    double _arrowGrains;
    double _arrowDiameterIn;
    double _densityAltitudeFt;
    double _dragCoefficient;
    double _sightRadiusIn;
    double _peepHeightIn;
};

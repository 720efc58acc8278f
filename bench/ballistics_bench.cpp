// Flight model costs: raw Runge-Kutta step rate of the engine against a bare
// loop over the same equations, a 13-mark tape, and a calibration from three
// marks with speed solving (with its thread-pool result checked against a
// one-thread run).
#include "ballistics/trajectory_engine.h"

#include <benchmark/benchmark.h>

#include <QThreadPool>

#include <cmath>
#include <cstdio>

namespace {

// The benchmarks below share this one set of values, so their costs describe the same arrow. The
// drag factor function repeats 400, 0.246 and 2.0 as literals, so a change here has to be made
// there too.
TrajectoryEngine benchEngine()
{
    return TrajectoryEngine(280, 400, 0.246, 0, 2.0, 32, 4.5);
}

// k = rho Cd (pi r^2) / (2 m) of the bench engine, written out.
double benchDragFactor()
{
    const double rho = TrajectoryEngine::airDensity(0);
    // Diameter in inches to radius in metres: 0.246 * 0.0254 / 2 is about 0.00312 m.
    const double r = 0.246 * 0.0254 / 2;
    // The last constant turns grains into kilograms, so 400 becomes about 0.0259 kg. The result is
    // per metre; multiplied by speed squared it gives a deceleration in m/s².
    return rho * 2.0 * (M_PI * r * r) / (2 * 400 * 6.479891e-5);
}

// 60 yards in metres, 54.864. Both step-rate benchmarks use this distance and the angle below,
// which is in radians, about 1.15 degrees.
constexpr double benchDistanceM = 60 * 0.9144;
constexpr double benchAngle = 0.02;

// The reference: the same 2-D equations and stopping rules, written out flat.
int bareFlight(double k, double v0, double distance, double angle, double &heightOut)
{
    // h is half of dt and serves the two midpoint stages, so the two must change together.
    const double g = 9.80665, dt = 0.002, h = 0.001;
    double x = 0, y = 0, vx = v0 * std::cos(angle), vy = v0 * std::sin(angle);
    int steps = 0;
    // Two guards end a flight that never reaches the distance: 30000 steps of 2 ms are 60 s of
    // flight, and the height may not fall below -1000 m.
    while (x < distance && steps < 30000 && y > -1000) {
        // Drag acts against the velocity and grows with the square of the speed, hence k times
        // speed times each component. Every stage needs its own square root because the velocity
        // differs from stage to stage.
        const double s1 = std::sqrt(vx * vx + vy * vy);
        const double a1x = -k * s1 * vx, a1y = -g - k * s1 * vy;
        const double v2x = vx + a1x * h, v2y = vy + a1y * h;
        const double s2 = std::sqrt(v2x * v2x + v2y * v2y);
        const double a2x = -k * s2 * v2x, a2y = -g - k * s2 * v2y;
        const double v3x = vx + a2x * h, v3y = vy + a2y * h;
        const double s3 = std::sqrt(v3x * v3x + v3y * v3y);
        const double a3x = -k * s3 * v3x, a3y = -g - k * s3 * v3y;
        // The fourth stage looks a whole step ahead from the start velocity, while the second and
        // third look half a step ahead.
        const double v4x = vx + a3x * dt, v4y = vy + a3y * dt;
        const double s4 = std::sqrt(v4x * v4x + v4y * v4y);
        const double a4x = -k * s4 * v4x, a4y = -g - k * s4 * v4y;
        // Position and velocity use the same 1, 2, 2, 1 weights over 6. The slopes for the
        // position are the four stage velocities, those for the velocity the four accelerations.
        const double nx = x + (vx + 2 * v2x + 2 * v3x + v4x) * dt / 6;
        const double ny = y + (vy + 2 * v2y + 2 * v3y + v4y) * dt / 6;
        const double nvx = vx + (a1x + 2 * a2x + 2 * a3x + a4x) * dt / 6;
        const double nvy = vy + (a1y + 2 * a2y + 2 * a3y + a4y) * dt / 6;
        ++steps;
        if (nx >= distance) {
            // The step that crosses the target is cut by linear interpolation. With x at 54.80 and
            // nx at 54.96, f is 0.064 / 0.16 = 0.4, so y gains 40 percent of its change. The
            // divisor is above zero because x is still short of the distance and nx is not.
            const double f = (distance - x) / (nx - x);
            y += (ny - y) * f;
            break;
        }
        // The state moves on only after all four new values are computed from the old one.
        x = nx, y = ny, vx = nvx, vy = nvy;
    }
    // When a guard ended the loop, this is the last height reached and not the height at the
    // target.
    heightOut = y;
    return steps;
}

void BM_BareRk4Steps(benchmark::State &state)
{
    const TrajectoryEngine e = benchEngine();
    const double k = benchDragFactor();
    int64_t steps = 0;
    for (auto _ : state) {
        double height = 0;
        // The launch speed is converted from feet to metres per second. Steps add up over all
        // iterations for the rate below.
        steps += bareFlight(k, e.launchSpeedFps() * 0.3048, benchDistanceM, benchAngle, height);
        benchmark::DoNotOptimize(height);
    }
    // A rate counter divides the total by the elapsed time, which makes flights with different
    // step counts comparable.
    state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareRk4Steps);

// The engine's own integrator, built per flight as the flight model does.
void BM_EngineRk4Steps(benchmark::State &state)
{
    const TrajectoryEngine e = benchEngine();
    const double k = benchDragFactor();
    int64_t steps = 0;
    for (auto _ : state) {
        // Constructing the integrator inside the loop puts its setup cost into the measured rate.
        const FlightIntegrator flight(k, e.launchSpeedFps() * 0.3048);
        const PlanarArrival end = flight.flyTo(benchDistanceM, benchAngle);
        steps += end.steps;
        benchmark::DoNotOptimize(end.heightM);
    }
    state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineRk4Steps);

// A level zero angle through the public entry point: 30 flights.
void BM_EngineLaunchAngle60Yards(benchmark::State &state)
{
    const TrajectoryEngine e = benchEngine();
    for (auto _ : state)
        benchmark::DoNotOptimize(e.launchAngleFor(benchDistanceM));
}
BENCHMARK(BM_EngineLaunchAngle60Yards)->Unit(benchmark::kMicrosecond);

void BM_Tape13Marks20To80Yards(benchmark::State &state)
{
    const TrajectoryEngine e = benchEngine();
    std::vector<double> distances;
    // Both ends are included: 20, 25 and so on to 80 makes 13 distances.
    for (int d = 20; d <= 80; d += 5)
        distances.push_back(d);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.tape(distances, false, 20));
}
BENCHMARK(BM_Tape13Marks20To80Yards)->Unit(benchmark::kMillisecond);

// Built on the first call and kept for the rest of the process, so both calibration benchmarks fit
// the same marks.
const std::vector<SightedMark> &threeMarks()
{
    static const std::vector<SightedMark> marks = [] {
        std::vector<SightedMark> m;
        for (const TapeMark &t : benchEngine().tape({30, 50, 70}, false, 20))
            m.push_back({t.distance, t.markIn + 0.01});
        return m;
    }();
    return marks;
}

void BM_CalibrateFromThreeMarksSolvingSpeed(benchmark::State &state)
{
    // The fit starts away from the engine that made the marks, with a drag coefficient of 1.5
    // where that engine was given 2.0, so the solver has a gap to close.
    const TrajectoryEngine start = benchEngine().copyWith({.dragCoefficient = 1.5, .launchSpeedFps = 260});
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // Argument 0 keeps the pool's own thread limit and any other value replaces it. The pool is
    // global to the process, so the old limit is put back after the loop or later benchmarks would
    // inherit it.
    pool->setMaxThreadCount(int(state.range(0)) == 0 ? threads : int(state.range(0)));
    TrajectoryEngine fitted = start;
    for (auto _ : state)
        fitted = start.calibrateFromMarks(threeMarks(), false, 20, true);
    pool->setMaxThreadCount(threads);
    state.counters["fps"] = fitted.launchSpeedFps();
    state.counters["cd"] = fitted.dragCoefficient();
}
BENCHMARK(BM_CalibrateFromThreeMarksSolvingSpeed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// Not timed: the thread-pool fit equals the one-thread fit bit for bit.
void BM_CalibrationSameOnOneThread(benchmark::State &state)
{
    const TrajectoryEngine start = benchEngine().copyWith({.dragCoefficient = 1.5, .launchSpeedFps = 260});
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    for (auto _ : state) {
        const TrajectoryEngine parallel = start.calibrateFromMarks(threeMarks(), false, 20, true);
        // The first fit ran with the pool's normal limit and this one gets a single thread. The
        // limit is restored before the comparison, so a mismatch does not leave the pool
        // restricted.
        pool->setMaxThreadCount(1);
        const TrajectoryEngine serial = start.calibrateFromMarks(threeMarks(), false, 20, true);
        pool->setMaxThreadCount(threads);
        // Exact equality without a tolerance is the point here: a result that depended on the
        // order in which threads finish could differ in its last bits.
        const bool same = parallel.launchSpeedFps() == serial.launchSpeedFps()
                          && parallel.dragCoefficient() == serial.dragCoefficient();
        state.counters["identical"] = same ? 1 : 0;
        if (!same)
            state.SkipWithError("thread-pool calibration differs from the one-thread run");
    }
}
BENCHMARK(BM_CalibrationSameOnOneThread)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

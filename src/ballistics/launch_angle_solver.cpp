#include "ballistics/launch_angle_solver.h"

#include "ballistics/ballistics_units.h"
#include "ballistics/bisection_tree.h"
#include "ballistics/flight_integrator.h"

#include <cmath>
#include <deque>

// This file is built with -fno-math-errno (so square roots vectorise) and
// -ffp-contract=off (no fused multiply-add: every lane must round exactly as
// FlightIntegrator::flyTo does).

namespace {

constexpr int laneCapacity = 64;
constexpr int lanesWanted = 32; // enough independent flights to hide the latency of a step
constexpr int deepestLookahead = 5;

// Planar flights in progress, one per lane, kept packed in [0, count). The
// lanes are stepped in whole vectors: the lanes past count hold finished
// (frozen) flights whose results nobody reads.
constexpr int vectorLanes = 8;

struct Lanes
{
    alignas(64) double x[laneCapacity] = {};
    alignas(64) double y[laneCapacity] = {};
    alignas(64) double vx[laneCapacity] = {};
    alignas(64) double vy[laneCapacity] = {};
    alignas(64) double k[laneCapacity] = {};
    alignas(64) double distance[laneCapacity] = {};
    alignas(64) double steps[laneCapacity] = {};
    alignas(64) double nextX[laneCapacity];
    alignas(64) double nextY[laneCapacity];
    // Stage values of the step in progress.
    alignas(64) double ax[3][laneCapacity];
    alignas(64) double ay[3][laneCapacity];
    alignas(64) double ux[3][laneCapacity];
    alignas(64) double uy[3][laneCapacity];
    alignas(64) long long done[laneCapacity] = {};
    int shot[laneCapacity] = {};
    int node[laneCapacity] = {};
    int count = 0;
};

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define QUIVORA_LANE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QUIVORA_LANE_CLONES
#endif

// One Runge-Kutta step of every lane, term for term the arithmetic of
// FlightIntegrator::flyTo, one stage across all lanes at a time (so that the
// square roots of different lanes overlap). A lane that stops before the step
// or arrives during it keeps its old state and is marked done; the others take
// the new state. Answers whether any lane below count is done.
QUIVORA_LANE_CLONES bool stepLanes(Lanes &lanes, double stepCap)
{
    constexpr double g = BallisticsUnits::gravity;
    constexpr double dt = FlightIntegrator::defaultStepS;
    constexpr double half = dt / 2;
    constexpr double floorM = FlightIntegrator::floorM;
    const int n = (lanes.count + vectorLanes - 1) / vectorLanes * vectorLanes;
    double *__restrict x = lanes.x;
    double *__restrict y = lanes.y;
    double *__restrict vx = lanes.vx;
    double *__restrict vy = lanes.vy;
    const double *__restrict k = lanes.k;

    // Stage 1 from the state, then stages 2 and 3 from the stage before.
    for (int l = 0; l < n; ++l) {
        const double v1x = vx[l], v1y = vy[l];
        const double s = std::sqrt(v1x * v1x + v1y * v1y);
        const double a1x = -k[l] * s * v1x, a1y = -g - k[l] * s * v1y;
        lanes.ax[0][l] = a1x;
        lanes.ay[0][l] = a1y;
        lanes.ux[0][l] = v1x + a1x * half;
        lanes.uy[0][l] = v1y + a1y * half;
    }
    for (int stage = 1; stage < 3; ++stage) {
        const double *__restrict px = lanes.ux[stage - 1];
        const double *__restrict py = lanes.uy[stage - 1];
        double *__restrict qx = lanes.ux[stage];
        double *__restrict qy = lanes.uy[stage];
        double *__restrict bx = lanes.ax[stage];
        double *__restrict by = lanes.ay[stage];
        const double h = stage == 1 ? half : dt;
        for (int l = 0; l < n; ++l) {
            const double ex = px[l], ey = py[l];
            const double s = std::sqrt(ex * ex + ey * ey);
            const double cx = -k[l] * s * ex, cy = -g - k[l] * s * ey;
            bx[l] = cx;
            by[l] = cy;
            qx[l] = vx[l] + cx * h;
            qy[l] = vy[l] + cy * h;
        }
    }
    double *__restrict steps = lanes.steps;
    const double *__restrict distance = lanes.distance;
    long long *__restrict done = lanes.done;
    for (int l = 0; l < n; ++l) {
        const double v1x = vx[l], v1y = vy[l], xl = x[l], yl = y[l];
        const double v2x = lanes.ux[0][l], v2y = lanes.uy[0][l];
        const double v3x = lanes.ux[1][l], v3y = lanes.uy[1][l];
        const double v4x = lanes.ux[2][l], v4y = lanes.uy[2][l];
        const double s4 = std::sqrt(v4x * v4x + v4y * v4y);
        const double a4x = -k[l] * s4 * v4x, a4y = -g - k[l] * s4 * v4y;
        const double a1x = lanes.ax[0][l], a2x = lanes.ax[1][l], a3x = lanes.ax[2][l];
        const double a1y = lanes.ay[0][l], a2y = lanes.ay[1][l], a3y = lanes.ay[2][l];

        const double nx = xl + (v1x + 2 * v2x + 2 * v3x + v4x) * dt / 6;
        const double ny = yl + (v1y + 2 * v2y + 2 * v3y + v4y) * dt / 6;
        const double nvx = v1x + (a1x + 2 * a2x + 2 * a3x + a4x) * dt / 6;
        const double nvy = v1y + (a1y + 2 * a2y + 2 * a3y + a4y) * dt / 6;

        const double dl = distance[l], stepsL = steps[l];
        const bool stop = !(xl < dl) | (stepsL >= stepCap) | !(yl > floorM);
        const bool keep = !(stop | (nx >= dl));
        lanes.nextX[l] = nx;
        lanes.nextY[l] = ny;
        x[l] = keep ? nx : xl;
        y[l] = keep ? ny : yl;
        vx[l] = keep ? nvx : v1x;
        vy[l] = keep ? nvy : v1y;
        steps[l] = keep ? stepsL + 1 : stepsL;
        done[l] = keep ? 0 : -1;
    }
    long long anyDone = 0;
    for (int l = 0; l < lanes.count; ++l)
        anyDone |= done[l];
    return anyDone != 0;
}

// One shot's bisection: its bracket, and the round of midpoints in flight.
struct Bisection
{
    double lo = 0;
    double hi = LaunchAngleSolver::steepestRad;
    int levelsDone = 0;
    int depth = 0;
    int pending = 0;
    double heights[BisectionTree::nodeCount(deepestLookahead)] = {};
};

class Solver
{
public:
    explicit Solver(const std::vector<ZeroingShot> &shots)
        : _shots(shots)
        , _bisections(shots.size())
        , _angles(shots.size())
        , _unfinished(int(shots.size()))
        , _stepCap(FlightIntegrator::stepLimit(FlightIntegrator::planarStepCap, FlightIntegrator::defaultStepS))
    {
    }

    std::vector<double> run()
    {
        for (size_t i = 0; i < _shots.size(); ++i)
            _waiting.push_back(int(i));
        admitWaiting();
        while (_lanes.count > 0) {
            if (stepLanes(_lanes, _stepCap))
                landDoneLanes();
            admitWaiting();
        }
        return _angles;
    }

private:
    void admitWaiting()
    {
        while (!_waiting.empty() && startRound(_waiting.front()))
            _waiting.pop_front();
    }

    // Launches the midpoints of the shot's next levels; false when no lane is free.
    bool startRound(int shot)
    {
        Bisection &b = _bisections[shot];
        const int remaining = LaunchAngleSolver::iterations - b.levelsDone;
        int depth = 1;
        while (depth < deepestLookahead && depth < remaining
               && _unfinished * BisectionTree::nodeCount(depth + 1) <= lanesWanted)
            ++depth;
        while (depth > 1 && _lanes.count + BisectionTree::nodeCount(depth) > laneCapacity)
            --depth;
        if (_lanes.count + BisectionTree::nodeCount(depth) > laneCapacity)
            return false;
        const ZeroingShot &s = _shots[shot];
        const std::vector<double> mids = BisectionTree::midpoints(b.lo, b.hi, depth);
        for (size_t node = 0; node < mids.size(); ++node) {
            const int l = _lanes.count++;
            _lanes.x[l] = 0;
            _lanes.y[l] = 0;
            _lanes.vx[l] = s.launchSpeedMs * std::cos(mids[node]);
            _lanes.vy[l] = s.launchSpeedMs * std::sin(mids[node]);
            _lanes.k[l] = s.dragFactor;
            _lanes.distance[l] = s.distanceM;
            _lanes.steps[l] = 0;
            _lanes.done[l] = 0;
            _lanes.shot[l] = shot;
            _lanes.node[l] = int(node);
        }
        b.depth = depth;
        b.pending = int(mids.size());
        return true;
    }

    // The height where a done lane's flight ended, as flyTo reports it.
    double heightOf(int l) const
    {
        const double x = _lanes.x[l], y = _lanes.y[l], d = _lanes.distance[l];
        if (!(x < d) || _lanes.steps[l] >= _stepCap || !(y > FlightIntegrator::floorM))
            return y;
        const double f = (d - x) / (_lanes.nextX[l] - x);
        return y + (_lanes.nextY[l] - y) * f;
    }

    void landDoneLanes()
    {
        // From the top down: every lane above l has been seen and is still flying.
        for (int l = _lanes.count - 1; l >= 0; --l) {
            if (!_lanes.done[l])
                continue;
            const int shot = _lanes.shot[l];
            const int node = _lanes.node[l];
            const double height = heightOf(l);
            moveLastLaneTo(l);
            land(shot, node, height);
        }
    }

    void moveLastLaneTo(int l)
    {
        const int last = --_lanes.count;
        if (l == last)
            return;
        _lanes.x[l] = _lanes.x[last];
        _lanes.y[l] = _lanes.y[last];
        _lanes.vx[l] = _lanes.vx[last];
        _lanes.vy[l] = _lanes.vy[last];
        _lanes.k[l] = _lanes.k[last];
        _lanes.distance[l] = _lanes.distance[last];
        _lanes.steps[l] = _lanes.steps[last];
        _lanes.done[l] = _lanes.done[last];
        _lanes.shot[l] = _lanes.shot[last];
        _lanes.node[l] = _lanes.node[last];
    }

    void land(int shot, int node, double height)
    {
        Bisection &b = _bisections[shot];
        b.heights[node] = height;
        if (--b.pending > 0)
            return;
        BisectionTree::descend(b.lo, b.hi, b.depth, [&](int n) { return !(b.heights[n] < 0); });
        b.levelsDone += b.depth;
        if (b.levelsDone < LaunchAngleSolver::iterations) {
            if (!startRound(shot))
                _waiting.push_back(shot);
            return;
        }
        _angles[shot] = (b.lo + b.hi) / 2;
        --_unfinished;
    }

    const std::vector<ZeroingShot> &_shots;
    std::vector<Bisection> _bisections;
    std::vector<double> _angles;
    std::deque<int> _waiting;
    Lanes _lanes;
    int _unfinished;
    double _stepCap;
};

} // namespace

std::vector<double> LaunchAngleSolver::solve(const std::vector<ZeroingShot> &shots)
{
    return Solver(shots).run();
}

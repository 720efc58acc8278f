/*
 * Steps an arrow's flight under gravity and quadratic drag until it reaches a distance or a
 * stopping rule ends it. The planar and the windy flight share one four-stage Runge-Kutta scheme,
 * while the level launch takes a cheaper single-stage step. Each keeps the old state until the new
 * one is known, so the step that crosses the distance can be interpolated linearly between the
 * two.
 */
#include "ballistics/flight_integrator.h"

#include "ballistics/ballistics_units.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double g = BallisticsUnits::gravity;

} // namespace

FlightIntegrator::FlightIntegrator(double dragFactor, double launchSpeedMs, double stepS)
    : _k(dragFactor)
    , _v0(launchSpeedMs)
    , _dt(stepS)
{
}

int FlightIntegrator::stepLimit(int stepCap, double stepS)
{
    // Compared as a double before the cast, so a tiny step cannot overflow the int, and a zero
    // step gives infinity and falls back to stepCap. At the default 0.002 s the quotient is about
    // 30000, so time, not the step cap, is the limit.
    const double byTime = std::ceil(maxFlightTimeS / stepS);
    return byTime < stepCap ? int(byTime) : stepCap;
}

PlanarArrival FlightIntegrator::flyTo(double distanceM, double angleRad) const
{
    const double k = _k;
    const double dt = _dt;
    const double half = dt / 2;
    const int cap = capFor(planarStepCap);
    double x = 0, y = 0;
    double vx = _v0 * std::cos(angleRad);
    double vy = _v0 * std::sin(angleRad);
    int steps = 0;
    for (;;) {
        // Serves both as the first stage's speed and as the reported speed when the flight stops
        // here.
        const double s = std::sqrt(vx * vx + vy * vy);
        // A NaN in x or y fails both comparisons and stops the flight as well.
        if (!(x < distanceM) || steps >= cap || !(y > floorM))
            return {s, y, steps};

        // LaunchAngleSolver's stepLanes repeats this arithmetic term for term and must round
        // identically, so regrouping an expression here means changing it there too.
        const double v1x = vx, v1y = vy;
        const double a1x = -k * s * v1x, a1y = -g - k * s * v1y;
        const double v2x = vx + a1x * half, v2y = vy + a1y * half;
        const double s2 = std::sqrt(v2x * v2x + v2y * v2y);
        const double a2x = -k * s2 * v2x, a2y = -g - k * s2 * v2y;
        const double v3x = vx + a2x * half, v3y = vy + a2y * half;
        const double s3 = std::sqrt(v3x * v3x + v3y * v3y);
        const double a3x = -k * s3 * v3x, a3y = -g - k * s3 * v3y;
        const double v4x = vx + a3x * dt, v4y = vy + a3y * dt;
        const double s4 = std::sqrt(v4x * v4x + v4y * v4y);
        const double a4x = -k * s4 * v4x, a4y = -g - k * s4 * v4y;

        const double nx = x + (v1x + 2 * v2x + 2 * v3x + v4x) * dt / 6;
        const double ny = y + (v1y + 2 * v2y + 2 * v3y + v4y) * dt / 6;
        const double nvx = vx + (a1x + 2 * a2x + 2 * a3x + a4x) * dt / 6;
        const double nvy = vy + (a1y + 2 * a2y + 2 * a3y + a4y) * dt / 6;

        // The loop test guarantees x < distanceM, so the divisor is above zero and f lies in (0,
        // 1]. With x = 17.9, nx = 18.1 and distance 18, f is 0.5. The partial step counts as a
        // whole one.
        if (nx >= distanceM) {
            const double f = (distanceM - x) / (nx - x);
            const double ivx = vx + (nvx - vx) * f;
            const double ivy = vy + (nvy - vy) * f;
            return {std::sqrt(ivx * ivx + ivy * ivy), y + (ny - y) * f, steps + 1};
        }
        x = nx;
        y = ny;
        vx = nvx;
        vy = nvy;
        ++steps;
    }
}

Flight FlightIntegrator::integrate(double angleRad, double windZ, double targetX, std::optional<double> losX,
                                   std::optional<double> losY, double windX) const
{
    const double k = _k;
    const double dt = _dt;
    const double half = dt / 2;
    const int cap = capFor(spatialStepCap);

    double x = 0, y = 0, z = 0;
    double vx = _v0 * std::cos(angleRad);
    double vy = _v0 * std::sin(angleRad);
    double vz = 0;
    double t = 0;
    double peak = 0, peakAlong = 0;

    // A missing, zero-length or NaN sight line turns peak keeping off, which leaves both peak
    // values at 0.
    const bool keepPeak = losX && losY && std::sqrt(*losX * *losX + *losY * *losY) > 0;
    const double lx = keepPeak ? *losX : 0;
    const double ly = keepPeak ? *losY : 0;
    const double len = keepPeak ? std::sqrt(lx * lx + ly * ly) : 1;
    auto record = [&] {
        if (!keepPeak)
            return;
        // The cross product over the length is the distance perpendicular to the sight line, not
        // the vertical gap. For the line through (4, 3) and the point (4, 8), h is (32 - 12) / 5 =
        // 4 and the distance along the line is 8.
        const double h = (lx * y - ly * x) / len;
        if (h > peak) {
            peak = h;
            peakAlong = (x * lx + y * ly) / len;
        }
    };
    auto accel = [&](double ux, double uy, double uz, double &ax, double &ay, double &az) {
        // Drag follows the velocity relative to the air, so windZ pushes sideways even while vz is
        // 0. Gravity and the vertical speed see no wind.
        const double rx = ux - windX, rz = uz - windZ;
        const double s = std::sqrt(rx * rx + uy * uy + rz * rz);
        ax = -k * s * rx;
        ay = -g - k * s * uy;
        az = -k * s * rz;
    };

    record();
    bool stalled = false;
    int steps = 0;
    for (;;) {
        // NaN positions stop the flight: they can never reach the target.
        if (!(x < targetX) || steps >= cap || !(y > floorM))
            break;

        double a1x, a1y, a1z, a2x, a2y, a2z, a3x, a3y, a3z, a4x, a4y, a4z;
        const double v1x = vx, v1y = vy, v1z = vz;
        accel(v1x, v1y, v1z, a1x, a1y, a1z);
        const double v2x = vx + a1x * half, v2y = vy + a1y * half, v2z = vz + a1z * half;
        accel(v2x, v2y, v2z, a2x, a2y, a2z);
        const double v3x = vx + a2x * half, v3y = vy + a2y * half, v3z = vz + a2z * half;
        accel(v3x, v3y, v3z, a3x, a3y, a3z);
        const double v4x = vx + a3x * dt, v4y = vy + a3y * dt, v4z = vz + a3z * dt;
        accel(v4x, v4y, v4z, a4x, a4y, a4z);

        const double nx = x + (v1x + 2 * v2x + 2 * v3x + v4x) * dt / 6;
        const double ny = y + (v1y + 2 * v2y + 2 * v3y + v4y) * dt / 6;
        const double nz = z + (v1z + 2 * v2z + 2 * v3z + v4z) * dt / 6;
        const double nvx = vx + (a1x + 2 * a2x + 2 * a3x + a4x) * dt / 6;
        const double nvy = vy + (a1y + 2 * a2y + 2 * a3y + a4y) * dt / 6;
        const double nvz = vz + (a1z + 2 * a2z + 2 * a3z + a4z) * dt / 6;

        if (nx >= targetX) {
            const double f = nx == x ? 0.0 : (targetX - x) / (nx - x);
            // Set exactly, so the reached test below holds, and set before record() so that the
            // peak never takes in a point beyond the target.
            x = targetX;
            y += (ny - y) * f;
            z += (nz - z) * f;
            vx += (nvx - vx) * f;
            vy += (nvy - vy) * f;
            vz += (nvz - vz) * f;
            t += f * dt;
            record();
            break;
        }
        x = nx;
        y = ny;
        z = nz;
        record();
        t += dt;
        vx = nvx;
        vy = nvy;
        vz = nvz;
        if (std::sqrt(vx * vx + vy * vy + vz * vz) < stallSpeedMs) {
            stalled = true;
            break;
        }
        ++steps;
    }

    Flight flight;
    // A stalled flight stays unreached even if it halted within the 1e-9 tolerance; a NaN x
    // compares false.
    flight.reached = !stalled && x >= targetX - 1e-9;
    flight.heightM = y;
    flight.lateralM = z;
    flight.timeS = t;
    flight.speedMs = std::sqrt(vx * vx + vy * vy + vz * vz);
    flight.peakM = peak;
    flight.peakAlongM = peakAlong;
    return flight;
}

LevelArrival FlightIntegrator::level(double distanceM) const
{
    const double k = _k;
    const double dt = _dt;
    const int cap = capFor(planarStepCap);
    double x = 0, y = 0, vx = _v0, vy = 0;
    int steps = 0;
    while (steps < cap) {
        const double s = std::sqrt(vx * vx + vy * vy);
        const double nvx = vx - k * s * vx * dt;
        const double nvy = vy + (-g - k * s * vy) * dt;
        // Averaging the old and new velocity needs nvx and nvy first, and vx and vy must stay
        // untouched until the crossing test is done.
        const double nx = x + (vx + nvx) / 2 * dt;
        const double ny = y + (vy + nvy) / 2 * dt;
        if (nx >= distanceM) {
            const double f = (distanceM - x) / (nx - x);
            const double ivx = vx + (nvx - vx) * f;
            const double ivy = vy + (nvy - vy) * f;
            return {y + (ny - y) * f, std::sqrt(ivx * ivx + ivy * ivy), steps * dt + f * dt};
        }
        // This comes before the state is overwritten, so the result below holds the last finite
        // height and speed.
        if (!std::isfinite(nx) || !std::isfinite(ny))
            break; // a blown-up state never arrives
        x = nx;
        y = ny;
        vx = nvx;
        vy = nvy;
        ++steps;
    }
    return {y, std::sqrt(vx * vx + vy * vy), steps * dt};
}

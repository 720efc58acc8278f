#pragma once

#include <optional>

// Where a 2-D flight stopped: at the asked distance, or wherever a stopping rule
// ended it (step or time cap, the floor 1000 m below launch, a non-number).
struct PlanarArrival
{
    double speedMs = 0;
    double heightM = 0;
    int steps = 0;
};

// The end of a 3-D flight with wind.
struct Flight
{
    bool reached = false; // the flight got to the target x
    double heightM = 0;   // y at the end
    double lateralM = 0;  // z at the end, positive to the archer's left
    double timeS = 0;
    double speedMs = 0;   // ground speed at the end
    double peakM = 0;     // greatest height above the line of sight, never below 0
    double peakAlongM = 0;
};

// The end of a level launch stepped without a height floor (downrange answers).
struct LevelArrival
{
    double heightM = 0;
    double speedMs = 0;
    double timeS = 0;
};

// The equations of motion of one arrow: gravity plus drag quadratic in the
// airspeed (acceleration -k |v_rel| v_rel), stepped with a fixed time step.
// x is downrange, y up, z to the archer's left; the origin is the launch point.
// Every flight is capped in steps and in flight time, so no input runs long.
class FlightIntegrator
{
public:
    static constexpr double defaultStepS = 0.002;
    static constexpr int planarStepCap = 200000;
    static constexpr int spatialStepCap = 400000;
    static constexpr double maxFlightTimeS = 60.0;
    static constexpr double floorM = -1000.0;
    static constexpr double stallSpeedMs = 0.1;

    FlightIntegrator(double dragFactor, double launchSpeedMs, double stepS = defaultStepS);

    // Classic Runge-Kutta flight in the vertical plane to horizontal distance D.
    PlanarArrival flyTo(double distanceM, double angleRad) const;

    // Runge-Kutta flight in three dimensions with wind (air velocity windX
    // downrange, windZ to the left) to target x; the peak above the line of sight
    // from the origin through (losX, losY) is kept when both are given.
    Flight integrate(double angleRad, double windZ, double targetX, std::optional<double> losX = {},
                     std::optional<double> losY = {}, double windX = 0) const;

    // Level launch stepped with Euler velocities and trapezoid positions.
    LevelArrival level(double distanceM) const;

    double stepS() const { return _dt; }
    double dragFactor() const { return _k; }
    double launchSpeedMs() const { return _v0; }

    // The step count a flight may take: the step cap, or fewer when the flight
    // time cap comes first.
    static int stepLimit(int stepCap, double stepS);

private:
    int capFor(int stepCap) const { return stepLimit(stepCap, _dt); }

    double _k;
    double _v0;
    double _dt;
};

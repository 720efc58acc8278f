#pragma once

#include <algorithm>

// Value types that flight-model answers hand back.

// One mark of a tape: a distance in the tape's unit and the pin travel in
// inches from the zero mark.
struct TapeMark
{
    double distance = 0;
    double markIn = 0;
    bool operator==(const TapeMark &) const = default;
};

// A sighted-in mark measured by the archer: distance and pin travel in inches
// from the zero mark.
struct SightedMark
{
    double distance = 0;
    double travelIn = 0;
};

// Where a level launch is at a distance downrange.
struct DownrangePoint
{
    double dropIn = 0;    // below the launch height, positive downwards
    double energyFtLb = 0;
    double momentum = 0;  // slug-feet per second
    double speedFps = 0;
    double timeS = 0;
};

// A whole shot at a slope in wind.
struct ShotSolution
{
    double aimAngleRad = 0;
    double shootFor = 0;  // mark to aim with on the tape engine, yd or m
    double distance = 0;  // along the line of sight, yd or m
    double driftIn = 0;   // positive to the left
    double timeS = 0;
    double launchFps = 0;
    double arrivalFps = 0;
    double launchEnergyFtLb = 0;
    double arrivalEnergyFtLb = 0;
    double peakIn = 0;    // above the line of sight, never negative
    double peakAlong = 0; // yd or m along the line of sight
};

// The fixed pin to use at a distance and where the arrow lands with it.
struct FixedPinHold
{
    double distance = 0;
    double pinDistance = 0;
    double holdIn = 0; // positive high
};

// How far a shot's distance may be misjudged and still hit a zone.
struct RangeForgiveness
{
    double shootFor = 0;
    double longLimit = 0;
    double shortLimit = 0;

    double forgiveness() const { return std::max(longLimit - shootFor, shootFor - shortLimit); }
    double safeEitherWay() const { return std::min(longLimit - shootFor, shootFor - shortLimit); }
};

// A fixed pin and how many inches it sits below the top pin.
struct PinGap
{
    double distance = 0;
    double gapIn = 0;
};

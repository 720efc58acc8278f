#pragma once

// The fixed conversion factors of the flight model and of every ballistics answer.
struct BallisticsUnits
{
    static constexpr double metresPerFoot = 0.3048;
    static constexpr double metresPerInch = 0.0254;
    static constexpr double metresPerYard = 0.9144;
    static constexpr double kilogramsPerGrain = 6.479891e-5;
    static constexpr double metresPerSecondPerMph = 0.44704;
    static constexpr double gravity = 9.80665;

    // Metres per distance unit: 1 for metres, 0.9144 for yards.
    static constexpr double unitFactor(bool metric) { return metric ? 1.0 : metresPerYard; }

    // Arrow kinetic energy in foot-pounds and momentum in slug-feet per second.
    static constexpr double kineticEnergyFtLb(double grains, double fps) { return grains * fps * fps / 450240.0; }
    static constexpr double momentum(double grains, double fps) { return grains * fps / 225218.0; }
};

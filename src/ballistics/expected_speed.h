#pragma once

#include <QString>

#include <optional>

// The speed band an arrow should show for a bow's rated speed, draw weight,
// draw length and arrow weight.
struct ExpectedSpeed
{
    double expectedFps = 0;
    double lowFps = 0;
    double highFps = 0;
    QString basis; // the inputs used, e.g. "rated 330 fps, 60 lb"

    // No estimate without a rated speed above 0; other inputs outside their
    // ranges are replaced by reference values and widen the band.
    static std::optional<ExpectedSpeed> estimate(std::optional<double> arrowGrains, std::optional<double> drawLengthIn,
                                                 std::optional<double> drawWeightLb, std::optional<double> ratedFps);

    bool isTypical(double speedFps) const { return speedFps >= lowFps && speedFps <= highFps; }
};

#pragma once

#include <QString>

#include <map>
#include <optional>
#include <vector>

enum class CamType { soft, medium, hard };

// What the spine ranking reads of a catalog arrow shaft.
struct SpineShaft
{
    QString category;                // "target" or "hunting"
    std::map<int, double> gpiBySpine; // grains per inch at each listed spine
};

struct SpineMatch
{
    int arrowIndex = 0; // position of the shaft in the list ranked
    int spine = 0;      // the listed spine chosen
    double spineError = 0; // chosen minus recommended
    double totalGrains = 0;
    double focPercent = 0;
    std::optional<double> speedFps;
};

struct SpineSolver
{
    // Static spine for a draw weight, interpolated in the chart; 700 up to 35 lb, 150 past 105 lb.
    static double recommendedSpine(double drawWeightLb);

    // Shafts around the recommendation, best first: the penalty is the spine
    // error, 1.3 times heavier for a spine number above the recommendation.
    static std::vector<SpineMatch> rank(const std::vector<SpineShaft> &arrows, const std::optional<QString> &category,
                                        std::optional<double> knownSpeedFps, std::optional<double> knownWeightGrains,
                                        double arrowLengthIn, double drawWeightLb, double insertGrains,
                                        double pointGrains);
};

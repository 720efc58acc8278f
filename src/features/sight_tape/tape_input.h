#pragma once

#include <QString>

#include <utility>
#include <vector>

// Parsers of the sight tape tool's list fields.
class TapeInput
{
public:
    // Finite numbers above 0 split at commas, semicolons and white space; repeats dropped.
    static std::vector<double> distances(const QString &text);
    static QString distancesText(const std::vector<double> &values);
    // "30-40, 60 to 70; 80" as ordered pairs; pieces that do not read are skipped.
    static std::vector<std::pair<double, double>> ranges(const QString &text);
    static QString rangesText(const std::vector<std::pair<double, double>> &ranges);
};

// A mark step converted between yards and metres, kept on the steps people use.
double convertTapeStep(bool toMeters, double step);
// Halves away from zero.
double roundHalfAway(double value);

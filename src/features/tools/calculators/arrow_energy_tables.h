#pragma once

#include "ballistics/arrow_performance.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

using PerformanceRows = std::shared_ptr<const std::vector<PerformanceRow>>;

// The fletching of an arrow for the drag table: a broadhead point (by the category
// of its point component), else the vane count.
QString fletchingFor(int vaneCount, const std::optional<QString> &pointCategory);

// One downrange table kept for its seven inputs: while they are unchanged the same
// row list is handed back, so painters can compare lists by identity.
class PerformanceTableCache
{
public:
    struct Inputs
    {
        double speedFps = 0;
        double weightGrains = 0;
        double diameterIn = 0;
        double dragCoefficient = 0;
        bool metric = false;
        double aimDistance = 0;
        double peepHeightIn = 0;
        bool operator==(const Inputs &) const = default;
    };

    // The rows of `setup`; an empty list unless speed, weight, diameter and drag are above 0.
    PerformanceRows rows(const ArrowSetup &setup, bool metric, double peepHeightIn, double aimDistance);
    // How many tables were computed (not handed back from the cache).
    int computed() const { return _computed; }

private:
    std::optional<Inputs> _inputs;
    PerformanceRows _rows;
    int _computed = 0;
};

// The main and comparison tables of the energy page.
struct ArrowEnergyTables
{
    PerformanceTableCache main;
    PerformanceTableCache compare;
};

// Readings of the energy page's inputs.
namespace arrow_energy {

// The "Sight set for" text: 20 when unreadable, clamped to 5..100.
double zeroDistance(const QString &text);
// The remembered peep height: 4.5 when unreadable, clamped to 1..12 in.
double peepHeight(const QString &text);
// The comparison speed of a weight: the typed speed, else carried from the main
// speed with the 100-grain bow mass, else the main speed.
double speedFor(double weightGrains, std::optional<double> typedSpeed, double mainSpeed, double mainWeight);
// The comparison weight offered when the weight comparison is chosen.
double compareWeightStart(double mainWeight);
// The three sentences of "At a glance".
QString summary(const ArrowSetup &setup, const std::vector<PerformanceRow> &rows, const QString &unit);
// The note under the tables.
QString tableNote(double zeroDistance, const QString &unit);
// The readout text after the dot; `label` is empty without a comparison.
QString readout(const QString &label, const PerformanceRow &row, const QString &unit);

} // namespace arrow_energy

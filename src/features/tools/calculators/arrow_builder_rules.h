#pragma once

#include "ballistics/arrow_build.h"
#include "data/models/arrow_profile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the speed estimate of the arrow builder starts from: the bow's recorded
// speed with a reference arrow of known weight.
struct BuildReference
{
    double bowSpeedFps = 0;
    double arrowGrains = 0;
    QString arrowName;

    bool available() const { return bowSpeedFps > 0 && arrowGrains > 0; }
};

namespace arrow_builder {

// A build is complete when its length, grains per inch and point weight are above 0.
bool complete(const ArrowBuild &build);
// 60, 70, 85, 100, 125, 150, 175, 200 and the current point when above 0, ascending.
std::vector<double> pointWeights(double currentPoint);

// Speed, energy and momentum texts of a build; "-" without an estimate.
QString speedText(const ArrowBuild &build, const BuildReference &ref);
QString energyText(const ArrowBuild &build, const BuildReference &ref);
QString momentumText(const ArrowBuild &build, const BuildReference &ref);

// The lines of the result card of a complete build; a weighed build shows its weight
// as weighed and what the parts alone add up to.
QStringList resultLines(const ArrowBuild &build, std::optional<double> drawWeightLb, const BuildReference &ref);
// The result card at its tallest for this bow and reference while the user types:
// the lines of the build (a sample one until it is complete) with a balance point
// given, so that every line that can show does, the note in its longest wording.
QStringList tallestResultLines(const ArrowBuild &build, std::optional<double> drawWeightLb,
                               const BuildReference &ref);
// The arrow with these parts written into it, blank ones as nothing, and its finished
// weight: as weighed where the parts carry one, else their total in whole grains.
ArrowProfile applied(const ArrowProfile &arrow, const ArrowParts &parts);

inline const QString fillInNote =
    QStringLiteral("Fill in the length, shaft weight and point weight to see the result.");
// The note in the result's place while a filled-in field is out of its range.
inline const QString fixFieldsNote = QStringLiteral("Correct the marked fields to see the result.");

} // namespace arrow_builder

#pragma once

#include "support/arrow_weight_parts.h"

#include <QString>

#include <optional>

// An arrow assembled from parts (weights in grains, lengths in inches): total
// weight, front-of-centre balance and speed at another weight.
struct ArrowBuild
{
    double lengthIn = 0;
    double gpi = 0;
    double pointGrains = 0;
    double insertGrains = 0;
    double collarGrains = 0;
    double nockGrains = 0;
    double vaneGrains = 0; // one vane
    double wrapGrains = 0;
    int vaneCount = 0;
    std::optional<double> balancePointIn; // measured from the nock end
    // The finished arrow as weighed; the parts' sum stands in where it was not.
    std::optional<double> weighedGrains;

    double frontGrains() const { return pointGrains + insertGrains + collarGrains; }
    double rearGrains() const { return nockGrains + vaneGrains * vaneCount + wrapGrains; }
    // The weight the parts add up to.
    double partsGrains() const;
    // The finished weight: as weighed, else the parts' sum.
    double totalGrains() const;
    // Whether `other` is put together from the same parts, whatever was measured of it.
    bool sameParts(const ArrowBuild &other) const;

    // Speed with this arrow from a speed measured with another weight.
    double speedFps(double knownFps, double knownGrains) const;
    double grainsPerPound(double drawWeightLb) const;
    double frontShare() const;
    double focFromParts() const;
    double foc() const;
    QString focNote() const;
    // The same arrow with another point: a weighed arrow weighs the difference more.
    ArrowBuild withPoint(double pointGrains) const;

    // The build of parts as given: a blank length or grains per inch as 0, a blank
    // point or other part at its typical weight (ArrowParts, ArrowWeightParts).
    static ArrowBuild of(const ArrowParts &parts);

    // Front-of-centre in percent of a shaft with front mass at the tip and rear
    // mass 0.5 in from the nock end; 0 when the total or length is not above 0.
    static double focOf(double gpi, double lengthIn, double frontGrains, double rearGrains);
};

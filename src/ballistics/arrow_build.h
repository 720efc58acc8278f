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

    double frontGrains() const { return pointGrains + insertGrains + collarGrains; }
    double rearGrains() const { return nockGrains + vaneGrains * vaneCount + wrapGrains; }
    double totalGrains() const;

    // Speed with this arrow from a speed measured with another weight.
    double speedFps(double knownFps, double knownGrains) const;
    double grainsPerPound(double drawWeightLb) const;
    double frontShare() const;
    double focFromParts() const;
    double foc() const;
    QString focNote() const;
    ArrowBuild withPoint(double pointGrains) const;

    // The build of parts as given: a blank length, grains per inch or point as 0, a
    // blank other part at its typical weight (ArrowWeightParts).
    static ArrowBuild of(const ArrowParts &parts);

    // Front-of-centre in percent of a shaft with front mass at the tip and rear
    // mass 0.5 in from the nock end; 0 when the total or length is not above 0.
    static double focOf(double gpi, double lengthIn, double frontGrains, double rearGrains);
};

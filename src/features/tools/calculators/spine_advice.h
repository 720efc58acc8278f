#pragma once

#include "ballistics/spine.h"

#include <QString>
#include <QStringList>

#include <optional>

// The spine selector's inputs, as read from its fields.
struct SpineInputs
{
    double drawWeightLb = 0;
    double arrowLengthIn = 0;
    double pointGrains = 0;
    CamType cam = CamType::medium;
    bool fingers = false;
    // The rated arrow speed of the bow chosen in the picker; none for manual entry.
    std::optional<double> bowSpeedFps;

    bool complete() const { return drawWeightLb > 0 && arrowLengthIn > 0 && pointGrains > 0; }
};

enum class SpineFit { onSpine, little, beyond };

namespace spine_advice {

QString camLabel(CamType cam);
double camOffset(CamType cam);
QString camName(CamType cam); // stored value name
// The weight the spine chart is read at; 0 without the required inputs.
double effectiveWeight(const SpineInputs &inputs);
SpineFit fit(double spineError);
// "On spine", "A little weak", "Stiff" ...
QString fitLabel(double spineError);
QStringList plausibility(const SpineInputs &inputs, double recommendedSpine);
QString guidance(double recommendedSpine, double arrowLengthIn, double pointGrains);

} // namespace spine_advice

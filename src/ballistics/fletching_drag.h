#pragma once

#include <QString>

#include <optional>
#include <vector>

// A fletching description and the typical drag coefficient of an arrow with it.
struct FletchingDrag
{
    QString description;
    double dragCoefficient = 0;
};

// The fletching drag table, in the order it is offered for picking.
const std::vector<FletchingDrag> &fletchingDragCoefficients();

// The drag coefficient of an exact description; none for an unknown one
// (each reader names its own fallback).
std::optional<double> fletchingDragCoefficient(const QString &description);

#pragma once

#include <QString>

#include <optional>

// The checks of the log sheet's two numbers; a message per field, or none.
struct MarkInputCheck
{
    std::optional<QString> distanceError;
    std::optional<QString> markError;
    std::optional<double> distance;
    std::optional<double> mark;

    bool ok() const { return !distanceError && !markError; }
};

MarkInputCheck checkMarkInput(const QString &distanceText, const QString &markText);

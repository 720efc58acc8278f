#pragma once

#include <QString>

#include <optional>

// Yards or meters; stored by value name ("yards", "meters").
enum class DistanceUnit { yards, meters };

QString distanceUnitName(DistanceUnit unit);
// The unit whose name equals `name` exactly, or none.
std::optional<DistanceUnit> distanceUnitFromName(const QString &name);

#pragma once

#include <QString>

#include <optional>

// Stored by its value name ("yards", "meters").
enum class DistanceUnit { yards, meters };

QString distanceUnitName(DistanceUnit unit);
// The unit whose name equals `name` exactly; nothing for any other text.
std::optional<DistanceUnit> distanceUnitFromName(const QString &name);

/*
 * Converts a distance unit to its stored name and back; matching is case-sensitive, so "Yards"
 * gives nothing and callers must handle that.
 */
#include "data/models/distance_unit.h"

QString distanceUnitName(DistanceUnit unit)
{
    return unit == DistanceUnit::meters ? QStringLiteral("meters") : QStringLiteral("yards");
}

std::optional<DistanceUnit> distanceUnitFromName(const QString &name)
{
    if (name == QLatin1String("yards"))
        return DistanceUnit::yards;
    if (name == QLatin1String("meters"))
        return DistanceUnit::meters;
    return std::nullopt;
}

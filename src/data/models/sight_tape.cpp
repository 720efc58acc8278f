/*
 * Converts sight tapes between database rows and structs, and defines the unit names that sight
 * marks use as well. A tape's marks live in one JSON column as an array of small objects, each
 * converted by SightMark. Reading throws RowReadError on an unknown unit or a malformed mark, so a
 * tape is never returned with some of its marks dropped.
 */
#include "data/models/sight_tape.h"

#include "data/models/model_support.h"

#include <QJsonArray>

// Whatever is not meters comes out as "yards", so a new unit needs its own branch here and in
// distanceUnitFromName.
QString distanceUnitName(DistanceUnit unit)
{
    return unit == DistanceUnit::meters ? QStringLiteral("meters") : QStringLiteral("yards");
}

// The match is exact and case-sensitive: "Yards" or "m" gives none, and the caller decides how to
// fail.
std::optional<DistanceUnit> distanceUnitFromName(const QString &name)
{
    if (name == QLatin1String("yards"))
        return DistanceUnit::yards;
    if (name == QLatin1String("meters"))
        return DistanceUnit::meters;
    return std::nullopt;
}

SightMark SightMark::fromJson(const QJsonObject &json)
{
    const QJsonValue d = json.value(QStringLiteral("d"));
    const QJsonValue m = json.value(QStringLiteral("m"));
    // Covers absent keys too. {"d": 20, "m": 5.5} gives distance 20 and mark 5.5, while {"d":
    // "20", "m": 5.5} throws.
    if (!d.isDouble() || !m.isDouble())
        throw RowReadError("sight mark without numeric \"d\" and \"m\"");
    return {d.toDouble(), m.toDouble()};
}

QJsonObject SightMark::toJson() const
{
    return {{QStringLiteral("d"), distance}, {QStringLiteral("m"), mark}};
}

SightTape SightTape::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    SightTape t;
    t.id = r.integer(QStringLiteral("id"));
    t.bowId = r.integer(QStringLiteral("bow_id"));
    t.arrowId = r.optInteger(QStringLiteral("arrow_id"));
    t.name = r.text(QStringLiteral("name"));
    t.densityAltitudeFt = r.real(QStringLiteral("density_altitude_ft"));
    t.arrowSpeedFps = r.real(QStringLiteral("arrow_speed_fps"));
    t.dragCoefficient = r.real(QStringLiteral("drag_coefficient"));
    const auto unit = distanceUnitFromName(r.text(QStringLiteral("unit")));
    if (!unit)
        throw RowReadError("column unit: not a distance unit");
    t.unit = *unit;
    // Tells a missing list from an empty one: NULL throws, but an empty array gives a tape without
    // marks.
    if (r.isNull(QStringLiteral("marks_json")))
        throw RowReadError("column marks_json: missing value");
    for (const QJsonValue &element : r.jsonArray(QStringLiteral("marks_json"))) {
        if (!element.isObject())
            throw RowReadError("column marks_json: a mark is not an object");
        t.marks.append(SightMark::fromJson(element.toObject()));
    }
    readSyncColumns(t, r);
    return t;
}

SqlRow SightTape::toRow(const Clock &clock) const
{
    // Marks are written in list order, and fromRow appends them in array order, so their order
    // survives a round trip.
    QJsonArray list;
    for (const SightMark &m : marks)
        list.append(m.toJson());
    SqlRow row{
        {QStringLiteral("bow_id"), bowId},
        {QStringLiteral("arrow_id"), sqlValue(arrowId)},
        {QStringLiteral("name"), name},
        {QStringLiteral("density_altitude_ft"), densityAltitudeFt},
        {QStringLiteral("arrow_speed_fps"), arrowSpeedFps},
        {QStringLiteral("drag_coefficient"), dragCoefficient},
        {QStringLiteral("unit"), distanceUnitName(unit)},
        {QStringLiteral("marks_json"), sqlJson(list)},
    };
    writeSyncColumns(*this, row, clock);
    return row;
}

/*
 * Maps chronograph readings between table rows and ChronoReadingEntry, and grades the
 * signal-to-noise ratio of a recording. Only the ratio is stored; acoustics derives the grade from
 * it on each call, so changed thresholds also apply to old readings.
 */
#include "data/models/chrono_reading_entry.h"

#include "data/models/model_support.h"

// The limits are inclusive and tested from the highest down, an order that must stay: 15 is
// excellent, 14.9 good, 4 fair and 3.9 poor.
AcousticsRating acousticsRatingOf(double snr)
{
    if (snr >= 15)
        return AcousticsRating::excellent;
    if (snr >= 8)
        return AcousticsRating::good;
    if (snr >= 4)
        return AcousticsRating::fair;
    return AcousticsRating::poor; // also NaN: every comparison above is false
}

ChronoReadingEntry ChronoReadingEntry::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    ChronoReadingEntry e;
    readSyncColumns(e, r);
    e.id = r.optInteger(QStringLiteral("id"));
    e.bowId = r.integer(QStringLiteral("bow_id"));
    e.arrowId = r.optInteger(QStringLiteral("arrow_id"));
    e.speedFps = r.real(QStringLiteral("speed_fps"));
    e.launchSpeedFps = r.optReal(QStringLiteral("launch_speed_fps"));
    e.distance = r.real(QStringLiteral("distance"));
    // Any unit other than "m", including none, reads as yards. The distance itself is not
    // converted, so it has meaning only together with this flag.
    e.metric = r.textOr(QStringLiteral("unit")) == QLatin1String("m");
    e.temperatureC = r.real(QStringLiteral("temperature_c"));
    e.flightMs = r.real(QStringLiteral("flight_ms"));
    e.recordedAt = readTime(r, QStringLiteral("recorded_at"));
    e.acousticsSnr = r.optReal(QStringLiteral("acoustics_snr"));
    return e;
}

// The id is not part of the row. The recording time is written as milliseconds since the epoch.
SqlRow ChronoReadingEntry::toRow(const Clock &clock) const
{
    SqlRow row;
    row.insert(QStringLiteral("bow_id"), bowId);
    row.insert(QStringLiteral("arrow_id"), sqlValue(arrowId));
    row.insert(QStringLiteral("speed_fps"), speedFps);
    row.insert(QStringLiteral("launch_speed_fps"), sqlValue(launchSpeedFps));
    row.insert(QStringLiteral("distance"), distance);
    row.insert(QStringLiteral("unit"), metric ? QStringLiteral("m") : QStringLiteral("yd"));
    row.insert(QStringLiteral("temperature_c"), temperatureC);
    row.insert(QStringLiteral("flight_ms"), flightMs);
    row.insert(QStringLiteral("recorded_at"), recordedAt.toMSecsSinceEpoch());
    row.insert(QStringLiteral("acoustics_snr"), sqlValue(acousticsSnr));
    writeSyncColumns(*this, row, clock);
    return row;
}

std::optional<AcousticsRating> ChronoReadingEntry::acoustics() const
{
    // No ratio means no grade, which differs from a ratio that is not a number: that one is graded
    // poor.
    if (!acousticsSnr)
        return std::nullopt;
    return acousticsRatingOf(*acousticsSnr);
}

/*
 * Answers lookups from a map filled by the last load, without touching the database again.
 */
#include "data/shot_heart_rate_repository.h"

namespace {

using Entry = std::pair<ShotHeartRateRepository::Key, ShotHeartRate>;

Entry entryFromRow(const SqlRow &row)
{
    const RowReader r(row);
    return {{r.integer(QStringLiteral("archer_id")), r.integer(QStringLiteral("recorded_ms"))},
            {r.optReal(QStringLiteral("bpm_draw")), r.optReal(QStringLiteral("bpm_release"))}};
}

} // namespace

void ShotHeartRateRepository::load()
{
    // The rows are read before the map is cleared, so a read that throws leaves the old rates in
    // place.
    const QList<Entry> entries = readRows<Entry>(QStringLiteral("shot_heart_rate"),
                                                 QStringLiteral("SELECT * FROM shot_heart_rate"), {}, &entryFromRow);
    _rates.clear();
    // Of two rows with the same archer and time, the later one read wins.
    for (const Entry &entry : entries)
        _rates.insert_or_assign(entry.first, entry.second);
    notify();
}

std::optional<ShotHeartRate> ShotHeartRateRepository::at(qint64 archerId, qint64 recordedMs) const
{
    const auto it = _rates.find({archerId, recordedMs});
    if (it == _rates.end())
        return std::nullopt;
    return it->second;
}

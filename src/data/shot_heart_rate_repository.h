#pragma once

#include "data/models/shot_heart_rate.h"
#include "data/repository.h"

#include <map>
#include <utility>

// Heart rate at each recorded shot (local table `shot_heart_rate`), keyed by
// archer id and shot time in milliseconds. Read only.
class ShotHeartRateRepository : public Repository
{
    Q_OBJECT
public:
    using Key = std::pair<qint64, qint64>; // (archer id, shot time in ms)

    explicit ShotHeartRateRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr)
        : Repository(db, clock, parent)
    {
        watch({QStringLiteral("shot_heart_rate")});
    }

    // Rebuilds the map from every row.
    void load() override;

    const std::map<Key, ShotHeartRate> &rates() const { return _rates; }
    std::optional<ShotHeartRate> at(qint64 archerId, qint64 recordedMs) const;

private:
    std::map<Key, ShotHeartRate> _rates;
};

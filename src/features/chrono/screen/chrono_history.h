#pragma once

#include "data/models/chrono_reading_entry.h"
#include "features/chrono/models/chrono_reading.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// Average, scatter, outliers and trend of one bow's saved readings.
struct ChronoHistoryAnalysis
{
    double mean = 0;
    double sd = 0;
    std::optional<QString> trend;
    QSet<qint64> outlierIds;

    // The saved readings newest first; none with fewer than three.
    static std::optional<ChronoHistoryAnalysis> compute(const QList<ChronoReadingEntry> &entries);
    // The speed a saved reading counts with: its launch speed when saved, else its speed.
    static double historySpeed(const ChronoReadingEntry &entry);
    bool isOutlier(const ChronoReadingEntry &entry) const { return entry.id && outlierIds.contains(*entry.id); }
    // The detail sheet's difference: signed text and whether it is beyond the outlier threshold.
    QString differenceText(double speed) const;
    bool differenceStandsOut(double speed) const;
};

// The statistics line of the readings of this visit (newest first); none for fewer than two.
std::optional<QString> chronoSessionStats(const std::vector<ChronoReading> &readings);

// The speed a reading is shown with: at the bow when known, else the average.
inline double shownSpeed(const ChronoReading &r) { return r.launchSpeedFps.value_or(r.averageFps); }

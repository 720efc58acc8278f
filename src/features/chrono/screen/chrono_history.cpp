/*
 * Judges a bow's readings against their own average. In compute the order matters: the mean gives
 * the scatter, and the scatter sets the limits for outliers and trend. The same threshold helper
 * serves the outlier marks and the detail sheet, so both agree on what stands out. The session
 * line is separate and works on average speeds, not launch speeds.
 */
#include "features/chrono/screen/chrono_history.h"

#include <algorithm>
#include <cmath>

namespace {

QString fixedText(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

double threshold(double sd)
{
    // The floor of 6 fps keeps a very even series from flagging ordinary differences: an sd of 2
    // gives 6 instead of 3.6, while an sd of 5 gives 9.
    return std::max(1.8 * sd, 6.0);
}

} // namespace

double ChronoHistoryAnalysis::historySpeed(const ChronoReadingEntry &entry)
{
    return entry.launchSpeedFps.value_or(entry.speedFps);
}

std::optional<ChronoHistoryAnalysis> ChronoHistoryAnalysis::compute(const QList<ChronoReadingEntry> &entries)
{
    const qsizetype n = entries.size();
    if (n < 3)
        return std::nullopt;
    ChronoHistoryAnalysis a;
    double sum = 0;
    for (const ChronoReadingEntry &e : entries)
        sum += historySpeed(e);
    a.mean = sum / double(n);
    double squares = 0;
    for (const ChronoReadingEntry &e : entries)
        squares += std::pow(historySpeed(e) - a.mean, 2);
    a.sd = std::sqrt(squares / double(n));
    const double t = threshold(a.sd);
    for (const ChronoReadingEntry &e : entries) {
        // An entry without an id cannot be marked, but its speed still counts in the mean and the
        // scatter.
        if (e.id && std::abs(historySpeed(e) - a.mean) > t)
            a.outlierIds.insert(*e.id);
    }
    if (n >= 4) {
        QList<ChronoReadingEntry> byTime = entries;
        // Sorting a copy by time makes the trend independent of the order in which the caller
        // passes the entries.
        std::stable_sort(byTime.begin(), byTime.end(), [](const ChronoReadingEntry &x, const ChronoReadingEntry &y) {
            return x.recordedAt < y.recordedAt;
        });
        // With an odd count the middle reading falls in neither half: five readings compare the
        // first two with the last two.
        const qsizetype h = n / 2;
        double early = 0, late = 0;
        for (qsizetype i = 0; i < h; ++i) {
            early += historySpeed(byTime[i]);
            late += historySpeed(byTime[n - 1 - i]);
        }
        const double r = late / double(h) - early / double(h);
        // Speeds of 280, 282, 290 and 292 in time order give an sd of 5.1 and a difference of 10,
        // so a rising trend is reported.
        if (std::abs(r) > std::max(a.sd, 4.0)) {
            a.trend = r >= 0 ? QStringLiteral("Trending up: about %1 fps faster now than your earliest saved readings.")
                                   .arg(fixedText(r, 0))
                             : QStringLiteral("Trending down: about %1 fps slower now than your earliest saved "
                                              "readings -- worth checking the string/cables for wear.")
                                   .arg(fixedText(std::abs(r), 0));
        }
    }
    return a;
}

QString ChronoHistoryAnalysis::differenceText(double speed) const
{
    const double d = speed - mean;
    return (d >= 0 ? QStringLiteral("+") : QString()) + fixedText(d, 1) + QStringLiteral(" fps");
}

bool ChronoHistoryAnalysis::differenceStandsOut(double speed) const
{
    return std::abs(speed - mean) > threshold(sd);
}

std::optional<QString> chronoSessionStats(const std::vector<ChronoReading> &readings)
{
    if (readings.size() < 2)
        return std::nullopt;
    const double n = double(readings.size());
    double sum = 0, lo = readings.front().averageFps, hi = lo;
    for (const ChronoReading &r : readings) {
        sum += r.averageFps;
        lo = std::min(lo, r.averageFps);
        hi = std::max(hi, r.averageFps);
    }
    const double mean = sum / n;
    double squares = 0;
    for (const ChronoReading &r : readings)
        squares += std::pow(r.averageFps - mean, 2);
    const double sd = std::sqrt(squares / n);
    const double spread = hi - lo;
    // Both limits are inclusive and test the unrounded spread: 280, 284 and 287 fps spread over 7
    // and count as normal.
    const QString verdict =
        spread <= 4 ? QStringLiteral("Tight -- that is a well-tuned setup and a consistent release.")
        : spread <= 8
            ? QStringLiteral("Normal spread for a hunting setup; use the average for the tape.")
            : QStringLiteral("Wide spread: check the distance was identical each shot and the microphone was not "
                             "moved; a spread this big is usually the measurement, not the bow.");
    return QStringLiteral("%1 shots · avg %2 fps · SD %3 · spread %4 fps. %5")
        .arg(readings.size())
        .arg(fixedText(mean, 0), fixedText(sd, 1), fixedText(spread, 0), verdict);
}

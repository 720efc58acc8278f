/*
 * Turns saved form checks and draw-cycle entries into short sentences about progress, and picks
 * the pictures and frame thumbnails to show for them. Both trend functions compare the mean score
 * of the older half with that of the newer half, then look for the weakest metric or phase. The
 * functions keep no state and return an empty optional when there is too little to say.
 */
#include "features/form/form_history.h"

#include "cloud/history_pictures.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The count must be above zero, since it is the divisor; callers make sure of this by asking for
// at least three entries first.
double meanOf(const QList<double> &values, qsizetype from, qsizetype count)
{
    double sum = 0;
    for (qsizetype i = from; i < from + count; ++i)
        sum += values[i];
    return sum / double(count);
}

// Means of the older and the newer half of the overall scores, oldest first.
template<class Entry>
std::pair<double, double> halves(const QList<Entry> &entries)
{
    // Sorts a copy, so callers may pass entries in whatever order; entries with equal times keep
    // the order they came in.
    QList<Entry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry &a, const Entry &b) { return a.recordedAt < b.recordedAt; });
    QList<double> scores;
    for (const Entry &entry : sorted)
        scores << entry.overall;
    // With an odd number the middle score falls in neither half: 60, 62, 70, 74, 76 gives means of
    // 61 and 75.
    const qsizetype half = scores.size() / 2;
    return {meanOf(scores, 0, half), meanOf(scores, scores.size() - half, half)};
}

// Equal means would read as trending down, so callers first check that the halves differ enough.
QString trendText(double early, double late, qsizetype n, const QString &noun)
{
    const QString figures = QString::number(roundedScore(early)) + QStringLiteral(" -> ")
                            + QString::number(roundedScore(late)) + QLatin1Char('.');
    if (early < late)
        return QStringLiteral("Overall form is trending up across your last %1 %2: ").arg(n).arg(noun) + figures;
    return QStringLiteral("Overall form is trending down across your last %1 %2: ").arg(n).arg(noun) + figures;
}

// A name needs both the entry's uuid and a phase that has an index; otherwise the picture goes
// without one.
std::optional<QString> pictureName(const DrawCycleEntry &entry, const QString &phase)
{
    const int index = HistoryPictures::phaseIndex(phase);
    if (!entry.uuid || index < 0)
        return std::nullopt;
    return HistoryPictures::drawName(*entry.uuid, index);
}

} // namespace

long roundedScore(double value)
{
    return std::lround(value);
}

std::optional<FormHistoryAnalysis> FormHistoryAnalysis::compute(const QList<FormCheckEntry> &entries)
{
    if (entries.size() < 3)
        return std::nullopt;
    FormHistoryAnalysis analysis;
    const auto [early, late] = halves(entries);
    // The unrounded means are compared: 70.4 and 74.3 differ by 3.9 and give no trend, although
    // they would print as 70 and 74.
    if (std::abs(late - early) >= 4) {
        analysis.trend = trendText(early, late, entries.size(), QStringLiteral("checks"));
        if (early >= late)
            *analysis.trend += QStringLiteral(" Worth a closer look at what changed.");
    }

    // Keeps the metrics in the order first met, which the map does not, so that a tie for the
    // lowest mean goes to the earlier one.
    QStringList names;
    std::map<QString, std::pair<double, int>> sums;
    for (const FormCheckEntry &entry : entries)
        for (const FormMetric &metric : entry.metrics) {
            if (!names.contains(metric.name))
                names << metric.name;
            auto &[sum, count] = sums[metric.name];
            sum += metric.score;
            ++count;
        }
    // A single metric has nothing to be compared with, so it is never named as the focus.
    if (names.size() >= 2) {
        QString lowest;
        double lowestMean = 0;
        for (const QString &name : names) {
            const double mean = sums[name].first / sums[name].second;
            if (lowest.isEmpty() || mean < lowestMean) {
                lowest = name;
                lowestMean = mean;
            }
        }
        // Also tested before rounding, so a mean of 74.6 passes and is printed as 75/100.
        if (lowestMean < 75)
            analysis.focus = lowest + QStringLiteral(" has averaged ") + QString::number(roundedScore(lowestMean))
                             + QStringLiteral("/100 across your saved checks -- your most consistent thing to work on.");
    }
    if (!analysis.trend && !analysis.focus)
        return std::nullopt;
    return analysis;
}

std::optional<QString> drawCycleTrend(const QList<DrawCycleEntry> &entries)
{
    const qsizetype n = entries.size();
    if (n < 3)
        return std::nullopt;
    QStringList texts;
    const auto [older, newer] = halves(entries);
    if (std::abs(newer - older) >= 4)
        texts << trendText(older, newer, n, QStringLiteral("videos"));

    QStringList order;
    std::map<QString, int> counts;
    // Entries without a weakest phase add no count here but still belong to the total that the
    // share is measured against.
    for (const DrawCycleEntry &entry : entries)
        if (const auto weakest = entry.weakestPhase()) {
            if (!order.contains(weakest->phase))
                order << weakest->phase;
            ++counts[weakest->phase];
        }
    QString top;
    int topCount = 0;
    for (const QString &phase : order)
        if (counts[phase] > topCount) {
            top = phase;
            topCount = counts[phase];
        }
    // Asks for at least half of the videos, rounded up: 2 of 3, 2 of 4, 3 of 5.
    if (topCount >= 2 && topCount >= (n + 1) / 2)
        texts << top + QStringLiteral(" has been your weakest phase in %1 of your last %2 videos -- your most "
                                      "consistent thing to work on.")
                           .arg(topCount)
                           .arg(n);
    if (texts.isEmpty())
        return std::nullopt;
    return texts.join(QLatin1Char(' '));
}

HistoryPicture drawCycleCover(const DrawCycleEntry &entry)
{
    // Points into the entry's own phases and is used only within this call. An Anchor picture wins
    // wherever it stands; failing that the first phase with a picture is taken, and then the
    // entry's thumbnail.
    const DrawPhaseResult *chosen = nullptr;
    for (const DrawPhaseResult &phase : entry.phases) {
        if (!phase.imagePath)
            continue;
        if (phase.phase == QLatin1String("Anchor")) {
            chosen = &phase;
            break;
        }
        if (!chosen)
            chosen = &phase;
    }
    if (!chosen)
        return HistoryPicture{entry.thumbnailPath, std::nullopt, {}};
    return HistoryPicture{chosen->imagePath, pictureName(entry, chosen->phase), chosen->phase};
}

QList<HistoryPicture> drawPhasePictures(const DrawCycleEntry &entry)
{
    QList<HistoryPicture> pictures;
    // Phases without an index are left out, while one whose entry has no uuid is listed with an
    // empty name.
    for (const DrawPhaseResult &phase : entry.phases)
        if (phase.imagePath && HistoryPictures::phaseIndex(phase.phase) >= 0)
            pictures << HistoryPicture{phase.imagePath, pictureName(entry, phase.phase), phase.phase};
    return pictures;
}

QList<int> thumbnailStride(int frameCount, std::chrono::microseconds frameInterval)
{
    QList<int> indices;
    if (frameCount <= 0)
        return indices;
    const qint64 ms = frameInterval.count() / 1000;
    int stride = 1;
    // Aims at one thumbnail about every four seconds: at 900 ms, 4000 / 900 rounds to a stride of
    // 4. The lower bound of 1 matters for long intervals, where 4000 / 9000 rounds to 0 and the
    // loop below would not advance. An interval under one millisecond keeps the stride at 1.
    if (ms > 0)
        stride = int(std::clamp<long>(std::lround(4000.0 / double(ms)), 1, frameCount));
    for (int i = 0; i < frameCount; i += stride)
        indices << i;
    // The last frame is included even when the stride misses it: 10 frames at stride 4 give 0, 4,
    // 8 and then 9. A single frame is not listed twice.
    if (indices.last() != frameCount - 1)
        indices << frameCount - 1;
    return indices;
}

/*
 * Reduces arrow positions to a centre and a spread, and turns a dated series of such groups into a
 * trend. Each group is measured on its own first; the trend then reads only the count, spread and
 * date of each point, never the positions. Results keep the units handed in, so the trend's fixed
 * 0.05 limits suit only groups measured on one common face.
 */
#include "features/tools/groups/group_stats.h"

#include <algorithm>
#include <cmath>

namespace groups {

long long roundAway(double value)
{
    return std::llround(value);
}

QString percentText(double value)
{
    return QString::number(roundAway(value * 100.0));
}

} // namespace groups

GroupStats GroupStats::of(const QList<QPointF> &positions)
{
    const auto n = positions.size();
    if (n == 0)
        return empty();
    double sumX = 0.0;
    double sumY = 0.0;
    for (const QPointF &p : positions) {
        sumX += p.x();
        sumY += p.y();
    }
    GroupStats stats;
    stats.count = int(n);
    stats.centreX = sumX / double(n);
    stats.centreY = sumY / double(n);
    double sumSquares = 0.0;
    // The spread needs a second pass because distances are taken from the finished mean. Points
    // (0,0) and (2,0) give centre (1,0) and radius 1.
    for (const QPointF &p : positions) {
        const double dx = p.x() - stats.centreX;
        const double dy = p.y() - stats.centreY;
        sumSquares += dx * dx + dy * dy;
    }
    stats.rmsRadius = std::sqrt(sumSquares / double(n));
    return stats;
}

const GroupStats &GroupStats::empty()
{
    static const GroupStats none;
    return none;
}

QString GroupStats::centreWords() const
{
    // Zero counts as right and high, so a perfectly centred group still gets both words.
    const QString horizontal = centreX >= 0 ? QStringLiteral("right") : QStringLiteral("left");
    const QString vertical = centreY >= 0 ? QStringLiteral("high") : QStringLiteral("low");
    return QStringLiteral("%1% %2, %3% %4 of centre")
        .arg(groups::percentText(std::abs(centreX)), horizontal, groups::percentText(std::abs(centreY)), vertical);
}

const GroupTrend &GroupTrend::notEnough()
{
    static const GroupTrend none;
    return none;
}

GroupTrend GroupTrend::of(QList<GroupPoint> points)
{
    // Small groups go before the count check below, so four points can still yield no trend.
    points.removeIf([](const GroupPoint &p) { return p.stats.count < 4; });
    std::stable_sort(points.begin(), points.end(),
                     [](const GroupPoint &a, const GroupPoint &b) { return a.date < b.date; });
    const auto n = points.size();
    if (n < 4)
        return notEnough();
    // With an odd count the middle group joins neither half: of five, 0 and 1 are compared with 3
    // and 4.
    const auto half = n / 2;
    double early = 0.0;
    double late = 0.0;
    for (qsizetype i = 0; i < half; ++i) {
        early += points[i].stats.rmsRadius;
        late += points[n - half + i].stats.rmsRadius;
    }
    GroupTrend trend;
    trend.earlyMean = early / double(half);
    trend.lateMean = late / double(half);
    const double delta = trend.lateMean - trend.earlyMean;
    if (delta <= -0.05)
        trend.direction = TrendDirection::tighter;
    else if (delta >= 0.05)
        trend.direction = TrendDirection::looser;
    else
        trend.direction = TrendDirection::steady;
    return trend;
}

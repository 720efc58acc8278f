#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

// One group of arrow positions, measured. Positions are (x, y) pairs with x to the
// right and y upward; the figures keep the units of the positions handed in.
struct GroupStats
{
    int count = 0;
    double centreX = 0.0;
    double centreY = 0.0;
    double rmsRadius = 0.0;

    // The centre and the root-mean-square distance from it; the empty group for none.
    static GroupStats of(const QList<QPointF> &positions);
    static const GroupStats &empty();

    // "12% left, 4% high of centre": each axis as a whole percentage of the face radius.
    QString centreWords() const;

    bool operator==(const GroupStats &) const = default;
};

// One group placed in time; `stats` in standard-face units.
struct GroupPoint
{
    QDateTime date;
    GroupStats stats;
};

enum class TrendDirection { tighter, looser, steady, notEnough };

// Whether a series of groups is getting tighter: the mean size of the older half
// against the newer half, over groups of four or more arrows.
struct GroupTrend
{
    TrendDirection direction = TrendDirection::notEnough;
    double earlyMean = 0.0;
    double lateMean = 0.0;

    // Any order of points; only their dates count.
    static GroupTrend of(QList<GroupPoint> points);
    static const GroupTrend &notEnough();
};

namespace groups {
// The nearest whole number, halves away from zero.
long long roundAway(double value);
// round(value × 100) as text, e.g. "13".
QString percentText(double value);
} // namespace groups

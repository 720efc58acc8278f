#pragma once

#include "features/tools/groups/group_stats.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

// A five-colour ten-ring face carrying groups of positions (1.0 = the outer ring),
// the latest group (the last one) in bold, with a plus at the marked centre and a
// dashed circle of the typical group size around it.
class StandardFaceView : public QWidget
{
    Q_OBJECT
public:
    StandardFaceView(QList<QList<QPointF>> groups, GroupStats stats, double typical, int height,
                     QWidget *parent = nullptr);

    // What the painter draws in a box of `size`: the plus, and the circle's radius in px.
    bool drawsPlus() const { return _stats.count >= 3; }
    bool drawsCircle(QSizeF size) const;
    static double faceRadius(QSizeF size) { return std::min(size.width(), size.height()) / 2.0 / 1.4; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QList<QPointF>> _groups;
    GroupStats _stats;
    double _typical;
};

// Group size against time: grid lines at 0, ½ and 1 of the scale, a dashed
// least-squares trend, the series and the first and last dates; the caption below.
class TrendChartView : public QWidget
{
    Q_OBJECT
public:
    explicit TrendChartView(QList<GroupPoint> points, QWidget *parent = nullptr);
};

// The chart part of TrendChartView.
class TrendPlot : public QWidget
{
    Q_OBJECT
public:
    explicit TrendPlot(QList<GroupPoint> points, QWidget *parent = nullptr);

    // The top of the scale: at least 0.4, else 1.15 × the largest size.
    double scaleTop() const;
    // The grid labels, bottom first: "0%", "20%", "40%".
    QStringList gridLabels() const;
    // The trend line's ends (values at the first and last index, clamped), when drawn.
    std::optional<std::pair<double, double>> trendEnds() const;
    // x of point i in a plot `width` wide.
    double xOf(int i, double width) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<GroupPoint> _points;
};

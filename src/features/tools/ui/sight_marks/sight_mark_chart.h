#pragma once

#include "data/models/sight_mark_entry.h"
#include "features/tools/sight_marks/mark_curve_analysis.h"

#include <QList>
#include <QWidget>

// One bow's marks against distance, with the fitted curve dashed behind them and
// the marks the analysis flags drawn larger in the error colour.
class SightMarkChart : public QWidget
{
    Q_OBJECT
public:
    SightMarkChart(QList<SightMarkEntry> entries, MarkCurveAnalysis analysis, QWidget *parent = nullptr);

    // Where a mark is drawn in a box of `size` (for the dots and tests).
    QPointF placeOf(const SightMarkEntry &entry, QSizeF size) const;
    // The x labels: "20 yd" / "40 yd", or in metres when every mark is in metres.
    QPair<QString, QString> xLabels() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<SightMarkEntry> _entries;
    MarkCurveAnalysis _analysis;
    double _xMin = 0, _xMax = 0, _yMin = 0, _yMax = 0;
};

#pragma once

#include "features/tools/calculators/arrow_energy_tables.h"
#include "features/tools/calculators/downrange_scale.h"

#include <QColor>
#include <QWidget>

// What the downrange chart draws. Row lists are compared by identity: the page
// hands on the same lists while the tables' inputs stay the same.
struct DownrangeChartInputs
{
    ArrowStat stat = ArrowStat::energy;
    QString unitLabel = QStringLiteral("yd");
    PerformanceRows main;
    PerformanceRows compare;
    int selected = 0;
    std::vector<Guideline> guidelines;
    QColor textColor;
    QColor mainColor;
    QColor compareColor;
    QColor gridColor;
    QColor guidelineColor;

    // Whether a chart drawn with `other` would look different.
    bool differsFrom(const DownrangeChartInputs &other) const;
};

// One downrange quantity against distance, for the main arrow and a compared one:
// value grid, distance labels, guideline lines, a cursor at the selected row. A tap
// or a horizontal drag picks the row under the pointer.
class DownrangeChart : public QWidget
{
    Q_OBJECT
public:
    explicit DownrangeChart(QWidget *parent = nullptr);

    // Takes new inputs; repaints only when they differ from the last.
    void setInputs(DownrangeChartInputs inputs);
    const DownrangeChartInputs &inputs() const { return _inputs; }
    // How many repaints the inputs asked for.
    int repaintRequests() const { return _repaints; }
    QSize sizeHint() const override { return {400, 240}; }

signals:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void pickAt(double x);

    DownrangeChartInputs _inputs;
    int _repaints = 0;
};

#pragma once

#include "ballistics/arrow_performance.h"

#include <QString>

#include <vector>

// A game guideline line of the energy and momentum graphs.
struct Guideline
{
    double energyFtLb = 0;
    QString label;
    double momentum = 0;
};

// The value of a downrange row for a quantity.
double statValue(const PerformanceRow &row, ArrowStat stat);
// The page's label of a quantity: "Kinetic energy", "Momentum", ...
QString statLabel(ArrowStat stat);

// Value range and geometry of the downrange chart for one set of inputs.
class DownrangeScale
{
public:
    static constexpr double plotLeft = 46;
    // Room above the top grid line for the value axis's unit, clear of the top value.
    static constexpr double plotTop = 28;
    static constexpr double rightInset = 12;
    static constexpr double bottomInset = 28;

    DownrangeScale(ArrowStat stat, const std::vector<PerformanceRow> &main, const std::vector<PerformanceRow> &compare,
                   const std::vector<Guideline> &guidelines, double width, double height, int rowCount);

    double lo() const { return _lo; }
    double hi() const { return _hi; }
    double right() const { return _width - rightInset; }
    double bottom() const { return _height - bottomInset; }
    double x(int index) const;
    double y(double value) const;
    // The value of grid line k (0..4, bottom to top) and its label.
    double gridValue(int k) const { return _lo + (_hi - _lo) * k / 4; }
    QString gridLabel(int k) const;
    // Whether the distance label of row `index` is drawn (narrow charts skip odd rows).
    bool labelsRow(int index) const;
    // The guideline's value for the quantity.
    double guidelineValue(const Guideline &guideline) const;
    // Whether a zero line is drawn (miss from the aim point crossing 0).
    bool zeroLine() const { return _stat == ArrowStat::aim && _lo < 0 && 0 < _hi; }
    // Whether the plot is wide enough to draw any series.
    bool drawable() const { return _width > plotLeft + rightInset; }

    // The row under local x: clamped to the rows; row 0 when the plot has no width.
    static int pick(double x, double width, int rowCount);

private:
    ArrowStat _stat;
    double _width;
    double _height;
    int _rows;
    double _lo = 0;
    double _hi = 1;
};

// "Kinetic energy from 10 to 100 yd. At 60 yd: 41.3 ft-lb."
QString downrangeAccessibleText(ArrowStat stat, const std::vector<PerformanceRow> &rows, int selected,
                                const QString &unitLabel);

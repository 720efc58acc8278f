/*
 * Maps downrange table rows to chart coordinates and back, and describes the chart in words. The
 * constructor settles the value range for one statistic from both tables and the guidelines; x(),
 * y() and the grid labels then work from that fixed range. pick() is the way back from a pointer
 * position to a row.
 */
#include "features/tools/calculators/downrange_scale.h"

#include "features/tools/calculators/calc_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

double statValue(const PerformanceRow &row, ArrowStat stat)
{
    switch (stat) {
    case ArrowStat::energy: return row.energyFtLb;
    case ArrowStat::momentum: return row.momentum;
    case ArrowStat::speed: return row.speedFps;
    case ArrowStat::time: return row.timeS;
    case ArrowStat::drop: return row.dropIn;
    case ArrowStat::aim: return row.aimIn;
    case ArrowStat::drift: return row.driftIn;
    }
    // Reached only for a value outside the enumerators. Having no default case lets compilers warn
    // when a new statistic is not handled.
    return 0;
}

QString statLabel(ArrowStat stat)
{
    switch (stat) {
    case ArrowStat::energy: return QStringLiteral("Kinetic energy");
    case ArrowStat::momentum: return QStringLiteral("Momentum");
    case ArrowStat::speed: return QStringLiteral("Speed");
    case ArrowStat::time: return QStringLiteral("Flight time");
    case ArrowStat::drop: return QStringLiteral("Drop if fired level");
    case ArrowStat::aim: return QStringLiteral("Miss from aim point");
    case ArrowStat::drift: return QStringLiteral("Wind drift");
    }
    return {};
}

// Finds the extremes over both tables, so that the two curves share one scale, then adjusts them
// by statistic. The range always ends up with its top above its bottom.
DownrangeScale::DownrangeScale(ArrowStat stat, const std::vector<PerformanceRow> &main,
                               const std::vector<PerformanceRow> &compare, const std::vector<Guideline> &guidelines,
                               double width, double height, int rowCount)
    : _stat(stat), _width(width), _height(height), _rows(rowCount)
{
    double hi = -std::numeric_limits<double>::infinity();
    double lo = std::numeric_limits<double>::infinity();
    for (const auto *rows : {&main, &compare})
        for (const PerformanceRow &row : *rows) {
            hi = std::max(hi, statValue(row, stat));
            lo = std::min(lo, statValue(row, stat));
        }
    // With no rows at all the extremes are still infinite, and the range starts from zero instead.
    if (!std::isfinite(hi) || !std::isfinite(lo))
        hi = lo = 0;
    // Guidelines can raise the top but do not touch the bottom.
    for (const Guideline &g : guidelines)
        hi = std::max(hi, guidelineValue(g));
    switch (stat) {
    case ArrowStat::speed: {
        // Speed does not start at zero: 200 to 280 gets a pad of 20 and becomes 180 to 300. A
        // spread under 1 gets 5 on either side.
        const double pad = std::fabs(hi - lo) >= 1 ? (hi - lo) * 0.25 : 5;
        lo -= pad;
        hi += pad;
        break;
    }
    case ArrowStat::aim:
        // Keeps zero, the aim point, in the range: -10 to 5 becomes -11 to 5.5. A range narrower
        // than 2 is widened upwards, which keeps tiny misses from filling the chart.
        lo = lo < 0 ? lo * 1.1 : 0;
        hi = hi > 0 ? hi * 1.1 : 1;
        if (hi - lo < 2)
            hi = lo + 2;
        break;
    default:
        lo = 0;
        hi *= 1.1;
        break;
    }
    // An all-zero table ends here with both limits at 0; without this step y() would divide by
    // zero.
    if (!(hi > lo))
        hi = lo + 1;
    _lo = lo;
    _hi = hi;
}

// Spreads the rows evenly by index, not by distance. A single row sits at the left edge, which
// also avoids dividing by zero.
double DownrangeScale::x(int index) const
{
    if (_rows <= 1)
        return plotLeft;
    return plotLeft + (_width - plotLeft - rightInset) * index / (_rows - 1);
}

// Screen coordinates grow downwards, so the lowest value lands on bottom() and the highest on
// plotTop.
double DownrangeScale::y(double value) const
{
    return bottom() - (bottom() - plotTop) * (value - _lo) / (_hi - _lo);
}

QString DownrangeScale::gridLabel(int k) const
{
    const int decimals = _stat == ArrowStat::momentum ? 2 : (_hi - _lo < 5 ? 1 : 0);
    return calc::fixed(gridValue(k), decimals);
}

// On a narrow chart with seven or more rows the odd indexes go without a label, leaving 0, 2, 4
// and so on.
bool DownrangeScale::labelsRow(int index) const
{
    return !(_rows >= 7 && _width < 360 && index % 2 == 1);
}

double DownrangeScale::guidelineValue(const Guideline &g) const
{
    return _stat == ArrowStat::energy ? g.energyFtLb : g.momentum;
}

// Inverts x() and rounds to the nearest row: with 5 rows, 120 into a span of 200 gives 2.4, so row
// 2.
int DownrangeScale::pick(double x, double width, int rowCount)
{
    const double span = width - plotLeft - rightInset;
    if (rowCount <= 1 || !(span > 0))
        return 0;
    const double index = std::round((x - plotLeft) / span * (rowCount - 1));
    // Clamped before the conversion, so positions beside the plot select the first or last row and
    // the value fits an int.
    return int(std::clamp(index, 0.0, double(rowCount - 1)));
}

QString downrangeAccessibleText(ArrowStat stat, const std::vector<PerformanceRow> &rows, int selected,
                                const QString &unitLabel)
{
    if (rows.empty())
        return statLabel(stat);
    // A negative selection falls back to the first row and one past the end to the last. The empty
    // list has to be handled before this, since size() - 1 would wrap around.
    const PerformanceRow &row = rows[std::clamp<size_t>(size_t(std::max(selected, 0)), 0, rows.size() - 1)];
    return statLabel(stat) + QStringLiteral(" from ") + QString::number(rows.front().distance) + QStringLiteral(" to ")
           + QString::number(rows.back().distance) + QLatin1Char(' ') + unitLabel + QStringLiteral(". At ")
           + QString::number(row.distance) + QLatin1Char(' ') + unitLabel + QStringLiteral(": ")
           + calc::fixed(statValue(row, stat), ArrowStatInfo::decimals(stat)) + QLatin1Char(' ')
           + ArrowStatInfo::unit(stat) + QLatin1Char('.');
}

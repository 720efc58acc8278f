/*
 * Draws a bow's marks as a line with dots over the fitted curve. The constructor fixes the data
 * ranges once, in yards and mark values, and the painting code maps them to the widget's current
 * size. Painting goes from back to front: axes, dashed curve, line through the marks, dots, then
 * labels. Entries and analysis are held by the widget and not changed after construction, so new
 * data needs a new chart.
 */
#include "features/tools/ui/sight_marks/sight_mark_chart.h"

#include "widgets/list_parts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
// The margin kept free on all four sides of the plot; the axes run along its left and bottom
// edges.
constexpr double pad = 28;

// The divisor for scaling a range. Marks that share one distance or one value have a span of 0,
// which becomes 1 here, so they land on the low edge instead of dividing by zero.
double spanOf(double low, double high)
{
    const double span = high - low;
    return std::abs(span) < 0.001 ? 1.0 : span;
}
} // namespace

SightMarkChart::SightMarkChart(QList<SightMarkEntry> entries, MarkCurveAnalysis analysis, QWidget *parent)
    : QWidget(parent), _entries(std::move(entries)), _analysis(std::move(analysis))
{
    setObjectName(QStringLiteral("sight-mark-chart"));
    setFixedHeight(180);
    setMinimumWidth(160);
    bool first = true;
    // The first entry seeds all four limits. Starting from the zero defaults instead would stretch
    // marks at 20 to 40 yd into a range from 0 to 40.
    for (const SightMarkEntry &e : _entries) {
        const double x = MarkCurveAnalysis::yardsOf(e);
        const double y = e.markValue;
        _xMin = first ? x : std::min(_xMin, x);
        _xMax = first ? x : std::max(_xMax, x);
        _yMin = first ? y : std::min(_yMin, y);
        _yMax = first ? y : std::max(_yMax, y);
        first = false;
    }
}

// For marks from 20 to 40 yd in a box 356 wide, a mark at 30 yd gets x = 28 + 0.5 * 300 = 178. The
// y term is subtracted from the bottom because widget coordinates grow downwards, so higher mark
// values appear higher up.
QPointF SightMarkChart::placeOf(const SightMarkEntry &entry, QSizeF size) const
{
    const double x = MarkCurveAnalysis::yardsOf(entry);
    return {pad + (x - _xMin) / spanOf(_xMin, _xMax) * (size.width() - 2 * pad),
            size.height() - pad - (entry.markValue - _yMin) / spanOf(_yMin, _yMax) * (size.height() - 2 * pad)};
}

QPair<QString, QString> SightMarkChart::xLabels() const
{
    const bool metres = !_entries.isEmpty() && std::all_of(_entries.cbegin(), _entries.cend(), [](const SightMarkEntry &e) {
        return e.unit == DistanceUnit::meters;
    });
    // The limits are in yards whatever unit the marks use, so metre labels convert back: 21.87 yd
    // * 0.9144 reads "20 m". Marks in mixed units are labelled in yards.
    const double factor = metres ? 0.9144 : 1.0;
    const QString unit = metres ? QStringLiteral(" m") : QStringLiteral(" yd");
    return {QString::number(_xMin * factor, 'f', 0) + unit, QString::number(_xMax * factor, 'f', 0) + unit};
}

void SightMarkChart::paintEvent(QPaintEvent *)
{
    if (_entries.size() < 2)
        return;
    const ColorScheme &scheme = listparts::schemeOf(this);
    const QColor line = listparts::color(scheme.primary);
    const QColor muted = listparts::color(scheme.onSurfaceVariant);
    const QColor flag = listparts::color(scheme.error);
    const double w = width();
    const double h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QColor axis = muted;
    axis.setAlphaF(0.4);
    p.setPen(QPen(axis, 1));
    p.drawLine(QPointF(pad, 0), QPointF(pad, h - pad));
    p.drawLine(QPointF(pad, h - pad), QPointF(w, h - pad));

    const double xSpan = spanOf(_xMin, _xMax);
    const double ySpan = spanOf(_yMin, _yMax);
    // The same mapping as placeOf, but for a free point on the curve. A change to one must be made
    // in the other, or the curve shifts against the dots.
    const auto place = [&](double x, double y) {
        return QPointF(pad + (x - _xMin) / xSpan * (w - 2 * pad), h - pad - (y - _yMin) / ySpan * (h - 2 * pad));
    };
    if (_analysis.hasFit()) {
        QColor curve = muted;
        curve.setAlphaF(0.55);
        p.setPen(QPen(curve, 1.5));
        QPointF previous = place(_xMin, _analysis.valueAt(_xMin));
        // The curve is sampled in 40 equal steps across the distance range, each drawn as a dashed
        // straight piece.
        for (int i = 1; i <= 40; ++i) {
            const double x = _xMin + i * (_xMax - _xMin) / 40.0;
            const QPointF next = place(x, _analysis.valueAt(x));
            const double length = std::hypot(next.x() - previous.x(), next.y() - previous.y());
            // Each step is cut into parts of at most about 5 pixels and every second part is
            // drawn. A step of 12 pixels gives n = 3, so parts 0 and 2 are drawn and part 1 is a
            // gap. The lower bound of 1 keeps a zero-length step from dividing by zero.
            const int n = std::clamp(int(std::ceil(length / 5.0)), 1, 200);
            for (int k = 0; k < n; k += 2) {
                const double a = double(k) / n;
                const double b = std::min(1.0, double(k + 1) / n);
                p.drawLine(previous + (next - previous) * a, previous + (next - previous) * b);
            }
            previous = next;
        }
    }

    QPainterPath path;
    // The line joins the marks in the order of _entries; nothing is sorted here, so the caller's
    // order decides its course.
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        const QPointF at = placeOf(_entries[i], size());
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    QPen pen(line, 2.5);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    p.setPen(Qt::NoPen);
    for (const SightMarkEntry &e : _entries) {
        const bool flagged = _analysis.isFlagged(e.id);
        p.setBrush(flagged ? flag : line);
        const double r = flagged ? 5 : 3.5;
        p.drawEllipse(placeOf(e, size()), r, r);
    }

    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(muted);
    const auto [low, high] = xLabels();
    const int ascent = p.fontMetrics().ascent();
    // drawText takes the baseline, so adding the ascent makes the given y the top of the text. At
    // a height of 180 the distance labels start at 156, just below the axis at 152.
    p.drawText(QPointF(24, h - 24 + ascent), low);
    p.drawText(QPointF(w - 40, h - 24 + ascent), high);
    p.drawText(QPointF(0, ascent), QString::number(_yMax, 'f', 1));
    p.drawText(QPointF(0, h - 40 + ascent), QString::number(_yMin, 'f', 1));
}

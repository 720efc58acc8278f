/*
 * Paints one quantity against distance as a graph of fixed height, and turns presses and drags
 * into row picks. setInputs() stores what to draw and asks for a repaint when it differs from the
 * last; paintEvent() then builds a scale from the stored inputs and the present widget size and
 * places the plot through it. pickAt() only emits picked() and leaves the stored selection alone,
 * so the cursor moves once the owner sends the new index back through setInputs().
 */
#include "features/tools/ui/calculators/downrange_chart.h"

#include "features/tools/calculators/calc_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Names the point of the text box that lands on the given position: right is the middle of the
// right edge, so the text runs leftwards from it, and top is the middle of the top edge, so the
// text hangs below.
enum class Anchor { right, top, bottom, rightTop, rightBottom };

// Draws `text` so that `at` falls on the anchor's place of the text's box.
void drawText(QPainter &p, const QString &text, QPointF at, Anchor anchor, const QColor &color, bool bold = false,
              bool small = false)
{
    // The copy carries what the previous call left in the painter, so size and weight are both set
    // every time. Otherwise one bold label would make the next ones bold.
    QFont font = p.font();
    font.setPointSizeF(small ? 7.9 : 8.6);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    p.setFont(font);
    const QFontMetricsF m(font);
    const QSizeF size(m.horizontalAdvance(text), m.height());
    QPointF topLeft;
    // For a text 18 wide and 12 high at (40, 100), right gives a top left corner of (22, 94) and
    // bottom gives (31, 88).
    switch (anchor) {
    case Anchor::right: topLeft = {at.x() - size.width(), at.y() - size.height() / 2}; break;
    case Anchor::top: topLeft = {at.x() - size.width() / 2, at.y()}; break;
    case Anchor::bottom: topLeft = {at.x() - size.width() / 2, at.y() - size.height()}; break;
    case Anchor::rightTop: topLeft = {at.x() - size.width(), at.y()}; break;
    case Anchor::rightBottom: topLeft = {at.x() - size.width(), at.y() - size.height()}; break;
    }
    p.setPen(color);
    p.drawText(QRectF(topLeft, size), Qt::AlignLeft | Qt::AlignTop, text);
}

} // namespace

bool DownrangeChartInputs::differsFrom(const DownrangeChartInputs &o) const
{
    return stat != o.stat || selected != o.selected || main != o.main || compare != o.compare
           || guidelines.size() != o.guidelines.size() || mainColor != o.mainColor || unitLabel != o.unitLabel;
}

DownrangeChart::DownrangeChart(QWidget *parent) : QWidget(parent)
{
    // Equal minimum and maximum pin the height, so only the width follows the layout.
    setMinimumHeight(240);
    setMaximumHeight(240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::SizeHorCursor);
}

void DownrangeChart::setInputs(DownrangeChartInputs inputs)
{
    // Must be worked out before the move below overwrites the old inputs. The new ones are stored
    // even when nothing differs, so a paint with another cause uses the latest.
    const bool changed = inputs.differsFrom(_inputs);
    _inputs = std::move(inputs);
    if (changed) {
        ++_repaints;
        update();
    }
}

void DownrangeChart::pickAt(double x)
{
    const int rows = _inputs.main ? int(_inputs.main->size()) : 0;
    if (rows == 0)
        return;
    const int index = DownrangeScale::pick(x, width(), rows);
    // Silent while the pointer stays on the selected row, so a drag does not flood the owner with
    // equal picks.
    if (index != _inputs.selected)
        emit picked(index);
}

void DownrangeChart::mousePressEvent(QMouseEvent *event)
{
    pickAt(event->position().x());
}

void DownrangeChart::mouseMoveEvent(QMouseEvent *event)
{
    // While a button is held Qt keeps sending moves from outside the widget, so x can be negative
    // or larger than the width.
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position().x());
}

void DownrangeChart::paintEvent(QPaintEvent *)
{
    // Besides leaving the widget blank, this ensures at least one row, which the clamp and the
    // indexing by the selected row below depend on.
    if (!_inputs.main || _inputs.main->empty())
        return;
    const std::vector<PerformanceRow> &main = *_inputs.main;
    // Lets a missing comparison be handled as an empty list, without a null test at each use.
    static const std::vector<PerformanceRow> none;
    const std::vector<PerformanceRow> &compare = _inputs.compare ? *_inputs.compare : none;
    const ArrowStat stat = _inputs.stat;
    const int n = int(main.size());
    const DownrangeScale s(stat, main, compare, _inputs.guidelines, width(), height(), n);
    // With 4 rows a stored selection of 5 is drawn at row 3; the stored value stays 5.
    const int selected = std::clamp(_inputs.selected, 0, n - 1);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k <= 4; ++k) {
        const double y = s.y(s.gridValue(k));
        p.setPen(QPen(_inputs.gridColor, 1));
        p.drawLine(QPointF(DownrangeScale::plotLeft, y), QPointF(s.right(), y));
        drawText(p, s.gridLabel(k), {40, y}, Anchor::right, _inputs.textColor);
    }
    if (s.zeroLine()) {
        p.setPen(QPen(_inputs.guidelineColor, 2));
        p.drawLine(QPointF(DownrangeScale::plotLeft, s.y(0)), QPointF(s.right(), s.y(0)));
    }
    for (int i = 0; i < n; ++i)
        if (s.labelsRow(i))
            drawText(p, QString::number(main[size_t(i)].distance), {s.x(i), s.bottom() + 6}, Anchor::top,
                     _inputs.textColor);
    drawText(p, _inputs.unitLabel, {s.right(), s.bottom() + 18}, Anchor::rightTop, _inputs.textColor, false, true);
    drawText(p, ArrowStatInfo::unit(stat), {40, 2}, Anchor::rightTop, _inputs.textColor, false, true);
    for (const Guideline &g : _inputs.guidelines) {
        const double y = s.y(s.guidelineValue(g));
        p.setPen(QPen(_inputs.guidelineColor, 1.5));
        // Dashes of 5 with gaps of 5. The last is cut at the plot's edge: with the edge at 303, a
        // dash starting at 300 ends at 303 and not 305.
        for (double x = DownrangeScale::plotLeft; x < s.right(); x += 10)
            p.drawLine(QPointF(x, y), QPointF(std::min(x + 5, s.right()), y));
        drawText(p, g.label, {s.right() - 2, y - 2}, Anchor::rightBottom, _inputs.guidelineColor, false, true);
    }
    QColor cursor = _inputs.textColor;
    cursor.setAlphaF(0.55);
    p.setPen(QPen(cursor, 1.5));
    p.drawLine(QPointF(s.x(selected), DownrangeScale::plotTop), QPointF(s.x(selected), s.bottom()));
    // Too narrow a plot has no room for a series: only the frame is drawn.
    if (!s.drawable())
        return;
    const auto series = [&](const std::vector<PerformanceRow> &rows, const QColor &color) {
        QPainterPath path;
        for (size_t i = 0; i < rows.size(); ++i) {
            const QPointF pt(s.x(int(i)), s.y(statValue(rows[i], stat)));
            i == 0 ? path.moveTo(pt) : path.lineTo(pt);
        }
        p.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The dots of an earlier series leave their brush set, and with it this path would be
        // filled as an area.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (size_t i = 0; i < rows.size(); ++i) {
            const double r = int(i) == selected ? 5.5 : 3.5;
            p.drawEllipse(QPointF(s.x(int(i)), s.y(statValue(rows[i], stat))), r, r);
        }
    };
    // The comparison goes first so that the main arrow's line and dots lie on top where they meet.
    if (!compare.empty())
        series(compare, _inputs.compareColor);
    series(main, _inputs.mainColor);
    const double value = statValue(main[size_t(selected)], stat);
    // The text ends 10 above the point, which leaves 4.5 clear over the selected dot's radius of
    // 5.5.
    drawText(p, calc::fixed(value, ArrowStatInfo::decimals(stat)), {s.x(selected), s.y(value) - 10}, Anchor::bottom,
             _inputs.mainColor, true);
}

/*
 * Draws a tape layout with QPainter, either into its own fixed-size widget or into a painter the
 * caller passes in. Both routes go through paint, which sets the magnification and hands over to
 * paintAt80, where geometry is worked out at a constant 80 pixels per inch. Layers go down in
 * order: paper, trim, shaded bands, header lines, then ticks with their pointers and numbers, so
 * later ones cover earlier ones. The widget's size follows the same scale, so layout and scale are
 * settled at construction.
 */
#include "features/sight_tape/ui/tape_preview.h"

#include "features/sight_tape/tick_painter.h"
#include "widgets/kit/kit_colors.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Compares the advance of 1 to 9 with that of 0 in the given font; one differing digit is enough
// to fail.
bool digitsLineUp(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero))
            return false;
    return true;
}

} // namespace

QFont TapePreview::labelFont(const TapeStyle &style)
{
    QFont f;
    switch (style.font) {
    case TapeFont::serif: f.setFamilies({QStringLiteral("serif")}); break;
    case TapeFont::mono: f.setFamilies({QStringLiteral("monospace")}); break;
    case TapeFont::sans:
    case TapeFont::condensed: f.setFamilies({QStringLiteral("sans-serif")}); break;
    }
    // At 6 pt this is 6 x 80 / 72 = 6.67, rounded to 7. The lower bound of 1 is there because Qt
    // rejects a pixel size of zero or less.
    f.setPixelSize(std::max(1, int(std::lround(style.fontSizePt * defaultPxPerIn / 72))));
    f.setWeight(style.font == TapeFont::condensed ? QFont::Light : QFont::Medium);
    if (style.font == TapeFont::condensed)
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    // Numbers stacked in a column must line up: keep fixed-width figures even where
    // the family's own figures are proportional.
    if (!digitsLineUp(f)) {
        // Named families go ahead of the generic one, which stays as a fallback. If the digits
        // still differ in width, the system's fixed-width font replaces the whole list; size,
        // weight and letter spacing are kept.
        QStringList families = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
        if (style.font == TapeFont::serif)
            families.prepend(QStringLiteral("Liberation Serif"));
        families << f.families();
        f.setFamilies(families);
        if (!digitsLineUp(f))
            f.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    }
    return f;
}

double TapePreview::readablePxPerIn(const TapeStyle &style)
{
    // A 6 pt font needs 10 x 72 / 6 = 120 pixels per inch; from 9 pt up the result stays at 80.
    // The test for a positive size avoids dividing by zero.
    return style.fontSizePt > 0 ? std::max(defaultPxPerIn, readableLabelPx * 72 / style.fontSizePt) : defaultPxPerIn;
}

TapePreview::TapePreview(TapeLayout layout, double pxPerIn, QWidget *parent)
    : QWidget(parent), _layout(std::move(layout)), _pxPerIn(pxPerIn > 0 ? pxPerIn : defaultPxPerIn)
{
    // sizeHint reads the layout and the scale, so both must be initialised before this call.
    setFixedSize(sizeHint());
}

QSize TapePreview::sizeHint() const
{
    const double scale = _pxPerIn / defaultPxPerIn;
    // The 4 extra pixels leave 2 on each side of the paper and are magnified too: a 1 inch tape at
    // 120 pixels per inch is 84 x 1.5 = 126 wide.
    return QSize(int(std::ceil((_layout.widthIn() * defaultPxPerIn + 4) * scale)),
                 int(std::ceil(_layout.heightIn() * _pxPerIn)));
}

TapePreview::Colours TapePreview::coloursFor(const QWidget *widget)
{
    const ColorScheme &s = themeColors(widget);
    return {QColor::fromRgba(s.onSurface), QColor::fromRgba(s.surfaceContainerLowest), QColor::fromRgba(s.primary)};
}

void TapePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, _layout, coloursFor(this), _pxPerIn);
}

void TapePreview::paint(QPainter &p, const TapeLayout &layout, const Colours &c, double scaledPxPerIn)
{
    // Drawn at 80 pixels per inch, magnified as a whole: ticks, pointers and numbers
    // keep their proportions at every scale.
    p.save();
    p.scale(scaledPxPerIn / defaultPxPerIn, scaledPxPerIn / defaultPxPerIn);
    paintAt80(p, layout, c);
    p.restore();
}

void TapePreview::paintAt80(QPainter &p, const TapeLayout &layout, const Colours &c)
{
    constexpr double pxPerIn = defaultPxPerIn;
    p.setRenderHint(QPainter::Antialiasing);
    const TapeStyle &style = layout.style();
    const double W = layout.widthIn() * pxPerIn;
    const double H = layout.heightIn() * pxPerIn;
    const QFont font = labelFont(style);
    const double fontPx = style.fontSizePt * pxPerIn / 72;
    const TapeColumns cols = tapeColumns(layout, W, fontPx, 4.444444444444445);
    // The columns are measured from the paper's left edge, which lies at x = 2, hence the shift
    // here and for the numbers below.
    const double cx = cols.tickX + 2;
    const double ce = cx + cols.tickWidth;

    QPainterPath paper;
    paper.addRoundedRect(QRectF(2, 0, W, H), 3, 3);
    p.fillPath(paper, c.paper);

    QColor trim = c.ink;
    trim.setAlphaF(0.4);
    // A pen of width 0 is cosmetic: the trim stays one device pixel wide at any magnification.
    p.setPen(QPen(trim, 0));
    if (style.trim == TapeTrim::full) {
        p.drawPath(paper);
    } else if (style.trim == TapeTrim::corners) {
        // Corner strokes take a quarter of the width up to 9.6 pixels: 8 for a width of 32, 9.6
        // for 80.
        const double k = std::min(0.25 * W, 9.6);
        for (const auto &[x, y] : {std::pair{2.0, 0.0}, {2.0, H}, {2 + W, 0.0}, {2 + W, H}}) {
            const double u = x == 2 ? 1 : -1;
            const double v = y == 0 ? 1 : -1;
            p.drawLine(QPointF(x, y), QPointF(x + u * k, y));
            p.drawLine(QPointF(x, y), QPointF(x, y + v * k));
        }
    }

    QColor shade = c.accent;
    shade.setAlphaF(0.16);
    for (const auto &[top, bottom] : layout.highlightBands()) {
        const double x = style.highlightAlign == HighlightAlign::left ? cx : ce - cols.tickWidth / 2;
        // A band whose ends coincide still gets 0.01 inch, 0.8 pixels before magnification, so it
        // remains visible.
        p.fillRect(QRectF(x, top * pxPerIn, cols.tickWidth / 2, (std::max(bottom, top + 0.01) - top) * pxPerIn),
                   shade);
    }

    p.setFont(font);
    const QFontMetricsF metrics(font);
    p.setPen(c.ink);
    const QStringList &headers = layout.headerLines();
    for (qsizetype i = 0; i < headers.size(); ++i) {
        const QString text = metrics.elidedText(headers[i], Qt::ElideRight, W);
        const double top = (double(i) * style.fontSizePt * 1.4 / 72 + 0.18) * pxPerIn;
        // drawText takes the baseline, so the ascent is added to the top of the line.
        p.drawText(QPointF(2 + (W - metrics.horizontalAdvance(text)) / 2, top + metrics.ascent()), text);
    }

    const double f = factor(style.tickWeight);
    for (const TapeTick &tick : layout.ticks()) {
        const double y = tick.y * pxPerIn;
        const bool major = tick.tickClass == TickClass::major;
        const bool medium = tick.tickClass == TickClass::medium;
        const QColor colour = major ? c.accent : c.ink;
        paintTick(p, style.tick, tickSpan(tick.tickClass, style, cols.tickWidth), cx, ce, y, colour,
                  {f * (major ? 1.6 : medium ? 1.3 : 1.0), f * (major ? 2.4 : medium ? 2.0 : 1.6), major ? 6.0 : 4.0,
                   f * (major ? 3.5 : medium ? 2.9 : 2.2)});
        if (tick.shortRangeMark)
            fillTriangle(p, {ce - 2, y}, {ce - 8.4, y - 4}, {ce - 8.4, y + 4}, c.accent);
        if (tick.label) {
            // Set again for each label, since the colour changes with the tick's class.
            p.setPen(colour);
            const double w = metrics.horizontalAdvance(*tick.label);
            // Centres the line of text on the tick's y.
            const double top = y - metrics.height() / 2;
            p.drawText(QPointF(cols.numberX + 2 + (cols.numberWidth - w) / 2, top + metrics.ascent()), *tick.label);
        }
    }
}

/*
 * Draws a TapeLayout into two kinds of PDF: a letter sheet with ruler, notes and marks table, and
 * a bare page of the tape's own size. Both multiply the layout's inches by P, which is 72 points
 * times the print scale, and share the tick and text painters, whose coordinates start at the
 * tape's top-left corner. The letter sheet moves that corner with a painter translation and
 * redraws the whole tape through a clip on each page it needs. PdfFlow supplies the painter and
 * the pages, and finish comes last to return the bytes.
 */
#include "features/sight_tape/tape_pdf.h"

#include "features/sight_tape/tick_painter.h"
#include "support/pdf/pdf_flow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor grey42(0x42, 0x42, 0x42);
const QColor grey61(0x61, 0x61, 0x61);
const QColor grey75(0x75, 0x75, 0x75);
const QColor greyE0(0xE0, 0xE0, 0xE0);

constexpr double pageMargin = 54;
// Letter paper is 792 points high, so with this margin content ends at 738.
constexpr double pageBottom = 792 - pageMargin;

QString fixed(double value, int decimals)
{
    // Rounds halves away from zero before formatting, so 2.5 with no decimals gives 3. A result of
    // negative zero is replaced, otherwise -0.04 at one decimal would print as -0.0.
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

// Header lines and tick numbers, drawn in tape points from the tape's top-left corner.
void drawTapeTexts(QPainter &p, const TapeLayout &layout, const TapeColumns &cols, double P, double Wt)
{
    const TapeStyle &style = layout.style();
    const double fs = style.fontSizePt;
    p.setPen(Qt::black);
    const QStringList &headers = layout.headerLines();
    p.setFont(_pdfFont(style.font, fs, true));
    for (qsizetype i = 0; i < headers.size(); ++i) {
        // The 0.18 matches TapeLayout::margin and the 1.4 row height matches headerIn. Change them
        // together, or the header lines run into the first marks.
        const double top = (double(i) * fs * 1.4 / 72 + 0.18) * P;
        // The metrics come from the painter's current font, so the font has to be set before this
        // loop.
        const QString text = p.fontMetrics().elidedText(headers[i], Qt::ElideRight, int(Wt));
        p.drawText(QRectF(0, top, Wt, fs * 1.4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
    }
    for (const TapeTick &tick : layout.ticks()) {
        if (!tick.label)
            continue;
        p.setFont(_pdfFont(style.font, fs, tick.tickClass == TickClass::major));
        // The box starts 0.6 font sizes above the tick so the number sits around it: at size 10
        // the top is 6 points higher.
        const double top = tick.y * P - 0.6 * fs;
        p.drawText(QRectF(cols.numberX, top, cols.numberWidth, fs * 1.4),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, *tick.label);
    }
}

// The tape of the letter sheet with its ruler, in points from the box's top-left corner.
void drawLetterTape(QPainter &p, const TapeLayout &layout, double P, double S)
{
    const TapeStyle &style = layout.style();
    const double Wt = style.widthIn * P;
    const double Ht = layout.heightIn() * P;
    const TapeColumns cols = tapeColumns(layout, Wt, style.fontSizePt, 4);
    if (S > 0) {
        const auto labels = _rulerLabels(style, layout.travelIn());
        // Spacing and numbering interval are read back from the labels, so lines and numbers
        // cannot disagree. In inches the labels 0 and 8 give every = 8, and each eighth line is
        // drawn longer and thicker.
        const double step = labels.empty() ? 0 : labels.front().second;
        const int every = labels.size() > 1 ? int(std::lround(labels[1].first - labels[0].first)) : 1;
        const double zero = (layout.headerIn() + TapeLayout::margin) * P;
        // The step test also ends the loop when there are no labels, since a step of 0 would never
        // pass the travel. The 1e-9 keeps a line that falls exactly on the end despite rounding.
        for (int i = 0; step > 0 && i * step <= layout.travelIn() + 1e-9; ++i) {
            const bool numbered = every > 0 && i % every == 0;
            p.setPen(QPen(grey42, numbered ? 0.8 : 0.4));
            const double y = zero + i * step * P;
            p.drawLine(QPointF(Wt + 2, y), QPointF(Wt + 2 + (numbered ? 0.5 : 0.25) * S, y));
        }
        p.setPen(Qt::black);
        p.setFont(_pdfFont(style.font, 4.5));
        for (const auto &[count, spacing] : labels) {
            const double y = zero + count * spacing * P - 3;
            p.drawText(QRectF(Wt + 0.55 * S, y, S, 6), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                       QString::number(count));
        }
    }
    _pdfTrim(p, style.trim, Wt, Ht);
    // Bands are filled before ticks and numbers so that these stay visible on top. A highlight of
    // a single distance has equal ends, so its height is raised to 0.01 in.
    for (const auto &[y0, y1] : layout.highlightBands()) {
        const double x = style.highlightAlign == HighlightAlign::left ? cols.tickX : cols.tickX + cols.tickWidth / 2;
        p.fillRect(QRectF(x, y0 * P, cols.tickWidth / 2, (std::max(y1, y0 + 0.01) - y0) * P), greyE0);
    }
    for (const TapeTick &tick : layout.ticks())
        _pdfTick(p, tick, style, cols.tickWidth, cols.tickX, tick.y * P, 0, 0.5);
    drawTapeTexts(p, layout, cols, P, Wt);
}

} // namespace

QFont _pdfFont(TapeFont font, double sizePt, bool bold)
{
    QFont f;
    switch (font) {
    case TapeFont::sans:
        f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica")});
        break;
    case TapeFont::serif:
        f.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("Times")});
        break;
    case TapeFont::mono:
        f.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("Courier")});
        break;
    case TapeFont::condensed:
        // Condensed uses the same families as sans and is told apart only by the italic.
        f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica")});
        f.setItalic(true);
        break;
    }
    f.setPointSizeF(sizePt);
    f.setBold(bold);
    return f;
}

void _pdfTick(QPainter &p, const TapeTick &tick, const TapeStyle &style, double columnWidth, double X, double y,
              double rightInset, double rightScale)
{
    const TickSpan span = tickSpan(tick.tickClass, style, columnWidth, rightScale);
    const double f = factor(style.tickWeight);
    const bool major = tick.tickClass == TickClass::major;
    const bool medium = tick.tickClass == TickClass::medium;
    const QColor colour = major ? QColor(Qt::black) : grey42;
    // The inset moves the right edge only; the span is still worked out from the full column
    // width.
    const double R = X + columnWidth - rightInset;
    paintTick(p, style.tick, span, X, R, y, colour,
              {f * (major ? 1.0 : medium ? 0.75 : 0.5), f * (major ? 1.6 : medium ? 1.3 : 1.0), 4,
               f * (major ? 2.4 : medium ? 2.0 : 1.5)});
    // The sizes are in points and do not follow the print scale. The tip lies 1.5 points inside
    // the right edge, with the base 4.16 points further left.
    if (tick.shortRangeMark)
        fillTriangle(p, {R - 1.5, y}, {R - 5.66, y - 2.6}, {R - 5.66, y + 2.6}, Qt::black);
}

void _pdfTrim(QPainter &p, TapeTrim trim, double W, double H)
{
    if (trim == TapeTrim::none)
        return;
    p.setPen(QPen(grey75, 0.5));
    p.setBrush(Qt::NoBrush);
    if (trim == TapeTrim::full) {
        p.drawRect(QRectF(0, 0, W, H));
        return;
    }
    // Corner arms are a quarter of the width but at most 8.64 points, which is 0.12 in: a width of
    // 24 gives 6, a width of 54 gives 8.64.
    const double c = std::min(0.25 * W, 8.64);
    for (const auto &[x, y] : {std::pair{0.0, 0.0}, {0.0, H}, {W, 0.0}, {W, H}}) {
        // The signs turn both arms inward: at the top right corner u is -1 and v is 1, so the arms
        // run left and down.
        const double u = x == 0 ? 1 : -1;
        const double v = y == 0 ? 1 : -1;
        p.drawLine(QPointF(x, y), QPointF(x + u * c, y));
        p.drawLine(QPointF(x, y), QPointF(x, y + v * c));
    }
}

std::vector<std::pair<int, double>> _rulerLabels(const TapeStyle &style, double travelIn)
{
    double step = 0;
    int every = 1;
    // Each scale sets the travel of one count and how many counts lie between numbers. A new scale
    // needs its own case with a step above 0, because the loop below ends only when count times
    // step passes the travel.
    switch (style.scale) {
    case TapeScale::none: return {};
    case TapeScale::inches: step = 1.0 / 16; every = 8; break;
    case TapeScale::millimetres: step = 0.03937007874015748; every = 10; break;
    case TapeScale::turns24: step = 1.0 / 24; every = 4; break;
    case TapeScale::turns32: step = 1.0 / 32; every = 4; break;
    }
    std::vector<std::pair<int, double>> labels;
    // In inches, a travel of 1.0 yields counts 0, 8 and 16; the tolerance keeps the 16 that lands
    // exactly on the end.
    for (int count = 0; count * step <= travelIn + 1e-9; count += every)
        labels.emplace_back(count, step);
    return labels;
}

QString tapePrintNote(const TapeLayout &layout)
{
    const TapeStyle &style = layout.style();
    QString note = QStringLiteral("Print at 100% / actual size (no \"fit to page\"). This square must measure exactly 1 inch");
    if (style.printScale != 1)
        note += QStringLiteral(" (drawn at %1% to correct your printer)").arg(fixed(style.printScale * 100, 1));
    const std::vector<TapeMark> &marks = layout.marks();
    // Sizes are the layout's own inches, without the print scale. The distances are the first and
    // last mark in list order, not the smallest and largest. Passing all texts in one arg call
    // keeps a percent sign in the unit label from being taken as a placeholder.
    note += QStringLiteral("; the tape is %1 in wide and %2 in from %3 to %4 %5.")
                .arg(fixed(style.widthIn, 2), fixed(layout.travelIn(), 3),
                     fixed(marks.empty() ? 0 : marks.front().distance, 0),
                     fixed(marks.empty() ? 0 : marks.back().distance, 0), layout.unitLabel());
    if (style.scale != TapeScale::none)
        note += QStringLiteral(" Side ruler: %1 of travel from the top.").arg(displayName(style.scale).toLower());
    return note;
}

QByteArray buildTapePdf(const TapeLayout &layout, const QString &subtitle, const QString &title)
{
    const TapeStyle &style = layout.style();
    // At a print scale of 1.02 an inch becomes 73.44 points. Tape, ruler and calibration square
    // all use P, so measuring the square checks the tape as well.
    const double P = 72 * style.printScale;
    const double Wt = style.widthIn * P;
    const double Ht = layout.heightIn() * P;
    const double S = style.scale == TapeScale::none ? 0 : 0.32 * P;
    const double notesX = pageMargin + Wt + S + 1.2 * P;

    PdfFlow flow(PageFormat::letter(), pageMargin, title);
    QPainter &p = flow.painter();
    const PdfTextStyle titleStyle{16, true};
    const PdfTextStyle subtitleStyle{9, false, grey61};
    const PdfTextStyle continuedStyle{9, false, grey61};

    // The tape pieces: [from, to) in points down the tape; the next piece starts just
    // above the last mark of the one before, so that mark shows on both.
    const std::vector<TapeTick> ticks = layout.ticks();
    double pieceFrom = 0;
    bool tapeDone = false;

    const QList<PdfCell> headCells{
        PdfCell{50, layout.unitLabel(), PdfTextStyle{8, true}, QColor(), false},
        PdfCell{60, QStringLiteral("travel in"), PdfTextStyle{8, true}, QColor(), false}};
    const PdfRow head{12, headCells};
    QList<PdfRow> rows;
    for (const TapeMark &m : layout.marks())
        rows.append(PdfRow{11, {PdfCell{50, fixed(m.distance, 0), PdfTextStyle{8}, QColor(), false},
                                PdfCell{60, fixed(m.markIn, 3), PdfTextStyle{8}, QColor(), false}}});
    qsizetype nextRow = 0;
    const PdfTableStyle noBorders{0, Qt::transparent};

    // Tape and table advance independently and either may need more pages, so the loop runs until
    // both are finished.
    for (int page = 0; !tapeDone || nextRow < rows.size(); ++page) {
        if (page > 0)
            flow.newPage();
        flow.text(title, titleStyle);
        flow.text(page == 0 ? subtitle : QStringLiteral("(continued)"), page == 0 ? subtitleStyle : continuedStyle);
        flow.gap(0.3 * P);
        const double top = flow.y();
        const double room = pageBottom - top;

        if (!tapeDone) {
            const double pieceTo = std::min(Ht, pieceFrom + room);
            p.save();
            // Shifting up by pieceFrom brings the start of this piece to the top of the free area,
            // and the clip hides the rest of the tape. Save and restore keep both away from the
            // notes drawn afterwards.
            p.translate(pageMargin, top - pieceFrom);
            p.setClipRect(QRectF(0, pieceFrom, Wt + S, pieceTo - pieceFrom));
            drawLetterTape(p, layout, P, S);
            p.restore();
            if (pieceTo >= Ht) {
                tapeDone = true;
            } else {
                // The next piece starts just above the last mark shown whole, so that
                // mark shows again atop it; without such a mark, where this one ended.
                double lastInside = -1;
                for (const TapeTick &t : ticks) {
                    const double y = t.y * P;
                    if (y + style.fontSizePt < pieceTo)
                        lastInside = std::max(lastInside, y);
                }
                const double next = lastInside - 0.18 * P;
                // With pieceTo 600, size 8 and P 72, a mark at 596 does not count as whole but one
                // at 550 does, so the next piece starts at 537.04. If that gains no more than a
                // point, as when no new mark was shown, the piece continues at pieceTo; otherwise
                // the same stretch would repeat forever.
                pieceFrom = next > pieceFrom + 1 ? next : pieceTo;
            }
        }

        double y = top;
        if (page == 0) {
            p.setPen(QPen(Qt::black, 0.75));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(notesX, y, P, P));
            p.setFont(PdfFlow::font(PdfTextStyle{8}));
            p.drawText(QRectF(notesX, y, P, P), Qt::AlignCenter, QStringLiteral("1 in"));
            y += P + 6;
            p.setPen(grey61);
            // The note wraps within 2.2 tape inches, and the height it actually used decides where
            // the table starts.
            const QRectF noteBox(notesX, y, 2.2 * P, pageBottom - y);
            QRectF used;
            p.drawText(noteBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tapePrintNote(layout), &used);
            y += used.height() + 12;
        }
        // The heading is drawn only if at least one row fits below it, so it never stands alone at
        // the foot of a page. nextRow carries over, and later pages go on with the next row.
        if (nextRow < rows.size() && y + head.height + rows[nextRow].height <= pageBottom) {
            flow.drawRow(head, notesX, y, noBorders);
            y += head.height;
            while (nextRow < rows.size() && y + rows[nextRow].height <= pageBottom) {
                flow.drawRow(rows[nextRow], notesX, y, noBorders);
                y += rows[nextRow].height;
                ++nextRow;
            }
        }
    }
    return flow.finish();
}

QByteArray buildLabelTapePdf(const TapeLayout &layout, const QString &title)
{
    const TapeStyle &style = layout.style();
    const double P = 72 * style.printScale;
    const double Wt = style.widthIn * P;
    const double Ht = layout.heightIn() * P;
    // Page size equals tape size and the margin is 0, so tape coordinates are page coordinates and
    // no translation is needed.
    PdfFlow flow(PageFormat{Wt, Ht}, 0, title);
    QPainter &p = flow.painter();
    const TapeColumns cols = tapeColumns(layout, Wt, style.fontSizePt, 4);
    const auto bands = layout.highlightBands();
    // Highlights are narrow black strips here instead of grey areas: 6% of the tick column, at
    // least 1.5 points. A column of 40 gives 2.4.
    const double s = std::max(0.06 * cols.tickWidth, 1.5);
    const bool left = style.highlightAlign == HighlightAlign::left;
    for (const auto &[y0, y1] : bands) {
        const double x = left ? cols.tickX : cols.tickX + cols.tickWidth - s;
        p.fillRect(QRectF(x, y0 * P, s, (std::max(y1, y0 + 0.01) - y0) * P), Qt::black);
    }
    double columnX = cols.tickX;
    double columnWidth = cols.tickWidth;
    double rightInset = 0;
    // Ticks give way to the strip along the whole tape, also where no band lies, so they stay
    // aligned. On the left the column moves and narrows; on the right only the inset grows.
    if (!bands.empty()) {
        if (left) {
            columnX += s;
            columnWidth -= s;
        } else {
            rightInset = s;
        }
    }
    for (const TapeTick &tick : layout.ticks())
        _pdfTick(p, tick, style, columnWidth, columnX, tick.y * P, rightInset, 1.0);
    drawTapeTexts(p, layout, cols, P, Wt);
    return flow.finish();
}

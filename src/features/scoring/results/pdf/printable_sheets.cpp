/*
 * Builds two kinds of PDF: a scorecard to fill in by hand and a sheet of target faces. For the
 * card, endCard or threeDCard first puts all rows into a Card, which PdfFlow then sets as a table
 * between the labelled lines above and below. For the target sheet, layoutTargetSheet works in
 * inches and drawFace in points, 72 to the inch. Blocks are given to the flow with their height
 * stated beforehand, so each height calculation has to agree with the drawing that fills it.
 */
#include "features/scoring/results/pdf/printable_sheets.h"

#include "features/scoring/face_painter.h"
#include "features/scoring/results/pdf/sheet_style.h"
#include "support/pdf/pdf_flow.h"
#include "features/scoring/results/round_shape.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBorderGrey(0x75, 0x75, 0x75);
const QColor kBandGrey(0xEE, 0xEE, 0xEE);
constexpr double kCardMargin = 43.2;
constexpr double kSheetMargin = 36;

struct LabelledLine
{
    QString label;
    double width;
};

// Labelled lines side by side, 14 pt apart, wrapping 10 pt lower when out of width.
double labelledLinesHeight(PdfFlow &flow, const QList<LabelledLine> &lines)
{
    const PdfTextStyle label{8, false, kCaptionGrey};
    // The height of one row of lines: the label, a gap of 2 and the 0.5 rule under it.
    const double lineBlock = flow.lineHeight(label) + 2 + 0.5;
    double x = 0;
    double h = lineBlock;
    for (const LabelledLine &line : lines) {
        // The test on x keeps the first line of a row from wrapping, so one wider than the page
        // still gets a row. With 500 pt of width, lines of 170, 90 and 170 end at 458; a fourth of
        // 120 would start at 472 and end at 592, so it moves down.
        if (x > 0 && x + line.width > flow.contentWidth()) {
            x = 0;
            h += lineBlock + 10;
        }
        x += line.width + 14;
    }
    return h;
}

void drawLabelledLines(PdfFlow &flow, QPainter &p, QPointF at, const QList<LabelledLine> &lines)
{
    const PdfTextStyle label{8, false, kCaptionGrey};
    const double textH = flow.lineHeight(label);
    const double lineBlock = textH + 2 + 0.5;
    double x = 0;
    double y = at.y();
    for (const LabelledLine &line : lines) {
        // The same wrapping test as in labelledLinesHeight. Change both together, or the drawing
        // no longer fits the height reserved for it.
        if (x > 0 && x + line.width > flow.contentWidth()) {
            x = 0;
            y += lineBlock + 10;
        }
        p.setFont(PdfFlow::font(label));
        // Set again for each label, because the rule of the line before left the pen black.
        p.setPen(kCaptionGrey);
        p.drawText(QRectF(at.x() + x, y, line.width, textH), Qt::AlignLeft | Qt::AlignVCenter, line.label);
        p.setPen(QPen(Qt::black, 0.5));
        const double ruleY = y + textH + 2;
        p.drawLine(QPointF(at.x() + x, ruleY), QPointF(at.x() + x + line.width, ruleY));
        x += line.width + 14;
    }
}

PdfCell boxCell(double width, const QString &text = {}, bool bold = false)
{
    return PdfCell{width, text, PdfTextStyle{8, bold, Qt::black, Qt::AlignCenter}, QColor(), true, 0};
}

// A scorecard as plain data, before it has a place on a page. The 3D card leaves `possible` empty,
// and the line under the table is then left out.
struct Card
{
    QString caption;
    PdfRow head;
    QList<PdfRow> rows;
    QString possible;
};

Card endCard(const RoundFormat &format)
{
    const int n = format.arrowsPerEnd();
    // Columns narrow as the arrows per end grow: 3 arrows take 3 x 36 = 108 pt, 6 take 180 and 12
    // take 288.
    const double w = n <= 3 ? 36 : n <= 6 ? 30 : 24;
    const bool x = format.hasX();
    Card card;
    QStringList caption{format.name()};
    if (!format.distanceLabel().isEmpty())
        caption.append(format.distanceLabel());
    caption.append(format.description());
    card.caption = caption.join(QStringLiteral(" \u00b7 "));

    card.head.height = 18;
    card.head.cells.append(boxCell(30, QStringLiteral("End"), true));
    for (int i = 1; i <= n; ++i)
        card.head.cells.append(boxCell(w, QString::number(i), true));
    card.head.cells.append(boxCell(40, QStringLiteral("End"), true));
    card.head.cells.append(boxCell(48, QStringLiteral("Running"), true));
    if (x)
        card.head.cells.append(boxCell(28, QStringLiteral("X"), true));

    // The sum of the cell widths in the head row, so that a leg's band spans the whole table: 6
    // arrows with an X column give 30 + 180 + 40 + 48 + 28 = 326. It must follow any change to
    // those widths.
    const double rowWidth = 30 + n * w + 40 + 48 + (x ? 28 : 0);
    const bool legs = format.multiDistance();
    for (int e = 0; e < format.ends(); ++e) {
        // Ends count from 0 here and from 1 on paper. Only the end that opens a leg gets a band
        // above it.
        if (legs && format.firstEndOfLeg(format.legIndexForEnd(e)) == e) {
            const RoundLeg leg = format.legForEnd(e);
            // The face radius is in inches and the band names the diameter in centimetres: a
            // radius of 24 gives 121.92, printed as 122.
            const QString text = leg.label() + QStringLiteral(" \u00b7 ")
                                 + QString::number(roundedHalfAway(leg.faceRadiusIn() * 2 * 2.54))
                                 + QStringLiteral(" cm face");
            PdfCell band{rowWidth, text, PdfTextStyle{8, true, Qt::black, Qt::AlignLeft | Qt::AlignVCenter},
                         kBandGrey, false, 4};
            card.rows.append(PdfRow{PdfFlow::font(band.style).pointSizeF() * 1.15 + 4, {band}});
        }
        PdfRow row{20, {boxCell(30, QString::number(e + 1), true)}};
        for (int i = 0; i < n; ++i)
            row.cells.append(boxCell(w));
        row.cells.append(boxCell(40));
        row.cells.append(boxCell(48));
        if (x)
            row.cells.append(boxCell(28));
        card.rows.append(row);
    }
    // The Total cell covers the end number and all arrow columns, which keeps the boxes after it
    // under End, Running and X.
    PdfRow total{22, {boxCell(30 + n * w, QStringLiteral("Total"), true), boxCell(40), boxCell(48)}};
    if (x)
        total.cells.append(boxCell(28));
    card.rows.append(total);
    // Arrows per end times ends times the highest value: 3 x 10 x 10 gives 300. An X counts as
    // that same value, so it adds nothing.
    card.possible = QStringLiteral("Possible %1").arg(n * format.ends() * format.max());
    if (x)
        card.possible += QStringLiteral(" \u00b7 X counts as %1").arg(format.max());
    return card;
}

Card threeDCard(const ScoringSystem &system, int targets)
{
    Card card;
    QStringList values;
    for (int v : system.values())
        values.append(QString::number(v));
    card.caption = QStringLiteral("3D course \u00b7 ") + system.name() + QStringLiteral(" scoring: ")
                   + values.join(QStringLiteral(", "));
    card.head.height = 18;
    card.head.cells = {boxCell(44, QStringLiteral("Target"), true), boxCell(40, QStringLiteral("Yards"), true)};
    for (int i = 1; i <= 4; ++i)
        card.head.cells.append(boxCell(90, QStringLiteral("Archer %1").arg(i), true));
    // With no targets the card is just the head row and the total.
    for (int t = 1; t <= targets; ++t) {
        PdfRow row{20, {boxCell(44, QString::number(t), true), boxCell(40)}};
        for (int i = 0; i < 4; ++i)
            row.cells.append(boxCell(90));
        card.rows.append(row);
    }
    // 84 is the Target and Yards columns together, 44 + 40, so each archer's total stands under
    // that archer's column.
    PdfRow total{22, {boxCell(84, QStringLiteral("Total"), true)}};
    for (int i = 0; i < 4; ++i)
        total.cells.append(boxCell(90));
    card.rows.append(total);
    return card;
}

void drawFace(QPainter &p, const RoundFormat &format, QPointF centre, double radius, bool numbers)
{
    std::vector<Ring> rings = format.rings();
    // A sorted copy for the filling, where larger discs must go first. `rings` keeps the format's
    // own order for the numbers below, which take the radius of the ring before as the inner edge
    // and so need the rings listed from the centre outwards.
    std::vector<Ring> outerFirst = rings;
    std::stable_sort(outerFirst.begin(), outerFirst.end(), [](const Ring &a, const Ring &b) { return a.radius > b.radius; });
    for (const Ring &ring : outerFirst) {
        const double r = radius * ring.radius;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(faceRingColor(format, ring.value)));
        p.drawEllipse(centre, r, r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 0.6));
        p.drawEllipse(centre, r, r);
    }
    if (format.hasX()) {
        const double r = radius * format.xRadius();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 0.6));
        p.drawEllipse(centre, r, r);
    }
    p.setPen(QPen(Qt::black, 0.5));
    p.drawLine(centre - QPointF(3, 0), centre + QPointF(3, 0));
    p.drawLine(centre - QPointF(0, 3), centre + QPointF(0, 3));
    if (!numbers)
        return;
    double inner = 0;
    for (const Ring &ring : rings) {
        const double outer = ring.radius;
        // Half the band's width, held between 4.5 and 8 pt. On a face of radius 200 a band of 0.1
        // would give 10 and gets 8; at radius 60 it would give 3 and gets 4.5. No number is left
        // out for lack of room.
        const double size = std::clamp(radius * (outer - inner) * 0.5, 4.5, 8.0);
        const QColor colour = QColor::fromRgba(faceRingColor(format, ring.value));
        const QPointF at(centre.x() + (inner + outer) / 2 * radius, centre.y());
        QFont f = PdfFlow::font(PdfTextStyle{size, false});
        p.setFont(f);
        p.setPen(relativeLuminance(colour) >= 0.5 ? Qt::black : Qt::white);
        // The 8 pt square only fixes the middle of the text; without TextDontClip a wider number
        // such as 10 could be cut at its edges.
        p.drawText(QRectF(at.x() - 4, at.y() - 4, 8, 8), Qt::AlignCenter | Qt::TextDontClip, QString::number(ring.value));
        inner = outer;
    }
}

} // namespace

QString TargetSheetLayout::distanceNote(double distance, const QString &unit) const
{
    // A face shrunk to `scale` fills the same angle of view at `scale` times the distance.
    const double near = scale * distance;
    // One decimal below 10, whole numbers from there on: at scale 0.46, 18 becomes 8.3 and 70
    // becomes 32.
    const QString nearText = near < 10 ? oneDecimal(near) : QString::number(roundedHalfAway(near));
    // Each arg call fills the lowest markers still open, so the calls must stay in the order of
    // the sentence.
    return QStringLiteral("Printed at %1% size: from %2 %3 it looks like the real face from %4 %5.")
        .arg(roundedHalfAway(100 * scale))
        .arg(nearText, unit)
        .arg(roundedHalfAway(distance))
        .arg(unit);
}

QString distanceNote(const TargetSheetLayout &layout, const RoundFormat &format)
{
    if (format.metres() > 0)
        return layout.distanceNote(format.metres(), QStringLiteral("m"));
    if (format.distanceYd() > 0)
        return layout.distanceNote(format.distanceYd(), QStringLiteral("yd"));
    return layout.distanceNote(20, QStringLiteral("yd"));
}

TargetSheetLayout layoutTargetSheet(const RoundFormat &format, double availableWidthIn, double availableHeightIn)
{
    const double d = 2 * format.faceRadiusIn();
    const double r = d / 2;
    // The gap between neighbouring faces, 8% of a face's diameter.
    const double g = 0.08 * d;
    TargetSheetLayout layout;
    double w = d;
    double h = d;
    QList<QPointF> centres{{r, r}};
    // Two faces above and one centred below. With d = 10 the gap is 0.8, the square 20.8 wide and
    // the centres (5, 5), (15.8, 5) and (10.4, 15.8).
    if (format.id() == QLatin1String("vegas")) {
        w = h = 2 * d + g;
        centres = {{r, r}, {d + g + r, r}, {w / 2, d + g + r}};
    } else if (format.id() == QLatin1String("nfaa5")) {
        // Five faces placed as on a die. With d = 10 the square is 31.6 wide, the middle face sits
        // at 15.8 and the far ones at e = 26.6.
        w = h = 3 * d + 2 * g;
        const double e = 2 * d + 2 * g + r;
        centres = {{r, r}, {e, r}, {w / 2, h / 2}, {r, e}, {e, e}};
    }
    // The tighter direction decides, and the 1.0 keeps a small face from being enlarged. A group
    // 31.6 in wide in an area of 7.5 x 9.4 in gets 7.5 / 31.6, about 0.237. A face without size
    // stays at 1, which avoids a division by zero.
    const double s = w > 0 && h > 0 ? std::min({availableWidthIn / w, availableHeightIn / h, 1.0}) : 1.0;
    layout.count = int(centres.size());
    layout.faceDiameterIn = d;
    layout.printedDiameterIn = d * s;
    layout.scale = s;
    // Half the room left over goes before the group in each direction, which centres it: a group
    // 7.5 high in 9.4 starts 0.95 in down.
    for (const QPointF &c : centres)
        layout.centres.append(QPointF(c.x() * s + (availableWidthIn - w * s) / 2, c.y() * s + (availableHeightIn - h * s) / 2));
    return layout;
}

QByteArray buildBlankScorecardPdf(const RoundFormat *format, const PageFormat &page, const ScoringSystem &system,
                                  int targets)
{
    PdfFlow flow(page, kCardMargin, QStringLiteral("Scorecard"));
    flow.text(QStringLiteral("Scorecard"), PdfTextStyle{18, true});
    flow.gap(8);
    const QList<LabelledLine> fields{{QStringLiteral("Name"), 170},
                                     {QStringLiteral("Date"), 90},
                                     {QStringLiteral("Event / range"), 170},
                                     {QStringLiteral("Bow / division"), 120}};
    // The drawing captures the flow and the fields by reference; both live until this function
    // returns, after finish.
    flow.block(labelledLinesHeight(flow, fields), [&](QPainter &p, QPointF at) { drawLabelledLines(flow, p, at, fields); });
    flow.gap(12);
    // The format decides the card; the scoring system and the number of targets count only when it
    // is null.
    const Card card = format ? endCard(*format) : threeDCard(system, targets);
    flow.text(card.caption, PdfTextStyle{9, false, kCaptionGrey});
    flow.gap(8);
    flow.table(card.head, card.rows, PdfTableStyle{0.4, kBorderGrey});
    if (!card.possible.isEmpty()) {
        flow.gap(4);
        flow.text(card.possible, PdfTextStyle{8, false, kCaptionGrey});
    }
    const QList<LabelledLine> signatures{{QStringLiteral("Archer signature"), 200},
                                         {QStringLiteral("Scorer signature"), 200}};
    flow.atFoot(labelledLinesHeight(flow, signatures),
                [&](QPainter &p, QPointF at) { drawLabelledLines(flow, p, at, signatures); });
    return flow.finish();
}

QByteArray buildTargetSheetPdf(const RoundFormat &format, const PageFormat &page, bool showRingNumbers)
{
    // Page sizes are in points. The 1 in taken off is the two 36 pt margins, so it has to change
    // along with kSheetMargin.
    const double availW = page.width / 72 - 1;
    // The further 0.6 in, 43.2 pt, is kept for the caption and the 14.4 pt gap above the faces. A
    // page of 612 x 792 pt leaves 7.5 x 9.4 in.
    const double availH = page.height / 72 - 1 - 0.6;
    const TargetSheetLayout layout = layoutTargetSheet(format, availW, availH);
    PdfFlow flow(page, kSheetMargin, format.name() + QStringLiteral(" target"));
    QStringList caption{format.name()};
    if (!format.distanceLabel().isEmpty())
        caption.append(QStringLiteral("shot at ") + format.distanceLabel());
    // The small tolerance lets a scale such as 0.9995 pass as full size; anything smaller gets the
    // note on where to stand.
    if (layout.scale >= 0.999)
        caption.append(QStringLiteral("printed at full size (") + oneDecimal(layout.faceDiameterIn)
                       + QStringLiteral(" in across)"));
    else
        caption.append(distanceNote(layout, format));
    flow.text(caption.join(QStringLiteral(" \u00b7 ")), PdfTextStyle{9, false, kCaptionGrey});
    flow.gap(14.4);
    // The block has exactly the height the layout was computed for, so the centres, in inches from
    // its top-left corner, need only the factor 72 and the offset `at`.
    flow.block(availH * 72, [&](QPainter &p, QPointF at) {
        const double radius = layout.printedDiameterIn * 72 / 2;
        for (const QPointF &c : layout.centres)
            drawFace(p, format, at + c * 72, radius, showRingNumbers);
    });
    return flow.finish();
}

/*
 * Turns one round into a PDF held in memory. The archers are ranked once by total, and that same
 * ranked list feeds the results table and the detail grid, so the columns of the second follow the
 * rows of the first. RoundShape decides whether the detail goes target by target or end by end.
 * Each table is first built as a plain Grid of texts, then drawTable measures it and passes it to
 * PdfFlow. The calls on the flow run in reading order, and finish comes last to give the bytes.
 */
#include "features/scoring/results/pdf/scorecard_pdf.h"

#include "features/scoring/results/pdf/sheet_style.h"
#include "support/pdf/pdf_flow.h"
#include "features/scoring/results/round_shape.h"
#include "features/scoring/results/round_summary.h"
#include "features/scoring/results/shoot_recap.h"

#include <QStringList>

namespace {

const QString kDot = QStringLiteral(" \u00b7 ");
const QColor kFooterGrey(0x75, 0x75, 0x75);
constexpr double kMargin = 43.2;
constexpr double kPad = 5;

// Column widths from content, spread over the full width.
QList<double> columnWidths(const PdfFlow &flow, const QList<QStringList> &columns)
{
    // These two styles must match the size and weight drawTable draws with, or the measured widths
    // no longer fit the printed text. The first text of a column is its head and is measured in
    // bold.
    const PdfTextStyle head{8, true};
    const PdfTextStyle body{8, false};
    QList<double> natural;
    for (const QStringList &column : columns) {
        double w = 0;
        for (int i = 0; i < column.size(); ++i)
            w = std::max(w, flow.textWidth(column[i], i == 0 ? head : body));
        // Padding counts on both sides: a widest text of 40 asks for a column of 50.
        natural.append(w + 2 * kPad);
    }
    return fitColumns(natural, flow.contentWidth());
}

// A table as plain texts. The head sets the number of columns, so a new column needs its head text
// as well as a cell in each row.
struct Grid
{
    QStringList head;
    QList<QStringList> rows;
};

void drawTable(PdfFlow &flow, const Grid &grid, Qt::Alignment bodyAlign)
{
    // Turns the rows into columns, since widths are measured per column. A row shorter than the
    // head yields empty texts through value(c).
    QList<QStringList> columns;
    for (int c = 0; c < grid.head.size(); ++c) {
        QStringList column{grid.head[c]};
        for (const QStringList &row : grid.rows)
            column.append(row.value(c));
        columns.append(column);
    }
    const QList<double> widths = columnWidths(flow, columns);
    const PdfTextStyle headStyle{8, true, Qt::black, Qt::AlignCenter};
    const PdfTextStyle bodyStyle{8, false, Qt::black, bodyAlign};
    // Every row has the height of one body line plus padding; it is not computed from the cell
    // texts.
    const double rowHeight = flow.lineHeight(bodyStyle) + 2 * kPad;
    const auto makeRow = [&](const QStringList &texts, const PdfTextStyle &style) {
        PdfRow row{rowHeight, {}};
        for (int c = 0; c < widths.size(); ++c)
            row.cells.append(PdfCell{widths[c], texts.value(c), style, QColor(), true, kPad});
        return row;
    };
    QList<PdfRow> body;
    for (const QStringList &texts : grid.rows)
        body.append(makeRow(texts, bodyStyle));
    flow.table(makeRow(grid.head, headStyle), body, PdfTableStyle{1, Qt::black});
}

// Expects the archers already ranked: the number is just the position, so equal totals still get
// different numbers. A 3D round shows 0 in the X column.
Grid resultsGrid(const QList<RoundArcher> &ranked, bool threeD)
{
    Grid grid{{QStringLiteral("#"), QStringLiteral("Archer"), QStringLiteral("Total"), QStringLiteral("X")}, {}};
    for (int i = 0; i < ranked.size(); ++i)
        grid.rows.append({QString::number(i + 1), ranked[i].name, QString::number(ranked[i].total()),
                          QString::number(threeD ? 0 : ranked[i].xCount())});
    return grid;
}

// One column per archer and one row per end, closed by a row of totals. Rounds with several
// distances also get a band row ahead of each leg.
Grid endGrid(const QList<RoundArcher> &ranked, const RoundShape &shape)
{
    Grid grid{{QStringLiteral("End")}, {}};
    for (const RoundArcher &archer : ranked)
        grid.head.append(archer.name);
    const bool legs = shape.format && shape.format->multiDistance();
    for (int e = 0; e < shape.ends; ++e) {
        // True just for the end that opens a leg. If a leg starts at end index 6, its label row
        // lands right before the row numbered 7.
        if (legs && shape.format->firstEndOfLeg(shape.format->legIndexForEnd(e)) == e) {
            QStringList band{shape.legLabel(e)};
            // Blank cells keep the band as wide as the head.
            for (int i = 0; i < ranked.size(); ++i)
                band.append(QString());
            grid.rows.append(band);
        }
        QStringList row{QString::number(e + 1)};
        for (const RoundArcher &archer : ranked)
            row.append(RoundSummary::endCell(archer, e));
        grid.rows.append(row);
    }
    QStringList total{QStringLiteral("Total")};
    for (const RoundArcher &archer : ranked)
        total.append(QStringLiteral("%1 \u00b7 %2X").arg(archer.total()).arg(archer.xCount()));
    grid.rows.append(total);
    return grid;
}

Grid targetGrid(const QList<RoundArcher> &ranked, int targets)
{
    Grid grid{{QStringLiteral("#")}, {}};
    for (const RoundArcher &archer : ranked)
        grid.head.append(archer.name);
    for (int t = 0; t < targets; ++t) {
        QStringList row{QString::number(t + 1)};
        for (const RoundArcher &archer : ranked) {
            // Scores are keyed by zero-based target index. A target without an entry prints a
            // dash, while a recorded zero prints 0, so the two stay distinguishable.
            const auto it = archer.scores.find(t);
            row.append(it == archer.scores.end() ? QStringLiteral("\u2013") : QString::number(it->second));
        }
        grid.rows.append(row);
    }
    QStringList total{QStringLiteral("Total")};
    for (const RoundArcher &archer : ranked)
        total.append(QString::number(archer.total()));
    grid.rows.append(total);
    return grid;
}

} // namespace

QByteArray buildScorecardPdf(const ShootRound &round, const std::optional<Course> &course, const PageFormat &page)
{
    PdfFlow flow(page, kMargin, round.name);
    const RoundShape shape = RoundShape::of(round);
    // Both tables take this list; ranking them separately would risk a different order in each.
    const QList<RoundArcher> ranked = rankedByTotal(round.archers);

    flow.text(round.name, PdfTextStyle{18, true});
    flow.gap(2);
    QStringList parts{ShootRecap::dateLine(round)};
    // A 3D round is described by its scoring system and target count, for example "name · 20
    // targets"; other rounds by the format name alone.
    if (shape.threeD)
        parts.append(ScoringSystem::byId(round.scoringSystem).name() + kDot + QString::number(round.targetCount)
                     + QStringLiteral(" targets"));
    else
        parts.append(shape.formatName);
    if (course)
        parts.append(course->name);
    if (!round.location.isEmpty())
        parts.append(round.location);
    flow.text(parts.join(kDot), PdfTextStyle{9, false, kCaptionGrey});
    if (round.weather)
        flow.text(round.weather->summary(), PdfTextStyle{9, false, kCaptionGrey});
    flow.gap(14);
    flow.text(QStringLiteral("Results"), PdfTextStyle{12, true});
    flow.gap(4);
    drawTable(flow, resultsGrid(ranked, shape.threeD), Qt::AlignLeft | Qt::AlignTop);
    flow.gap(14);
    flow.text(shape.threeD ? QStringLiteral("Target by target") : QStringLiteral("End by end"), PdfTextStyle{12, true});
    flow.gap(4);
    drawTable(flow, shape.threeD ? targetGrid(ranked, round.targetCount) : endGrid(ranked, shape), Qt::AlignCenter);
    flow.gap(16);
    QString footer = QStringLiteral("Scored with Quivora");
    // The finishing time is added only when the round has one.
    if (round.finishedAt)
        footer += QStringLiteral(" \u00b7 finished ") + formatDate(*round.finishedAt, DatePattern::hourMinute);
    flow.text(footer, PdfTextStyle{8, false, kFooterGrey});
    return flow.finish();
}

/*
 * Builds scorecards, blank cards and target sheets as PDFs and checks the finished documents
 * through outside tools. The bytes are saved as an artifact first, because pdfinfo, pdftotext and
 * pdftoppm read them by path; their output is then parsed into page counts, sizes and text lines.
 * Printed faces are also rasterised at 600 dpi and their outer ring is measured in pixels. Paper
 * choice and sheet layout are checked directly on the returned values.
 */
#include "support/pdf/page_format.h"
#include "features/scoring/results/pdf/printable_sheets.h"
#include "features/scoring/results/pdf/scorecard_pdf.h"
#include "engines/results/results_fixtures.h"
#include "common/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace results_fixtures;

namespace {

// The file closes when f goes out of scope, so the bytes are written out before a caller hands the
// path to another process.
QString saveArtifact(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(testArtifactDir()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Only standard output is returned. A tool that cannot start yields an empty string, which the
// tests then see as zero pages or missing text.
QString pdfToolOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // No limit of its own: a 600 dpi raster takes a busy machine minutes, and a tool
    // that hangs is ended with the entry at its time limit.
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct PdfInfo
{
    int pages = 0;
    double width = 0;
    double height = 0;
};

// A pattern without a match captures an empty string, which converts to 0, so unreadable output
// fails the callers' checks. Sizes are in points, 72 to the inch.
PdfInfo pdfInfo(const QString &path)
{
    const QString out = pdfToolOutput(QStringLiteral("pdfinfo"), {path});
    PdfInfo info;
    info.pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out).captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(out);
    info.width = size.captured(1).toDouble();
    info.height = size.captured(2).toDouble();
    return info;
}

// Equal -f and -l values select one page, and -layout keeps a table row on one line. Dropping
// blank lines and collapsing spaces makes a widely spaced head row read as "# Ann Bob" and puts
// the first printed line at front().
QStringList pageLines(const QString &path, int page)
{
    const QString text = pdfToolOutput(QStringLiteral("pdftotext"),
                             {"-layout", "-f", QString::number(page), "-l", QString::number(page), path, "-"});
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.simplified());
    }
    return lines;
}

TEST(ResultsPaper, RegionRule)
{
    // Lower-case codes match too, and an empty or absent region falls back to letter.
    const QList<std::pair<std::optional<QString>, PageFormat>> cases{
        {QString("us"), PageFormat::letter()}, {QString("PR"), PageFormat::letter()},
        {QString(""), PageFormat::letter()},   {std::nullopt, PageFormat::letter()},
        {QString("GB"), PageFormat::a4()},     {QString("DE"), PageFormat::a4()},
        {QString("AU"), PageFormat::a4()},
    };
    for (const auto &[code, page] : cases)
        EXPECT_EQ(scorecardPageFormat(code), page) << code.value_or("none").toStdString();
}

TEST(ResultsPdf, LongThreeDScorecardRepeatsItsHeadRow)
{
    QList<RoundArcher> archers;
    for (const char *name : {"Ann", "Bob"}) {
        QList<int> points;
        for (int t = 0; t < 60; ++t)
            points.append(t % 3 == 0 ? 10 : 8);
        archers.append(archer3dList(QString::fromLatin1(name), points));
    }
    ShootRound round = round3d(1, archers, 60);
    round.name = QStringLiteral("Long course");
    for (const PageFormat &page : {PageFormat::letter(), PageFormat::a4()}) {
        const QString path = saveArtifact(page.isLetter() ? "scorecard-60-letter.pdf" : "scorecard-60-a4.pdf",
                                          buildScorecardPdf(round, std::nullopt, page));
        const PdfInfo info = pdfInfo(path);
        EXPECT_GE(info.pages, 2);
        EXPECT_NEAR(info.width, page.width, 0.5);
        EXPECT_NEAR(info.height, page.height, 0.5);
        const QStringList second = pageLines(path, 2);
        ASSERT_FALSE(second.isEmpty());
        // The head row must open the second page, while the footer and the section heading,
        // counted over the whole text below, must appear once and not once per page.
        EXPECT_EQ(second.front(), QStringLiteral("# Ann Bob"));
        const QString all = pdfToolOutput(QStringLiteral("pdftotext"), {path, "-"});
        EXPECT_EQ(all.count(QStringLiteral("Scored with Quivora")), 1);
        EXPECT_EQ(all.count(QStringLiteral("Target by target")), 1);
    }
}

TEST(ResultsPdf, EndScorecardShowsDistanceRowsAndMarks)
{
    // An 11 stands for an X: it scores 10 and adds to the X count, so this end is 20 + 36 = 56
    // with 2X. Bob's column has no ends at all.
    ShootRound round = roundEnds(1, QStringLiteral("wa1440_men"),
                                 {archerEnds("Ann", {{11, 11, 9, 9, 9, 9}}), archerEnds("Bob", {})});
    round.name = QStringLiteral("Outdoor");
    round.location = QStringLiteral("Club lawn");
    const QString path = saveArtifact("scorecard-1440.pdf", buildScorecardPdf(round, std::nullopt, PageFormat::letter()));
    const QString text = pdfToolOutput(QStringLiteral("pdftotext"), {"-layout", path, "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("56 (2X)")));
    EXPECT_TRUE(text.contains(QStringLiteral("56 \u00b7 2X")));
    for (const char *leg : {"90 m", "70 m", "50 m", "30 m"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(leg))) << leg;
    EXPECT_TRUE(text.contains(QStringLiteral("WA 1440 (90/70/50/30 m) \u00b7 Club lawn")));
}

// A format passed by pointer gives a card for that format; a null pointer gives a 3D card with as
// many rows as the last argument.
TEST(ResultsPdf, BlankCards)
{
    const RoundFormat &wa1440 = RoundFormat::byId(u"wa1440_men");
    const QString path = saveArtifact("blank-wa1440.pdf",
                                      buildBlankScorecardPdf(&wa1440, PageFormat::letter(), ScoringSystem::byId(u"asa"), 0));
    QStringList lines;
    const PdfInfo info = pdfInfo(path);
    for (int p = 1; p <= info.pages; ++p)
        lines += pageLines(path, p);
    // Each distance band stands right before the first end of its distance.
    const QList<std::pair<QString, QString>> bands{{"90 m \u00b7 122 cm face", "1"}, {"70 m \u00b7 122 cm face", "7"},
                                                   {"50 m \u00b7 80 cm face", "13"}, {"30 m \u00b7 80 cm face", "19"}};
    // 1440 points are 144 arrows, 36 at each distance, so in ends of six the bands come before
    // ends 1, 7, 13 and 19. Unfilled cells leave no text, and an end's row reads as its bare
    // number.
    for (const auto &[band, end] : bands) {
        const int at = int(lines.indexOf(band));
        // A missing band gives -1, and the next check would then compare the card's first line.
        ASSERT_GE(at, 0) << band.toStdString();
        EXPECT_EQ(lines.value(at + 1), end) << band.toStdString();
    }
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("cm face$"))).size(), 4);
    EXPECT_TRUE(lines.contains(QStringLiteral("Possible 1440 \u00b7 X counts as 10")));

    // 40 targets do not fit one page: rows go on under the head row, signatures on the last page only.
    const QString card3d = saveArtifact("blank-3d-40.pdf",
                                        buildBlankScorecardPdf(nullptr, PageFormat::letter(), ScoringSystem::byId(u"asa"), 40));
    ASSERT_EQ(pdfInfo(card3d).pages, 2);
    const QStringList first = pageLines(card3d, 1);
    const QStringList second = pageLines(card3d, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("3D course \u00b7 ASA scoring: 14, 12, 10, 8, 5, 0")));
    EXPECT_FALSE(first.join('\n').contains(QStringLiteral("signature")));
    EXPECT_EQ(second.front(), QStringLiteral("Target Yards Archer 1 Archer 2 Archer 3 Archer 4"));
    EXPECT_TRUE(second.last().contains(QStringLiteral("Archer signature")));
    EXPECT_TRUE(second.contains(QStringLiteral("40")));

    // A short card stays on one page with the signatures at its foot.
    const QString card5 = saveArtifact("blank-3d-5.pdf",
                                       buildBlankScorecardPdf(nullptr, PageFormat::a4(), ScoringSystem::byId(u"ibo"), 5));
    const PdfInfo a4 = pdfInfo(card5);
    EXPECT_EQ(a4.pages, 1);
    EXPECT_NEAR(a4.width, PageFormat::a4().width, 0.5);
    EXPECT_NEAR(a4.height, PageFormat::a4().height, 0.5);
}

TEST(ResultsTargetSheet, LayoutAndNotes)
{
    // Printable inches: the paper less 1 in each way and another 0.6 in of height, so letter
    // leaves 7.5 × 9.4.
    const double letterW = 612.0 / 72 - 1;
    const double letterH = 792.0 / 72 - 1 - 0.6;
    const double a4W = PageFormat::a4().width / 72 - 1;
    const double a4H = PageFormat::a4().height / 72 - 1 - 0.6;
    const TargetSheetLayout vegas = layoutTargetSheet(RoundFormat::byId(u"vegas"), letterW, letterH);
    EXPECT_EQ(vegas.count, 3);
    EXPECT_NEAR(vegas.scale, 0.4576, 1e-4);
    EXPECT_NEAR(vegas.printedDiameterIn, 3.61, 0.005);
    // The distance shrinks by the same factor as the face, which keeps its apparent size: 20 yd ×
    // 0.4576 = 9.15, shown as 9.2.
    EXPECT_EQ(distanceNote(vegas, RoundFormat::byId(u"vegas")),
              QStringLiteral("Printed at 46% size: from 9.2 yd it looks like the real face from 20 yd."));
    const TargetSheetLayout vegasA4 = layoutTargetSheet(RoundFormat::byId(u"vegas"), a4W, a4H);
    EXPECT_NEAR(vegasA4.scale, 0.4434, 1e-4);
    EXPECT_EQ(distanceNote(vegasA4, RoundFormat::byId(u"vegas")),
              QStringLiteral("Printed at 44% size: from 8.9 yd it looks like the real face from 20 yd."));
    const TargetSheetLayout five = layoutTargetSheet(RoundFormat::byId(u"nfaa5"), letterW, letterH);
    EXPECT_EQ(five.count, 5);
    EXPECT_NEAR(five.scale, 0.7559, 1e-4);
    // 0.7559 × 20 = 15.1 shows as 15, without the decimal that 9.2 and 8.9 carry.
    EXPECT_EQ(five.distanceNote(20), QStringLiteral("Printed at 76% size: from 15 yd it looks like the real face from 20 yd."));
    const TargetSheetLayout wa70 = layoutTargetSheet(RoundFormat::byId(u"wa70"), letterW, letterH);
    // A single large face takes the full width: 7.5 in of a 122 cm (48.03 in) face is a scale of
    // 0.156, which turns 70 m into 11 m.
    EXPECT_NEAR(wa70.printedDiameterIn, 7.5, 1e-9);
    EXPECT_NEAR(wa70.centres[0].x(), letterW / 2, 1e-9);
    EXPECT_EQ(distanceNote(wa70, RoundFormat::byId(u"wa70")),
              QStringLiteral("Printed at 16% size: from 11 m it looks like the real face from 70 m."));
    // Spare room does not enlarge a face; the scale stops at its real size.
    const TargetSheetLayout small = layoutTargetSheet(RoundFormat::byId(u"wa18"), 20, 20);
    EXPECT_EQ(small.scale, 1.0);
}

// Both edges are taken at the middle of the stroke, so right - left is the ring's diameter
// whatever the line width.
struct Scan
{
    QImage image;
    int row = 0;
    double left = 0;  // centre of the outer ring's stroke on the left, px
    double right = 0;
};

// Renders the sheet at 600 dpi and finds the outer ring's stroke on the centre row.
Scan scanSheet(const QString &pdf, const QString &stem)
{
    // With -singlefile the tool adds no page number to the stem, so the name loaded below is
    // known.
    pdfToolOutput(QStringLiteral("pdftoppm"), {"-r", "600", "-gray", "-png", "-singlefile", pdf, stem});
    Scan scan;
    // 0 lifts Qt's limit on decoded image memory, as a letter page here has 5100 × 6600 pixels.
    // The setting is static and stays in force for later reads in the process.
    QImageReader::setAllocationLimit(0);
    // One byte per pixel lets the scans compare line[x] directly. An image that failed to load has
    // width 0, so no pixel is read and the caller's null check reports it.
    scan.image = QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    const QImage &img = scan.image;
    const auto firstDark = [&](int y) {
        const uchar *line = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x)
            if (line[x] < 128)
                return x;
        return img.width();
    };
    int best = img.width();
    QList<int> rows;
    // Starting 1.2 in down (720 / 600) keeps dark print above that from passing for the ring's
    // left edge. A row that reaches further left restarts the list; an equal one joins it.
    for (int y = 720; y < img.height(); ++y) {
        const int x = firstDark(y);
        if (x < best) {
            best = x;
            rows.clear();
        }
        if (x == best)
            rows.append(y);
    }
    // A circle touches its leftmost pixel column on a run of neighbouring rows, and the middle of
    // that run passes through its centre.
    scan.row = rows.isEmpty() ? 0 : rows[rows.size() / 2];
    const uchar *line = img.constScanLine(scan.row);
    int a = best;
    while (a < img.width() && line[a] < 128)
        ++a;
    // a stops one past the stroke: dark pixels 300 to 303 give a = 304 and a centre of 301.5.
    scan.left = (best + a - 1) / 2.0;
    int b = img.width() - 1;
    while (b > 0 && line[b] >= 128)
        --b;
    int c = b;
    while (c > 0 && line[c] < 128)
        --c;
    // Here c is the light pixel just before the stroke, which spans c + 1 to b.
    scan.right = (b + c + 1) / 2.0;
    return scan;
}

TEST(ResultsTargetSheet, SeventyMetreFacePrintsAtTrueScale)
{
    const RoundFormat &wa70 = RoundFormat::byId(u"wa70");
    const QDir dir(testArtifactDir());
    const QString letter = saveArtifact("target-wa70-letter.pdf", buildTargetSheetPdf(wa70, PageFormat::letter(), true));
    EXPECT_TRUE(pdfToolOutput("pdftotext", {letter, "-"}).contains(
        QStringLiteral("WA 70 m (122 cm) \u00b7 shot at 70 m \u00b7 Printed at 16% size")));
    const Scan s = scanSheet(letter, dir.filePath("target-wa70-letter"));
    ASSERT_FALSE(s.image.isNull());
    // 7.5 in at 600 dpi is 4500 px, and the tolerance of 2.4 px is about 0.1 mm.
    EXPECT_NEAR(s.right - s.left, 4500, 2.4);
    const double centre = (s.left + s.right) / 2;
    EXPECT_NEAR(centre, 4.25 * 600, 2.4);

    // Ring colours on a row clear of the ring numbers, and the numbers' contrast.
    const double radius = (s.right - s.left) / 2;
    // Each of the ten rings is a tenth of the radius wide, so 0.15, 0.35, 0.55, 0.75 and 0.95 fall
    // mid-ring, one in each colour.
    const auto grey = [&](double fraction, int dy) {
        return int(s.image.pixelColor(int(centre + fraction * radius), s.row + dy).red());
    };
    // 80 px above the centre row clears the numbers yet stays inside the same rings, which are
    // about 225 px wide.
    const int off = -80;
    EXPECT_GT(grey(0.15, off), 170); // gold
    EXPECT_LT(std::abs(grey(0.35, off) - 100), 25); // red
    EXPECT_LT(std::abs(grey(0.55, off) - 102), 25); // blue
    EXPECT_LT(grey(0.75, off), 50); // near black
    EXPECT_GT(grey(0.95, off), 240); // white
    // Darkest and lightest grey in a 51 × 51 px window around a ring number: the minimum reveals
    // dark ink on a light ring, the maximum light ink on a dark one.
    const auto extremes = [&](double fraction) {
        int lo = 255;
        int hi = 0;
        for (int dy = -25; dy <= 25; ++dy)
            for (int dx = -25; dx <= 25; ++dx) {
                const int v = s.image.pixelColor(int(centre + fraction * radius) + dx, s.row + dy).red();
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        return std::make_pair(lo, hi);
    };
    EXPECT_LT(extremes(0.15).first, 60);   // black on gold
    EXPECT_GT(extremes(0.35).second, 240); // white on red
    EXPECT_GT(extremes(0.55).second, 240); // white on blue
    EXPECT_GT(extremes(0.75).second, 240); // white on near black
    EXPECT_LT(extremes(0.95).first, 60);   // black on white

    const QString a4 = saveArtifact("target-wa70-a4.pdf", buildTargetSheetPdf(wa70, PageFormat::a4(), false));
    const PdfInfo info = pdfInfo(a4);
    EXPECT_NEAR(info.width, PageFormat::a4().width, 0.5);
    const Scan sa = scanSheet(a4, dir.filePath("target-wa70-a4"));
    // A4 is 8.27 in wide, which leaves 7.27 in, or about 4361 px, for the face.
    EXPECT_NEAR(sa.right - sa.left, (PageFormat::a4().width / 72 - 1) * 600, 2.4);
}

} // namespace

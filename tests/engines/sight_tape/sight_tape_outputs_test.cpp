/*
 * Checks the sight tape output as a printer or cutter would receive it: SVG text is compared or
 * parsed, and PDFs are measured after rendering. Marks go through a TapeLayout into the SVG or PDF
 * builder, the bytes land in a temporary directory, and command-line programs read them back.
 * xmllint, python3, pdftoppm, pdftotext and pdfinfo must therefore be on the path. The PDF scale
 * test turns the page into pixels and finds dark runs down chosen columns, so it checks real
 * distances on paper rather than drawing calls.
 */
#include "ballistics/trajectory_engine.h"
#include "common/test_support.h"
#include "features/sight_tape/tape_distances.h"
#include "features/sight_tape/tape_pdf.h"
#include "features/sight_tape/tape_svg.h"

#include <QFile>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Distances run from 20 to 80 in steps of 5, which gives (80 - 20) / 5 + 1 = 13 marks. Tests rely
// on that count and on 20 being the first mark.
std::vector<TapeMark> thirteenMarks()
{
    const TrajectoryEngine engine(300, 400, 0.246, 0, 2.0, 32, 4.5);
    return engine.tape(TapeDistances::build({}, std::nullopt, 80, 20, 5), false, 20);
}

// Runs a program to its end and returns standard output followed by standard error, so a tool's
// complaint appears in the failure message. The exit code is stored only when the caller passes a
// pointer.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(waitLimitMs);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The QFile is local, so returning closes and flushes it. The external program that is handed the
// path then sees the complete file.
QString writeFile(const TempDataDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.file(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Centres (in pixels) of the runs darker than `threshold` down column x.
std::vector<double> darkRuns(const QImage &image, int x, int threshold)
{
    std::vector<double> centres;
    int start = -1;
    // The loop goes one row past the bottom, where `dark` is forced to false, so a run that
    // touches the last row is still closed and recorded. The height test comes first to keep
    // pixel() from reading that extra row.
    for (int y = 0; y <= image.height(); ++y) {
        const bool dark = y < image.height() && qGray(image.pixel(x, y)) < threshold;
        if (dark && start < 0)
            start = y;
        if (!dark && start >= 0) {
            // Here y is the first light row, so the run covers start to y - 1. Dark rows 10 to 13
            // end at y = 14 and give (10 + 13) / 2 = 11.5.
            centres.push_back((start + y - 1) / 2.0);
            start = -1;
        }
    }
    return centres;
}

} // namespace

// Pins the whole SVG byte for byte, so a change in number format, attribute order or spacing fails
// here. The marks are 0.5 in apart, and their lines sit at y 0.3567 and 0.8567. Only 20 gets a
// number; 25 is drawn as two shorter strokes with a gap. Title and header both contain characters
// that must come out as XML entities.
TEST(SightTapeSvg, SmallLayoutGoldenText)
{
    TapeStyle style;
    style.trim = TapeTrim::corners;
    style.widthIn = 0.4;
    const TapeLayout layout({{20, 0}, {25, 0.5}}, QStringLiteral("yd"), style, 20, {QStringLiteral("A<&>\"")});
    const QString svg = TapeSvg::build(layout, QStringLiteral("Dad's \"tape\""));
    EXPECT_EQ(svg,
              QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0.4000in\" height=\"1.0367in\" viewBox=\"0 0 0.4000 1.0367\">\n"
                  "  <title>Dad's &quot;tape&quot;</title>\n"
                  "  <g id=\"cut\" fill=\"none\" stroke=\"#FF0000\" stroke-width=\"0.0010\">\n"
                  "    <path d=\"M 0.1000 0.0000 L 0.0000 0.0000 L 0.0000 0.1000\"/>\n"
                  "    <path d=\"M 0.1000 1.0367 L 0.0000 1.0367 L 0.0000 0.9367\"/>\n"
                  "    <path d=\"M 0.3000 0.0000 L 0.4000 0.0000 L 0.4000 0.1000\"/>\n"
                  "    <path d=\"M 0.3000 1.0367 L 0.4000 1.0367 L 0.4000 0.9367\"/>\n"
                  "  </g>\n"
                  "  <g id=\"engrave\" fill=\"#000000\" stroke=\"#000000\" stroke-width=\"0.0040\" "
                  "font-family=\"Helvetica, Arial, sans-serif\" font-size=\"0.0833\">\n"
                  "    <line x1=\"0.0000\" y1=\"0.3567\" x2=\"0.1256\" y2=\"0.3567\" stroke-width=\"0.0040\"/>\n"
                  "    <line x1=\"0.1256\" y1=\"0.3567\" x2=\"0.2511\" y2=\"0.3567\" stroke-width=\"0.0040\"/>\n"
                  "    <text x=\"0.3256\" y=\"0.3858\" text-anchor=\"middle\" stroke=\"none\" font-weight=\"bold\">20</text>\n"
                  "    <line x1=\"0.0000\" y1=\"0.8567\" x2=\"0.0954\" y2=\"0.8567\" stroke-width=\"0.0040\"/>\n"
                  "    <line x1=\"0.1557\" y1=\"0.8567\" x2=\"0.2511\" y2=\"0.8567\" stroke-width=\"0.0040\"/>\n"
                  "    <text x=\"0.2000\" y=\"0.2633\" text-anchor=\"middle\" stroke=\"none\" font-weight=\"bold\">A&lt;&amp;&gt;&quot;</text>\n"
                  "  </g>\n"
                  "</svg>\n"))
        << svg.toStdString();
}

// Feeds the builder a harder layout, with highlight, wedge ticks and a short-range mark, and lets
// two independent XML parsers judge it instead of comparing text.
TEST(SightTapeSvg, ParsesAsXmlWithCutAndEngraveGroups)
{
    TapeStyle style;
    style.highlights = {{30, 40}};
    style.highlightAlign = HighlightAlign::right;
    style.shortRange = {10};
    style.tick = TickStyle::wedge;
    std::vector<TapeMark> marks = thirteenMarks();
    // The 10 yd mark goes in front to keep the distances ascending. Its negative position places
    // it above the point the other marks are measured from.
    marks.insert(marks.begin(), {10, -0.3});
    // The header holds U+0001, which XML 1.0 forbids even as a character reference. xmllint would
    // reject the file if the builder let it through.
    const TapeLayout layout(marks, QStringLiteral("yd"), style, 20,
                            {QStringLiteral("Bad\x01 char & <ok>"), QStringLiteral("DA 0 ft")});
    TempDataDir dir;
    const QString path = writeFile(dir, QStringLiteral("tape.svg"), TapeSvg::build(layout, QStringLiteral("T")).toUtf8());
    int code = -1;
    const QString lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, &code);
    EXPECT_EQ(code, 0) << lint.toStdString();
    // With -c, Python puts the path in sys.argv[1]. The printed line checks three things at once:
    // the cut group comes before the engrave group, the width is the default 0.6 in, and there are
    // 29 polygons.
    const QString check = run(QStringLiteral("python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                                              "r = E.parse(sys.argv[1]).getroot()\n"
                                              "ns = '{http://www.w3.org/2000/svg}'\n"
                                              "ids = [g.get('id') for g in r.iter(ns + 'g')]\n"
                                              "print(ids, r.get('width'), len(list(r.iter(ns + 'polygon'))))\n"),
                               path});
    EXPECT_EQ(check.trimmed(), QStringLiteral("['cut', 'engrave'] 0.6000in 29"));
    // Spaces turn into underscores and the # disappears without leaving a doubled underscore.
    EXPECT_EQ(TapeSvg::fileName(QStringLiteral("Club bow #2 sight tape")), QStringLiteral("Club_bow_2_sight_tape.svg"));
}

// Measures the rendered page at true size and again with a 1.10 printer correction, where
// everything on the tape must grow by the same factor.
TEST(SightTapePdf, LetterSheetIsTrueToScale)
{
    const std::vector<TapeMark> marks = thirteenMarks();
    for (double scale : {1.00, 1.10}) {
        TapeStyle style;
        style.printScale = scale;
        // The measurement below keeps the lowest dark runs of a column, so a trim line crossing
        // that column under the last mark would be taken for a mark.
        style.trim = TapeTrim::none;
        style.scale = TapeScale::inches;
        const TapeLayout layout(marks, QStringLiteral("yd"), style, 20, {QStringLiteral("Heading")});
        TempDataDir dir;
        const QString pdf = writeFile(dir, QStringLiteral("tape.pdf"),
                                      buildTapePdf(layout, QStringLiteral("300 fps"), QStringLiteral("Sight tape")));
        // -gray writes a PGM and -singlefile leaves out the page number, which is why the result
        // is found as page.pgm.
        const QString raster = run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-gray"),
                                         QStringLiteral("-singlefile"), pdf, dir.file(QStringLiteral("page"))});
        QImageReader::setAllocationLimit(0); // a letter page at 600 dpi
        const QImage page(dir.file(QStringLiteral("page.pgm")));
        ASSERT_FALSE(page.isNull()) << raster.toStdString() << QDir(dir.path()).entryList().join(' ').toStdString();
        const double pxPerPt = 600.0 / 72;
        // Page points for one inch of tape: 72 at scale 1.00 and 79.2 at 1.10. The 54 pt left edge
        // used below is not multiplied by the scale.
        const double P = 72 * scale;

        // Down a column inside the tick column (ticks start at its left edge).
        std::vector<double> runs = darkRuns(page, int((54 + 2) * pxPerPt), 100);
        ASSERT_GE(runs.size(), marks.size());
        // Keeps only the last 13 runs, because the column may cross other ink higher on the page.
        // Nothing dark may lie below the last mark in this column.
        runs.erase(runs.begin(), runs.end() - std::ptrdiff_t(marks.size()));
        for (std::size_t i = 0; i < marks.size(); ++i) {
            // Positions are taken relative to the first mark, so the tape's place on the page does
            // not matter. A mark 1 in lower should measure 25.4 mm at scale 1.00 and 27.94 mm at
            // 1.10; the 0.1 mm tolerance is a little over two pixels.
            const double expectedMm = (marks[i].markIn - marks[0].markIn) * 25.4 * scale;
            const double measuredMm = (runs[i] - runs[0]) / 600 * 25.4;
            EXPECT_NEAR(measuredMm, expectedMm, 0.1) << "scale " << scale << " mark " << marks[i].distance;
        }

        // The calibration square beside the tape.
        const double notesX = 54 + style.widthIn * P + 0.32 * P + 1.2 * P;
        // Samples 0.2 tape inches inside the square's left side, so the first two runs are its top
        // and bottom edges. At scale 1.00 notesX is 54 + 43.2 + 23.04 + 86.4 = 206.64 pt, and the
        // edges should be 600 pixels apart.
        const std::vector<double> edges = darkRuns(page, int((notesX + 0.2 * P) * pxPerPt), 80);
        ASSERT_GE(edges.size(), 2u);
        EXPECT_NEAR((edges[1] - edges[0]) / 600 * 25.4, 25.4 * scale, 0.1);

        // simplified() folds line breaks into single spaces, so a phrase is found even where the
        // note wraps.
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("1 in")));
        EXPECT_TRUE(text.contains(QStringLiteral("travel in")));
        EXPECT_EQ(text.contains(QStringLiteral("to correct your printer")), scale != 1.0) << text.toStdString();
    }
}

// Covers the wording of the print note, which depends on the style, and then the split of a tape
// too long for one sheet.
TEST(SightTapePdf, NoteTextAndLongTapesContinue)
{
    TapeStyle style;
    const TapeLayout layout({{20, 0}, {80, 2.5}}, QStringLiteral("yd"), style, 20, {});
    EXPECT_EQ(tapePrintNote(layout), QStringLiteral("Print at 100% / actual size (no \"fit to page\"). This square must "
                                                    "measure exactly 1 inch; the tape is 0.60 in wide and 2.500 in from "
                                                    "20 to 80 yd."));
    style.printScale = 1.02;
    style.scale = TapeScale::millimetres;
    // Passing nullopt keeps the layout's marks while the style is replaced, so only the style can
    // cause the new wording.
    EXPECT_TRUE(tapePrintNote(layout.copyWith(std::nullopt, style))
                    .contains(QStringLiteral(" (drawn at 102.0% to correct your printer); ")));
    EXPECT_TRUE(tapePrintNote(layout.copyWith(std::nullopt, style))
                    .endsWith(QStringLiteral(" Side ruler: millimetres of travel from the top.")));

    // 61 marks over 12 in: more than one page, each continuation saying so.
    std::vector<TapeMark> many;
    // Marks are 0.2 in apart, so the last one is at (80 - 20) * 0.2 = 12 in, longer than an 11 in
    // letter sheet.
    for (int d = 20; d <= 80; ++d)
        many.push_back({double(d), (d - 20) * 0.2});
    TempDataDir dir;
    const QString pdf = writeFile(dir, QStringLiteral("long.pdf"),
                                  buildTapePdf(TapeLayout(many, QStringLiteral("yd"), TapeStyle(), 20, {}),
                                               QStringLiteral("sub"), QStringLiteral("Long tape")));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GE(pages.captured(1).toInt(), 2);
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("(continued)")));
    EXPECT_TRUE(text.contains(QStringLiteral("12.000")));
}

// A label page has no margin around the tape: 0.6 in of width must give a page 43.2 pt wide, and
// the height follows the layout's own height.
TEST(SightTapePdf, LabelPageIsTheTapeSize)
{
    TapeStyle style;
    style.highlights = {{30, 40}};
    const TapeLayout layout(thirteenMarks(), QStringLiteral("yd"), style, 20, {QStringLiteral("Club bow")});
    TempDataDir dir;
    const QString pdf = writeFile(dir, QStringLiteral("label.pdf"), buildLabelTapePdf(layout, QStringLiteral("Label")));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 0.6 * 72, 0.5);
    EXPECT_NEAR(size.captured(2).toDouble(), layout.heightIn() * 72, 0.5);
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("Club bow")));
}

/*
 * Checks what leaves the app on paper or as an image: file names, page choice, size notes, and
 * sight tape labels rendered to PNG. The tape tests go through the real chain, from a layout to a
 * PDF to a decoded picture, and measure the result in pixels at 300 dpi. Expected sizes are
 * therefore inches times 300, with a tolerance where PDF rounding comes in.
 */
#include "features/sight_tape/tape_layout.h"
#include "features/sight_tape/tape_pdf.h"
#include "features/tools/calculators/label_png.h"
#include "features/scoring/results/pdf/printable_sheets.h"
#include "features/tools/calculators/printable_sheets_rules.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

// A short tape with four marks of distance and position. Only width and print scale vary, the two
// values that the PNG tests tell apart.
TapeLayout tape(double widthIn, double printScale)
{
    TapeStyle style;
    style.widthIn = widthIn;
    style.printScale = printScale;
    return TapeLayout({{20, 0}, {30, 0.5}, {40, 1.1}, {50, 1.8}}, QStringLiteral("yd"), style, 20, {});
}

QImage decode(const QByteArray &png)
{
    QImage image;
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. On a
    // failed load the null image goes back to the caller, whose size checks then fail as well.
    EXPECT_TRUE(image.loadFromData(png, "PNG"));
    return image;
}

} // namespace

TEST(CalcPrintableSheets, NamesPagesAndChoices)
{
    const RoundFormat &wa18 = RoundFormat::byId(u"wa18");
    const RoundFormat &threeD = RoundFormat::byId(u"3d");
    // Each run of spaces and brackets becomes a single underscore, so "(40 cm) target" turns into
    // "40_cm_target".
    EXPECT_EQ(printable_sheets::sheetFileName(SheetKind::target, wa18), "WA_18_m_40_cm_target.pdf");
    EXPECT_EQ(printable_sheets::sheetFileName(SheetKind::scorecard, threeD), "3D_scorecard.pdf");
    EXPECT_EQ(printable_sheets::sheetName(SheetKind::scorecard, wa18), "WA 18 m (40 cm) scorecard");
    EXPECT_EQ(printable_sheets::formatChoice(threeD), "3D course");
    EXPECT_EQ(printable_sheets::formatChoice(wa18), "WA 18 m (40 cm) · " + wa18.description());

    // An unknown region falls back to letter paper. Withdrawn codes are handled too: DD does not
    // get letter, and ZR is mapped to its successor CD.
    for (const auto &[code, letter] : std::vector<std::pair<std::optional<QString>, bool>>{
             {QStringLiteral("US"), true}, {QStringLiteral("DE"), false}, {QStringLiteral("DD"), false},
             {std::nullopt, true}})
        EXPECT_EQ(printable_sheets::pageFor(code).isLetter(), letter) << code.value_or("none").toStdString();
    EXPECT_EQ(printable_sheets::currentRegionCode(QStringLiteral("ZR")), "CD");
}

TEST(CalcPrintableSheets, SizeNotes)
{
    const PageFormat letter = PageFormat::letter();
    const QString wa18 = printable_sheets::sizeNote(RoundFormat::byId(u"wa18"), letter);
    EXPECT_TRUE(wa18.startsWith("The real face is 15.7 in across, so it is shrunk to ")) << wa18.toStdString();
    EXPECT_TRUE(wa18.contains("% to fit the page (")) << wa18.toStdString();
    EXPECT_TRUE(wa18.contains(" m")) << "a metric round names metres";
    int fullSize = 0;
    for (const RoundFormat &face : RoundFormat::faces()) {
        // A letter page is 612 x 792 points, or 8.5 x 11 in, which leaves 7.5 x 9.4 in for the
        // faces. These margins have to match the ones sizeNote works with, or the expected notes
        // drift from the real ones.
        const TargetSheetLayout layout = layoutTargetSheet(face, 612 / 72.0 - 1, 792 / 72.0 - 1.6);
        const QString note = printable_sheets::sizeNote(face, letter);
        // The small tolerance keeps a face that fits exactly from counting as shrunk through
        // floating-point error.
        if (layout.scale < 0.999) {
            EXPECT_TRUE(note.startsWith("The real face is ")) << note.toStdString();
            continue;
        }
        ++fullSize;
        QString expected = "Prints at full size: " + QString::number(layout.faceDiameterIn, 'f', 1) + " in across";
        if (layout.count >= 2)
            expected += ", " + QString::number(layout.count) + " faces on the page";
        EXPECT_EQ(note, expected + ".");
    }
    // Makes sure the full-size branch ran at least once; otherwise the loop could pass without
    // checking that wording.
    EXPECT_GT(fullSize, 0);
}

TEST(CalcLabelPrinter, FileNamesAndTapeSize)
{
    EXPECT_EQ(label_sheet::pngFileName("Hunting bow sight tape"), "Hunting_bow_sight_tape.png");
    EXPECT_EQ(label_sheet::pngFileName(""), "sight_tape.png");
    EXPECT_EQ(label_sheet::pngFileName("!!!"), "_.png");

    // Five inches in all: 4.64 of travel and header plus the 0.36 margins.
    TapeStyle style;
    style.widthIn = 0.5;
    const TapeLayout five({{20, 0}, {60, 4.64}}, QStringLiteral("yd"), style, 20, {});
    // Settles the length first, so that a changed header height fails here and not as a puzzling
    // text below. The text then follows from 0.5 x 25.4 = 12.7 mm and 5 x 25.4 = 127 mm.
    ASSERT_NEAR(five.travelIn() + five.headerIn() + 0.36, 5, 1e-9);
    EXPECT_EQ(label_sheet::tapeSizeText(five), "Tape: 12.7 mm wide, 127 mm long.");
    EXPECT_EQ(label_sheet::shareText(five), "Sight tape, 12.7 x 127 mm");
}

TEST(CalcLabelPrinter, PngIsTheRealSizeAt300Dpi)
{
    const TapeLayout scaled = tape(1.0, 0.9);
    const QImage image = decode(labelPng(scaled, QStringLiteral("Tape")));
    // 1.0 in x 300 dpi. The 0.9 print scale is left out of this picture, whereas the print path
    // below applies it: 0.9 x 300 = 270.
    EXPECT_EQ(image.width(), 300);
    // The PDF page is whole points high, so the picture is within a few pixels of the tape.
    EXPECT_NEAR(image.height(), scaled.heightIn() * 300, 4.0);
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(image.depth(), 32);

    // The print path keeps the user's scale.
    const QImage printed = decode(labelPngOfPdf(buildLabelTapePdf(scaled, QStringLiteral("Tape"))));
    EXPECT_NEAR(printed.width(), 270, 1.5);
}

TEST(CalcLabelPrinter, OnlyTheFirstPageAndFailures)
{
    QByteArray pdf;
    {
        // The inner scope matters: painter, writer and buffer are destroyed in reverse order at
        // its end, which completes the PDF in the byte array before it is read.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(1, 2), QPageSize::Inch));
        writer.setPageMargins({});
        QPainter painter(&writer);
        painter.drawText(10, 10, QStringLiteral("one"));
        // The new size has to be set before newPage to apply to the second page. As the pages
        // differ, the result shows which one was drawn: 300 x 600 for the first, 900 x 900 for the
        // second.
        writer.setPageSize(QPageSize(QSizeF(3, 3), QPageSize::Inch));
        writer.newPage();
        painter.drawText(10, 10, QStringLiteral("two"));
    }
    const QImage first = decode(labelPngOfPdf(pdf));
    EXPECT_EQ(first.size(), QSize(300, 600));
    EXPECT_ANY_THROW(labelPngOfPdf(QByteArray("not a pdf")));
}

/*
 * Builds a label tape as a PDF and renders its first page at 300 dpi into PNG bytes held in
 * memory.
 */
#include "features/tools/calculators/label_png.h"

#include "features/sight_tape/tape_layout.h"
#include "features/sight_tape/tape_pdf.h"
#include "platform/pdf_raster.h"

#include <QBuffer>

QByteArray labelPngOfPdf(const QByteArray &pdf)
{
    const QImage image = rasterFirstPage(pdf, 300);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw PdfRasterError("PNG not written");
    return png;
}

QByteArray labelPng(const TapeLayout &layout, const QString &title)
{
    // The scale is changed on a copied style and layout, so the caller's layout keeps its paper
    // setting.
    TapeStyle style = layout.style();
    style.printScale = 1.0;
    return labelPngOfPdf(buildLabelTapePdf(layout.copyWith(std::nullopt, style), title));
}

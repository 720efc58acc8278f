/*
 * Draws the first page of a PDF over white at the requested dpi, and throws PdfRasterError when it
 * cannot be loaded, sized or drawn.
 */
#include "platform/pdf_raster.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>

#include <cmath>

QImage rasterFirstPage(const QByteArray &pdf, double dpi)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        throw PdfRasterError("PDF bytes unreadable");
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        throw PdfRasterError("not a readable PDF");
    const QSizeF points = document.pagePointSize(0);
    // Page sizes are in points, 72 to the inch: 595 by 842 at 144 dpi gives 1190 by 1684 pixels.
    const QSize pixels(int(std::lround(points.width() * dpi / 72)), int(std::lround(points.height() * dpi / 72)));
    if (pixels.isEmpty())
        throw PdfRasterError("empty PDF page");
    const QImage page = document.render(0, pixels);
    if (page.isNull())
        throw PdfRasterError("PDF page not drawn");
    QImage image(pixels, QImage::Format_RGBA8888);
    // Laid under the page, so whatever the rendering leaves transparent comes out white.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, page);
    painter.end();
    return image;
}

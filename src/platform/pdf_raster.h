#pragma once

#include <QByteArray>
#include <QImage>

#include <stdexcept>

// A PDF could not be read or drawn.
class PdfRasterError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The first page of a PDF document drawn at `dpi` dots per inch, as an 8-bit RGBA
// image on white. Throws PdfRasterError when the bytes are no readable PDF.
QImage rasterFirstPage(const QByteArray &pdf, double dpi);

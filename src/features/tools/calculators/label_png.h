#pragma once

#include <QByteArray>
#include <QString>

class TapeLayout;

// The tape as a PNG at its real size, 300 dots per inch, whatever print scale the
// user set for paper: the first page of its label PDF at scale 1, 8-bit RGBA.
// Throws when the PDF cannot be made or drawn.
QByteArray labelPng(const TapeLayout &layout, const QString &title);
// The first page of any label PDF as such a PNG.
QByteArray labelPngOfPdf(const QByteArray &pdf);

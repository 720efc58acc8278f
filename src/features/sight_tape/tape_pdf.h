#pragma once

#include "features/sight_tape/tape_layout.h"

#include <QByteArray>
#include <QFont>
#include <QString>

#include <utility>
#include <vector>

class QPainter;

// One US-letter sheet (more when the tape or its marks table run long): title,
// subtitle, the tape at true size times the print scale, an optional side ruler, a
// one-inch calibration square with the printing note, and the marks table.
QByteArray buildTapePdf(const TapeLayout &layout, const QString &subtitle, const QString &title);
// A single page exactly the size of the tape, for label makers.
QByteArray buildLabelTapePdf(const TapeLayout &layout, const QString &title);

// The font of the tape's numbers and header lines in the PDFs.
QFont _pdfFont(TapeFont font, double sizePt, bool bold = false);
void _pdfTick(QPainter &painter, const TapeTick &tick, const TapeStyle &style, double columnWidth, double columnX,
              double y, double rightInset = 0, double rightScale = 0.5);
void _pdfTrim(QPainter &painter, TapeTrim trim, double width, double height);
// The side ruler's numbers: (count, mark spacing in inches) while count x spacing is within the travel.
std::vector<std::pair<int, double>> _rulerLabels(const TapeStyle &style, double travelIn);
// The printing note under the calibration square.
QString tapePrintNote(const TapeLayout &layout);

#pragma once

#include "support/pdf/page_format.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <functional>
#include <memory>

// Text of one line: size in points, weight, colour, alignment inside its box.
struct PdfTextStyle
{
    double size = 10;
    bool bold = false;
    QColor colour = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

// One cell of a table row: a fixed width, a text, an optional fill, an optional border.
struct PdfCell
{
    double width = 0;
    QString text;
    PdfTextStyle style;
    QColor fill;            // invalid: no fill
    bool border = true;
    double inset = 0;       // text inset from the left edge, for left-aligned text
};

struct PdfRow
{
    double height = 0;
    QList<PdfCell> cells;
};

struct PdfTableStyle
{
    double borderWidth = 1;
    QColor borderColour = Qt::black;
};

// A small flowing layout over a PDF writer at 72 units to the inch (one unit, one
// point): lines of text, gaps, tables whose head row repeats on every page they run
// over, boxes at the page foot and page breaks. Items are drawn as they are added.
class PdfFlow
{
public:
    PdfFlow(const PageFormat &page, double margin, const QString &title);
    ~PdfFlow();

    QPainter &painter() { return *_painter; }
    double contentWidth() const { return _page.width - 2 * _margin; }
    double left() const { return _margin; }
    double y() const { return _y; }
    double remaining() const { return _page.height - _margin - _y; }
    int pageCount() const { return _pages; }

    static QFont font(const PdfTextStyle &style);
    // Width of a text in points.
    double textWidth(const QString &text, const PdfTextStyle &style) const;
    double lineHeight(const PdfTextStyle &style) const;

    void gap(double points);
    // One line of text, no wrapping; cut with an ellipsis when wider than the content.
    void text(const QString &text, const PdfTextStyle &style);
    // Rows under a head row, both drawn as given; the head repeats on each new page.
    void table(const PdfRow &head, const QList<PdfRow> &rows, const PdfTableStyle &style);
    // Places a block of the given height at the foot of the page (a new page when the
    // current one has no room left), drawn by `draw` at its top-left corner.
    void atFoot(double height, const std::function<void(QPainter &, QPointF)> &draw);
    // A block of the given height at the cursor, on a new page when it does not fit.
    void block(double height, const std::function<void(QPainter &, QPointF)> &draw);
    void newPage();

    // Ends the document and returns its bytes.
    QByteArray finish();

    // Draws one row of cells at (x, y).
    void drawRow(const PdfRow &row, double x, double y, const PdfTableStyle &style);

private:
    void ensure(double height);

    PageFormat _page;
    double _margin;
    QByteArray _bytes;
    std::unique_ptr<QBuffer> _buffer;
    std::unique_ptr<QPdfWriter> _writer;
    std::unique_ptr<QPainter> _painter;
    double _y = 0;
    int _pages = 1;
};

// Spreads `natural` column widths over `total`: the extra width in proportion to
// each column's width, or every column shrunk in proportion when they do not fit.
QList<double> fitColumns(const QList<double> &natural, double total);

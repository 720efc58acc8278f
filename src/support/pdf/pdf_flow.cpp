/*
 * Lays out text lines, tables and blocks down a PDF page by moving one cursor, _y, from the top
 * margin towards the bottom one. An item asks for its height, a new page is opened when that does
 * not fit, the item is painted at once and the cursor moves past it. The painter draws into the
 * writer, the writer into the buffer and the buffer into _bytes, so finish() has to end the
 * painter before the bytes are complete, and drawing must be over by then.
 */
#include "support/pdf/pdf_flow.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>

#include <numeric>

namespace {

QPageSize pageSizeOf(const PageFormat &page)
{
    if (page == PageFormat::a4())
        return QPageSize(QPageSize::A4);
    if (page == PageFormat::letter())
        return QPageSize(QPageSize::Letter);
    // ExactMatch keeps Qt from swapping the size for a standard one that is merely close to it.
    return QPageSize(QSizeF(page.width, page.height), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

} // namespace

PdfFlow::PdfFlow(const PageFormat &page, double margin, const QString &title)
    : _page(page), _margin(margin), _buffer(std::make_unique<QBuffer>(&_bytes))
{
    _buffer->open(QIODevice::WriteOnly);
    _writer = std::make_unique<QPdfWriter>(_buffer.get());
    _writer->setResolution(72);
    _writer->setTitle(title);
    _writer->setCreator(QStringLiteral("Quivora"));
    // The layout has to be set before the painter starts, since that opens the first page, which
    // is also why _pages begins at 1. Qt's own margins are zero because _margin is added to the
    // positions here.
    _writer->setPageLayout(QPageLayout(pageSizeOf(page), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    _painter = std::make_unique<QPainter>(_writer.get());
    _painter->setRenderHint(QPainter::Antialiasing);
    _y = _margin;
}

PdfFlow::~PdfFlow()
{
    if (_painter && _painter->isActive())
        _painter->end();
}

QFont PdfFlow::font(const PdfTextStyle &style)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPointSizeF(style.size);
    f.setBold(style.bold);
    return f;
}

double PdfFlow::textWidth(const QString &text, const PdfTextStyle &style) const
{
    // Measured against the writer, since metrics without a device would follow the screen's
    // resolution.
    return QFontMetricsF(font(style), _writer.get()).horizontalAdvance(text);
}

double PdfFlow::lineHeight(const PdfTextStyle &style) const
{
    return QFontMetricsF(font(style), _writer.get()).height();
}

void PdfFlow::gap(double points)
{
    // No page break is made here. A gap may push the cursor below the bottom margin; remaining()
    // is then negative and the next item goes to a new page.
    _y += points;
}

void PdfFlow::ensure(double height)
{
    // The second test avoids a blank page: an item taller than a page is drawn at the top when the
    // cursor is already there. With a page height of 800, a margin of 40 and _y at 700, 60 points
    // remain, so an item of 80 moves on.
    if (height > remaining() && _y > _margin + 0.01)
        newPage();
}

void PdfFlow::newPage()
{
    _writer->newPage();
    ++_pages;
    _y = _margin;
}

void PdfFlow::text(const QString &text, const PdfTextStyle &style)
{
    const double h = lineHeight(style);
    ensure(h);
    const QFont f = font(style);
    _painter->setFont(f);
    _painter->setPen(style.colour);
    const QString shown = QFontMetricsF(f, _writer.get()).elidedText(text, Qt::ElideRight, contentWidth());
    _painter->drawText(QRectF(_margin, _y, contentWidth(), h), int(style.align), shown);
    _y += h;
}

void PdfFlow::drawRow(const PdfRow &row, double x, double y, const PdfTableStyle &style)
{
    for (const PdfCell &cell : row.cells) {
        const QRectF box(x, y, cell.width, row.height);
        if (cell.fill.isValid())
            _painter->fillRect(box, cell.fill);
        if (!cell.text.isEmpty()) {
            const QFont f = font(cell.style);
            _painter->setFont(f);
            _painter->setPen(cell.style.colour);
            // Only top-aligned text is inset from the top; centred text keeps the full row height
            // and so stays in the middle.
            const double top = (cell.style.align & Qt::AlignTop) ? cell.inset : 0;
            const QRectF textBox = box.adjusted(cell.inset, top, -cell.inset, 0);
            const QString shown =
                QFontMetricsF(f, _writer.get()).elidedText(cell.text, Qt::ElideRight, std::max(textBox.width(), 1.0));
            _painter->drawText(textBox, int(cell.style.align), shown);
        }
        // The border comes last so that fill and text do not cover it. Zero is excluded because Qt
        // draws a pen of width zero as a one-pixel line, and the brush is cleared so that the
        // rectangle does not paint over the text.
        if (cell.border && style.borderWidth > 0) {
            QPen pen(style.borderColour, style.borderWidth);
            pen.setJoinStyle(Qt::MiterJoin);
            _painter->setPen(pen);
            _painter->setBrush(Qt::NoBrush);
            _painter->drawRect(box);
        }
        x += cell.width;
    }
}

void PdfFlow::table(const PdfRow &head, const QList<PdfRow> &rows, const PdfTableStyle &style)
{
    const double first = rows.isEmpty() ? 0 : rows.front().height;
    // Asking for both heights keeps a head from being left alone at the foot: a head of 20 and a
    // row of 18 need 38, so with 30 left both start on the next page.
    ensure(head.height + first);
    drawRow(head, _margin, _y, style);
    _y += head.height;
    for (const PdfRow &row : rows) {
        if (row.height > remaining()) {
            newPage();
            drawRow(head, _margin, _y, style);
            _y += head.height;
        }
        drawRow(row, _margin, _y, style);
        _y += row.height;
    }
}

void PdfFlow::atFoot(double height, const std::function<void(QPainter &, QPointF)> &draw)
{
    if (height > remaining())
        newPage();
    const double top = _page.height - _margin - height;
    draw(*_painter, QPointF(_margin, top));
    // The cursor ends on the bottom margin with nothing remaining, so the next item that has a
    // height starts a new page.
    _y = _page.height - _margin;
}

void PdfFlow::block(double height, const std::function<void(QPainter &, QPointF)> &draw)
{
    ensure(height);
    // The flow's own painter is handed over without save and restore, so a clip or transform set
    // by draw stays in force for later items unless draw undoes it.
    draw(*_painter, QPointF(_margin, _y));
    _y += height;
}

QByteArray PdfFlow::finish()
{
    if (_painter->isActive())
        _painter->end();
    _buffer->close();
    return _bytes;
}

QList<double> fitColumns(const QList<double> &natural, double total)
{
    const double sum = std::accumulate(natural.begin(), natural.end(), 0.0);
    QList<double> widths;
    // Without any natural width the total is shared equally: three zeros over 300 give 100 each.
    // An empty list gives an empty result.
    if (sum <= 0) {
        for (int i = 0; i < natural.size(); ++i)
            widths.append(natural.isEmpty() ? 0 : total / natural.size());
        return widths;
    }
    // Widths of 50, 100, 50 over 400 become 100, 200, 100; 300 and 100 over 200 become 150 and 50.
    for (double w : natural)
        widths.append(w * total / sum);
    return widths;
}

/*
 * Writes a TapeLayout as SVG text with two groups, a red outline for cutting and black shapes for
 * engraving. The viewBox has the same numbers as the size in inches, so one user unit is one inch
 * and layout values go in without conversion. build makes the document from top to bottom;
 * coordinates pass through _n, and title, labels and header lines through _escape. Unlike the
 * PDFs, it does not apply the print scale.
 */
#include "features/sight_tape/tape_svg.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// XML cannot hold most control characters even in escaped form, and one of them would make the
// whole document unreadable to a parser.
bool xmlAllowed(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QString TapeSvg::_n(double value)
{
    QString text = QString::number(value, 'f', 4);
    // A tiny negative value such as -0.00001 formats as -0.0000; the sign is dropped so that zero
    // has one spelling.
    if (text == QLatin1String("-0.0000"))
        text = QStringLiteral("0.0000");
    return text;
}

QString TapeSvg::_escape(const QString &text)
{
    QString clean;
    // Going by code points keeps characters outside the 16-bit range whole, where single QChars
    // would show up as surrogates and be dropped.
    for (const char32_t c : text.toUcs4()) {
        if (xmlAllowed(c))
            clean += QString::fromUcs4(&c, 1);
    }
    // The ampersand must be replaced first, otherwise the ones added for the other characters
    // would be escaped again and < would end as &amp;lt;. Apostrophes stay as they are, so
    // attributes holding escaped text need double quotes.
    clean.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    clean.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    clean.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    clean.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return clean;
}

QString TapeSvg::_fontFamily(TapeFont font)
{
    switch (font) {
    case TapeFont::sans: return QStringLiteral("Helvetica, Arial, sans-serif");
    case TapeFont::serif: return QStringLiteral("Times New Roman, Times, serif");
    case TapeFont::mono: return QStringLiteral("Courier New, Courier, monospace");
    case TapeFont::condensed: return QStringLiteral("Arial Narrow, Helvetica Neue, sans-serif");
    }
    return {};
}

QString TapeSvg::fileName(const QString &title)
{
    // Each run of other characters becomes one underscore, path separators and dots included: "30
    // m: bow #2" gives 30_m_bow_2.svg. An empty title gives just .svg.
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_-]+"));
    QString name = title;
    name.replace(other, QStringLiteral("_"));
    return name + QStringLiteral(".svg");
}

QString TapeSvg::build(const TapeLayout &layout, const QString &title)
{
    const TapeStyle &style = layout.style();
    const double W = style.widthIn;
    const double H = layout.heightIn();
    const double f = style.fontSizePt / 72;
    // Font size is in inches here, 9 pt being 0.125, and the allowance is the PDFs' 4 points
    // divided by 72.
    const TapeColumns cols = tapeColumns(layout, W, f, 0.05555555555555555);
    const auto bands = layout.highlightBands();
    const double b = std::max(0.06 * cols.tickWidth, 0.02);
    const bool bandsLeft = style.highlightAlign == HighlightAlign::left;
    const double bandX = bandsLeft ? cols.tickX : cols.tickX + cols.tickWidth - b;
    // L and R bound the space left for ticks. A highlight strip takes its width b from its own
    // side, and only when there are bands.
    const double L = cols.tickX + (!bands.empty() && bandsLeft ? b : 0);
    const double R = cols.tickX + cols.tickWidth - (!bands.empty() && !bandsLeft ? b : 0);
    const double g = factor(style.tickWeight);
    const double s = 0.004 * g;

    QString out;
    auto line = [&](const QString &text) { out += text + QLatin1Char('\n'); };
    auto point = [&](double x, double y) { return _n(x) + QLatin1Char(',') + _n(y); };

    line(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    line(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1in\" height=\"%2in\" viewBox=\"0 0 %1 %2\">")
             .arg(_n(W), _n(H)));
    line(QStringLiteral("  <title>%1</title>").arg(_escape(title)));
    line(QStringLiteral("  <g id=\"cut\" fill=\"none\" stroke=\"#FF0000\" stroke-width=\"%1\">").arg(_n(0.001)));
    // Every trim other than corners gets the full rectangle, none included.
    if (style.trim == TapeTrim::corners) {
        const double c = std::min(0.25 * W, 0.12);
        for (const auto &[x, y] : {std::pair{0.0, 0.0}, {0.0, H}, {W, 0.0}, {W, H}}) {
            const double u = x == 0 ? 1 : -1;
            const double v = y == 0 ? 1 : -1;
            line(QStringLiteral("    <path d=\"M %1 %2 L %3 %4 L %5 %6\"/>")
                     .arg(_n(x + u * c), _n(y), _n(x), _n(y), _n(x), _n(y + v * c)));
        }
    } else {
        line(QStringLiteral("    <rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\"/>").arg(_n(W), _n(H)));
    }
    line(QStringLiteral("  </g>"));
    // The group sets a black stroke for all its children, so filled shapes and text below turn it
    // off, or they would come out thicker than their computed size.
    line(QStringLiteral("  <g id=\"engrave\" fill=\"#000000\" stroke=\"#000000\" stroke-width=\"%1\" "
                        "font-family=\"%2\" font-size=\"%3\">")
             .arg(_n(0.004), _escape(_fontFamily(style.font)), _n(f)));
    for (const auto &[y0, y1] : bands)
        line(QStringLiteral("    <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" stroke=\"none\"/>")
                 .arg(_n(bandX), _n(y0), _n(b), _n(std::max(y1 - y0, 0.01))));
    for (const TapeTick &tick : layout.ticks()) {
        const double y = tick.y;
        // The span is taken from the space between L and R, so ticks shrink when a strip is
        // present.
        const TickSpan span = tickSpan(tick.tickClass, style, R - L, 1.0);
        const bool major = tick.tickClass == TickClass::major;
        switch (style.tick) {
        case TickStyle::wedge: {
            const double k = major ? 1.0 : tick.tickClass == TickClass::medium ? 0.8 : 0.6;
            // Half the height of the wedge at the tape's edge: at weight factor 1 a major wedge is
            // 0.06 in high there and narrows to a point at the end of its span.
            const double q = 0.03 * g * k;
            if (span.left > 0)
                line(QStringLiteral("    <polygon points=\"%1 %2 %3\" stroke=\"none\"/>")
                         .arg(point(L, y - q), point(L + span.left, y), point(L, y + q)));
            if (span.right > 0)
                line(QStringLiteral("    <polygon points=\"%1 %2 %3\" stroke=\"none\"/>")
                         .arg(point(R, y - q), point(R - span.right, y), point(R, y + q)));
            break;
        }
        case TickStyle::dot: {
            const double n = major ? 5 : tick.tickClass == TickClass::medium ? 4 : 3;
            // A dot's span only decides whether it is drawn; its centre stays 0.05 in from the
            // edge. At factor 1 a major dot has a radius of 0.02.
            const double rho = n * 0.004 * g;
            if (span.left > 0)
                line(QStringLiteral("    <circle cx=\"%1\" cy=\"%2\" r=\"%3\" stroke=\"none\"/>")
                         .arg(_n(L + 0.05), _n(y), _n(rho)));
            if (span.right > 0)
                line(QStringLiteral("    <circle cx=\"%1\" cy=\"%2\" r=\"%3\" stroke=\"none\"/>")
                         .arg(_n(R - 0.05), _n(y), _n(rho)));
            break;
        }
        case TickStyle::line: {
            auto stroke = [&](double x1, double x2) {
                line(QStringLiteral("    <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke-width=\"%5\"/>")
                         .arg(_n(x1), _n(y), _n(x2), _n(y), _n(s)));
            };
            // Full reach is one stroke from edge to edge. Otherwise a side with no reach has
            // length 0 and is left out.
            if (span.full) {
                stroke(L, R);
            } else {
                if (span.left > 0)
                    stroke(L, L + span.left);
                if (span.right > 0)
                    stroke(R - span.right, R);
            }
            break;
        }
        }
        if (tick.shortRangeMark)
            line(QStringLiteral("    <polygon points=\"%1 %2 %3\" stroke=\"none\"/>")
                     .arg(point(R - 0.02, y), point(R - 0.092, y - 0.045), point(R - 0.092, y + 0.045)));
        // SVG places text by its baseline, so it is lowered by 0.35 font sizes to centre the
        // digits on the tick.
        if (tick.label)
            line(QStringLiteral("    <text x=\"%1\" y=\"%2\" text-anchor=\"middle\" stroke=\"none\"%3>%4</text>")
                     .arg(_n(cols.numberX + cols.numberWidth / 2), _n(y + 0.35 * f),
                          major ? QStringLiteral(" font-weight=\"bold\"") : QString(), _escape(*tick.label)));
    }
    const QStringList &headers = layout.headerLines();
    // The added f brings the first baseline one font size below the 0.18 margin: at 9 pt the lines
    // sit at 0.305 and 0.48. The 1.4 spacing has to match headerIn.
    for (qsizetype j = 0; j < headers.size(); ++j)
        line(QStringLiteral("    <text x=\"%1\" y=\"%2\" text-anchor=\"middle\" stroke=\"none\" "
                            "font-weight=\"bold\">%3</text>")
                 .arg(_n(W / 2), _n(0.18 + f + double(j) * 1.4 * f), _escape(headers[j])));
    line(QStringLiteral("  </g>"));
    line(QStringLiteral("</svg>"));
    return out;
}

/*
 * Draws a ring face from the largest disc inwards, then the X ring, the ring values and the
 * numbered marks, each layer over the one before. faceRingColor gives the band colours, and
 * relativeLuminance decides whether a value on such a band is written dark or light. valueLabels
 * works out the boxes that paint then uses, so a caller asking for the labels gets the ones that
 * are drawn.
 */
#include "features/scoring/face_painter.h"

#include "features/scoring/face_fit.h"
#include "features/scoring/target_paint.h"
#include "theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Undoes the sRGB curve of a channel from 0 to 1, so that the channels can be weighted and added:
// 0.5 becomes about 0.214.
double linearChannel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

QRgb faceRingColor(const RoundFormat &format, int value)
{
    const QString &id = format.id();
    if (id == QLatin1String("nfaa5"))
        return value == 5 ? kFaceWhite : 0xFF2F5FA8;
    if (id == QLatin1String("field"))
        return value == 4 ? kFaceWhite : 0xFF222222;
    if (id == QLatin1String("worcester"))
        return value % 2 != 0 ? kFaceWhite : 0xFF222222;
    // Formats without a rule of their own take their colours in pairs of values; whatever lies
    // outside 3 to 10 ends up white.
    if (value >= 9 && value <= 10)
        return 0xFFF2C21B;
    if (value >= 7 && value <= 8)
        return 0xFFD9342B;
    if (value >= 5 && value <= 6)
        return 0xFF2E6FCB;
    if (value >= 3 && value <= 4)
        return 0xFF232323;
    return kFaceWhite;
}

double relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF())
           + 0.0722 * linearChannel(rgb.blueF());
}

std::vector<FaceValueLabel> FacePainter::valueLabels() const
{
    constexpr double minimumGap = 3.0;
    const FaceFit fit{_centre, _radius};
    const QFontMetricsF metrics(pixelFont(QFont(), 9));
    std::vector<Ring> inward = _format.rings();
    // Sorted from the centre outwards, so the inner value keeps its place when two would collide.
    std::stable_sort(inward.begin(), inward.end(), [](const Ring &a, const Ring &b) { return a.radius < b.radius; });
    std::vector<FaceValueLabel> labels;
    // The inner edge moves on only when the radius really grows, so rings of equal radius share
    // one band. Radii 0.1, 0.1 and 0.2 put the first two values at 0.05 and the third at 0.15.
    double inner = 0.0;
    for (size_t i = 0; i < inward.size(); ++i) {
        // Each value sits in the middle of its band, on the horizontal line through the centre.
        if (i > 0 && inward[i - 1].radius < inward[i].radius)
            inner = inward[i - 1].radius;
        const QString text = QString::number(inward[i].value);
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        const QPointF at = fit.toScreen((inner + inward[i].radius) / 2.0, 0.0);
        const QRectF box(at - QPointF(size.width() / 2, size.height() / 2), size);
        // The comparison is with the last label kept, so a dropped value does not push out the
        // next one. After a box ending at 20, one starting at 22 is dropped and one starting at 23
        // is kept.
        if (!labels.empty() && box.left() < labels.back().box.right() + minimumGap)
            continue;
        labels.push_back({inward[i].value, text, box});
    }
    return labels;
}

void FacePainter::paint(QPainter &painter) const
{
    painter.save();
    const FaceFit fit{_centre, _radius};

    std::vector<Ring> bySize = _format.rings();
    // Each ring is filled as a whole disc, so the larger ones must come first or they would cover
    // the smaller.
    std::stable_sort(bySize.begin(), bySize.end(), [](const Ring &a, const Ring &b) { return a.radius > b.radius; });
    const QColor ringLine = withOpacity(_lineColor, 0.5);
    for (const Ring &ring : bySize) {
        fillCircle(painter, _centre, ring.radius * _radius, QColor::fromRgba(faceRingColor(_format, ring.value)));
        strokeCircle(painter, _centre, ring.radius * _radius, ringLine, 1.0);
    }
    if (_format.hasX())
        strokeCircle(painter, _centre, _format.xRadius() * _radius, withOpacity(_lineColor, 0.6), 1.0);

    const QFont valueFont = pixelFont(QFont(), 9);
    for (const FaceValueLabel &label : valueLabels()) {
        const QColor ringColour = QColor::fromRgba(faceRingColor(_format, label.value));
        // The yellow of 9 and 10 measures about 0.58 and gets dark text; the red of 7 and 8 about
        // 0.17 and gets light text.
        const QColor text = relativeLuminance(ringColour) > 0.5 ? QColor::fromRgba(0xDD000000)
                                                                 : QColor::fromRgba(0xB3FFFFFF);
        drawCentredText(painter, label.box.center(), label.text, valueFont, text);
    }

    // Marks in the secondary colour, as on the ring target: the line colour
    // follows the theme's text and vanished on the white rings in dark mode.
    const QColor markFill = QColor::fromRgba(AppTheme::secondaryColor);
    for (qsizetype i = 0; i < _marks.size(); ++i)
        drawNumberedMark(painter, fit.toScreen(_marks[i]), int(i + 1), 6.0, 4.5, markFill, 7);
    painter.restore();
}

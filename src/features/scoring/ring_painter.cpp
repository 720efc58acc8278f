/*
 * Paints a target face in layers: filled rings, the X ring if the format has one, the ring values,
 * then numbered marks on top. Ring radii are fractions of the face radius and are scaled by it
 * while drawing; the painter's state is saved before and restored after.
 */
#include "features/scoring/ring_painter.h"

#include "features/scoring/face_fit.h"
#include "features/scoring/target_paint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb darkBrown = 0xFF2A2119;

} // namespace

QRgb RingPainter::fillColor(int value)
{
    if (value >= 9)
        return 0xFFE8C34A;
    if (value >= 7)
        return 0xFFCF3B2E;
    if (value >= 5)
        return 0xFF5A8FCF;
    if (value >= 3)
        return darkBrown;
    return 0xFFF4F1EA;
}

QRgb RingPainter::labelColor(int value)
{
    // Dark on gold and on the palest fill, white on values 3 to 8.
    return value >= 9 || value < 3 ? darkBrown : kFaceWhite;
}

void RingPainter::paint(QPainter &painter) const
{
    painter.save();
    const FaceFit fit{_centre, _radius};
    const std::vector<Ring> &rings = _format.rings();

    const QColor ringLine = QColor::fromRgbF(0, 0, 0, 0.25f);
    // Each filled disc covers what was drawn inside it, so the largest ring must come first; going
    // backwards relies on rings listed from the centre outwards.
    for (auto ring = rings.rbegin(); ring != rings.rend(); ++ring) {
        fillCircle(painter, _centre, ring->radius * _radius, QColor::fromRgba(fillColor(ring->value)));
        strokeCircle(painter, _centre, ring->radius * _radius, ringLine, 1.0);
    }
    if (_format.hasX())
        strokeCircle(painter, _centre, _format.xRadius() * _radius, QColor::fromRgbF(0, 0, 0, 0.4f), 1.4);

    // Values right of and below the centre, each in the middle of its own ring's band
    // (between the next ring in and its outer edge), so it stands on its own colour.
    QFont valueFont = _labelFont;
    valueFont.setWeight(QFont::Bold);
    const QPointF towards = QPointF(0.7, 0.5) / std::hypot(0.7, 0.5);
    for (const Ring &ring : rings) {
        // Stays 0 for the innermost ring. With radii 0.1 and 0.2 the outer value stands at 0.15 of
        // the face radius.
        double inner = 0;
        for (const Ring &other : rings)
            if (other.radius < ring.radius)
                inner = std::max(inner, other.radius);
        const QPointF at = _centre + towards * ((inner + ring.radius) / 2 * _radius);
        drawCentredText(painter, at, QString::number(ring.value), valueFont, QColor::fromRgba(labelColor(ring.value)));
    }

    for (qsizetype i = 0; i < _marks.size(); ++i)
        drawNumberedMark(painter, fit.toScreen(_marks[i]), int(i + 1), 8.0, 6.0, _markColor, 8);
    painter.restore();
}

#include "features/scoring/ring_painter.h"

#include "features/scoring/face_fit.h"
#include "features/scoring/target_paint.h"

#include <QPainter>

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
    return value >= 9 || value < 3 ? darkBrown : kFaceWhite;
}

void RingPainter::paint(QPainter &painter) const
{
    painter.save();
    const FaceFit fit{_centre, _radius};
    const std::vector<Ring> &rings = _format.rings();

    const QColor ringLine = QColor::fromRgbF(0, 0, 0, 0.25f);
    for (auto ring = rings.rbegin(); ring != rings.rend(); ++ring) {
        fillCircle(painter, _centre, ring->radius * _radius, QColor::fromRgba(fillColor(ring->value)));
        strokeCircle(painter, _centre, ring->radius * _radius, ringLine, 1.0);
    }
    if (_format.hasX())
        strokeCircle(painter, _centre, _format.xRadius() * _radius, QColor::fromRgbF(0, 0, 0, 0.4f), 1.4);

    // Values right of and below the centre, inside each ring's outer edge.
    QFont valueFont = _labelFont;
    valueFont.setWeight(QFont::Bold);
    for (const Ring &ring : rings) {
        const QPointF at(_centre.x() + 0.7 * ring.radius * _radius, _centre.y() + 0.5 * ring.radius * _radius);
        drawCentredText(painter, at, QString::number(ring.value), valueFont, QColor::fromRgba(labelColor(ring.value)));
    }

    for (qsizetype i = 0; i < _marks.size(); ++i)
        drawNumberedMark(painter, fit.toScreen(_marks[i]), int(i + 1), 8.0, 6.0, _markColor, 8);
    painter.restore();
}

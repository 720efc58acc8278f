/*
 * Draws the animal in layers, each over the one before: body, scoring circles, their values, then
 * the arrow marks. Positions and circle sizes scale with the fit, while fonts, line widths and
 * mark sizes are in pixels and stay the same in any box.
 */
#include "features/scoring/zone_painter.h"

#include "features/scoring/scoring_system.h"
#include "features/scoring/target_paint.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr QRgb bodyFill = 0xFFB08A5A;
constexpr QRgb labelText = 0xFF2A2119;

} // namespace

QRgb ZonePainter::zoneColor(int value)
{
    switch (value) {
    case 10:
        return 0xFFE4A24A;
    case 11:
    case 12:
    case 14:
        return 0xFFCF3B2E;
    default:
        return 0xFFD9C29A;
    }
}

void ZonePainter::text(QPainter &painter, const QString &text, const QPointF &at, bool small) const
{
    drawCentredText(painter, at, text, pixelFont(_labelFont, small ? 9 : 11, QFont::Bold),
                    QColor::fromRgba(labelText));
}

void ZonePainter::paint(QPainter &painter) const
{
    painter.save();
    const double unit = _fit.unit;
    const QPointF centre = _fit.centre;

    painter.setPen(QPen(withOpacity(_colours.line, 0.35), 1.2));
    painter.setBrush(QColor::fromRgba(bodyFill));
    painter.drawEllipse(_fit.toScreen(AnimalBody::centreX, 0.0), AnimalBody::halfWidth * unit,
                        AnimalBody::halfHeight * unit);
    // The point (1.4, 0.55) lies on the body but about 1.5 units from the vitals centre, clear of
    // a ring of radius 1 drawn there.
    text(painter, QString::number(ScoringSystem::bodyPoints), _fit.toScreen(1.4, 0.55));

    // Largest first, so the small spots lie over the rings that hold them.
    std::vector<Zone> bySize = _system.zones();
    std::stable_sort(bySize.begin(), bySize.end(), [](const Zone &a, const Zone &b) { return a.radius > b.radius; });
    const QColor zoneLine = withOpacity(_colours.line, 0.7);
    for (const Zone &zone : bySize) {
        const QPointF at = _fit.toScreen(zone.centreX, zone.centreY);
        // The fill follows the zone's value, not the points printed on it, so the bonus switch
        // does not change a colour.
        fillCircle(painter, at, zone.radius * unit, QColor::fromRgba(zoneColor(zone.value)));
        strokeCircle(painter, at, zone.radius * unit, zoneLine, 1.2);
    }
    // Labels wait until the circles are all filled, or a smaller disc could cover the text of the
    // ring below it. Ring labels sit off to the side to leave the middle free: for radius 1 at
    // height 0 the label is at (0.72, 0.5), about 0.88 from the centre and so still inside.
    for (const Zone &zone : bySize) {
        QPointF at;
        if (zone.radius >= 1.0)
            at = QPointF(centre.x() + 0.72 * unit, centre.y() - (zone.centreY + 0.5) * unit);
        else if (zone.radius > 0.3)
            at = QPointF(centre.x() + 0.36 * unit, centre.y() - (zone.centreY - 0.3) * unit);
        else
            at = _fit.toScreen(zone.centreX, zone.centreY);
        text(painter, QString::number(zone.points(_bonusOn)), at, zone.radius < 0.3);
    }

    QList<QPointF> all;
    if (_hit)
        all.append(*_hit);
    all.append(_marks);
    for (const QPointF &mark : all) {
        const QPointF at = _fit.toScreen(mark);
        drawMark(painter, at, 8.0, 6.0, _colours.mark);
        fillCircle(painter, at, 1.8, Qt::white);
    }
    painter.restore();
}

/*
 * Shows an animal target and turns presses into scored hits. Painting and tapping both derive the
 * fit from the widget's current size, so a press is measured against the circles as drawn, even
 * after a resize.
 */
#include "features/scoring/ui/zone_target.h"

#include "features/scoring/zone_painter.h"

ZoneTarget::ZoneTarget(ScoringSystem system, std::optional<QPointF> hit, QList<QPointF> marks, OnTap onTap,
                       bool bonusOn, double height, QWidget *parent)
    : TargetBox(height, parent), _system(std::move(system)), _hit(hit), _marks(std::move(marks)),
      _onTap(std::move(onTap)), _bonusOn(bonusOn)
{
}

void ZoneTarget::setHit(std::optional<QPointF> hit)
{
    _hit = hit;
    update();
}

void ZoneTarget::setMarks(QList<QPointF> marks)
{
    _marks = std::move(marks);
    update();
}

void ZoneTarget::paintTarget(QPainter &painter, const QSizeF &box) const
{
    ZonePainter(_system, ZoneFit::forBox(box), _hit, _marks, _bonusOn, {markColor(), lineColor()}, labelFont())
        .paint(painter);
}

void ZoneTarget::tapAt(const QPointF &position)
{
    if (!_onTap)
        return;
    // In a 390 by 320 box the unit is 100 and the centre (170, 160), so a press at (270, 110)
    // becomes (1, 0.5), which is on the body.
    const QPointF hit = fit().toRing(position);
    const bool onAnimal = AnimalBody::contains(hit.x(), hit.y());
    _onTap(hit, _system.score(hit.x(), hit.y(), onAnimal, _bonusOn));
}

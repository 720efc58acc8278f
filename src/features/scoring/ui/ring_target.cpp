#include "features/scoring/ui/ring_target.h"

#include "features/scoring/ring_painter.h"

RingTarget::RingTarget(RoundFormat format, QList<QPointF> marks, OnTap onTap, double height, QWidget *parent)
    : TargetBox(height, parent), _format(std::move(format)), _marks(std::move(marks)), _onTap(std::move(onTap))
{
}

void RingTarget::setMarks(QList<QPointF> marks)
{
    _marks = std::move(marks);
    update();
}

void RingTarget::paintTarget(QPainter &painter, const QSizeF &box) const
{
    const FaceFit fit = FaceFit::forBox(box, faceFill);
    RingPainter(_format, fit.centre, fit.radius, _marks, markColor(), labelFont()).paint(painter);
}

void RingTarget::tapAt(const QPointF &position)
{
    if (!_onTap)
        return;
    const QPointF hit = fit().toFace(position);
    const std::optional<RingScore> score = _format.score(hit.x(), hit.y());
    _onTap(hit, score ? score->value : 0);
}

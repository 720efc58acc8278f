#include "features/scoring/ui/face_target.h"

#include "features/scoring/face_painter.h"

FaceTarget::FaceTarget(RoundFormat format, QList<QPointF> marks, OnTap onTap, double height, QWidget *parent)
    : TargetBox(height, parent), _format(std::move(format)), _marks(std::move(marks)), _onTap(std::move(onTap))
{
}

void FaceTarget::setMarks(QList<QPointF> marks)
{
    _marks = std::move(marks);
    update();
}

void FaceTarget::paintTarget(QPainter &painter, const QSizeF &box) const
{
    const FaceFit fit = FaceFit::forBox(box, faceFill);
    FacePainter(_format, _marks, fit.centre, fit.radius, lineColor()).paint(painter);
}

void FaceTarget::tapAt(const QPointF &position)
{
    if (!_onTap)
        return;
    const QPointF hit = fit().toFace(position);
    const std::optional<RingScore> score = _format.score(hit.x(), hit.y());
    _onTap(hit, score ? score->value : 0, score ? score->x : false);
}

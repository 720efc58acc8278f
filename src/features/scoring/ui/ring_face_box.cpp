/*
 * Holds the marks shown on a ring face and turns a widget position into face units, then a score,
 * using the face's fit in the current widget size.
 */
#include "features/scoring/ui/ring_face_box.h"

RingFaceBox::RingFaceBox(RoundFormat format, QList<QPointF> marks, double faceFill, double height, QWidget *parent)
    : TargetBox(height, parent), _format(std::move(format)), _marks(std::move(marks)), _faceFill(faceFill)
{
}

void RingFaceBox::setMarks(QList<QPointF> marks)
{
    _marks = std::move(marks);
    update();
}

RingFaceBox::Tap RingFaceBox::scoreAt(const QPointF &position) const
{
    const QPointF hit = fit().toFace(position);
    return {hit, _format.score(hit.x(), hit.y())};
}

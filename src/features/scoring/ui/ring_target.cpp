/*
 * Paints the ring face fitted to the box it is given and passes taps on to a callback.
 */
#include "features/scoring/ui/ring_target.h"

#include "features/scoring/ring_painter.h"

RingTarget::RingTarget(RoundFormat format, QList<QPointF> marks, OnTap onTap, double height, QWidget *parent)
    : RingFaceBox(std::move(format), std::move(marks), faceFill, height, parent), _onTap(std::move(onTap))
{
}

void RingTarget::paintTarget(QPainter &painter, const QSizeF &box) const
{
    const FaceFit fit = FaceFit::forBox(box, faceFill);
    RingPainter(format(), fit.centre, fit.radius, marks(), markColor(), labelFont()).paint(painter);
}

void RingTarget::tapAt(const QPointF &position)
{
    if (!_onTap)
        return;
    const Tap tap = scoreAt(position);
    // A hit without a score is still reported, with 0 points, so the caller also gets its
    // position.
    _onTap(tap.hit, tap.score ? tap.score->value : 0);
}

/*
 * Draws a ring face with its marks and turns a tap into a hit, points and an X flag for the
 * callback.
 */
#include "features/scoring/ui/face_target.h"

#include "features/scoring/face_painter.h"

FaceTarget::FaceTarget(RoundFormat format, QList<QPointF> marks, OnTap onTap, double height, QWidget *parent)
    : RingFaceBox(std::move(format), std::move(marks), faceFill, height, parent), _onTap(std::move(onTap))
{
}

void FaceTarget::paintTarget(QPainter &painter, const QSizeF &box) const
{
    const FaceFit fit = FaceFit::forBox(box, faceFill);
    FacePainter(format(), marks(), fit.centre, fit.radius, lineColor()).paint(painter);
}

void FaceTarget::tapAt(const QPointF &position)
{
    if (!_onTap)
        return;
    // A tap without a score still reports its hit, with 0 points and no X.
    const Tap tap = scoreAt(position);
    _onTap(tap.hit, tap.score ? tap.score->value : 0, tap.score ? tap.score->x : false);
}

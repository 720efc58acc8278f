#pragma once

#include "features/scoring/face_fit.h"
#include "features/scoring/round_format.h"
#include "features/scoring/ui/target_box.h"

#include <QList>
#include <QPointF>

#include <functional>

// A large ring face in the plain five-colour scheme with the values on the rings;
// a tap reports the hit (face-radius units) and the ring value, 0 for a miss.
class RingTarget : public TargetBox
{
    Q_OBJECT

public:
    using OnTap = std::function<void(QPointF hit, int points)>;
    static constexpr double faceFill = 0.94;

    RingTarget(RoundFormat format, QList<QPointF> marks, OnTap onTap, double height = 320,
               QWidget *parent = nullptr);

    const RoundFormat &format() const { return _format; }
    const QList<QPointF> &marks() const { return _marks; }
    void setMarks(QList<QPointF> marks);
    // The face's place in the current widget size.
    FaceFit fit() const { return FaceFit::forBox(QSizeF(size()), faceFill); }

protected:
    void paintTarget(QPainter &painter, const QSizeF &box) const override;
    void tapAt(const QPointF &position) override;

private:
    RoundFormat _format;
    QList<QPointF> _marks;
    OnTap _onTap;
};

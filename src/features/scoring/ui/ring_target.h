#pragma once

#include "features/scoring/ui/ring_face_box.h"

#include <functional>

// A large ring face in the plain five-colour scheme with the values on the rings;
// a tap reports the hit (face-radius units) and the ring value, 0 for a miss.
class RingTarget : public RingFaceBox
{
    Q_OBJECT

public:
    using OnTap = std::function<void(QPointF hit, int points)>;
    static constexpr double faceFill = 0.94;

    RingTarget(RoundFormat format, QList<QPointF> marks, OnTap onTap, double height = 320,
               QWidget *parent = nullptr);

protected:
    void paintTarget(QPainter &painter, const QSizeF &box) const override;
    void tapAt(const QPointF &position) override;

private:
    OnTap _onTap;
};

#pragma once

#include "features/scoring/ui/ring_face_box.h"

#include <functional>

// A ring face in printed-target colours with numbered marks. With a tap action a
// tap reports the hit (face-radius units), the ring value (0 for a miss) and the
// X flag; without one the face is a read-only picture.
class FaceTarget : public RingFaceBox
{
    Q_OBJECT

public:
    using OnTap = std::function<void(QPointF hit, int points, bool x)>;
    static constexpr double faceFill = 0.92;

    FaceTarget(RoundFormat format, QList<QPointF> marks, OnTap onTap = {}, double height = 200,
               QWidget *parent = nullptr);

    bool readOnly() const { return !_onTap; }

protected:
    void paintTarget(QPainter &painter, const QSizeF &box) const override;
    void tapAt(const QPointF &position) override;

private:
    OnTap _onTap;
};

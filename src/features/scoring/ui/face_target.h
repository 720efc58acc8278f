#pragma once

#include "features/scoring/face_fit.h"
#include "features/scoring/round_format.h"
#include "features/scoring/ui/target_box.h"

#include <QList>
#include <QPointF>

#include <functional>

// A ring face in printed-target colours with numbered marks. With a tap action a
// tap reports the hit (face-radius units), the ring value (0 for a miss) and the
// X flag; without one the face is a read-only picture.
class FaceTarget : public TargetBox
{
    Q_OBJECT

public:
    using OnTap = std::function<void(QPointF hit, int points, bool x)>;
    static constexpr double faceFill = 0.92;

    FaceTarget(RoundFormat format, QList<QPointF> marks, OnTap onTap = {}, double height = 200,
               QWidget *parent = nullptr);

    const RoundFormat &format() const { return _format; }
    const QList<QPointF> &marks() const { return _marks; }
    void setMarks(QList<QPointF> marks);
    bool readOnly() const { return !_onTap; }
    FaceFit fit() const { return FaceFit::forBox(QSizeF(size()), faceFill); }

protected:
    void paintTarget(QPainter &painter, const QSizeF &box) const override;
    void tapAt(const QPointF &position) override;

private:
    RoundFormat _format;
    QList<QPointF> _marks;
    OnTap _onTap;
};

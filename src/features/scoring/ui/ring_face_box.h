#pragma once

#include "features/scoring/face_fit.h"
#include "features/scoring/round_format.h"
#include "features/scoring/ui/target_box.h"

#include <QList>
#include <QPointF>

#include <optional>

// A target box showing a ring face of a round format with marks on it
// (face-radius units); the face fills `faceFill` of half the box's shorter side.
class RingFaceBox : public TargetBox
{
    Q_OBJECT

public:
    const RoundFormat &format() const { return _format; }
    const QList<QPointF> &marks() const { return _marks; }
    void setMarks(QList<QPointF> marks);
    // The face's place in the current widget size.
    FaceFit fit() const { return FaceFit::forBox(QSizeF(size()), _faceFill); }

protected:
    RingFaceBox(RoundFormat format, QList<QPointF> marks, double faceFill, double height, QWidget *parent);

    struct Tap
    {
        QPointF hit;
        std::optional<RingScore> score;
    };
    // A widget position as a hit on the face and its score.
    Tap scoreAt(const QPointF &position) const;

private:
    RoundFormat _format;
    QList<QPointF> _marks;
    double _faceFill;
};

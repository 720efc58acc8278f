#pragma once

#include "features/scoring/scoring_system.h"
#include "features/scoring/ui/target_box.h"
#include "features/scoring/zone_fit.h"

#include <QList>
#include <QPointF>

#include <functional>
#include <optional>

// A 3D animal with the scoring circles of a system on its vitals. With a tap
// action a tap reports the hit (vitals-radius units) and its points under the
// system's rules and the bonus switch; the recorded hit and marks are drawn on top.
class ZoneTarget : public TargetBox
{
    Q_OBJECT

public:
    using OnTap = std::function<void(QPointF hit, int points)>;

    ZoneTarget(ScoringSystem system, std::optional<QPointF> hit, QList<QPointF> marks, OnTap onTap,
               bool bonusOn, double height, QWidget *parent = nullptr);

    const ScoringSystem &system() const { return _system; }
    const std::optional<QPointF> &hit() const { return _hit; }
    const QList<QPointF> &marks() const { return _marks; }
    bool bonusOn() const { return _bonusOn; }
    bool readOnly() const { return !_onTap; }
    void setHit(std::optional<QPointF> hit);
    void setMarks(QList<QPointF> marks);
    ZoneFit fit() const { return ZoneFit::forBox(QSizeF(size())); }

protected:
    void paintTarget(QPainter &painter, const QSizeF &box) const override;
    void tapAt(const QPointF &position) override;

private:
    ScoringSystem _system;
    std::optional<QPointF> _hit;
    QList<QPointF> _marks;
    OnTap _onTap;
    bool _bonusOn;
};

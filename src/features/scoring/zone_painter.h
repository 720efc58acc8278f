#pragma once

#include "features/scoring/scoring_system.h"
#include "features/scoring/zone_fit.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>

#include <optional>

class QPainter;

// Draws a 3D animal onto any painter: the body, the scoring circles of a system
// with their values, then the recorded hit and further marks (vitals-radius units).
class ZonePainter
{
public:
    struct Colours
    {
        QColor mark;
        QColor line;
    };

    ZonePainter(ScoringSystem system, ZoneFit fit, std::optional<QPointF> hit, QList<QPointF> marks,
                bool bonusOn, Colours colours, QFont labelFont)
        : _system(std::move(system)), _fit(fit), _hit(hit), _marks(std::move(marks)), _bonusOn(bonusOn),
          _colours(colours), _labelFont(std::move(labelFont)) {}

    void paint(QPainter &painter) const;

    // The fill of a scoring circle by its value.
    static QRgb zoneColor(int value);

private:
    void text(QPainter &painter, const QString &text, const QPointF &at, bool small = false) const;

    ScoringSystem _system;
    ZoneFit _fit;
    std::optional<QPointF> _hit;
    QList<QPointF> _marks;
    bool _bonusOn;
    Colours _colours;
    QFont _labelFont;
};

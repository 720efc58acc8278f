#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// Shots in standard units: radii of a 40 cm face seen from 18 m (7.87 in at
// 19.7 yd), x to the right and y upwards, so groups from any face and distance
// compare by angle.
struct PlottedGroup
{
    QList<QPointF> shots;
    double distanceYd = 0;
};

enum class BroadheadVerdict { notEnough, together, apart };

struct BroadheadResult
{
    BroadheadVerdict verdict = BroadheadVerdict::notEnough;
    double dx = 0; // inches; positive: broadheads land right of the field points
    double dy = 0; // inches; positive: broadheads land high
    double distanceYd = 0;
    double tolerance = 0; // inches

    double offset() const;
    // "1.0 in left and 0.3 in high", or "in the same place".
    QString offsetWords() const;
    QStringList advice(bool rightHanded) const;
};

// Compares a field-point group with a broadhead group shot from the same distance.
class BroadheadCheck
{
public:
    // The face-radius to standard-unit factor: 19.7 / 7.87.
    static constexpr double standardFactor = 2.5031766200762386;

    static BroadheadResult compare(const PlottedGroup &fieldPoints, const PlottedGroup &broadheads);
    // A hit in radii of a face of `faceRadiusIn` shot from `distanceYd`, in standard
    // units (7.87 in and 19.7 yd stand in for values not above 0).
    static QPointF toStandard(QPointF hit, double faceRadiusIn, double distanceYd);
};

#include "features/tools/groups/group_scale.h"

QPointF toStandardFace(QPointF position, double distanceYd, double faceRadiusIn)
{
    // `!(v > 0)` also catches a value that is not a number.
    if (!(faceRadiusIn > 0))
        faceRadiusIn = groups::standardRadiusIn;
    if (!(distanceYd > 0))
        distanceYd = groups::standardDistanceYd;
    const double factor = faceRadiusIn / distanceYd * groups::standardScale;
    return {position.x() * factor, position.y() * factor};
}

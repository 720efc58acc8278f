/*
 * Holds a fixed table of fletching descriptions with their drag coefficients and looks one up by
 * its text.
 */
#include "ballistics/fletching_drag.h"

const std::vector<FletchingDrag> &fletchingDragCoefficients()
{
    // Built on the first call and then shared, so the returned reference stays valid.
    static const std::vector<FletchingDrag> table = {
        {QStringLiteral("3 x 2 in low profile"), 1.7},
        {QStringLiteral("4 x 2 in low profile"), 1.85},
        {QStringLiteral("3 x 3 in vanes"), 2.0},
        {QStringLiteral("4 x 3 in vanes"), 2.2},
        {QStringLiteral("3 x 4 in vanes / feathers"), 2.4},
        {QStringLiteral("3 x 2 in + fixed broadhead"), 2.1},
        {QStringLiteral("Bare / small target vanes"), 1.5},
    };
    return table;
}

std::optional<double> fletchingDragCoefficient(const QString &description)
{
    // The match is exact, including case and spaces, so rewording a row breaks lookups by its old
    // text.
    for (const FletchingDrag &row : fletchingDragCoefficients())
        if (row.description == description)
            return row.dragCoefficient;
    return std::nullopt;
}

/*
 * Checks the two fields independently, so one call can give a message for each; the tests run from
 * blank to unreadable to out of range, and the first that applies wins.
 */
#include "features/tools/sight_marks/mark_input_rules.h"

#include "support/number_rules.h"

#include <cmath>

MarkInputCheck checkMarkInput(const QString &distanceText, const QString &markText)
{
    MarkInputCheck check;
    check.distance = parseDecimal(distanceText);
    check.mark = parseDecimal(markText);
    // A number out of range stays in the result beside its error, so ok() decides, not the
    // presence of a value.
    if (distanceText.trimmed().isEmpty())
        check.distanceError = QStringLiteral("Enter the distance");
    else if (!check.distance)
        check.distanceError = QStringLiteral("Enter a number");
    else if (*check.distance < 1 || *check.distance > 1000)
        check.distanceError = QStringLiteral("Enter a distance between 1 and 1000");
    // The sign is free: -3.5 passes.
    if (markText.trimmed().isEmpty())
        check.markError = QStringLiteral("Enter your sight setting for this distance");
    else if (!check.mark)
        check.markError = QStringLiteral("Enter a number");
    else if (std::abs(*check.mark) > 100000)
        check.markError = QStringLiteral("That number is too large");
    return check;
}

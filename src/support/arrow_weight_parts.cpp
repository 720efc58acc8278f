/*
 * Turns optional arrow measurements into input text through exactText; only measureText also turns
 * a 0 into blank text.
 */
#include "support/arrow_weight_parts.h"

#include "support/number_rules.h"

QString ArrowWeightParts::text(std::optional<double> grains)
{
    return exactText(grains);
}

QString ArrowParts::measureText(std::optional<double> value, int minDecimals)
{
    return value && *value != 0 ? exactText(value, minDecimals) : QString();
}

QString ArrowParts::gpiText(std::optional<double> gpi)
{
    return exactText(gpi, 1);
}

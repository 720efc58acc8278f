#include "support/decimal_number_formatter.h"

#include "support/number_rules.h"

#include <algorithm>

DecimalNumberFormatter::DecimalNumberFormatter(bool allowNegative, QObject *parent)
    : QValidator(parent), _allowNegative(allowNegative)
{
}

QValidator::State DecimalNumberFormatter::validate(QString &input, int &pos) const
{
    const QString result = filterDecimalInput(input, _allowNegative);
    if (result != input) {
        input = result;
        pos = std::clamp(pos, 0, int(result.size()));
    }
    // The kept text always stands; whether it is a fitting number is the form's rule set's call.
    return Acceptable;
}

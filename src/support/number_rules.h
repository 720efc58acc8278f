#pragma once

#include <QString>

#include <optional>

// The one rule set for every number the user types: parsing, display and the
// validation messages shared by every numeric field of the program.

// Trims, turns every "," into "." and reads a finite decimal number; nothing otherwise.
std::optional<double> parseDecimal(const QString &text);

// parseDecimal of `text`, or `fallback` when that reads no number.
double parseNum(const QString &text, double fallback = 0);

// The value with exactly `decimals` decimals, rounded.
QString fmt(double value, int decimals = 2);

// A number as input text that reads back as the same number: at least `minDecimals`
// decimals, more only where the value has them (28.75 stays "28.75"); empty for nothing.
QString exactText(std::optional<double> value, int minDecimals = 0);

// A bound as written in messages: an integer without ".0", else the shortest
// decimal text that reads back to the same value.
QString formatBound(double bound);

struct NumberRules
{
    QString label;
    QString unit; // optional; blank adds nothing to messages
    bool required = false;
    std::optional<double> min;
    std::optional<double> max;
};

// Nothing when the text is acceptable, else the message to show.
std::optional<QString> checkNumber(const QString &text, const NumberRules &rules);

// The decimal input filter: keeps digits, the first "." or "," (written as "."),
// and a leading "-" when negatives are allowed; drops everything else.
QString filterDecimalInput(const QString &text, bool allowNegative);

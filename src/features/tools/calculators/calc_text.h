#pragma once

#include <QLocale>
#include <QString>

// Number texts shared by the tool pages. Whole numbers round halves away from
// zero; grouping and the decimal point are those of US English whatever the
// system locale says.
namespace calc {

const QLocale &usEnglish();
// The nearest whole number, halves away from zero, without a sign on zero.
QString whole(double value);
// `value` with `decimals` decimals ("9.0"), without a sign on a value that rounds to zero.
QString fixed(double value, int decimals);
// "#,##0".
QString grouped(double value);
// Every run of characters other than A-Z, a-z and 0-9 as one "_", then the extension;
// `fallback` when nothing is left of the text.
QString safeFileName(const QString &text, const QString &extension, const QString &fallback = {});

} // namespace calc

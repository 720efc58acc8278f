#pragma once

#include <QValidator>

// The input filter of number fields: every edit is rebuilt keeping digits, the
// first "." or "," (written as "."), and a leading "-" when negatives are
// allowed; anything else is dropped and the caret stays where it was, within the
// kept text. Installed as a line edit's validator, so typing and pasting both
// pass through it.
class DecimalNumberFormatter : public QValidator
{
    Q_OBJECT
public:
    explicit DecimalNumberFormatter(bool allowNegative, QObject *parent = nullptr);

    bool allowNegative() const { return _allowNegative; }
    State validate(QString &input, int &pos) const override;

private:
    bool _allowNegative;
};

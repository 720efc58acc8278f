#pragma once

#include "features/scoring/round_format.h"

#include <QWidget>

class NumberField;
class QLabel;
class QVBoxLayout;
template<class T>
class OptionPickerField;

// Turns a score on a chosen round into an Archery GB handicap and lists what each
// handicap from 10 to 80 shoots on that round. Stores nothing.
class HandicapScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HandicapScreen(QWidget *parent = nullptr);

    const RoundFormat &format() const { return _format; }
    void setFormat(const RoundFormat &format);
    NumberField *scoreField() const { return _score; }
    // The result card's text.
    QString result() const;
    // The table rows: "Handicap 10" and its score, in order.
    QList<std::pair<QString, QString>> table() const;

private:
    void rebuild();

    RoundFormat _format;
    OptionPickerField<QString> *_round;
    NumberField *_score;
    QVBoxLayout *_results;
    QLabel *_result = nullptr;
    QList<std::pair<QString, QString>> _table;
};

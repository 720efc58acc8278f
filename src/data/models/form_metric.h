#pragma once

#include <QJsonObject>
#include <QString>

// One scored aspect of an archer's form: a score from 0 to 100 (100 = textbook),
// the measurement it came from and a coaching note.
struct FormMetric
{
    QString name;
    double score = 0;
    QString measured; // what was measured, shown as is
    QString note;

    QJsonObject toJson() const;
    // "name" and "score" are required; a missing "measured" or "note" reads as "".
    static FormMetric fromJson(const QJsonObject &json);
    bool operator==(const FormMetric &) const = default;
};

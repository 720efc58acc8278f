#pragma once

#include "data/sql_connection.h"

#include <QJsonArray>
#include <QJsonObject>

#include <initializer_list>
#include <optional>
#include <stdexcept>

// A stored row that a model cannot read: a required value missing or of the
// wrong kind, or malformed "_json" text. Loads skip such rows and log them.
class RowReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Typed, checked access to the values of one result row, for the models' fromRow.
// Required accessors throw RowReadError when the value is missing or unusable;
// optional ones give nothing for NULL.
class RowReader
{
public:
    explicit RowReader(const SqlRow &row) : _row(row) {}

    bool has(const QString &column) const;
    bool isNull(const QString &column) const;

    qint64 integer(const QString &column) const;
    std::optional<qint64> optInteger(const QString &column) const;
    double real(const QString &column) const;
    std::optional<double> optReal(const QString &column) const;
    QString text(const QString &column) const;
    std::optional<QString> optText(const QString &column) const;
    // NULL or absent text reads as "".
    QString textOr(const QString &column, const QString &fallback = {}) const;
    // 0/1 column; NULL or absent gives `fallback`.
    bool flag(const QString &column, bool fallback = false) const;

    // "_json" columns: NULL or "" give an empty object/array; malformed text throws.
    QJsonObject jsonObject(const QString &column) const;
    QJsonArray jsonArray(const QString &column) const;

private:
    QVariant value(const QString &column) const;
    [[noreturn]] void fail(const QString &column, const char *problem) const;

    const SqlRow &_row;
};

// Column values of optional fields for toRow: nothing becomes NULL.
template<class T>
QVariant sqlValue(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
QVariant sqlJson(const QJsonObject &object);
QVariant sqlJson(const QJsonArray &array);
// Compact JSON text of `object` with its members in the order of `keys` (QJsonObject
// itself keeps its keys sorted); a key `object` lacks is written as null.
QString orderedJsonText(const QJsonObject &object, std::initializer_list<const char *> keys);

/*
 * Turns the loosely typed values of one result row into checked integers, reals, texts and JSON,
 * and writes JSON back as compact text. The opt accessors convert and return nothing for an absent
 * or NULL column; the required ones call them and throw through fail when nothing comes back.
 * flag, textOr and the JSON readers are built on the same opt accessors.
 */
#include "data/row_reader.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <cmath>

bool RowReader::has(const QString &column) const
{
    return _row.contains(column);
}

bool RowReader::isNull(const QString &column) const
{
    // An absent column comes back as an invalid QVariant and so counts as null too; has() tells
    // the two apart.
    return !_row.value(column).isValid() || _row.value(column).isNull();
}

QVariant RowReader::value(const QString &column) const
{
    return _row.value(column);
}

void RowReader::fail(const QString &column, const char *problem) const
{
    throw RowReadError(QStringLiteral("column %1: %2").arg(column, QLatin1String(problem)).toStdString());
}

std::optional<qint64> RowReader::optInteger(const QString &column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Checked before the cast, because converting NaN or infinity to an integer is undefined.
        if (!std::isfinite(d))
            fail(column, "not a number");
        // The cast drops the fraction toward zero: 2.9 reads as 2 and -2.9 as -2.
        return qint64(d);
    }
    default: {
        bool ok = false;
        // Other types go through their text, so " 42 " reads as 42 while "4.5" and "" throw.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            fail(column, "not an integer");
        return n;
    }
    }
}

qint64 RowReader::integer(const QString &column) const
{
    const auto v = optInteger(column);
    if (!v)
        fail(column, "missing value");
    return *v;
}

std::optional<double> RowReader::optReal(const QString &column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        fail(column, "not a number");
    return d;
}

double RowReader::real(const QString &column) const
{
    const auto v = optReal(column);
    if (!v)
        fail(column, "missing value");
    return *v;
}

std::optional<QString> RowReader::optText(const QString &column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

QString RowReader::text(const QString &column) const
{
    const auto v = optText(column);
    if (!v)
        fail(column, "missing value");
    return *v;
}

QString RowReader::textOr(const QString &column, const QString &fallback) const
{
    return optText(column).value_or(fallback);
}

bool RowReader::flag(const QString &column, bool fallback) const
{
    const auto v = optInteger(column);
    // A nonzero integer of either sign counts as true, so 2 and -1 do as well as 1.
    return v ? *v != 0 : fallback;
}

namespace {

QJsonDocument parseJson(const QString &text, bool *ok)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    *ok = error.error == QJsonParseError::NoError;
    return doc;
}

} // namespace

QJsonObject RowReader::jsonObject(const QString &column) const
{
    const QString text = textOr(column).trimmed();
    if (text.isEmpty())
        return {};
    bool ok = false;
    const QJsonDocument doc = parseJson(text, &ok);
    // Text can parse and still be the wrong kind: "[1]" is valid JSON but is rejected here.
    if (!ok || !doc.isObject())
        fail(column, "malformed JSON object");
    return doc.object();
}

QJsonArray RowReader::jsonArray(const QString &column) const
{
    const QString text = textOr(column).trimmed();
    if (text.isEmpty())
        return {};
    bool ok = false;
    const QJsonDocument doc = parseJson(text, &ok);
    if (!ok || !doc.isArray())
        fail(column, "malformed JSON list");
    return doc.array();
}

QVariant sqlJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QVariant sqlJson(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

namespace {

// Compact JSON text of a value of any kind.
QString compact(const QJsonValue &value)
{
    // A QJsonDocument holds only an array or an object, so a scalar is wrapped in a one-element
    // array and the brackets are cut off again: 5 becomes "[5]", then "5".
    const QString wrapped = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

QString orderedJsonText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    QStringList members;
    for (const char *key : keys) {
        const QString name = QString::fromLatin1(key);
        // The name goes through compact as well, which gives it its quotes and escapes.
        members << compact(name) + QLatin1Char(':') + compact(object.value(name));
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

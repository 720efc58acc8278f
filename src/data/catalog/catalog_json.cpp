/*
 * Turns catalog text into JSON and gives typed access to the keys of one item. The typed readers
 * look keys up through present() and report a bad value through fail(), so missing and null are
 * treated alike throughout. CatalogJson holds only a reference to its object, so that object must
 * outlive the reader; do not build one from a temporary and keep it.
 */
#include "data/catalog/catalog_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

// Returns a copy of the value, with no type check; that is left to the caller.
std::optional<QJsonValue> CatalogJson::present(const QString &key) const
{
    const auto it = _object.constFind(key);
    if (it == _object.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return *it;
}

// Always throws, and callers rely on it: they dereference their optional right after the check.
// For key "year" and "an integer" the message reads: "year" must be an integer.
void CatalogJson::fail(const QString &key, const char *expected) const
{
    throw CatalogFormatError(QStringLiteral("\"%1\" must be %2").arg(key, QLatin1String(expected)));
}

QString CatalogJson::requiredString(const QString &key) const
{
    const auto value = optionalString(key);
    // Only a missing or null key gets here, as optionalString has already thrown for a wrong type.
    // An empty string counts as present and is returned.
    if (!value)
        fail(key, "a string");
    return *value;
}

QString CatalogJson::string(const QString &key, const QString &fallback) const
{
    // The fallback covers a missing or null key only: "" stays "", and a number still throws.
    return optionalString(key).value_or(fallback);
}

std::optional<QString> CatalogJson::optionalString(const QString &key) const
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        fail(key, "a string");
    return value->toString();
}

double CatalogJson::requiredNumber(const QString &key) const
{
    const auto value = optionalNumber(key);
    if (!value)
        fail(key, "a number");
    return *value;
}

std::optional<double> CatalogJson::optionalNumber(const QString &key) const
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    // JSON has one number type, so 12 and 12.5 both pass, but the text "12" does not.
    if (!value->isDouble())
        fail(key, "a number");
    return value->toDouble();
}

int CatalogJson::requiredInteger(const QString &key) const
{
    const auto value = optionalInteger(key);
    if (!value)
        fail(key, "an integer");
    return *value;
}

std::optional<int> CatalogJson::optionalInteger(const QString &key) const
{
    const auto number = optionalNumber(key);
    if (!number)
        return std::nullopt;
    // 2020.0 passes, while 2020.5 fails because its floor is 2020. The range test must come before
    // the cast, since converting a double that does not fit into int is undefined. The limit is
    // symmetric, so -2147483648 is refused as well.
    if (std::floor(*number) != *number || std::abs(*number) > 2147483647.0)
        fail(key, "an integer");
    return static_cast<int>(*number);
}

bool CatalogJson::flag(const QString &key, bool fallback) const
{
    return optionalFlag(key).value_or(fallback);
}

std::optional<bool> CatalogJson::optionalFlag(const QString &key) const
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        fail(key, "a boolean");
    return value->toBool();
}

QJsonObject CatalogJson::requiredObject(const QString &key) const
{
    const auto value = present(key);
    // The emptiness test comes first, so isObject() is never called on an empty optional.
    if (!value || !value->isObject())
        fail(key, "an object");
    return value->toObject();
}

QJsonArray CatalogJson::requiredArray(const QString &key) const
{
    const auto value = present(key);
    if (!value || !value->isArray())
        fail(key, "an array");
    return value->toArray();
}

// An empty optional becomes an explicit null, which present() later reads as missing, so the value
// survives a round trip.
QJsonValue CatalogJson::orNull(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

QJsonValue CatalogJson::orNull(const std::optional<int> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

QJsonValue CatalogJson::orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

// The condition tests whether a value is held, not the value itself: a stored false is written as
// false, not null.
QJsonValue CatalogJson::orNull(const std::optional<bool> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

namespace {

QJsonDocument decode(const QByteArray &text, const QString &fileName)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // fromJson reports a syntax error only through this struct and does not throw, so it must be
    // checked before the document is used.
    if (error.error != QJsonParseError::NoError)
        throw CatalogFormatError(QStringLiteral("%1: %2").arg(fileName, error.errorString()));
    return document;
}

} // namespace

QJsonArray decodeCatalogArray(const QByteArray &text, const QString &fileName)
{
    const QJsonDocument document = decode(text, fileName);
    // Valid JSON with an object at its root fails here, while an empty array passes and gives a
    // list with no items.
    if (!document.isArray())
        throw CatalogFormatError(QStringLiteral("%1: not a list").arg(fileName));
    return document.array();
}

QJsonObject decodeCatalogObject(const QByteArray &text, const QString &fileName)
{
    const QJsonDocument document = decode(text, fileName);
    if (!document.isObject())
        throw CatalogFormatError(QStringLiteral("%1: not an object").arg(fileName));
    return document.object();
}

QJsonObject catalogItemObject(const QJsonValue &value, const QString &fileName)
{
    if (!value.isObject())
        throw CatalogFormatError(QStringLiteral("%1: an item is not an object").arg(fileName));
    return value.toObject();
}

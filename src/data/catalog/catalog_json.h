#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

// A catalog file or item that does not have the expected shape. The message names
// the offending key; it goes to the error log, never to the screen.
class CatalogFormatError : public std::runtime_error
{
public:
    explicit CatalogFormatError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
};

// Strict typed access to the keys of one decoded catalog item: a required key
// that is missing, or any key present with a value of the wrong type, throws
// CatalogFormatError. Missing and null optional keys give the default.
class CatalogJson
{
public:
    explicit CatalogJson(const QJsonObject &object) : _object(object) {}

    QString requiredString(const QString &key) const;
    QString string(const QString &key, const QString &fallback = {}) const;
    std::optional<QString> optionalString(const QString &key) const;

    double requiredNumber(const QString &key) const;
    std::optional<double> optionalNumber(const QString &key) const;

    int requiredInteger(const QString &key) const;
    std::optional<int> optionalInteger(const QString &key) const;

    bool flag(const QString &key, bool fallback = false) const;
    std::optional<bool> optionalFlag(const QString &key) const;

    QJsonObject requiredObject(const QString &key) const;
    QJsonArray requiredArray(const QString &key) const;

    static QJsonValue orNull(const std::optional<double> &value);
    static QJsonValue orNull(const std::optional<int> &value);
    static QJsonValue orNull(const std::optional<QString> &value);
    static QJsonValue orNull(const std::optional<bool> &value);

private:
    // The value under key, or nothing when it is missing or null.
    std::optional<QJsonValue> present(const QString &key) const;
    [[noreturn]] void fail(const QString &key, const char *expected) const;

    const QJsonObject &_object;
};

// Decodes a whole catalog file; a text that is not JSON of that kind throws.
QJsonArray decodeCatalogArray(const QByteArray &text, const QString &fileName);
QJsonObject decodeCatalogObject(const QByteArray &text, const QString &fileName);
// The object form of one array element; anything else throws.
QJsonObject catalogItemObject(const QJsonValue &value, const QString &fileName);

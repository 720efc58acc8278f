#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// A small JSON reader and writer that keeps what Qt's JSON classes lose: whether a
// number was written as an integer ("10") or a decimal ("10.0"), and the key order
// of objects. Decimal numbers are always written with a point (6.0, not 6).
class TypedJson
{
public:
    enum class Kind { null, boolean, integer, decimal, string, array, object };

    TypedJson() = default;
    static TypedJson boolean(bool value);
    static TypedJson integer(qint64 value);
    static TypedJson decimal(double value);
    static TypedJson string(QString value);
    static TypedJson array(std::vector<TypedJson> items = {});
    static TypedJson object();

    Kind kind() const { return _kind; }
    bool isNull() const { return _kind == Kind::null; }
    bool isNumber() const { return _kind == Kind::integer || _kind == Kind::decimal; }
    bool isInteger() const { return _kind == Kind::integer; }
    bool toBool() const { return _bool; }
    double toDouble() const { return _kind == Kind::integer ? double(_integer) : _number; }
    qint64 toInteger() const { return _integer; }
    const QString &toString() const { return _string; }
    const std::vector<TypedJson> &items() const { return _items; }
    const std::vector<std::pair<QString, TypedJson>> &members() const { return _members; }

    // The member under `key`, or nullptr when there is none.
    const TypedJson *find(const QString &key) const;
    // Appends a member (objects) or an item (arrays); returns this value.
    TypedJson &add(const QString &key, TypedJson value);
    TypedJson &append(TypedJson value);

    // The compact text: no blanks, no line breaks. A decimal that is not finite is written as null.
    QString write() const;
    // The value in `text`, or none when it is not one well-formed JSON value (an integer
    // beyond the range of int counts as malformed).
    static std::optional<TypedJson> parse(const QString &text);

    // The shortest text that reads back as `value`, with a point when it has none ("6.0").
    static QString decimalText(double value);

private:
    Kind _kind = Kind::null;
    bool _bool = false;
    qint64 _integer = 0;
    double _number = 0;
    QString _string;
    std::vector<TypedJson> _items;
    std::vector<std::pair<QString, TypedJson>> _members;
};

/*
 * Converts CBOR values to compact JSON text and back without losing key order or the difference
 * between integers and reals. Writing walks the value recursively and reading is a recursive
 * descent over the text; both leave string escapes, and writing also the digits of reals, to
 * QJsonDocument. A real is written with a point or an exponent and read back by the same sign, so
 * 2 and 2.0 stay distinct over a round trip. Failure while reading is passed up as an empty
 * optional, with no partial result.
 */
#include "feedback/metric_map.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace metric_json {
namespace {

// The string is wrapped in an array because a QJsonDocument holds an array or an object at its top
// level, not a bare string.
QString quoted(const QString &s)
{
    // QJsonDocument's escaping of one string.
    const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // Cuts off the two brackets, so ["a"] leaves "a" with its quotes.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString realText(double v)
{
    // JSON has no notation for infinity or NaN, so such a value is written as null and is read
    // back as null, not as a real.
    if (!std::isfinite(v))
        return QStringLiteral("null");
    // The JSON writer's shortest form, with a decimal point kept on whole reals.
    const QByteArray array = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    QString s = QString::fromUtf8(array.mid(1, array.size() - 2));
    // The writer gives 2 for 2.0, which parse() would read as an integer, so ".0" is added. A text
    // such as 0.5 or 1e+30 already shows that it is real and stays as it is.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1Char('E')))
        s += QStringLiteral(".0");
    return s;
}

// Holds one read position that the parse methods move forward together. Each of them starts at the
// first character of its element and, on success, leaves the position just behind it. After a
// failure the position means nothing, so a parser serves for one document.
class Parser
{
public:
    explicit Parser(const QString &text) : _s(text) {}

    std::optional<QCborValue> document()
    {
        auto value = parseValue();
        skip();
        // The value must use up the whole text apart from trailing space: "[1] x" fails although
        // the array itself is fine.
        if (!value || _i != _s.size())
            return std::nullopt;
        return value;
    }

private:
    void skip()
    {
        while (_i < _s.size() && _s[_i].isSpace())
            ++_i;
    }

    std::optional<QCborValue> parseValue()
    {
        skip();
        if (_i >= _s.size())
            return std::nullopt;
        const QChar c = _s[_i];
        if (c == QLatin1Char('{'))
            return parseObject();
        if (c == QLatin1Char('['))
            return parseArray();
        if (c == QLatin1Char('"')) {
            auto s = parseString();
            return s ? std::optional<QCborValue>(QCborValue(*s)) : std::nullopt;
        }
        if (_s.mid(_i, 4) == QLatin1String("true")) {
            _i += 4;
            return QCborValue(true);
        }
        if (_s.mid(_i, 5) == QLatin1String("false")) {
            _i += 5;
            return QCborValue(false);
        }
        if (_s.mid(_i, 4) == QLatin1String("null")) {
            _i += 4;
            return QCborValue(nullptr);
        }
        // Whatever matched nothing above ends up here. A text such as "tru" yields an empty number
        // token, whose conversion fails, so no separate error branch is needed.
        return parseNumber();
    }

    // Collects the characters a number may contain and leaves the check of their arrangement to
    // the Qt conversions, so "1-2" is collected as one token and then refused.
    std::optional<QCborValue> parseNumber()
    {
        const qsizetype start = _i;
        bool real = false;
        while (_i < _s.size()) {
            const QChar c = _s[_i];
            if (c == QLatin1Char('.') || c == QLatin1Char('e') || c == QLatin1Char('E'))
                real = true;
            else if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('+'))
                break;
            ++_i;
        }
        const QString token = _s.mid(start, _i - start);
        bool ok = false;
        if (!real) {
            const qint64 n = token.toLongLong(&ok);
            // An integer too large for 64 bits falls through and is read as a double:
            // 9223372036854775807 stays an integer, while 9223372036854775808 becomes a real.
            if (ok)
                return QCborValue(n);
        }
        const double d = token.toDouble(&ok);
        return ok ? std::optional<QCborValue>(QCborValue(d)) : std::nullopt;
    }

    std::optional<QString> parseString()
    {
        // The string's extent, then JSON's own decoding of it.
        const qsizetype start = _i++;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. A backslash at the very end moves the position past the size, which is why the
        // test below uses >=.
        while (_i < _s.size() && _s[_i] != QLatin1Char('"'))
            _i += _s[_i] == QLatin1Char('\\') ? 2 : 1;
        if (_i >= _s.size())
            return std::nullopt;
        ++_i;
        // Wrapped in an array so that QJsonDocument accepts it; bad escapes show up here as a
        // parse error.
        const QString literal = QLatin1Char('[') + _s.mid(start, _i - start) + QLatin1Char(']');
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(literal.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        return doc.array().at(0).toString();
    }

    std::optional<QCborValue> parseArray()
    {
        ++_i;
        QCborArray array;
        skip();
        // The empty array is handled first because the loop demands a value. For the same reason
        // "[1,]" fails: after the comma, parseValue() meets the bracket.
        if (_i < _s.size() && _s[_i] == QLatin1Char(']')) {
            ++_i;
            return QCborValue(array);
        }
        while (true) {
            auto value = parseValue();
            if (!value)
                return std::nullopt;
            array.append(*value);
            skip();
            if (_i < _s.size() && _s[_i] == QLatin1Char(',')) {
                ++_i;
                continue;
            }
            if (_i < _s.size() && _s[_i] == QLatin1Char(']')) {
                ++_i;
                return QCborValue(array);
            }
            return std::nullopt;
        }
    }

    std::optional<QCborValue> parseObject()
    {
        ++_i;
        QCborMap map;
        skip();
        if (_i < _s.size() && _s[_i] == QLatin1Char('}')) {
            ++_i;
            return QCborValue(map);
        }
        while (true) {
            skip();
            // Checked again after a comma, so a trailing comma before the closing brace is
            // refused.
            if (_i >= _s.size() || _s[_i] != QLatin1Char('"'))
                return std::nullopt;
            auto key = parseString();
            skip();
            if (!key || _i >= _s.size() || _s[_i] != QLatin1Char(':'))
                return std::nullopt;
            ++_i;
            auto value = parseValue();
            if (!value)
                return std::nullopt;
            // A repeated key replaces the earlier value and keeps the earlier position.
            map.insert(*key, *value);
            skip();
            if (_i < _s.size() && _s[_i] == QLatin1Char(',')) {
                ++_i;
                continue;
            }
            if (_i < _s.size() && _s[_i] == QLatin1Char('}')) {
                ++_i;
                return QCborValue(map);
            }
            return std::nullopt;
        }
    }

    const QString &_s;
    qsizetype _i = 0;
};

} // namespace

QString text(const QCborValue &value)
{
    if (value.isMap()) {
        QStringList members;
        // A named copy, since toMap() returns by value and both iterators must belong to the same
        // map.
        const QCborMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            members << quoted(it.key().toString()) + QLatin1Char(':') + text(it.value());
        return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    if (value.isArray()) {
        QStringList items;
        for (const QCborValue &item : value.toArray())
            items << text(item);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Integers are written without a point, which keeps them apart from the reals handled next.
    if (value.isInteger())
        return QString::number(value.toInteger());
    if (value.isDouble())
        return realText(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isString())
        return quoted(value.toString());
    // Null ends here, and so does any CBOR type without a branch above, such as a byte array.
    return QStringLiteral("null");
}

std::optional<QCborValue> parse(const QString &text)
{
    // The parser keeps only a reference to the text, which is fine because it is gone before this
    // call returns.
    return Parser(text).document();
}

// Maps become QJsonObject, which sorts by key; use text() where the order counts.
QJsonValue toJson(const QCborValue &value)
{
    return value.toJsonValue();
}

} // namespace metric_json

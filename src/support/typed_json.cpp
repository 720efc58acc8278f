/*
 * Holds JSON values as a tree and converts it to and from text by two recursions. write() hands
 * the root to writeValue(), which appends to one string and calls itself for items and members.
 * parse() runs a Reader whose functions consume the text from a shared position and return none on
 * failure, which ends the whole parse. The kind set by a factory function decides which field of a
 * value counts, and it keeps 10 and 10.0 apart in both directions.
 */
#include "support/typed_json.h"

#include <QLocale>

#include <climits>
#include <cmath>

TypedJson TypedJson::boolean(bool value)
{
    TypedJson j;
    j._kind = Kind::boolean;
    j._bool = value;
    return j;
}

TypedJson TypedJson::integer(qint64 value)
{
    // The full 64-bit range is accepted and written, while parse() takes whole numbers in the
    // range of int only.
    TypedJson j;
    j._kind = Kind::integer;
    j._integer = value;
    return j;
}

TypedJson TypedJson::decimal(double value)
{
    // Infinity and NaN are stored as given; writeValue() is where they turn into null.
    TypedJson j;
    j._kind = Kind::decimal;
    j._number = value;
    return j;
}

TypedJson TypedJson::string(QString value)
{
    TypedJson j;
    j._kind = Kind::string;
    j._string = std::move(value);
    return j;
}

TypedJson TypedJson::array(std::vector<TypedJson> items)
{
    TypedJson j;
    j._kind = Kind::array;
    j._items = std::move(items);
    return j;
}

TypedJson TypedJson::object()
{
    TypedJson j;
    j._kind = Kind::object;
    return j;
}

const TypedJson *TypedJson::find(const QString &key) const
{
    // Searched in order, so the first of several equal keys wins. The pointer leads into the
    // member list and may dangle once add() makes that list grow.
    for (const auto &[name, value] : _members) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

TypedJson &TypedJson::add(const QString &key, TypedJson value)
{
    // Neither the kind nor the key is checked: a repeated key is stored and written twice, and
    // members given to a value that is not an object do not appear in its text.
    _members.emplace_back(key, std::move(value));
    return *this;
}

TypedJson &TypedJson::append(TypedJson value)
{
    // The kind stays as it is here too, so an item given to a value that is not an array is not
    // written.
    _items.push_back(std::move(value));
    return *this;
}

QString TypedJson::decimalText(double value)
{
    // Expects a finite number, which writeValue() makes sure of. 6 gives "6" and becomes "6.0",
    // 0.5 has its point already, and 1e+30 needs none because readNumber() takes an exponent as
    // the mark of a decimal.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

namespace {

// Escapes what JSON does not allow raw between quotes: the quote, the backslash and the control
// characters. Others, such as a slash or an accented letter, are copied unchanged.
void writeString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        default:
            // Control characters without a short form are padded to four hexadecimal digits: 0x1f
            // gives 001f after the u.
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

void writeValue(QString &out, const TypedJson &value)
{
    switch (value.kind()) {
    case TypedJson::Kind::null: out += QStringLiteral("null"); break;
    case TypedJson::Kind::boolean: out += value.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
    case TypedJson::Kind::integer: out += QString::number(value.toInteger()); break;
    case TypedJson::Kind::decimal:
        out += std::isfinite(value.toDouble()) ? TypedJson::decimalText(value.toDouble()) : QStringLiteral("null");
        break;
    case TypedJson::Kind::string: writeString(out, value.toString()); break;
    case TypedJson::Kind::array: {
        out += QLatin1Char('[');
        // The comma goes before each item but the first, so an empty array needs no case of its
        // own.
        bool first = true;
        for (const TypedJson &item : value.items()) {
            if (!first)
                out += QLatin1Char(',');
            first = false;
            writeValue(out, item);
        }
        out += QLatin1Char(']');
        break;
    }
    case TypedJson::Kind::object: {
        out += QLatin1Char('{');
        bool first = true;
        for (const auto &[key, member] : value.members()) {
            if (!first)
                out += QLatin1Char(',');
            first = false;
            writeString(out, key);
            out += QLatin1Char(':');
            writeValue(out, member);
        }
        out += QLatin1Char('}');
        break;
    }
    }
}

// A recursive-descent reader over one text. It keeps only a reference, so the text must outlive
// it. A failure leaves the position wherever it was, which does not matter because the failure is
// passed up to document() and nothing more is read.
class Reader
{
public:
    explicit Reader(const QString &text) : _s(text) {}

    std::optional<TypedJson> document()
    {
        std::optional<TypedJson> value = readValue(0);
        skip();
        // Blanks may follow the value, but nothing else: "1 2" is read as 1 and then refused
        // because the position is not at the end.
        if (!value || _i != _s.size())
            return std::nullopt;
        return value;
    }

private:
    void skip()
    {
        while (_i < _s.size() && (_s[_i] == u' ' || _s[_i] == u'\t' || _s[_i] == u'\n' || _s[_i] == u'\r'))
            ++_i;
    }
    bool literal(const char *word)
    {
        const QString w = QString::fromLatin1(word);
        // A mismatch leaves the position alone, so readValue() can try the next word. What comes
        // after the word is left to the caller: "truex" matches here and fails there on the x.
        if (_s.mid(_i, w.size()) != w)
            return false;
        _i += w.size();
        return true;
    }

    std::optional<TypedJson> readValue(int depth)
    {
        // Limits the recursion and with it the use of the stack. The outermost value has depth 0,
        // so 201 arrays inside one another still parse and a 202nd makes the parse fail.
        if (depth > 200)
            return std::nullopt;
        skip();
        if (_i >= _s.size())
            return std::nullopt;
        const QChar c = _s[_i];
        if (c == u'{')
            return readObject(depth);
        if (c == u'[')
            return readArray(depth);
        if (c == u'"') {
            std::optional<QString> s = readString();
            if (!s)
                return std::nullopt;
            return TypedJson::string(*s);
        }
        if (literal("true"))
            return TypedJson::boolean(true);
        if (literal("false"))
            return TypedJson::boolean(false);
        if (literal("null"))
            return TypedJson();
        // Any other start is tried as a number; a stray letter fails there for want of a digit.
        return readNumber();
    }

    std::optional<TypedJson> readObject(int depth)
    {
        // readValue() has already seen the opening brace, so it is stepped over without a test.
        ++_i;
        TypedJson object = TypedJson::object();
        skip();
        // The empty object is settled before the loop because each round of the loop demands a
        // key. That demand is also what refuses a comma before the closing brace.
        if (_i < _s.size() && _s[_i] == u'}') {
            ++_i;
            return object;
        }
        while (true) {
            skip();
            if (_i >= _s.size() || _s[_i] != u'"')
                return std::nullopt;
            std::optional<QString> key = readString();
            skip();
            if (!key || _i >= _s.size() || _s[_i] != u':')
                return std::nullopt;
            ++_i;
            std::optional<TypedJson> value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            object.add(*key, std::move(*value));
            skip();
            if (_i < _s.size() && _s[_i] == u',') {
                ++_i;
                continue;
            }
            if (_i < _s.size() && _s[_i] == u'}') {
                ++_i;
                return object;
            }
            return std::nullopt;
        }
    }

    std::optional<TypedJson> readArray(int depth)
    {
        ++_i;
        TypedJson array = TypedJson::array();
        skip();
        if (_i < _s.size() && _s[_i] == u']') {
            ++_i;
            return array;
        }
        // A comma must be followed by a value: in [1,] readValue() meets the bracket and fails.
        while (true) {
            std::optional<TypedJson> value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            array.append(std::move(*value));
            skip();
            if (_i < _s.size() && _s[_i] == u',') {
                ++_i;
                continue;
            }
            if (_i < _s.size() && _s[_i] == u']') {
                ++_i;
                return array;
            }
            return std::nullopt;
        }
    }

    std::optional<QString> readString()
    {
        ++_i;
        QString out;
        while (_i < _s.size()) {
            const QChar c = _s[_i++];
            if (c == u'"')
                return out;
            // A raw line break or tab between quotes is refused; it has to be written as an
            // escape.
            if (c.unicode() < 0x20)
                return std::nullopt;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (_i >= _s.size())
                return std::nullopt;
            const QChar e = _s[_i++];
            switch (e.unicode()) {
            case '"': out += u'"'; break;
            case '\\': out += u'\\'; break;
            case '/': out += u'/'; break;
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u': {
                bool ok = false;
                const uint code = _s.mid(_i, 4).toUInt(&ok, 16);
                // Near the end of the text mid() returns fewer than four characters, which
                // toUInt() alone could accept, hence the test of the length.
                if (!ok || _s.mid(_i, 4).size() != 4)
                    return std::nullopt;
                _i += 4;
                // Each escape yields one UTF-16 unit. A character outside the basic plane comes as
                // two escapes, whose units form the pair once both are in the string.
                out += QChar(char16_t(code));
                break;
            }
            default: return std::nullopt;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    std::optional<TypedJson> readNumber()
    {
        const qsizetype start = _i;
        if (_i < _s.size() && _s[_i] == u'-')
            ++_i;
        auto digits = [&] {
            const qsizetype from = _i;
            // isDigit() also accepts the digits of other scripts, so the range is narrowed to
            // ASCII.
            while (_i < _s.size() && _s[_i].isDigit() && _s[_i].unicode() < 128)
                ++_i;
            return _i - from;
        };
        const qsizetype whole = digits();
        if (whole == 0)
            return std::nullopt;
        // A leading zero is refused when more digits follow, looking past a minus sign: 0 and -0
        // pass, 007 and -01 do not.
        if (whole > 1 && _s[start + (_s[start] == u'-' ? 1 : 0)] == u'0')
            return std::nullopt;
        bool isDecimal = false;
        if (_i < _s.size() && _s[_i] == u'.') {
            ++_i;
            if (digits() == 0)
                return std::nullopt;
            isDecimal = true;
        }
        if (_i < _s.size() && (_s[_i] == u'e' || _s[_i] == u'E')) {
            ++_i;
            if (_i < _s.size() && (_s[_i] == u'+' || _s[_i] == u'-'))
                ++_i;
            if (digits() == 0)
                return std::nullopt;
            isDecimal = true;
        }
        const QString text = _s.mid(start, _i - start);
        // A point or an exponent makes a decimal whatever the value is, so 1e2 becomes the decimal
        // 100 and not an integer.
        if (isDecimal) {
            bool ok = false;
            const double value = text.toDouble(&ok);
            // A number too large for a double, such as 1e999, is refused and not read as infinity.
            if (!ok || !std::isfinite(value))
                return std::nullopt;
            return TypedJson::decimal(value);
        }
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // 2147483647 passes, while 2147483648 makes the whole parse fail, although the field could
        // hold it.
        if (!ok || value > INT_MAX || value < INT_MIN)
            return std::nullopt;
        return TypedJson::integer(value);
    }

    const QString &_s;
    qsizetype _i = 0;
};

} // namespace

QString TypedJson::write() const
{
    QString out;
    writeValue(out, *this);
    return out;
}

std::optional<TypedJson> TypedJson::parse(const QString &text)
{
    return Reader(text).document();
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class HtmlElement;

// The small CSS selector language the page readers use: type selectors, "*", class
// tokens, "#id", attribute tests ([a="v"], [a^="v"], [a*="v"]), compounds of those,
// descendant and child combinators, and comma-separated lists. Anything else is
// refused with SelectorError when the text is parsed.
class HtmlSelector
{
public:
    explicit HtmlSelector(const QString &text);
    // The same, compiled once per thread: the readers ask for the same few selectors
    // on every row of a page.
    static HtmlSelector compiled(const QString &text);

    bool matches(const HtmlElement &element) const;

private:
    struct Attribute
    {
        enum class Op { exists, equals, prefix, contains } op = Op::exists;
        QByteArray name;
        QByteArray value;
    };
    struct Compound
    {
        QByteArray tag; // empty: any
        QList<QByteArray> classes;
        QByteArray id;
        QList<Attribute> attributes;
        bool child = false; // joined to the compound before it by ">" rather than a blank
    };
    using Complex = QList<Compound>;

    static bool matchesCompound(const Compound &compound, const HtmlElement &element);
    static bool matchesComplex(const Complex &complex, int index, const HtmlElement &element);

    QList<Complex> _alternatives;
};

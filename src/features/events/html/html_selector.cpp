/*
 * Parses a selector text into lists of compounds and tests elements against them. The constructor
 * reads the text once from left to right and throws on whatever it cannot read, so a finished
 * selector holds only tests the matcher knows. Matching runs the other way: it starts with the
 * last compound on the element itself, then climbs through the parents for the compounds before
 * it. Tag and attribute names are lowered while parsing, while ids, classes and values keep their
 * case, and all later comparisons are exact.
 */
#include "features/events/html/html_selector.h"

#include "features/events/html/html_document.h"

#include <QHash>

#include <cstring>

namespace {

// Letters and digits count in any script, and a name may begin with a digit. There is no backslash
// escape, so a name ends at the first other character.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

// Being noreturn, it lets the parser carry on after a failed check without a return. Both
// arguments go into one arg() call, so a "%2" inside the selector text is not taken for a
// placeholder.
[[noreturn]] void refuse(const QString &text, const char *why)
{
    throw SelectorError(QStringLiteral("Unsupported selector \"%1\": %2").arg(text, QLatin1String(why)).toStdString());
}

} // namespace

HtmlSelector::HtmlSelector(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipSpace = [&] {
        bool any = false;
        while (i < n && text.at(i).isSpace()) {
            ++i;
            any = true;
        }
        // Tells whether a blank was passed, since between two compounds the blank itself is the
        // descendant combinator.
        return any;
    };
    const auto readName = [&] {
        const qsizetype start = i;
        while (i < n && isNameChar(text.at(i)))
            ++i;
        if (i == start)
            refuse(text, "a name was expected");
        return text.mid(start, i - start);
    };

    // The compounds of one comma-separated alternative, in text order. For "ul > li a" it ends as
    // ul, li with child set, then a.
    Complex current;
    bool pendingChild = false;
    skipSpace();
    while (true) {
        Compound compound;
        compound.child = pendingChild;
        pendingChild = false;
        // Set once the compound has at least one part. It catches a missing compound, as in "a,",
        // "a >" or a text of blanks only.
        bool any = false;
        if (i < n && text.at(i) == QLatin1Char('*')) {
            ++i;
            any = true;
        } else if (i < n && isNameChar(text.at(i))) {
            compound.tag = readName().toLower().toUtf8();
            any = true;
        }
        while (i < n) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('.')) {
                ++i;
                compound.classes.append(readName().toUtf8());
            } else if (c == QLatin1Char('#')) {
                ++i;
                compound.id = readName().toUtf8();
            } else if (c == QLatin1Char('[')) {
                ++i;
                skipSpace();
                Attribute attribute;
                attribute.name = readName().toLower().toUtf8();
                skipSpace();
                if (i < n && text.at(i) == QLatin1Char(']')) {
                    ++i;
                    compound.attributes.append(attribute);
                    // The continue skips the assignment at the foot of the loop, so a bare
                    // "[href]" has to count as a part here.
                    any = true;
                    continue;
                }
                if (i < n && text.at(i) == QLatin1Char('=')) {
                    attribute.op = Attribute::Op::equals;
                    ++i;
                } else if (i + 1 < n && text.at(i + 1) == QLatin1Char('=')
                           && (text.at(i) == QLatin1Char('^') || text.at(i) == QLatin1Char('*'))) {
                    attribute.op = text.at(i) == QLatin1Char('^') ? Attribute::Op::prefix : Attribute::Op::contains;
                    i += 2;
                } else {
                    refuse(text, "unknown attribute test");
                }
                skipSpace();
                if (i < n && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
                    const QChar quote = text.at(i++);
                    const qsizetype end = text.indexOf(quote, i);
                    if (end < 0)
                        refuse(text, "unclosed quote");
                    // Quoted text is taken as it stands up to the next quote of the same kind, so
                    // it may hold blanks and "]" but not that quote itself.
                    attribute.value = text.mid(i, end - i).toUtf8();
                    i = end + 1;
                } else {
                    // Without quotes only name characters are read: [rel=next] parses, while
                    // [href=/a] is refused at the slash.
                    attribute.value = readName().toUtf8();
                }
                skipSpace();
                if (i >= n || text.at(i) != QLatin1Char(']'))
                    refuse(text, "\"]\" expected");
                ++i;
                compound.attributes.append(attribute);
            } else {
                break;
            }
            any = true;
        }
        if (!any)
            refuse(text, "a selector was expected");
        current.append(compound);

        // Remembered because "a b" and "a > b" both have a blank here, and only the next character
        // tells them apart.
        const bool space = skipSpace();
        if (i >= n) {
            _alternatives.append(current);
            break;
        }
        const QChar c = text.at(i);
        if (c == QLatin1Char(',')) {
            ++i;
            skipSpace();
            _alternatives.append(current);
            current.clear();
            continue;
        }
        if (c == QLatin1Char('>')) {
            ++i;
            skipSpace();
            pendingChild = true;
            continue;
        }
        // With no blank, something unreadable follows the compound directly, as in "a:hover".
        // After a blank the loop goes on to a descendant, and for "a + b" the next round refuses
        // the "+".
        if (!space)
            refuse(text, "unsupported syntax");
    }
}

HtmlSelector HtmlSelector::compiled(const QString &text)
{
    thread_local QHash<QString, HtmlSelector> cache;
    if (const auto it = cache.constFind(text); it != cache.constEnd())
        return *it;
    // A refused text throws here, before the insert, so it is parsed and refused again at each
    // call.
    HtmlSelector selector(text);
    // The texts are the readers' own, a few dozen; the bound only guards against a caller that builds them.
    if (cache.size() >= 256)
        cache.clear();
    cache.insert(text, selector);
    return selector;
}

// Alternatives are tried in text order and the first match settles it. Each starts at its last
// compound, the one that describes the element itself.
bool HtmlSelector::matches(const HtmlElement &element) const
{
    for (const Complex &complex : _alternatives) {
        if (matchesComplex(complex, int(complex.size()) - 1, element))
            return true;
    }
    return false;
}

namespace {

bool isHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Compares whole blank-separated tokens, not substrings: "btn" is passed over in "btn-lg" because
// the lengths 6 and 3 differ, but found in "btn-lg btn".
bool hasClassToken(const char *list, const QByteArray &token)
{
    const qsizetype n = qsizetype(qstrlen(list));
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isHtmlSpace(list[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !isHtmlSpace(list[i]))
            ++i;
        if (i - start == token.size() && std::memcmp(list + start, token.constData(), size_t(token.size())) == 0)
            return true;
    }
    return false;
}

} // namespace

// Every part present must hold, and an empty tag or id means no such test. A missing attribute
// comes as a null pointer and has to be ruled out before any comparison.
bool HtmlSelector::matchesCompound(const Compound &compound, const HtmlElement &element)
{
    if (!compound.tag.isEmpty() && qstrcmp(element.rawTag(), compound.tag.constData()) != 0)
        return false;
    if (!compound.id.isEmpty()) {
        const char *id = element.rawAttr("id");
        if (!id || compound.id != id)
            return false;
    }
    if (!compound.classes.isEmpty()) {
        const char *list = element.rawAttr("class");
        if (!list)
            return false;
        for (const QByteArray &wanted : compound.classes) {
            if (!hasClassToken(list, wanted))
                return false;
        }
    }
    for (const Attribute &attribute : compound.attributes) {
        const char *raw = element.rawAttr(attribute.name.constData());
        if (!raw)
            return false;
        const QByteArrayView value(raw);
        switch (attribute.op) {
        case Attribute::Op::exists:
            break;
        case Attribute::Op::equals:
            if (value != attribute.value)
                return false;
            break;
        case Attribute::Op::prefix:
            // An empty value would be a prefix of any text, so it is made to match nothing; the
            // same goes for the contains test below.
            if (attribute.value.isEmpty() || !value.startsWith(attribute.value))
                return false;
            break;
        case Attribute::Op::contains:
            if (attribute.value.isEmpty() || !value.contains(attribute.value))
                return false;
            break;
        }
    }
    return true;
}

// Matches the compounds from 0 to index, with the one at index on this element. The index drops by
// one with each level of recursion, so the depth is bounded by the selector and not by the page.
bool HtmlSelector::matchesComplex(const Complex &complex, int index, const HtmlElement &element)
{
    if (!matchesCompound(complex.at(index), element))
        return false;
    if (index == 0)
        return true;
    const bool child = complex.at(index).child;
    // A descendant step tries every ancestor, not just the nearest fit. For "ul > li a", an inner
    // li whose parent is an ol fails, and the climb goes on to an outer li directly under a ul.
    for (HtmlElement up = element.parent(); up; up = up.parent()) {
        if (matchesComplex(complex, index - 1, up))
            return true;
        // With ">" only the direct parent may match, so the climb ends after one try.
        if (child)
            return false;
    }
    return false;
}

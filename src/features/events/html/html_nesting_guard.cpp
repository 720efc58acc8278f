#include "features/events/html/html_nesting_guard.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The file's helpers live in their own namespace: the folder is compiled in one unit.
namespace nesting_guard {
namespace {

// What the tree builder does with an HTML element of a name, as far as depth goes.
enum TagFlag : std::uint32_t {
    opensNoLevel = 1u << 0,   // void, or left uncounted (option, and the table's rows and sections)
    rawText = 1u << 1,        // its content is text up to its own end tag
    formatting = 1u << 2,     // misnesting is repaired; reopened after its block closes
    special = 1u << 3,        // an end tag of another name does not close across it
    scopeBoundary = 1u << 4,  // an end tag does not look below it
    marker = 1u << 5,         // formatting opened inside it is not reopened outside
    breaksOut = 1u << 6,      // closes open SVG or MathML content
    cell = 1u << 8,           // td, th, caption
    tableSection = 1u << 9,   // tr, tbody, thead, tfoot, colgroup, col
    rubyPart = 1u << 10,        // rb, rp, rt, rtc: counted as levels, whether or not a ruby closes them
    htmlIntegration = 1u << 11, // SVG or MathML element whose start tags are read as HTML
    textIntegration = 1u << 12,
    endsFramesetChance = 1u << 13, // once it is open, a frameset no longer replaces the body
    closesInScope = 1u << 14,      // its end tag closes it and all above it when no boundary is between
    heading = 1u << 15,            // the end tag of any heading closes the nearest heading
    closesParagraph = 1u << 16,    // its start tag closes an open p first
    reopensFormatting = 1u << 18,  // a special element whose start tag reopens closed formatting first
};

std::uint32_t htmlTagFlags(std::string_view name)
{
    static const std::unordered_map<std::string_view, std::uint32_t> table = [] {
        std::unordered_map<std::string_view, std::uint32_t> flags;
        const auto add = [&flags](std::initializer_list<std::string_view> names, std::uint32_t flag) {
            for (std::string_view name : names)
                flags[name] |= flag;
        };
        add({"area", "base", "br", "col", "embed", "hr", "img", "image", "input", "link", "meta", "param", "source",
             "track", "wbr", "keygen", "basefont", "bgsound", "frame", "option", "tr", "tbody",
             "thead", "tfoot", "colgroup", "html", "head", "body"},
            opensNoLevel);
        add({"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext"}, rawText);
        add({"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"}, formatting);
        add({"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body", "br",
             "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl", "dt", "embed",
             "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6",
             "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "isindex", "keygen", "li", "link",
             "listing", "main", "marquee", "menu", "menuitem", "meta", "nav", "noembed", "noframes", "noscript", "object",
             "ol", "p", "param", "plaintext", "pre", "script", "search", "section", "select", "source", "style", "summary",
             "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr", "track", "ul", "wbr",
             "xmp"},
            special);
        add({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"}, scopeBoundary);
        add({"applet", "marquee", "object", "template", "td", "th", "caption"}, marker);
        add({"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed", "h1", "h2",
             "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr", "ol", "p", "pre",
             "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt", "u", "ul", "var"},
            breaksOut);
        add({"address", "article", "aside", "blockquote", "button", "center", "details", "dialog", "dir", "div", "dl",
             "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "listing", "main", "menu", "nav", "ol", "pre",
             "search", "section", "summary", "ul", "applet", "marquee", "object", "template"},
            closesInScope);
        add({"h1", "h2", "h3", "h4", "h5", "h6"}, heading);
        add({"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl", "fieldset",
             "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p", "search", "section",
             "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form", "li", "dd", "dt", "plaintext",
             "hr", "xmp"},
            closesParagraph);
        add({"applet", "marquee", "object", "button", "select", "xmp", "noscript", "area", "br", "embed", "img", "keygen",
             "wbr", "input"},
            reopensFormatting);
        add({"td", "th", "caption"}, cell);
        add({"rb", "rp", "rt", "rtc"}, rubyPart);
        add({"tr", "tbody", "thead", "tfoot", "colgroup", "col"}, tableSection);
        add({"pre", "listing", "li", "dd", "dt", "button", "applet", "marquee", "object", "table", "area", "br", "embed",
             "img", "image", "keygen", "wbr", "input", "hr", "textarea", "xmp", "iframe", "select", "body", "template"},
            endsFramesetChance);
        return flags;
    }();
    const auto found = table.find(name);
    return found == table.end() ? 0 : found->second;
}

bool isSpaceChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowered(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool sameNameIgnoringCase(QByteArrayView text, std::string_view lowerName)
{
    if (text.size() != qsizetype(lowerName.size()))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (lowered(text[i]) != lowerName[size_t(i)])
            return false;
    }
    return true;
}

// One tag as the tokenizer reads it: a '>' inside a quoted attribute value does not
// end it, and "/>" marks it self-closing.
struct TagToken
{
    std::string name; // lower-case
    std::vector<std::pair<QByteArrayView, QByteArrayView>> attributes;
    qsizetype end = 0; // just past its '>', or the end of the page
    bool selfClosing = false;
    bool complete = false; // false when the page ends inside it

    bool hasAttribute(std::string_view lowerName) const
    {
        for (const auto &attribute : attributes) {
            if (sameNameIgnoringCase(attribute.first, lowerName))
                return true;
        }
        return false;
    }
    QByteArrayView attribute(std::string_view lowerName) const
    {
        for (const auto &attribute : attributes) {
            if (sameNameIgnoringCase(attribute.first, lowerName))
                return attribute.second;
        }
        return {};
    }
    // The name and attributes: formatting elements alike in these count as the same.
    std::string likeness() const
    {
        std::string key = name;
        for (const auto &[attributeName, value] : attributes) {
            key += '\0';
            for (char c : attributeName)
                key += lowered(c);
            key += '=';
            key.append(value.data(), size_t(value.size()));
        }
        return key;
    }
};

// Reads the tag whose name starts at `from` (just past "<" or "</").
void readTag(const char *data, qsizetype n, qsizetype from, TagToken &tag)
{
    tag.attributes.clear();
    tag.selfClosing = false;
    tag.complete = false;
    qsizetype i = from;
    while (i < n && !isSpaceChar(data[i]) && data[i] != '/' && data[i] != '>')
        ++i;
    tag.name.resize(size_t(i - from));
    for (qsizetype k = from; k < i; ++k)
        tag.name[size_t(k - from)] = lowered(data[k]);
    while (i < n) {
        const char c = data[i];
        if (isSpaceChar(c)) {
            ++i;
            continue;
        }
        if (c == '>') {
            tag.end = i + 1;
            tag.complete = true;
            return;
        }
        if (c == '/') {
            if (i + 1 < n && data[i + 1] == '>') {
                tag.selfClosing = true;
                tag.end = i + 2;
                tag.complete = true;
                return;
            }
            ++i;
            continue;
        }
        // An attribute name; a leading '=' belongs to it.
        const qsizetype nameStart = i++;
        while (i < n && !isSpaceChar(data[i]) && data[i] != '/' && data[i] != '>' && data[i] != '=')
            ++i;
        const QByteArrayView attributeName(data + nameStart, i - nameStart);
        while (i < n && isSpaceChar(data[i]))
            ++i;
        QByteArrayView value;
        if (i < n && data[i] == '=') {
            ++i;
            while (i < n && isSpaceChar(data[i]))
                ++i;
            if (i < n && (data[i] == '"' || data[i] == '\'')) {
                const char *close = static_cast<const char *>(std::memchr(data + i + 1, data[i], size_t(n - i - 1)));
                if (!close)
                    break;
                value = QByteArrayView(data + i + 1, close - (data + i + 1));
                i = close - data + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !isSpaceChar(data[i]) && data[i] != '>')
                    ++i;
                value = QByteArrayView(data + valueStart, i - valueStart);
            }
        }
        tag.attributes.emplace_back(attributeName, value);
    }
    tag.end = n;
}

// Whether text holds anything but white space (and NUL, which the parser drops).
bool hasContent(const char *from, const char *to)
{
    for (const char *p = from; p < to; ++p) {
        if (!isSpaceChar(*p) && *p != '\0')
            return true;
    }
    return false;
}

// Whether text holds anything the parser keeps (it drops NUL).
bool hasText(const char *from, const char *to)
{
    for (const char *p = from; p < to; ++p) {
        if (*p != '\0')
            return true;
    }
    return false;
}

qsizetype pastNext(const char *data, qsizetype n, qsizetype from, char c)
{
    if (from >= n)
        return n;
    const char *found = static_cast<const char *>(std::memchr(data + from, c, size_t(n - from)));
    return found ? found - data + 1 : n;
}

bool startsWith(const char *data, qsizetype n, qsizetype at, std::string_view prefix)
{
    return n - at >= qsizetype(prefix.size()) && std::memcmp(data + at, prefix.data(), prefix.size()) == 0;
}

// The end of the comment that opens at `at` ("<!--"): "-->", "--!>", or at once for
// "<!-->" and "<!--->".
qsizetype commentEnd(const char *data, qsizetype n, qsizetype at)
{
    qsizetype i = at + 4;
    if (i < n && data[i] == '>')
        return i + 1;
    if (startsWith(data, n, i, "->"))
        return i + 2;
    while (i < n) {
        const char *dash = static_cast<const char *>(std::memchr(data + i, '-', size_t(n - i)));
        if (!dash)
            return n;
        i = dash - data;
        if (startsWith(data, n, i, "-->"))
            return i + 3;
        if (startsWith(data, n, i, "--!>"))
            return i + 4;
        ++i;
    }
    return n;
}

// Whether "</name" followed by a space, '/' or '>' starts at `at`: the one end tag
// that ends raw text.
bool isEndTagOf(const char *data, qsizetype n, qsizetype at, std::string_view name)
{
    const qsizetype after = at + 2 + qsizetype(name.size());
    if (after >= n || data[at + 1] != '/')
        return false;
    if (!sameNameIgnoringCase(QByteArrayView(data + at + 2, qsizetype(name.size())), name))
        return false;
    return isSpaceChar(data[after]) || data[after] == '/' || data[after] == '>';
}

qsizetype rawTextEnd(const char *data, qsizetype n, qsizetype from, std::string_view name)
{
    for (qsizetype i = from; i < n; ++i) {
        const char *lt = static_cast<const char *>(std::memchr(data + i, '<', size_t(n - i)));
        if (!lt)
            return n;
        i = lt - data;
        if (isEndTagOf(data, n, i, name))
            return i;
    }
    return n;
}

// Script text also ends at "</script", except inside "<!--" ... "<script>" ... "-->",
// where a script end tag does not count.
qsizetype scriptEnd(const char *data, qsizetype n, qsizetype from)
{
    enum class State { plain, escaped, doubleEscaped } state = State::plain;
    for (qsizetype i = from; i < n; ++i) {
        if (data[i] == '<') {
            if (state != State::doubleEscaped && isEndTagOf(data, n, i, "script"))
                return i;
            if (state == State::plain && startsWith(data, n, i, "<!--")) {
                state = State::escaped;
                ++i; // the dashes may close it again at once ("<!-->")
            } else if (state == State::escaped) {
                const qsizetype after = i + 7;
                if (after < n && sameNameIgnoringCase(QByteArrayView(data + i + 1, 6), "script")
                    && (isSpaceChar(data[after]) || data[after] == '/' || data[after] == '>'))
                    state = State::doubleEscaped;
            } else if (state == State::doubleEscaped && isEndTagOf(data, n, i, "script")) {
                state = State::escaped;
            }
        } else if (data[i] == '-' && state != State::plain && startsWith(data, n, i, "-->")) {
            state = State::plain;
            i += 2;
        }
    }
    return n;
}

enum class Space : std::uint8_t { html, svg, math };

struct OpenElement
{
    OpenElement(std::string elementName, std::uint32_t elementFlags, Space elementSpace = Space::html)
        : name(std::move(elementName))
        , flags(elementFlags)
        , space(elementSpace)
    {
    }

    std::string name;
    std::string likeness; // formatting elements: name and attributes
    std::uint32_t flags = 0;
    Space space = Space::html;
    bool active = false; // in the tree builder's list of formatting elements to reopen
    std::uint64_t order = 0; // its place in that list
    int level = 0;           // markers open when it was listed
};

// The tree builder's stack of open elements, followed closely enough to know its
// size: where the rules are not followed exactly, the stack kept here is the larger.
class OpenElementStack
{
public:
    enum class Text { markup, raw, script, plain };

    int depth() const { return int(_open.size()); }
    bool inForeignContent() const { return !_open.empty() && _open.back().space != Space::html; }
    // Whether text between tags matters: it ends the chance of a frameset, and it
    // reopens closed formatting.
    bool wantsText() const { return (_framesetOk && !_framesetMode) || !_closedFormatting.empty(); }
    void text(bool blank)
    {
        if (!blank)
            _framesetOk = false;
        if (!_framesetMode && !inForeignContentForText())
            reopenFormatting();
    }

    // Whether the start tag would add an element, asked before applying it.
    bool wouldOpen(const TagToken &tag) const
    {
        if (foreignRulesFor(tag)) {
            if (breaksOutOfForeign(tag))
                return !(htmlTagFlags(tag.name) & (opensNoLevel | rawText));
            return !tag.selfClosing;
        }
        const std::uint32_t flags = htmlTagFlags(tag.name);
        if (_framesetMode)
            return tag.name == "frameset" && framesetIsCurrent();
        if (selectIsCurrent())
            return tag.name == "template" || tag.name == "table" || (flags & cell);
        if (tag.name == "svg" || tag.name == "math")
            return !tag.selfClosing;
        return !(flags & (opensNoLevel | rawText));
    }

    // Applies a start tag; says how the text after it is read.
    Text start(const TagToken &tag)
    {
        if (!foreignRulesFor(tag))
            return startHtml(tag);
        if (breaksOutOfForeign(tag)) {
            while (!_open.empty() && _open.back().space != Space::html
                   && !(_open.back().flags & (htmlIntegration | textIntegration)))
                popThrough(_open.size() - 1);
            return start(tag);
        }
        if (!tag.selfClosing)
            push(foreignElement(tag, _open.back().space));
        return Text::markup;
    }

    // Applies an end tag; false when it closes nothing.
    bool end(const std::string &name)
    {
        if (_closedNothing.count(name))
            return false;
        const std::uint64_t before = _changes;
        const bool closed = endTag(name);
        if (!closed && _changes == before && _closedNothing.size() < 256)
            _closedNothing.insert(name);
        return closed;
    }

private:
    static constexpr qsizetype none = -1;

    bool isHtml(qsizetype at, std::string_view name) const
    {
        return _open[size_t(at)].space == Space::html && _open[size_t(at)].name == name;
    }
    bool selectIsCurrent() const { return !_open.empty() && isHtml(qsizetype(_open.size()) - 1, "select"); }

    bool inForeignContentForText() const
    {
        return inForeignContent() && !(_open.back().flags & (htmlIntegration | textIntegration));
    }

    // Whether the start tag has closed formatting reopened before it.
    static bool reopensBefore(const std::string &name, std::uint32_t flags)
    {
        return (flags & reopensFormatting) || !(flags & special) || name == "svg" || name == "math";
    }

    bool foreignRulesFor(const TagToken &tag) const
    {
        if (_open.empty() || _open.back().space == Space::html)
            return false;
        const OpenElement &current = _open.back();
        if (current.flags & htmlIntegration)
            return false;
        if ((current.flags & textIntegration) && tag.name != "mglyph" && tag.name != "malignmark")
            return false;
        return !(current.space == Space::math && current.name == "annotation-xml" && tag.name == "svg");
    }

    static bool breaksOutOfForeign(const TagToken &tag)
    {
        if (tag.name == "font")
            return tag.hasAttribute("color") || tag.hasAttribute("face") || tag.hasAttribute("size");
        return htmlTagFlags(tag.name) & breaksOut;
    }

    static OpenElement foreignElement(const TagToken &tag, Space space)
    {
        OpenElement element(tag.name, 0, space);
        if (space == Space::svg && (tag.name == "foreignobject" || tag.name == "desc" || tag.name == "title"))
            element.flags = special | scopeBoundary | htmlIntegration;
        if (space == Space::math) {
            if (tag.name == "mi" || tag.name == "mo" || tag.name == "mn" || tag.name == "ms" || tag.name == "mtext")
                element.flags = special | scopeBoundary | textIntegration;
            if (tag.name == "annotation-xml") {
                const QByteArrayView encoding = tag.attribute("encoding");
                const bool html = sameNameIgnoringCase(encoding, "text/html")
                                  || sameNameIgnoringCase(encoding, "application/xhtml+xml");
                element.flags = special | scopeBoundary | (html ? htmlIntegration : 0u);
            }
        }
        return element;
    }

    Text startHtml(const TagToken &tag)
    {
        const std::uint32_t flags = htmlTagFlags(tag.name);
        if (_framesetMode || tag.name == "frameset")
            return startFrameset(tag);
        if ((flags & endsFramesetChance) && !(tag.name == "input" && isHidden(tag)))
            _framesetOk = false;
        if (selectIsCurrent())
            return startInSelect(tag, flags);
        if (tag.name == "svg" || tag.name == "math") {
            reopenFormatting();
            if (!tag.selfClosing)
                push(OpenElement(tag.name, 0, tag.name == "svg" ? Space::svg : Space::math));
            return Text::markup;
        }
        if (tag.name == "li" || tag.name == "dd" || tag.name == "dt") {
            closeListItem(tag.name);
            closeParagraph();
            push(OpenElement(tag.name, flags));
            return Text::markup;
        }
        if (flags & closesParagraph)
            closeParagraph();
        if (tag.name == "p") {
            push(OpenElement(tag.name, flags));
            return Text::markup;
        }
        if (flags & rawText) {
            if (tag.name == "xmp")
                reopenFormatting();
            return tag.name == "plaintext" ? Text::plain : tag.name == "script" ? Text::script : Text::raw;
        }
        if (flags & (cell | tableSection)) {
            startTablePart(tag.name, flags);
            return Text::markup;
        }
        if (tag.name == "table") {
            const qsizetype at = nearestTablePart();
            if (at != none && isHtml(at, "table"))
                popThrough(at);
            push(OpenElement(tag.name, flags));
            return Text::markup;
        }
        if (flags & opensNoLevel) {
            if (reopensBefore(tag.name, flags))
                reopenFormatting();
            return Text::markup;
        }
        if (flags & rubyPart)
            closeImpliedInRuby(tag.name == "rt" || tag.name == "rp");
        if (tag.name == "a")
            closeActiveAnchor();
        else if (tag.name == "nobr" && inScope("nobr") != none)
            adopt("nobr");
        else if (tag.name == "button") {
            if (const qsizetype at = inScope("button"); at != none)
                popThrough(at);
        }
        if (reopensBefore(tag.name, flags))
            reopenFormatting();
        if (flags & formatting) {
            std::string likeness = tag.likeness();
            keepAtMostTwoAlike(likeness);
            OpenElement element(tag.name, flags);
            element.likeness = std::move(likeness);
            element.active = true;
            element.order = ++_listed;
            element.level = _markers;
            push(std::move(element));
        } else {
            push(OpenElement(tag.name, flags));
        }
        return Text::markup;
    }

    static bool isHidden(const TagToken &tag) { return sameNameIgnoringCase(tag.attribute("type"), "hidden"); }

    bool framesetIsCurrent() const { return !_open.empty() && isHtml(qsizetype(_open.size()) - 1, "frameset"); }

    // A frameset read before any content replaces the body; from then on only framesets nest.
    Text startFrameset(const TagToken &tag)
    {
        if (!_framesetMode) {
            if (!_framesetOk)
                return Text::markup;
            _open.clear();
            _live.clear();
            _markers = 0;
            _closedFormatting.clear();
            _framesetMode = true;
            push(OpenElement(tag.name, special));
            return Text::markup;
        }
        if (tag.name == "noframes")
            return Text::raw;
        if (tag.name == "frameset" && framesetIsCurrent())
            push(OpenElement(tag.name, special));
        return Text::markup;
    }

    // Inside a select, most tags are dropped; a few close the select first.
    Text startInSelect(const TagToken &tag, std::uint32_t flags)
    {
        const qsizetype select = qsizetype(_open.size()) - 1;
        if (tag.name == "select") {
            popThrough(select);
            return Text::markup;
        }
        if (tag.name == "input" || tag.name == "keygen" || tag.name == "textarea"
            || ((tag.name == "table" || (flags & (cell | tableSection))) && selectInTable())) {
            popThrough(select);
            return start(tag);
        }
        if (tag.name == "script")
            return Text::script;
        if (tag.name == "template")
            push(OpenElement(tag.name, flags));
        return Text::markup;
    }

    bool selectInTable() const
    {
        for (qsizetype i = qsizetype(_open.size()) - 2; i >= 0; --i) {
            if (isHtml(i, "template"))
                return false;
            if (isHtml(i, "table"))
                return true;
        }
        return false;
    }

    bool endTag(const std::string &name)
    {
        if (_framesetMode) {
            if (name != "frameset" || !framesetIsCurrent())
                return false;
            popThrough(qsizetype(_open.size()) - 1);
            return true;
        }
        if (inForeignContent()) {
            for (qsizetype i = qsizetype(_open.size()) - 1; i >= 0 && _open[size_t(i)].space != Space::html; --i) {
                if (_open[size_t(i)].name == name) {
                    popThrough(i);
                    return true;
                }
            }
        }
        const std::uint32_t flags = htmlTagFlags(name);
        if (selectIsCurrent()) {
            const qsizetype select = qsizetype(_open.size()) - 1;
            if (name == "select") {
                popThrough(select);
                return true;
            }
            if (selectInTable() && tableEndCloses(name, select)) {
                popThrough(select);
                return endTag(name);
            }
            if (name != "template")
                return false;
        }
        if (flags & formatting)
            return adopt(name);
        if (name == "table") {
            // Closes the table and whatever is open in it, its cells included.
            for (qsizetype i = qsizetype(_open.size()) - 1; i >= 0 && !isHtml(i, "template"); --i) {
                if (isHtml(i, "table")) {
                    popThrough(i);
                    return true;
                }
            }
            return false;
        }
        if (flags & cell) {
            const qsizetype at = nearestTablePart();
            if (at == none || !isHtml(at, name))
                return false;
            popThrough(at);
            return true;
        }
        if (flags & tableSection) {
            // Closes an open cell; what else it closes is not followed.
            const qsizetype at = nearestTablePart();
            if (name == "col" || name == "colgroup" || at == none || !(isHtml(at, "td") || isHtml(at, "th")))
                return false;
            popThrough(at);
            return true;
        }
        if (name == "p" || name == "li" || name == "dd" || name == "dt") {
            const std::string_view extraBoundary = name == "p" ? "button" : name == "li" ? "ol" : "";
            const qsizetype at = inScopeWhere([&name](const OpenElement &element) { return element.name == name; },
                                              extraBoundary, name == "li" ? "ul" : "");
            if (at == none)
                return false;
            popThrough(at);
            return true;
        }
        if (flags & (opensNoLevel | rawText))
            return false;
        if (!_live.count(name))
            return false;
        if (flags & closesInScope) {
            const qsizetype at = inScope(name);
            if (at == none)
                return false;
            popThrough(at);
            return true;
        }
        if (flags & heading) {
            const qsizetype at = inScopeWhere([](const OpenElement &element) { return bool(element.flags & heading); });
            if (at == none)
                return false;
            popThrough(at);
            return true;
        }
        if (name == "form") {
            // Only the form itself leaves the stack.
            const qsizetype at = inScope(name);
            if (at == none)
                return false;
            removeAt(at);
            return true;
        }
        return closeUnlessBlocked(name);
    }

    // An end tag with no rule of its own closes the nearest element of its name unless
    // a special element is open above that.
    bool closeUnlessBlocked(const std::string &name)
    {
        for (qsizetype i = qsizetype(_open.size()) - 1; i >= 0; --i) {
            if (isHtml(i, name)) {
                popThrough(i);
                return true;
            }
            if (_open[size_t(i)].flags & special)
                return false;
        }
        return false;
    }

    // Whether an end tag of a table part would close the select inside the table.
    bool tableEndCloses(const std::string &name, qsizetype select) const
    {
        const std::uint32_t flags = htmlTagFlags(name);
        if (name != "table" && !(flags & (cell | tableSection)))
            return false;
        for (qsizetype i = select - 1; i >= 0; --i) {
            const bool isCell = isHtml(i, "td") || isHtml(i, "th");
            if (name == "table" ? isHtml(i, "table") : (flags & cell) ? isHtml(i, name) : isCell)
                return true;
            if (isHtml(i, "table") || isHtml(i, "template"))
                return false;
        }
        return false;
    }

    // The nearest open cell, caption, table or template, looking down from the top.
    qsizetype nearestTablePart() const
    {
        for (qsizetype i = qsizetype(_open.size()) - 1; i >= 0; --i) {
            const OpenElement &element = _open[size_t(i)];
            if (element.space == Space::html
                && ((element.flags & cell) || element.name == "table" || element.name == "template"))
                return i;
        }
        return none;
    }

    // A cell, a row or a section start closes the open cell and whatever is open in the table.
    void startTablePart(const std::string &name, std::uint32_t flags)
    {
        qsizetype at = nearestTablePart();
        if (at != none && (_open[size_t(at)].flags & cell)) {
            popThrough(at);
            at = nearestTablePart();
        }
        if (at == none || !isHtml(at, "table"))
            return;
        if (at + 1 < qsizetype(_open.size()))
            popFrom(at + 1);
        if (flags & cell)
            push(OpenElement(name, flags));
    }

    // An item closes the open item of its list (a dd or dt either of the two) unless a
    // block other than a div, address or p lies between.
    void closeListItem(const std::string &name)
    {
        const bool definition = name != "li";
        for (qsizetype i = qsizetype(_open.size()) - 1; i >= 0; --i) {
            const OpenElement &element = _open[size_t(i)];
            const bool item = element.space == Space::html
                              && (definition ? element.name == "dd" || element.name == "dt" : element.name == "li");
            if (item) {
                popThrough(i);
                return;
            }
            if ((element.flags & special) && !(element.space == Space::html
                                               && (element.name == "address" || element.name == "div" || element.name == "p")))
                return;
        }
    }

    void closeParagraph()
    {
        const qsizetype at = inScopeWhere([](const OpenElement &element) { return element.name == "p"; }, "button");
        if (at != none)
            popThrough(at);
    }

    // Inside a ruby, a ruby part first closes the items, paragraphs and option groups
    // open at the top (the ruby parts among them stay counted).
    void closeImpliedInRuby(bool keepRtc)
    {
        if (inScope("ruby") == none)
            return;
        for (qsizetype i = qsizetype(_open.size()) - 1; i >= 0; --i) {
            const OpenElement &element = _open[size_t(i)];
            const bool implied = element.space == Space::html
                                 && ((element.flags & rubyPart) || element.name == "p" || element.name == "li"
                                     || element.name == "dd" || element.name == "dt" || element.name == "optgroup")
                                 && !(keepRtc && element.name == "rtc");
            if (!implied)
                return;
            if (!(element.flags & rubyPart))
                removeAt(i);
        }
    }

    qsizetype inScope(std::string_view name) const
    {
        return inScopeWhere([name](const OpenElement &element) { return element.name == name; });
    }

    // The nearest HTML element that matches, unless a scope boundary comes first.
    // (Narrower scopes also stop at the HTML elements named `also`.)
    template<class Match>
    qsizetype inScopeWhere(Match match, std::string_view also = {}, std::string_view alsoToo = {}) const
    {
        for (qsizetype i = qsizetype(_open.size()) - 1; i >= 0; --i) {
            const OpenElement &element = _open[size_t(i)];
            if (element.space == Space::html && match(element))
                return i;
            if (element.flags & scopeBoundary)
                return none;
            if (element.space == Space::html && !also.empty() && (element.name == also || element.name == alsoToo))
                return none;
        }
        return none;
    }

    // A formatting element in the list: open, or closed and waiting to be reopened.
    struct Listed
    {
        qsizetype at = none;
        bool closed = false;
        explicit operator bool() const { return at != none; }
    };

    const OpenElement &listed(const Listed &entry) const
    {
        return entry.closed ? _closedFormatting[size_t(entry.at)] : _open[size_t(entry.at)];
    }

    // The list's entries after its last marker that match, oldest first.
    template<class Match>
    std::vector<Listed> listedWhere(Match match) const
    {
        std::vector<Listed> found;
        for (qsizetype i = 0; i < qsizetype(_open.size()); ++i) {
            const OpenElement &element = _open[size_t(i)];
            if (element.active && element.level == _markers && match(element))
                found.push_back({i, false});
        }
        for (qsizetype i = 0; i < qsizetype(_closedFormatting.size()); ++i) {
            if (_closedFormatting[size_t(i)].level == _markers && match(_closedFormatting[size_t(i)]))
                found.push_back({i, true});
        }
        std::sort(found.begin(), found.end(),
                  [this](const Listed &a, const Listed &b) { return listed(a).order < listed(b).order; });
        return found;
    }

    // The latest formatting element of the name in the list, after its last marker.
    Listed lastActive(std::string_view name) const
    {
        const std::vector<Listed> found = listedWhere([name](const OpenElement &element) { return element.name == name; });
        return found.empty() ? Listed() : found.back();
    }

    // A fourth formatting element alike to three listed ones drops the oldest from the list.
    void keepAtMostTwoAlike(const std::string &likeness)
    {
        const std::vector<Listed> alike =
            listedWhere([&likeness](const OpenElement &element) { return element.likeness == likeness; });
        if (alike.size() < 3)
            return;
        if (alike.front().closed)
            _closedFormatting.erase(_closedFormatting.begin() + alike.front().at);
        else
            _open[size_t(alike.front().at)].active = false;
        changed();
    }

    // Closed formatting elements listed after the last marker and after the last open
    // one are opened again, in their order.
    void reopenFormatting()
    {
        if (_closedFormatting.empty())
            return;
        std::uint64_t after = 0;
        for (const OpenElement &element : _open) {
            if (element.active && element.level == _markers)
                after = std::max(after, element.order);
        }
        std::vector<OpenElement> reopened;
        for (qsizetype i = 0; i < qsizetype(_closedFormatting.size());) {
            OpenElement &element = _closedFormatting[size_t(i)];
            if (element.level == _markers && element.order > after) {
                reopened.push_back(std::move(element));
                _closedFormatting.erase(_closedFormatting.begin() + i);
            } else {
                ++i;
            }
        }
        for (OpenElement &element : reopened)
            push(std::move(element));
    }

    // The repair of a formatting end tag whose element has blocks open inside it: the
    // blocks stay open and the element is copied into them; without a block it closes.
    bool adopt(const std::string &name)
    {
        for (int round = 0; round < 8; ++round) {
            const Listed entry = lastActive(name);
            if (entry.closed) {
                // Closed already: it only leaves the list.
                _closedFormatting.erase(_closedFormatting.begin() + entry.at);
                changed();
                return true;
            }
            const qsizetype element = entry.at;
            if (element == none)
                return round > 0 || closeUnlessBlocked(name);
            for (qsizetype i = element + 1; i < qsizetype(_open.size()); ++i) {
                if (_open[size_t(i)].flags & scopeBoundary)
                    return round > 0;
            }
            qsizetype block = none;
            for (qsizetype i = element + 1; i < qsizetype(_open.size()) && block == none; ++i) {
                if (_open[size_t(i)].flags & special)
                    block = i;
            }
            if (block == none) {
                popThrough(element);
                return true;
            }
            OpenElement copy = std::move(_open[size_t(element)]);
            std::vector<OpenElement> kept;
            kept.reserve(_open.size());
            for (qsizetype i = 0; i < qsizetype(_open.size()); ++i) {
                OpenElement &open = _open[size_t(i)];
                if (i == element || (i > element && i < block && !open.active)) {
                    if (i != element)
                        forget(open);
                    continue;
                }
                kept.push_back(std::move(open));
                if (i == block)
                    kept.push_back(std::move(copy));
            }
            _open = std::move(kept);
            changed();
        }
        return true;
    }

    void closeActiveAnchor()
    {
        const Listed anchor = lastActive("a");
        if (!anchor)
            return;
        const std::uint64_t before = _changes;
        adopt("a");
        if (!anchor.closed && _changes == before)
            removeAt(anchor.at);
    }

    void push(OpenElement element)
    {
        ++_live[element.name];
        if (element.flags & marker)
            ++_markers;
        _open.push_back(std::move(element));
        changed();
    }

    // Pops the element at `at` and everything above it. Formatting elements among them
    // stay listed, to be reopened at the next content; those listed after a marker that
    // closes leave the list with it.
    void popThrough(qsizetype at) { pop(at, false); }
    // The same, the element at `at` kept listed too.
    void popFrom(qsizetype at) { pop(at, true); }

    void pop(qsizetype at, bool keepFirstListed)
    {
        for (qsizetype i = at; i < qsizetype(_open.size()); ++i) {
            OpenElement &element = _open[size_t(i)];
            forget(element);
            if (element.active && (i > at || keepFirstListed))
                _closedFormatting.push_back(std::move(element));
        }
        _open.erase(_open.begin() + at, _open.end());
        std::erase_if(_closedFormatting, [this](const OpenElement &element) { return element.level > _markers; });
        changed();
    }

    // Takes one element out of the stack, leaving those above it open.
    void removeAt(qsizetype at)
    {
        forget(_open[size_t(at)]);
        _open.erase(_open.begin() + at);
        changed();
    }

    void forget(const OpenElement &element)
    {
        if (element.flags & marker)
            --_markers;
        const auto live = _live.find(element.name);
        if (live != _live.end() && --live->second == 0)
            _live.erase(live);
    }

    void changed()
    {
        ++_changes;
        _closedNothing.clear();
    }

    std::vector<OpenElement> _open;
    std::unordered_map<std::string, int> _live; // open elements by name
    int _markers = 0; // open elements that are markers
    std::uint64_t _listed = 0;
    // Formatting elements closed by an enclosing end tag, still listed for reopening.
    std::vector<OpenElement> _closedFormatting;
    std::uint64_t _changes = 0;
    bool _framesetOk = true;
    bool _framesetMode = false;
    // End tags that closed nothing since the stack last changed: they would close nothing again.
    std::unordered_set<std::string> _closedNothing;
};

// The page copied with some stretches left out; no copy while nothing is.
class PageCutter
{
public:
    explicit PageCutter(const QByteArray &page) : _page(page) {}

    void leaveOut(qsizetype from, qsizetype to)
    {
        if (_out.isEmpty())
            _out.reserve(_page.size());
        _out.append(_page.constData() + _copiedUpTo, from - _copiedUpTo);
        // A '<' left before it must not join the text after it into a new tag.
        if (_out.endsWith('<'))
            _out.append(' ');
        _copiedUpTo = to;
        _cut = true;
    }
    QByteArray result()
    {
        if (!_cut)
            return _page;
        _out.append(_page.constData() + _copiedUpTo, _page.size() - _copiedUpTo);
        return std::move(_out);
    }

private:
    const QByteArray &_page;
    QByteArray _out;
    qsizetype _copiedUpTo = 0;
    bool _cut = false;
};

} // namespace
} // namespace nesting_guard

QByteArray limitHtmlNesting(const QByteArray &html, int maxDepth)
{
    using namespace nesting_guard;
    const char *data = html.constData();
    const qsizetype n = html.size();
    PageCutter cutter(html);
    OpenElementStack open;
    TagToken tag;
    // Start tags left out, by name: their end tags are left out with them.
    std::unordered_map<std::string, int> leftOut;
    // End tags that close nothing, kept as they are until this many: each costs the
    // parser a walk of its open elements.
    int strayEndTags = 10000;
    // Once a start tag had to be left out the page is broken or hostile: start tags
    // stay out until the depth has fallen well below the limit, so that the page
    // cannot keep the parser working at the limit.
    const int resumeDepth = maxDepth - maxDepth / 8;
    bool cutting = false;
    qsizetype i = 0;
    while (i < n) {
        const char *lt = static_cast<const char *>(std::memchr(data + i, '<', size_t(n - i)));
        const char *textEnd = lt ? lt : data + n;
        if (textEnd > data + i && open.wantsText() && hasText(data + i, textEnd))
            open.text(!hasContent(data + i, textEnd));
        if (!lt || lt - data + 1 >= n)
            break;
        i = lt - data;
        const char next = data[i + 1];
        if (next == '!') {
            if (startsWith(data, n, i, "<!--"))
                i = commentEnd(data, n, i);
            else if (open.inForeignContent() && startsWith(data, n, i, "<![CDATA[")) {
                const qsizetype end = QByteArrayView(data + i, n - i).indexOf("]]>");
                const qsizetype textEnd = end < 0 ? n : i + end;
                if (hasContent(data + i + 9, data + textEnd))
                    open.text(false);
                i = end < 0 ? n : textEnd + 3;
            } else
                i = pastNext(data, n, i + 2, '>');
            continue;
        }
        if (next == '?') {
            i = pastNext(data, n, i + 2, '>');
            continue;
        }
        if (next == '/') {
            if (i + 2 >= n)
                break;
            if (!isLetter(data[i + 2])) {
                // "</>" is dropped, "</" before anything else but a letter opens a comment.
                i = data[i + 2] == '>' ? i + 3 : pastNext(data, n, i + 2, '>');
                continue;
            }
            readTag(data, n, i + 2, tag);
            if (!tag.complete)
                break;
            const auto left = leftOut.find(tag.name);
            if (left != leftOut.end() && left->second > 0) {
                --left->second;
                cutter.leaveOut(i, tag.end);
            } else if (!open.end(tag.name) && !(htmlTagFlags(tag.name) & (opensNoLevel | rawText))) {
                if (strayEndTags > 0)
                    --strayEndTags;
                else
                    cutter.leaveOut(i, tag.end);
            }
            i = tag.end;
            continue;
        }
        if (!isLetter(next)) {
            open.text(false); // the '<' is text
            ++i;
            continue;
        }
        readTag(data, n, i + 1, tag);
        cutting = cutting && open.depth() >= resumeDepth;
        if ((cutting || open.depth() >= maxDepth) && open.wouldOpen(tag)) {
            cutting = true;
            ++leftOut[tag.name];
            cutter.leaveOut(i, tag.end);
            i = tag.end;
            continue;
        }
        switch (open.start(tag)) {
        case OpenElementStack::Text::markup:
            i = tag.end;
            break;
        case OpenElementStack::Text::raw:
            i = rawTextEnd(data, n, tag.end, tag.name);
            break;
        case OpenElementStack::Text::script:
            i = scriptEnd(data, n, tag.end);
            break;
        case OpenElementStack::Text::plain:
            i = n;
            break;
        }
    }
    return cutter.result();
}

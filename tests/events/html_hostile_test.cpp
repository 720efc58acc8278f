// Crafted pages read in bounded time and never crash: tags the parser nests count
// as levels, end tags that close nothing lower no level, and text and markup are
// written out without recursion. A fuzz pass of random tag soups from a fixed seed.

#include "features/events/html/html_document.h"
#include "features/events/html/html_nesting_guard.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

namespace {

// Under a sanitizer build everything runs many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kSlowdown = 20;
#else
constexpr qint64 kSlowdown = 1;
#endif

qint64 boundMs()
{
    return 1000 * kSlowdown;
}

// The processor time this thread has used: the bound holds on a busy machine too.
qint64 threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// `unit` repeated until the page is `bytes` long, after `head`.
QByteArray repeated(const QByteArray &head, const QByteArray &unit, qsizetype bytes)
{
    QByteArray page = head;
    page.reserve(bytes + unit.size());
    while (page.size() + unit.size() <= bytes)
        page += unit;
    return page;
}

// Parses the page and walks all of it, within the bound.
void readsWithinBound(const QByteArray &page, const char *what)
{
    const qint64 started = threadCpuMs();
    const HtmlDocument document = HtmlDocument::parse(page);
    const QString text = document.documentElement().text();
    const QString markup = document.documentElement().innerHtml();
    const auto divs = document.select(QStringLiteral("div, optgroup"));
    EXPECT_LT(threadCpuMs() - started, boundMs()) << what << " (" << page.size() << " bytes)";
    EXPECT_FALSE(markup.isEmpty()) << what;
    Q_UNUSED(text);
    Q_UNUSED(divs);
}

constexpr qsizetype kTenMiB = 10 * 1024 * 1024;

TEST(SyncHardeningHtml, HostilePagesReadWithinTheBound)
{
    // Tags the parser nests although they close themselves elsewhere.
    readsWithinBound(repeated("<p>", "<optgroup>", 7 * 1000 * 1000), "optgroup");
    for (const char *tag : {"rb", "rt", "rp"})
        readsWithinBound(repeated("<ruby>", "<" + QByteArray(tag) + ">", 4 * 1000 * 1000), tag);
    // End tags that close nothing must not lower the depth.
    readsWithinBound(repeated({}, "<div></span>", 60000 * 12), "div and stray end tags");
    readsWithinBound(repeated({}, "<div></span>", kTenMiB), "10 MiB of div and stray end tags");
    readsWithinBound(repeated({}, "<div>", kTenMiB), "10 MiB of nested div");
    // Long names that differ only after their first characters stay apart.
    readsWithinBound(repeated({}, "<x-element-with-a-long-name-a></x-element-with-a-long-name-b>", kTenMiB / 4),
                     "long custom names");
}

TEST(SyncHardeningHtml, ProperPagesKeepTheirStructure)
{
    // A stray end tag inside a list leaves the list and its items whole.
    const HtmlDocument document = HtmlDocument::parse(QByteArray(
        "<div id=a><ul><li>one</span><li>two</ul></div><select><optgroup label=x><option>o</optgroup></select>"
        "<ruby>k<rb>b</rb><rt>t</rt><rp>(</rp></ruby>"));
    EXPECT_EQ(document.select(QStringLiteral("#a li")).size(), 2);
    EXPECT_EQ(document.select(QStringLiteral("optgroup option")).size(), 1);
    EXPECT_EQ(document.selectFirst(QStringLiteral("ruby")).text(), QStringLiteral("kbt("));
    EXPECT_EQ(document.selectFirst(QStringLiteral("#a")).innerHtml(), QStringLiteral("<ul><li>one</li><li>two</li></ul>"));

    // Deep but allowed nesting is written out and read whole.
    QByteArray deep;
    for (int i = 0; i < HtmlDocument::maxDepth - 10; ++i)
        deep += "<div>";
    deep += "core";
    const HtmlDocument nested = HtmlDocument::parse(deep);
    EXPECT_EQ(nested.body().text(), QStringLiteral("core"));
    EXPECT_TRUE(nested.body().innerHtml().contains(QLatin1String("<div>core</div>")));
    EXPECT_EQ(nested.select(QStringLiteral("div")).size(), HtmlDocument::maxDepth - 10);
}

// Random soups of tags (nesting, self-closing, misnested, raw text, comments,
// broken attributes): every one parses, and its text and markup can be read.
// QUIVORA_HTML_FUZZ_SEED replays another seed.
TEST(SyncHardeningHtml, FuzzedTagSoupsParse)
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("QUIVORA_HTML_FUZZ_SEED").toUInt(&given);
    QRandomGenerator random(given ? seed : 20261215u);
    static const char *const tags[] = {"div", "span", "p", "b", "i", "a", "table", "tr", "td", "ul", "li",
                                       "optgroup", "option", "select", "ruby", "rb", "rt", "rp", "script",
                                       "style", "textarea", "title", "br", "img", "form", "template", "svg",
                                       "math", "frameset", "body", "html", "head", "plaintext", "xmp", "noscript"};
    static const char *const bits[] = {"<!--", "-->", "<![CDATA[", "]]>", "&amp;", "&#x1F600;", "&#0;", "<", ">",
                                       "/>", "\"", "'", "=", " x=", "\xC3\xA9", "\xFF", "\0", "\n", "text"};
    const qint64 started = threadCpuMs();
    for (int round = 0; round < 10000; ++round) {
        const quint32 soupSeed = random.generate();
        QRandomGenerator soup(soupSeed);
        QByteArray page;
        const int pieces = int(soup.bounded(1, 120));
        for (int i = 0; i < pieces; ++i) {
            const int kind = int(soup.bounded(5));
            const QByteArray tag = tags[soup.bounded(int(std::size(tags)))];
            if (kind == 0)
                page += "<" + tag + ">";
            else if (kind == 1)
                page += "</" + tag + ">";
            else if (kind == 2)
                page += "<" + tag + " class=\"c" + QByteArray::number(soup.bounded(9)) + "\"/>";
            else if (kind == 3)
                page += QByteArray(bits[soup.bounded(int(std::size(bits)))], -1);
            else
                page += QByteArray(int(soup.bounded(1, 6)), char(soup.bounded(32, 127)));
        }
        const HtmlDocument document = HtmlDocument::parse(page);
        const HtmlElement root = document.documentElement();
        ASSERT_TRUE(root) << "soup seed " << soupSeed << ": " << page.toStdString();
        root.text();
        root.innerHtml();
        for (const HtmlElement &element : document.select(QStringLiteral("div > span, .c3, td")))
            element.innerHtml();
    }
    EXPECT_LT(threadCpuMs() - started, 60000 * kSlowdown);
}


// The depth of the parsed tree, walked without recursion.
int treeDepth(const HtmlElement &root)
{
    int deepest = 0;
    std::vector<std::pair<HtmlElement, int>> stack{{root, 1}};
    while (!stack.empty()) {
        const auto [element, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        for (const HtmlElement &child : element.children())
            stack.emplace_back(child, depth + 1);
    }
    return deepest;
}

// Units whose repetition nests deeper and deeper in the parser's tree, although their
// end tags look as if they closed what they opened.
const char *const kMisnestedUnits[] = {
    "<b><div></b>",  "<a><div></a>",   "<span><div></span>",        "<i><div></i><b><div></b>", "<em><section><em>",
    "<div><b></div>x", "<div><b id=1></div>x", "<a href=x><div><a href=y>", "<nobr><div><nobr>",
    "<span title=\"></span>\">", "<div/>", "<a><svg><a>", "<svg><div/></svg>", "<div><math><mi></div>",
    "<font><table><td></font>", "<li></noscript><noscript>", "<noscript><center></noscript>",
    "<frameset><textarea></xmp>", "<select><xmp><select><div>", "<div><script><!--<script></script></div></div>--></script>"};

TEST(MendHtmlNesting, MisnestedTenMiBPagesReadWithinTheBound)
{
    for (const char *unit : {"<b><div></b>", "<a><div></a>", "<span><div></span>", "<div><b></div>x", "<div/>",
                             "<span title=\"></span>\">"})
        readsWithinBound(repeated({}, unit, kTenMiB), unit);
}

// Levels closed by their next sibling (li, p, tr) are not counted, so the tree may
// nest a small factor deeper than the limit; never without bound.
TEST(MendHtmlNesting, TheTreeStaysNearTheLimit)
{
    for (const char *unit : kMisnestedUnits) {
        const HtmlDocument document = HtmlDocument::parse(repeated({}, unit, 256 * 1024));
        EXPECT_LE(treeDepth(document.documentElement()), 3 * HtmlDocument::maxDepth) << unit;
    }
}

// Shallow pages, sloppy ones included, pass the guard untouched.
TEST(MendHtmlNesting, ShallowPagesAreLeftAlone)
{
    const QByteArray pages[] = {
        repeated("<ul>", "<li>item <b>bold", 200 * 1024),
        repeated("<table>", "<tr><td><font size=2>cell<td><div>open", 200 * 1024),
        repeated({}, "<div><b>unclosed</div>", 200 * 1024),
        repeated({}, "<p><span>x</p><h2>a<h3>b</h3></h2><a href=x>link<a href=y>link", 200 * 1024),
        repeated({}, "<span class=\"x\"><p>text</p></span><button>b<button>c</button>", 200 * 1024),
        repeated({}, "<dl><dt>term<dd>text<dd><em>more</em></dl><select><option>o<optgroup>g</select>", 200 * 1024),
        repeated({}, "<svg><g><path d=\"M0 0\"/><title>t</title></g></svg><script>if (a<b) x = '</div>';</script>", 200 * 1024),
    };
    for (const QByteArray &page : pages)
        EXPECT_EQ(limitHtmlNesting(page, HtmlDocument::maxDepth), page) << page.left(80).toStdString();
}

// Short units of tags, markup bits and text, each repeated into a page, behind a
// guard of 40 levels: the parsed tree stays within a few times the limit. The guard
// follows the parser's levels but not the ones that close with their next sibling
// (tbody, tr, option), so a small factor is expected; a runaway is not.
// QUIVORA_HTML_FUZZ_SEED replays another seed.
TEST(MendHtmlNesting, FuzzedRepeatedSoupsStayNearTheLimit)
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("QUIVORA_HTML_FUZZ_SEED").toUInt(&given);
    QRandomGenerator random(given ? seed : 20270611u);
    static const char *const tags[] = {
        "div", "span", "p", "b", "i", "a", "em", "font", "nobr", "table", "tr", "td", "th", "caption", "tbody", "ul", "li",
        "dd", "button", "h1", "h2", "optgroup", "option", "select", "ruby", "rb", "rt", "rtc", "script", "style",
        "textarea", "title", "xmp", "br", "img", "input", "form", "template", "svg", "math", "mi", "foreignObject", "desc",
        "annotation-xml", "g", "object", "applet", "marquee", "frameset", "body", "html", "plaintext", "noscript",
        "iframe", "x-y", "col", "colgroup", "section", "center"};
    static const char *const bits[] = {"<!--", "-->", "--!>", "<!-->", "<![CDATA[", "]]>", "</", "<", ">", "/>", "\"", "'", "=",
                                       " x=", "text", " color=red", " encoding=text/html", "</ ", "<?", "<!x>"};
    constexpr int limit = 40;
    const qint64 started = threadCpuMs();
    for (int round = 0; round < 1500; ++round) {
        QByteArray unit;
        const int pieces = int(random.bounded(1, 7));
        for (int i = 0; i < pieces; ++i) {
            const QByteArray tag = tags[random.bounded(int(std::size(tags)))];
            switch (random.bounded(6)) {
            case 0:
            case 1:
                unit += "<" + tag + ">";
                break;
            case 2:
                unit += "</" + tag + ">";
                break;
            case 3:
                unit += "<" + tag + (random.bounded(2) ? " id=\"n\"/>" : " class=c>");
                break;
            case 4:
                unit += bits[random.bounded(int(std::size(bits)))];
                break;
            default:
                unit += "x";
            }
        }
        const QByteArray page = limitHtmlNesting(repeated({}, unit, 8000), limit);
        const HtmlDocument document = HtmlDocument::parse(page);
        ASSERT_LE(treeDepth(document.documentElement()), 5 * limit) << "unit: " << unit.toStdString();
    }
    EXPECT_LT(threadCpuMs() - started, 60000 * kSlowdown);
}

} // namespace

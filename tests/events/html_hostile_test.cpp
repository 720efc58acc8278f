// Crafted pages read in bounded time and never crash: tags the parser nests count
// as levels, end tags that close nothing lower no level, and text and markup are
// written out without recursion. A fuzz pass of random tag soups from a fixed seed.

#include "features/events/html/html_document.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <ctime>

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

} // namespace

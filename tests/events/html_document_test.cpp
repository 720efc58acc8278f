/*
 * Checks the HTML parser and its selectors on one small page, then on very deep input. The first
 * two tests parse the same text and compare what selectors and element methods return, including
 * the tags the parser adds and the character references it decodes. The last one builds large
 * documents in memory and holds parsing, selecting and reading text to a shared time limit.
 */
#include "common/sanitizer_slowdown.h"
#include "features/events/html/html_document.h"
#include "features/events/html/html_selector.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Runs of white space are collapsed and the ends trimmed, so line breaks in the page don't affect
// the comparison.
QStringList texts(const QList<HtmlElement> &elements)
{
    QStringList out;
    for (const HtmlElement &element : elements)
        out.append(element.text().simplified());
    return out;
}

// Details the tests rely on: two spaces in the class of the div, a table without tbody, a grey row
// before the white one, and markup inside the script.
const char *const page = R"(<html><head><title>T</title></head><body>
<div id="main" class="wrap  outer"><ul class="menu"><li class="menu-item first"><a href="/a">A<b>bold</b> tail</a></li>
<li class="menu-item"><span><a href="https://x.org/events/national-tournaments/b" data-k="v">B</a></span></li></ul>
<table><tr class="grey"><td class="date">1</td></tr><tr class="white"><td class="date">2</td></tr></table>
<p>One &amp; two&nbsp;three &lt;tag&gt;<br>next</p><p class="last">Last</p></div>
<script type="application/ld+json">{"a": "<b>"}</script></body></html>)";

TEST(EventsHtml, SelectorsMatchInDocumentOrder)
{
    const HtmlDocument document = HtmlDocument::parse(QString::fromUtf8(page));
    // The selector names white first, but the grey row stands earlier in the page, so "1" comes
    // before "2".
    EXPECT_EQ(texts(document.select(QStringLiteral("tr.white, tr.grey"))), (QStringList{"1", "2"}));
    // The second link sits inside a span, so the child combinator skips it; the descendant form on
    // the next line finds both.
    EXPECT_EQ(texts(document.select(QStringLiteral("li.menu-item > a"))), (QStringList{"Abold tail"}));
    EXPECT_EQ(texts(document.select(QStringLiteral("li.menu-item a"))), (QStringList{"Abold tail", "B"}));
    // The page has no tbody; the parser adds it, as the HTML standard requires.
    EXPECT_EQ(texts(document.select(QStringLiteral("table tbody tr td.date"))), (QStringList{"1", "2"}));
    EXPECT_EQ(texts(document.select(QStringLiteral("#main.outer > p.last"))), (QStringList{"Last"}));
    EXPECT_EQ(document.select(QStringLiteral("a[href*=\"/events/national-tournaments/\"]")).size(), 1);
    EXPECT_EQ(document.select(QStringLiteral("a[href^=\"/\"]")).size(), 1);
    EXPECT_EQ(document.select(QStringLiteral("a[data-k=v]")).size(), 1);
    EXPECT_EQ(document.select(QStringLiteral("[href]")).size(), 2);
    EXPECT_EQ(document.select(QStringLiteral("*")).size(), document.select(QStringLiteral("html, html *")).size());
    // Script content is plain text: the <b> in it must not become an element.
    EXPECT_EQ(document.select(QStringLiteral("script[type=\"application/ld+json\"]")).first().text(),
              QStringLiteral("{\"a\": \"<b>\"}"));
    EXPECT_EQ(document.select(QStringLiteral("div.wrap.outer")).size(), 1);
    // Class names match as whole words, so "wra" doesn't match "wrap".
    EXPECT_EQ(document.select(QStringLiteral("div.wra")).size(), 0);

    // Unsupported syntax and malformed selectors must both throw; returning no matches would hide
    // a mistake in a selector.
    for (const char *refused : {"a:hover", "a ~ b", "a + b", "[a|=b]", "[a$=\"b\"]", "", "a >", ", a", "a[b", "a::before"})
        EXPECT_THROW(HtmlSelector(QString::fromLatin1(refused)), SelectorError) << refused;
}

TEST(EventsHtml, ElementOperations)
{
    const HtmlDocument document = HtmlDocument::parse(QString::fromUtf8(page));
    const HtmlElement anchor = document.selectFirst(QStringLiteral("li.first a"));
    EXPECT_EQ(anchor.tagName(), QStringLiteral("a"));
    EXPECT_EQ(anchor.attr(QStringLiteral("href")), QStringLiteral("/a"));
    EXPECT_EQ(anchor.attr(QStringLiteral("missing")), QString());
    // Only the link's own text counts, without the <b>. The pieces "A" and " tail" are joined with
    // a space, which gives two spaces.
    EXPECT_EQ(anchor.directText(), QStringLiteral("A  tail"));
    EXPECT_EQ(anchor.innerHtml(), QStringLiteral("A<b>bold</b> tail"));
    EXPECT_EQ(anchor.parent().tagName(), QStringLiteral("li"));
    // The line break between the two items is a text node, and it is skipped.
    EXPECT_EQ(anchor.parent().nextElementSibling().attr(QStringLiteral("class")), QStringLiteral("menu-item"));
    EXPECT_TRUE(document.documentElement().parent().isNull());
    EXPECT_EQ(document.body().tagName(), QStringLiteral("body"));

    const HtmlElement paragraph = document.selectFirst(QStringLiteral("p"));
    // The reference &nbsp; becomes U+00A0 in the text and is written as &nbsp; again by
    // innerHtml(). The <br> adds no white space, hence "<tag>next".
    EXPECT_EQ(paragraph.text(), QStringLiteral("One & two\u00a0three <tag>next"));
    EXPECT_EQ(paragraph.innerHtml(), QStringLiteral("One &amp; two&nbsp;three &lt;tag&gt;<br>next"));

    // A short text is a whole document too; references are decoded.
    EXPECT_EQ(HtmlDocument::parse(QStringLiteral("Bob&#8217;s <em>Fall</em> Classic")).body().text(),
              QStringLiteral("Bob\u2019s Fall Classic"));
    // Even a null string gives a document with a body, so callers need no special case for empty
    // input.
    EXPECT_TRUE(HtmlDocument::parse(QString()).body());
}

TEST(EventsHtml, DeepNestingNeitherCrashesNorHangs)
{
    QElapsedTimer timer;
    timer.start();
    for (const char *tag : {"div", "b", "table", "span"}) {
        QByteArray html = "<html><body>";
        // At 100000 levels, code that calls itself once per level could exhaust the stack, in
        // parsing as well as in text(), select() or innerHtml().
        for (int i = 0; i < 100000; ++i)
            html += "<" + QByteArray(tag) + ">";
        html += "deep";
        for (int i = 0; i < 100000; ++i)
            html += "</" + QByteArray(tag) + ">";
        html += "<p class=\"after\">after</p></body></html>";
        const HtmlDocument document = HtmlDocument::parse(html);
        EXPECT_TRUE(document.body().text().contains(QLatin1String("deep"))) << tag;
        EXPECT_EQ(document.select(QStringLiteral("p.after")).size(), 1) << tag;
        EXPECT_FALSE(document.body().innerHtml().isEmpty());
    }
    // Unclosed tags that close themselves do not count as depth.
    QByteArray list = "<ul>";
    // Each <li> closes the one before it, so these are 5000 siblings and all must be kept, even if
    // the parser limits depth.
    for (int i = 0; i < 5000; ++i)
        list += "<li>item " + QByteArray::number(i);
    EXPECT_EQ(HtmlDocument::parse(list).select(QStringLiteral("li")).size(), 5000);
    // One limit covers all the documents above: five seconds, multiplied by a factor for slower
    // sanitizer builds.
    EXPECT_LT(timer.elapsed(), 5000 * sanitizerSlowdown);
}

} // namespace

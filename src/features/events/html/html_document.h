#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

struct GumboInternalNode;
struct GumboInternalOutput;
class HtmlSelector;

// A selector the matcher does not understand.
class SelectorError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// One element of a parsed page. A light handle: it stays valid while its document lives.
class HtmlElement
{
public:
    HtmlElement() = default;
    explicit HtmlElement(const GumboInternalNode *node) : _node(node) {}

    bool isNull() const { return _node == nullptr; }
    explicit operator bool() const { return _node != nullptr; }
    bool operator==(const HtmlElement &other) const { return _node == other._node; }

    // Lower-case tag name ("div").
    QString tagName() const;
    // The attribute's value; "" when the element lacks it.
    QString attr(const QString &name) const;
    bool hasAttr(const QString &name) const;
    // The same without conversions, for matching: the tag name as gumbo knows it, and an
    // attribute's UTF-8 value or nullptr.
    const char *rawTag() const;
    const char *rawAttr(const char *name) const;
    // All text below, in document order, markup removed and references decoded.
    QString text() const;
    // The element's own text children joined by one blank.
    QString directText() const;
    // The children written back as markup.
    QString innerHtml() const;
    // The parent element; null at the root or when the parent is the document.
    HtmlElement parent() const;
    HtmlElement nextElementSibling() const;
    // Child elements in order.
    QList<HtmlElement> children() const;

    // Descendants matching `selector`, in document order. Throws SelectorError.
    QList<HtmlElement> select(const QString &selector) const;
    QList<HtmlElement> select(const HtmlSelector &selector) const;
    HtmlElement selectFirst(const QString &selector) const;
    HtmlElement selectFirst(const HtmlSelector &selector) const;

    const GumboInternalNode *node() const { return _node; }

private:
    const GumboInternalNode *_node = nullptr;
};

// A whole page parsed with gumbo. Pathologically deep nesting is flattened before
// parsing, so no input makes the parser or its clean-up run away.
class HtmlDocument
{
public:
    static HtmlDocument parse(const QString &html);
    static HtmlDocument parse(const QByteArray &utf8);

    HtmlDocument(HtmlDocument &&) noexcept;
    HtmlDocument &operator=(HtmlDocument &&) noexcept;
    ~HtmlDocument();

    HtmlElement documentElement() const;
    // The body element of the html element; null when there is none.
    HtmlElement body() const;
    // Elements of the whole document (the html element included) matching `selector`.
    QList<HtmlElement> select(const QString &selector) const;
    HtmlElement selectFirst(const QString &selector) const;

    // The deepest element nesting the parser will see.
    static constexpr int maxDepth = 400;

private:
    HtmlDocument() = default;
    struct Data;
    std::unique_ptr<Data> _data;
};

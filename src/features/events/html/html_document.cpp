/*
 * Parses markup with Gumbo and offers the tree for searching, reading and writing back as markup.
 * HtmlDocument owns the tree together with the source bytes that the tree points into, while an
 * HtmlElement refers to one node by pointer, so elements must not be used after their document is
 * gone. Parsing first limits the nesting, then lets Gumbo build the tree inside an arena. The
 * walks that collect text, serialize and select keep their own stacks of nodes and child
 * positions. A null element answers with empty results, so calls can be chained without checks.
 */
#include "features/events/html/html_document.h"

#include "features/events/html/html_nesting_guard.h"
#include "features/events/html/html_selector.h"

#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

const GumboNode *asNode(const GumboInternalNode *node)
{
    return reinterpret_cast<const GumboNode *>(node);
}

// Template nodes keep their data in v.element just as elements do, so both count. Null is accepted
// because parent() passes a parent pointer unchecked.
bool isElementNode(const GumboNode *node)
{
    return node && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE);
}

bool isTextNode(const GumboNode *node)
{
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA;
}

// For an unknown tag the result points into a buffer that the next unknown tag on the same thread
// overwrites, so use or copy it before calling again.
const char *tagNameOf(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    // An unknown tag keeps its own name: cut it from the original text, lower-cased.
    thread_local QByteArray name;
    // Gumbo trims the piece in place down to the bare name, so a copy is passed and the node stays
    // unchanged. The bytes belong to the document's source, which must still be alive.
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    name = QByteArray(piece.data, qsizetype(piece.length)).toLower();
    return name.constData();
}

// Elements that can hold no content: serializeChildren writes their start tag alone, with no end
// tag.
bool isVoid(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BR: case GUMBO_TAG_COL: case GUMBO_TAG_EMBED:
    case GUMBO_TAG_HR: case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT: case GUMBO_TAG_LINK: case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR: case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_BASEFONT: case GUMBO_TAG_BGSOUND: case GUMBO_TAG_FRAME:
        return true;
    default:
        return false;
    }
}

// A parser does not decode references inside these elements, so their text must be written back
// unescaped; an escaped "&" in a script would change the script.
bool isRawText(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME: case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_PLAINTEXT:
        return true;
    default:
        return false;
    }
}

// Text below `node` in document order; a walk with its own stack, so no depth of
// nesting can exhaust the thread's stack.
void collectText(const GumboNode *root, QByteArray &out)
{
    std::vector<std::pair<const GumboNode *, unsigned>> stack;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
        // These references point into the vector, so the child index is advanced before
        // emplace_back, which may move the entries and leave the references dangling.
        auto &[node, index] = stack.back();
        if (isTextNode(node)) {
            out.append(node->v.text.text);
            stack.pop_back();
            continue;
        }
        // The type is tested first because the node's data is a union: a comment has no child list
        // to read and is dropped here.
        if (!isElementNode(node) || index >= node->v.element.children.length) {
            stack.pop_back();
            continue;
        }
        const auto *child = static_cast<const GumboNode *>(node->v.element.children.data[index++]);
        stack.emplace_back(child, 0);
    }
}

// Text with &, <, > and the no-break space written as references.
void appendEscaped(QByteArray &out, const char *text, bool attribute)
{
    // In attribute values the double quote is escaped and angle brackets stay; in text it is the
    // other way round.
    for (const char *p = text; *p; ++p) {
        const char c = *p;
        if (c == '&')
            out.append("&amp;");
        else if (c == '<' && !attribute)
            out.append("&lt;");
        else if (c == '>' && !attribute)
            out.append("&gt;");
        else if (c == '"' && attribute)
            out.append("&quot;");
        else if (c == '\xC2' && p[1] == '\xA0') {
            out.append("&nbsp;");
            // The no-break space is two bytes in UTF-8. Without this step its second byte would
            // follow the reference on its own and break the encoding.
            ++p;
        } else
            out.append(c);
    }
}

// A node that is no element, written back as markup.
void serializeLeaf(const GumboNode *node, QByteArray &out, bool rawParent)
{
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
        if (rawParent)
            out.append(node->v.text.text);
        else
            appendEscaped(out, node->v.text.text, false);
        return;
    case GUMBO_NODE_CDATA:
        out.append("<![CDATA[").append(node->v.text.text).append("]]>");
        return;
    case GUMBO_NODE_COMMENT:
        out.append("<!--").append(node->v.text.text).append("-->");
        return;
    default:
        return;
    }
}

// Values are written in double quotes whatever the source used, which is why appendEscaped
// replaces that quote. The attribute order of the tree is kept.
void appendStartTag(const GumboNode *node, QByteArray &out)
{
    const GumboElement &element = node->v.element;
    out.append('<').append(tagNameOf(node));
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
        out.append(' ').append(attribute->name).append("=\"");
        appendEscaped(out, attribute->value, true);
        out.append('"');
    }
    out.append('>');
}

// The children of `parent` written back as markup, walked with a stack of open
// elements instead of recursion.
void serializeChildren(const GumboNode *parent, QByteArray &out)
{
    // An element whose start tag is written and whose end tag is due; next is the child to write
    // next, and raw says whether its text is copied unescaped.
    struct Open
    {
        const GumboNode *element;
        unsigned next;
        bool raw;
    };
    std::vector<Open> stack;
    stack.push_back({parent, 0, isRawText(parent->v.element.tag)});
    while (!stack.empty()) {
        Open &open = stack.back();
        const GumboVector &children = open.element->v.element.children;
        if (open.next >= children.length) {
            // Taken out before pop_back, which ends the life of the entry that open refers to.
            const GumboNode *done = open.element;
            stack.pop_back();
            // An empty stack means the entry just removed was the parent itself, whose own tags
            // are not part of the result.
            if (!stack.empty())
                out.append("</").append(tagNameOf(done)).append('>');
            continue;
        }
        const auto *child = static_cast<const GumboNode *>(children.data[open.next++]);
        if (!isElementNode(child)) {
            serializeLeaf(child, out, open.raw);
            continue;
        }
        appendStartTag(child, out);
        if (!isVoid(child->v.element.tag))
            stack.push_back({child, 0, isRawText(child->v.element.tag)});
    }
}

// Appends matches to out in document order. The document's searches include the start node, so the
// root element can match; an element's searches leave the element itself out. The node must not be
// null, which the element methods check before calling.
void selectInto(const GumboNode *node, const HtmlSelector &selector, bool includeSelf, QList<HtmlElement> &out,
                bool firstOnly)
{
    // Preorder walk without recursion.
    std::vector<std::pair<const GumboNode *, unsigned>> stack;
    if (includeSelf && selector.matches(HtmlElement(reinterpret_cast<const GumboInternalNode *>(node)))) {
        out.append(HtmlElement(reinterpret_cast<const GumboInternalNode *>(node)));
        if (firstOnly)
            return;
    }
    stack.emplace_back(node, 0);
    while (!stack.empty()) {
        auto &[current, index] = stack.back();
        // A document node keeps its children in another union member. Just the start node can be
        // one, as the walk pushes elements alone.
        const GumboVector &children =
            current->type == GUMBO_NODE_DOCUMENT ? current->v.document.children : current->v.element.children;
        if (index >= children.length) {
            stack.pop_back();
            continue;
        }
        const auto *child = static_cast<const GumboNode *>(children.data[index++]);
        if (!isElementNode(child))
            continue;
        const HtmlElement element(reinterpret_cast<const GumboInternalNode *>(child));
        if (selector.matches(element)) {
            out.append(element);
            if (firstOnly)
                return;
        }
        // A matching element is walked too, so matches nested inside it are found as well.
        stack.emplace_back(child, 0);
    }
}

} // namespace

// Gumbo's memory while a document lives. Gumbo makes about one allocation for every
// 3 bytes of markup and frees them one by one; here they are carved from large
// blocks and all given back together with the document, so gumbo_destroy_output is
// never called. A buffer gumbo grows leaves its old copy behind (about a sixth of the
// tree's own size, which is 8 to 11 times the markup), but without malloc's header and
// rounding on a million small blocks the peak stays below what malloc took.
class GumboArena
{
public:
    GumboArena() = default;
    // A copy would free the same blocks a second time.
    GumboArena(const GumboArena &) = delete;
    GumboArena &operator=(const GumboArena &) = delete;
    ~GumboArena()
    {
        for (void *block : _blocks)
            std::free(block);
    }

    void *allocate(size_t size)
    {
        // Rounds up to the next multiple of the alignment, which must be a power of two for the
        // mask to work: with 8, a request for 13 bytes takes 16.
        size = (size + (alignment - 1)) & ~(alignment - 1);
        // Both pointers start as null, so the first request finds no room and opens a block.
        if (size > size_t(_end - _next)) {
            // A large request gets a block of its own, so the current block's rest stays in use.
            if (size > blockSize / 4)
                return newBlock(size);
            // The rest of the old block is given up. Requests above a quarter block, 65536 bytes,
            // were served above, so less than that is lost.
            _next = static_cast<char *>(newBlock(blockSize));
            _end = _next + blockSize;
        }
        void *memory = _next;
        _next += size;
        return memory;
    }

    // Has the signature Gumbo expects of an allocator; the first argument is the userdata set in
    // parse().
    static void *allocateFor(void *arena, size_t size) { return static_cast<GumboArena *>(arena)->allocate(size); }
    // Single frees are left to the end of the document.
    static void release(void *, void *) {}

private:
    // Gumbo stores pointers, sizes, ints and text: nothing needs more than eight bytes'
    // alignment, and most requests are a few dozen bytes, so this is a sizeable saving.
    static constexpr size_t alignment = alignof(std::uint64_t);
    static_assert(alignof(GumboNode) <= alignment && alignof(GumboAttribute) <= alignment
                  && alignof(GumboOutput) <= alignment && alignof(void *) <= alignment);
    static constexpr size_t blockSize = 256 * 1024;

    void *newBlock(size_t size)
    {
        void *block = std::malloc(size);
        // Gumbo keeps nothing outside the arena, so unwinding through it loses nothing.
        if (!block)
            throw std::bad_alloc();
        _blocks.push_back(block);
        return block;
    }

    std::vector<void *> _blocks;
    char *_next = nullptr;
    char *_end = nullptr;
};

// Lives on the heap behind one pointer, so moving an HtmlDocument leaves the source bytes and the
// nodes where they are and existing elements stay valid.
struct HtmlDocument::Data
{
    QByteArray source; // gumbo points into it
    GumboArena arena;  // holds the whole tree: no gumbo_destroy_output
    GumboOutput *output = nullptr;
};

HtmlDocument HtmlDocument::parse(const QString &html)
{
    return parse(html.toUtf8());
}

HtmlDocument HtmlDocument::parse(const QByteArray &utf8)
{
    HtmlDocument document;
    document._data = std::make_unique<Data>();
    // Gumbo must read this stored copy, not the argument: unknown tag names are cut from it later,
    // long after the caller's bytes may be gone.
    document._data->source = limitHtmlNesting(utf8, maxDepth);
    GumboOptions options = kGumboDefaultOptions;
    // With a limit of 0 Gumbo stores no parse errors, which would otherwise take up arena memory
    // until the document goes.
    options.max_errors = 0;
    options.allocator = &GumboArena::allocateFor;
    options.deallocator = &GumboArena::release;
    options.userdata = &document._data->arena;
    document._data->output = gumbo_parse_with_options(&options, document._data->source.constData(),
                                                      size_t(document._data->source.size()));
    return document;
}

// Defined here because Data is complete only in this file, and deleting it needs the full type.
HtmlDocument::HtmlDocument(HtmlDocument &&) noexcept = default;
HtmlDocument &HtmlDocument::operator=(HtmlDocument &&) noexcept = default;
HtmlDocument::~HtmlDocument() = default;

HtmlElement HtmlDocument::documentElement() const
{
    // _data is not checked, so a document that has been moved from must not be asked for elements.
    return HtmlElement(reinterpret_cast<const GumboInternalNode *>(_data->output->root));
}

HtmlElement HtmlDocument::body() const
{
    // Looks at the root's direct children alone; a page built on a frameset has no body and gives
    // a null element.
    for (const HtmlElement &child : documentElement().children()) {
        if (qstrcmp(child.rawTag(), "body") == 0)
            return child;
    }
    return {};
}

QList<HtmlElement> HtmlDocument::select(const QString &selector) const
{
    QList<HtmlElement> out;
    selectInto(asNode(documentElement().node()), HtmlSelector::compiled(selector), true, out, false);
    return out;
}

HtmlElement HtmlDocument::selectFirst(const QString &selector) const
{
    QList<HtmlElement> out;
    selectInto(asNode(documentElement().node()), HtmlSelector::compiled(selector), true, out, true);
    return out.isEmpty() ? HtmlElement() : out.first();
}

QString HtmlElement::tagName() const
{
    return _node ? QString::fromUtf8(rawTag()) : QString();
}

const char *HtmlElement::rawTag() const
{
    return _node ? tagNameOf(asNode(_node)) : "";
}

// Null means the attribute is missing, while one written without a value gives an empty string.
// hasAttr() relies on that difference.
const char *HtmlElement::rawAttr(const char *name) const
{
    if (!_node)
        return nullptr;
    const GumboAttribute *attribute = gumbo_get_attribute(&asNode(_node)->v.element.attributes, name);
    return attribute ? attribute->value : nullptr;
}

QString HtmlElement::attr(const QString &name) const
{
    // The temporary UTF-8 name lives until the end of this statement, which is long enough: the
    // returned value points into the tree, not into the name.
    const char *value = rawAttr(name.toLower().toUtf8().constData());
    return value ? QString::fromUtf8(value) : QString();
}

bool HtmlElement::hasAttr(const QString &name) const
{
    return rawAttr(name.toLower().toUtf8().constData()) != nullptr;
}

QString HtmlElement::text() const
{
    if (!_node)
        return {};
    // Bytes are gathered first and decoded once. Nothing is put between pieces, so "Start" and
    // "End" around a line break element give "StartEnd", and script or style text is included.
    QByteArray out;
    collectText(asNode(_node), out);
    return QString::fromUtf8(out);
}

QString HtmlElement::directText() const
{
    if (!_node)
        return {};
    // Text inside child elements is left out, and the pieces are joined with a blank: "Start" and
    // "End" around a line break element give "Start End".
    QStringList parts;
    const GumboVector &children = asNode(_node)->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (isTextNode(child))
            parts.append(QString::fromUtf8(child->v.text.text));
    }
    return parts.join(QLatin1Char(' '));
}

QString HtmlElement::innerHtml() const
{
    if (!_node)
        return {};
    QByteArray out;
    serializeChildren(asNode(_node), out);
    return QString::fromUtf8(out);
}

HtmlElement HtmlElement::parent() const
{
    if (!_node)
        return {};
    // The root element's parent is the document node, which is no element, so climbing ends there
    // with a null element.
    const GumboNode *up = asNode(_node)->parent;
    return isElementNode(up) ? HtmlElement(reinterpret_cast<const GumboInternalNode *>(up)) : HtmlElement();
}

HtmlElement HtmlElement::nextElementSibling() const
{
    if (!_node)
        return {};
    const GumboNode *node = asNode(_node);
    const GumboNode *up = node->parent;
    if (!up)
        return {};
    const GumboVector &siblings = up->type == GUMBO_NODE_DOCUMENT ? up->v.document.children : up->v.element.children;
    // Starts one past the node's own place and skips text and comments on the way to the next
    // element.
    for (unsigned i = unsigned(node->index_within_parent) + 1; i < siblings.length; ++i) {
        const auto *sibling = static_cast<const GumboNode *>(siblings.data[i]);
        if (isElementNode(sibling))
            return HtmlElement(reinterpret_cast<const GumboInternalNode *>(sibling));
    }
    return {};
}

QList<HtmlElement> HtmlElement::children() const
{
    QList<HtmlElement> out;
    if (!_node)
        return out;
    const GumboNode *node = asNode(_node);
    const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (isElementNode(child))
            out.append(HtmlElement(reinterpret_cast<const GumboInternalNode *>(child)));
    }
    return out;
}

QList<HtmlElement> HtmlElement::select(const QString &selector) const
{
    return select(HtmlSelector::compiled(selector));
}

QList<HtmlElement> HtmlElement::select(const HtmlSelector &selector) const
{
    QList<HtmlElement> out;
    if (_node)
        selectInto(asNode(_node), selector, false, out, false);
    return out;
}

HtmlElement HtmlElement::selectFirst(const QString &selector) const
{
    return selectFirst(HtmlSelector::compiled(selector));
}

HtmlElement HtmlElement::selectFirst(const HtmlSelector &selector) const
{
    QList<HtmlElement> out;
    // The search stops at the first match, so the list holds one element at most.
    if (_node)
        selectInto(asNode(_node), selector, false, out, true);
    return out.isEmpty() ? HtmlElement() : out.first();
}

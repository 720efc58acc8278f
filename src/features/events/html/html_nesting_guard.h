#pragma once

#include <QByteArray>

// Gumbo slows down with the square of the depth of its open elements, so a page
// that would nest deeper than `maxDepth` levels has its deepest start tags (and
// their end tags) left out before gumbo sees it. The depth is followed as gumbo's
// tree builder would hold it: misnested formatting, end tags that a block or a table
// keeps from closing anything, formatting reopened after its block closed, tables,
// selects and SVG or MathML content. Where that following is not exact it errs on the
// deep side. A page that never gets that deep comes back as it is.
QByteArray limitHtmlNesting(const QByteArray &html, int maxDepth);

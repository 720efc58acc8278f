/*
 * Sections whose body is shown or hidden by a checkable tile. The base class fills the body and
 * ties its visibility to the tile's toggled signal, so the tile's checked state is the one record
 * of being expanded. The subclasses only arrange tile and body in a layout of their own.
 */
#include "widgets/expandable_section.h"

#include "widgets/drawn_icon.h"
#include "widgets/expand_tile.h"

#include <QVBoxLayout>

namespace {

void makeCard(QFrame *frame)
{
    frame->setProperty("role", QStringLiteral("card"));
    frame->setFrameShape(QFrame::StyledPanel);
}

} // namespace

ExpandableSection::ExpandableSection(ExpandTile *tile, const std::vector<QWidget *> &children,
                                     Qt::Alignment alignment, bool expanded, QWidget *parent)
    : QFrame(parent), _tile(tile), _body(new QWidget(this))
{
    auto *bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    // A child whose height follows its width (wrapped lines, a grid of fields) spans
    // the body: aligned, it would get its one-line size and cut its lines.
    for (QWidget *child : children)
        bodyColumn->addWidget(child, 0, child->hasHeightForWidth() ? Qt::Alignment() : alignment);
    // Set before the connection below, so the starting state emits no expandedChanged; the body's
    // visibility is therefore set by hand.
    _tile->setChecked(expanded);
    _body->setVisible(expanded);
    connect(_tile, &ExpandTile::toggled, this, [this](bool open) {
        // The body switches first, so listeners to expandedChanged find it in its new state.
        _body->setVisible(open);
        emit expandedChanged(open);
    });
}

bool ExpandableSection::isExpanded() const
{
    return _tile->isExpanded();
}

void ExpandableSection::setExpanded(bool expanded)
{
    // Goes through toggled like a click does; setting the current state again emits nothing.
    _tile->setChecked(expanded);
}

CollapsibleSection::CollapsibleSection(const QString &title, const QString &subtitle,
                                       const std::vector<QWidget *> &children, bool initiallyExpanded,
                                       QWidget *parent)
    : ExpandableSection(new ExpandTile(title, subtitle), children, Qt::AlignLeft, initiallyExpanded, parent)
{
    makeCard(this);
    body()->layout()->setContentsMargins(16, 0, 16, 12);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The tile was created without a parent; adding it here makes this section its parent.
    column->addWidget(tile());
    column->addWidget(body());
}

MoreSection::MoreSection(const QString &title, const QString &subtitle, const std::vector<QWidget *> &children,
                         QWidget *parent)
    : ExpandableSection(new ExpandTile(title, subtitle, glyphIcon(Glyph::unfoldMore)), children, {}, false, parent)
{
    auto *card = new QFrame(this);
    makeCard(card);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(tile());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // A hidden body takes neither height nor this spacing, so a folded section is just as high as
    // its card.
    column->setSpacing(8);
    column->addWidget(card);
    column->addWidget(body());
}

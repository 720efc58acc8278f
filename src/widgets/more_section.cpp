/*
 * Builds a foldable section: a card with a tile, and below it a body holding the given widgets.
 * The tile alone keeps the expanded state; its toggled signal shows or hides the body.
 */
#include "widgets/more_section.h"

#include "widgets/drawn_icon.h"
#include "widgets/expand_tile.h"

#include <QVBoxLayout>

MoreSection::MoreSection(const QString &title, const QString &subtitle, const std::vector<QWidget *> &children,
                         QWidget *parent)
    : QWidget(parent), _body(new QWidget(this))
{
    QWidget *card = makeCard(this);
    _tile = new ExpandTile(title, subtitle, glyphIcon(Glyph::unfoldMore), card);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(_tile);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(card);
    auto *bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    // Adding a child to this layout makes the body its parent, so the section owns it from here.
    for (QWidget *child : children)
        bodyColumn->addWidget(child);
    column->addWidget(_body);
    _body->hide();
    connect(_tile, &ExpandTile::toggled, this, [this](bool expanded) {
        // The body changes first, so that listeners to expandedChanged find it already switched.
        _body->setVisible(expanded);
        emit expandedChanged(expanded);
    });
}

bool MoreSection::isExpanded() const
{
    return _tile->isExpanded();
}

void MoreSection::setExpanded(bool expanded)
{
    _tile->setChecked(expanded);
}

/*
 * Joins a header tile to a body that it shows or hides. The tile holds the only expanded state:
 * clicks and setExpanded() both act on it, and its toggled signal moves the body and is passed on
 * as expandedChanged.
 */
#include "widgets/collapsible_section.h"

#include "widgets/expand_tile.h"

#include <QVBoxLayout>

CollapsibleSection::CollapsibleSection(const QString &title, const QString &subtitle,
                                       const std::vector<QWidget *> &children, bool initiallyExpanded,
                                       QWidget *parent)
    : QFrame(parent), _tile(new ExpandTile(title, subtitle, {}, this)), _body(new QWidget(this))
{
    setProperty("role", QStringLiteral("card"));
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_tile);
    auto *bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(16, 0, 16, 12);
    for (QWidget *child : children)
        bodyColumn->addWidget(child, 0, Qt::AlignLeft);
    column->addWidget(_body);
    // Set before the connection below, so the starting state is not announced as a change; the
    // body's visibility therefore has to be set by hand.
    _tile->setChecked(initiallyExpanded);
    _body->setVisible(initiallyExpanded);
    connect(_tile, &ExpandTile::toggled, this, [this](bool expanded) {
        _body->setVisible(expanded);
        emit expandedChanged(expanded);
    });
}

bool CollapsibleSection::isExpanded() const
{
    return _tile->isExpanded();
}

void CollapsibleSection::setExpanded(bool expanded)
{
    _tile->setChecked(expanded);
}

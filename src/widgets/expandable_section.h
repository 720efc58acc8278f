#pragma once

#include <QFrame>

#include <vector>

class ExpandTile;

// What the sections that open from a tile share: the tile, the body holding
// the children (shown only while expanded) and the expanded state.
class ExpandableSection : public QFrame
{
    Q_OBJECT
public:
    bool isExpanded() const;
    void setExpanded(bool expanded);
    ExpandTile *tile() const { return _tile; }
    QWidget *body() const { return _body; }

signals:
    void expandedChanged(bool expanded);

protected:
    // Takes `tile` and puts `children` in the body, each with `alignment`.
    ExpandableSection(ExpandTile *tile, const std::vector<QWidget *> &children, Qt::Alignment alignment,
                      bool expanded, QWidget *parent);

private:
    ExpandTile *_tile;
    QWidget *_body;
};

// A card holding a tile (title and subtitle) that shows or hides the card's
// children, stacked from the left under the tile.
class CollapsibleSection : public ExpandableSection
{
    Q_OBJECT
public:
    CollapsibleSection(const QString &title, const QString &subtitle, const std::vector<QWidget *> &children,
                       bool initiallyExpanded = false, QWidget *parent = nullptr);
};

// Further entries of a list on demand: a card with a tile (an unfold icon, the
// title and subtitle, and a chevron); while expanded the children follow under
// the card, stretched to full width. Starts folded.
class MoreSection : public ExpandableSection
{
    Q_OBJECT
public:
    MoreSection(const QString &title, const QString &subtitle, const std::vector<QWidget *> &children,
                QWidget *parent = nullptr);
};

#pragma once

#include <QFrame>

#include <vector>

class ExpandTile;

// A card holding a tile (title and subtitle) that shows or hides the card's
// children, stacked from the left under the tile.
class CollapsibleSection : public QFrame
{
    Q_OBJECT
public:
    CollapsibleSection(const QString &title, const QString &subtitle, const std::vector<QWidget *> &children,
                       bool initiallyExpanded = false, QWidget *parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    ExpandTile *tile() const { return _tile; }
    QWidget *body() const { return _body; }

signals:
    void expandedChanged(bool expanded);

private:
    ExpandTile *_tile;
    QWidget *_body;
};

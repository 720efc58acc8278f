#pragma once

#include <QWidget>

#include <vector>

class ExpandTile;

// Further entries of a list on demand: a card with a tile (an unfold icon, the
// title and subtitle, and a chevron); while expanded the children follow under
// the card, stretched to full width. Starts folded.
class MoreSection : public QWidget
{
    Q_OBJECT
public:
    MoreSection(const QString &title, const QString &subtitle, const std::vector<QWidget *> &children,
                QWidget *parent = nullptr);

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

#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;

// One labelled part of the arrow diagram.
struct ArrowPart
{
    QString label;
    QColor color;
};

// The five parts from point to nock, each in its legend colour.
const QList<ArrowPart> &arrowParts();

// Draws the arrow into a box of `size` (the box's own background is the caller's).
void paintArrowDiagram(QPainter &painter, const QSizeF &size);

// A labelled side view of an arrow in a 130-high box, with its legend under it.
class ArrowDiagram : public QWidget
{
    Q_OBJECT
public:
    static constexpr int boxHeight = 130;
    explicit ArrowDiagram(QWidget *parent = nullptr);
    QWidget *box() const { return _box; }

private:
    QWidget *_box;
};

#pragma once

#include "data/catalog/catalog_entries.h"

#include <QColor>
#include <QWidget>

class QPainter;

// Paints a finish into `box`: solid finishes as their first colour, patterned ones as a
// camouflage of their colours, and a finish without colours as a plain patch of `empty`.
void paintFinish(QPainter &painter, const QRectF &box, const BowFinish &finish, const QColor &empty);

class FinishSwatch : public QWidget
{
    Q_OBJECT
public:
    FinishSwatch(const BowFinish &finish, QSize size, QWidget *parent = nullptr);
    const BowFinish &finish() const { return _finish; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BowFinish _finish;
};

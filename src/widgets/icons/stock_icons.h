#pragma once

#include "theme/ui/icon_ink.h"

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPainter;

// The program's own stock icon set, drawn with painter paths on a 24 x 24 grid and
// keyed by the usual Material glyph names ("inventory_2", "forest", "emoji_events" ...).
// A name ending in "_outlined" or "_outline" draws the outlined form of its glyph;
// a name the set does not know draws a plain circle.
void paintStockIcon(QPainter &painter, const QString &name, const QRectF &box, const QColor &color);

// Whether the set draws `name` (with or without its outline suffix).
bool hasStockIcon(const QString &name);
// Every base name of the set, sorted.
QStringList stockIconNames();

// The icon as a QIcon that reads its colour from the application palette when painted.
QIcon stockIcon(const QString &name, QPalette::ColorRole role = QPalette::WindowText);
// The icon in a role of the theme's scheme, read when painted (follows a theme switch).
QIcon stockIcon(const QString &name, SchemeRole role);
// The icon in a fixed colour.
QIcon stockIcon(const QString &name, const QColor &color);
// The icon in `color`, and in `disabledColor` on a disabled button (the colour of its text there).
QIcon stockIcon(const QString &name, const QColor &color, const QColor &disabledColor);

// A stock icon in a fixed square box, in `ink` (by default the text colour of its palette).
class StockIconBox : public QWidget
{
public:
    StockIconBox(QString name, int size, IconInk ink = {}, QWidget *parent = nullptr);
    void setInk(IconInk ink);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _name;
    IconInk _ink;
};

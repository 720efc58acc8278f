#pragma once

#include "theme/ui/icon_ink.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// Line drawings of equipment, in proportions of a square canvas of side w.
enum class GearDrawing { peep, rest, vBar, quiver, strings, release, dampener };
void paintGearDrawing(QPainter &painter, GearDrawing drawing, const QRectF &box, const QColor &color);
void paintBowIcon(QPainter &painter, const QRectF &box, const QColor &color);
void paintArrowIcon(QPainter &painter, const QRectF &box, const QColor &color);

// The stock icon of an "Other" accessory's icon key; "inventory_2_outlined" (the box)
// for no key or a key outside the eight.
QString otherGearIcon(const std::optional<QString> &key);
// The eight icon keys offered for "Other" accessories, in order.
QStringList otherGearIconKeys();

// What a category label shows: a stock icon name or a drawing.
struct GearIconChoice
{
    QString stock;
    std::optional<GearDrawing> drawing;
};
GearIconChoice gearCategoryIconFor(const QString &category, const std::optional<QString> &otherIcon);

// The 24 px icon of an accessory by its category label, in the on-surface-variant colour.
class GearCategoryIcon : public QWidget
{
    Q_OBJECT
public:
    GearCategoryIcon(const QString &category, double size = 24, const std::optional<QString> &otherIcon = std::nullopt,
                     QWidget *parent = nullptr);
    GearIconChoice choice() const { return _choice; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GearIconChoice _choice;
};

// A square tap target with its child centred; taps anywhere in the box call onTap.
class TappableLeadingIcon : public QWidget
{
    Q_OBJECT
public:
    TappableLeadingIcon(std::function<void()> onTap, QWidget *child, double size = 40, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _onTap;
};

// A compound bow or an arrow, in `ink` (by default the surrounding text colour).
class BowIcon : public QWidget
{
    Q_OBJECT
public:
    explicit BowIcon(double size = 24, IconInk ink = {}, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconInk _ink;
};

class ArrowIcon : public QWidget
{
    Q_OBJECT
public:
    explicit ArrowIcon(double size = 24, IconInk ink = {}, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconInk _ink;
};

#pragma once

#include "theme/ui/icon_ink.h"

#include <QColor>
#include <QWidget>

class QPainter;

// The product's three-vane glyph: a gold upright vane over two side vanes (green in
// the light theme, cream in the dark one) and a dark nock, drawn into `box`.
void paintBrandGlyph(QPainter &painter, const QRectF &box, bool dark);
// The one-colour letter G of the "Continue with Google" button.
void paintGoogleIcon(QPainter &painter, const QRectF &box, const QColor &color);
// Whether `widget` is drawn in the dark theme (its window colour is dark).
bool isDarkPalette(const QWidget *widget);

// The drawn glyph, size x size; one image labelled "Quivora" for accessibility.
class BrandGlyph : public QWidget
{
    Q_OBJECT
public:
    explicit BrandGlyph(double size, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _size;
};

// The product picture, size x size: the dark or light brand image by theme.
class BrandMark : public QWidget
{
    Q_OBJECT
public:
    explicit BrandMark(double size, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // The resource of the picture for the theme.
    static QString imageFor(bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _size;
};

// The letter-G mark in one colour.
class GoogleIcon : public QWidget
{
    Q_OBJECT
public:
    GoogleIcon(double size, IconInk ink, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _size;
    IconInk _ink;
};

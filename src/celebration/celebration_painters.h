#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>

class QPainter;

// The ease-out curve (cubic) of x clamped to 0..1.
double easeOut(double x);
// The elastic-out curve of x clamped to 0..1: overshoots, then settles at 1.
double elasticOut(double x);

// Confetti bursting up from a little above the middle and falling back. The same
// progress always draws the same picture: the generator is seeded anew each paint.
class ConfettiPainter
{
public:
    static constexpr int pieceCount = 110;

    ConfettiPainter(double progress, QList<QColor> colors) : _progress(progress), _colors(std::move(colors)) {}
    void paint(QPainter &painter, const QSizeF &size) const;
    double progress() const { return _progress; }

private:
    double _progress;
    QList<QColor> _colors;
};

// Sixteen rays growing out of the badge and fading.
class BurstPainter
{
public:
    BurstPainter(double progress, QColor color) : _progress(progress), _color(color) {}
    void paint(QPainter &painter, const QSizeF &size) const;

private:
    double _progress;
    QColor _color;
};

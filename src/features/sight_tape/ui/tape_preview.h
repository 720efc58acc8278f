#pragma once

#include "features/sight_tape/tape_layout.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QPainter;

// The tape on screen in the theme's colours: paper, ink for minor and medium ticks,
// numbers and header lines, accent for major ticks, shaded ranges and close-range
// pointers. Drawn at 80 pixels per inch and magnified as a whole to `pxPerIn`, so that
// a page with room shows it larger: width (widthIn x 80 + 4) x pxPerIn / 80, height
// heightIn x pxPerIn.
class TapePreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr double defaultPxPerIn = 80;
    // The least size of the numbers' font on screen, in pixels.
    static constexpr double readableLabelPx = 10;

    struct Colours
    {
        QColor ink;
        QColor paper;
        QColor accent;
    };

    explicit TapePreview(TapeLayout layout, double pxPerIn = defaultPxPerIn, QWidget *parent = nullptr);

    const TapeLayout &layout() const { return _layout; }
    double pxPerIn() const { return _pxPerIn; }
    QSize sizeHint() const override;
    // The theme's colours for the brightness of `widget`'s palette.
    static Colours coloursFor(const QWidget *widget);
    static void paint(QPainter &painter, const TapeLayout &layout, const Colours &colours,
                      double pxPerIn = defaultPxPerIn);
    // The numbers' font for `style` at 80 pixels per inch, with fixed-width figures.
    static QFont labelFont(const TapeStyle &style);
    // The least scale, 80 or more, at which `style`'s numbers are readableLabelPx high.
    static double readablePxPerIn(const TapeStyle &style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void paintAt80(QPainter &painter, const TapeLayout &layout, const Colours &colours);

    TapeLayout _layout;
    double _pxPerIn;
};

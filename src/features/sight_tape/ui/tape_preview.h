#pragma once

#include "features/sight_tape/tape_layout.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QPainter;

// The tape on screen at 80 pixels per inch in the theme's colours: paper, ink for
// minor and medium ticks, numbers and header lines, accent for major ticks, shaded
// ranges and close-range pointers. Width widthIn x 80 + 4, height heightIn x 80.
class TapePreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr double pxPerIn = 80;

    struct Colours
    {
        QColor ink;
        QColor paper;
        QColor accent;
    };

    explicit TapePreview(TapeLayout layout, QWidget *parent = nullptr);

    const TapeLayout &layout() const { return _layout; }
    QSize sizeHint() const override;
    // The theme's colours for the brightness of `widget`'s palette.
    static Colours coloursFor(const QWidget *widget);
    static void paint(QPainter &painter, const TapeLayout &layout, const Colours &colours);
    // The numbers' font for `style`, with fixed-width figures.
    static QFont labelFont(const TapeStyle &style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TapeLayout _layout;
};

#pragma once

#include <QWidget>

// The common frame of the tappable targets: a box of the available width and a
// fixed height, filled with the low surface colour and clipped to rounded
// corners; subclasses paint their drawing inside and turn a press into a tap.
class TargetBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr double cornerRadius = 12.0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    TargetBox(double height, QWidget *parent);

    // Paints the drawing into a box of `box` pixels (already clipped and antialiased).
    virtual void paintTarget(QPainter &painter, const QSizeF &box) const = 0;
    // A touch-down at `position` (widget pixels); only for the left button on a box with room.
    virtual void tapAt(const QPointF &position) = 0;

    // Theme colours, read from the widget's palette.
    QColor surfaceColor() const;
    QColor lineColor() const;
    QColor markColor() const;
    // The small label style, in pixels so that it ignores the system's text scaling.
    QFont labelFont() const;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    double _height;
};

#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

class QPainter;

// A spinning ring turns 30 degrees a step, a step every this many milliseconds.
inline constexpr int progressRingStepMs = 80;

// The three-quarter arc of a spinning progress ring turned `angle` degrees, inside `box`.
void paintProgressRing(QPainter &painter, const QRectF &box, const QColor &color, int angle);
// The ring as an icon, in `color` whatever the icon's mode (a busy button is disabled).
QIcon progressRingIcon(const QColor &color, int angle);

// A spinning progress ring `size` px square, in the primary colour. It turns while
// it is seen.
class ProgressRing : public QWidget
{
public:
    explicit ProgressRing(QWidget *parent, int size = 20);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _angle = 0;
};

/*
 * Paints a three-quarter arc at a given angle, either into an icon or as a widget that advances
 * its own angle. Both ways go through paintProgressRing, so they look the same.
 */
#include "widgets/progress_ring.h"

#include "widgets/frame_pacer.h"
#include "widgets/kit/kit_colors.h"

#include <QPainter>

void paintProgressRing(QPainter &painter, const QRectF &box, const QColor &color, int angle)
{
    const double side = std::min(box.width(), box.height());
    // For a side of 20 the pen is 2 wide and the arc's square is inset by 2, so the stroke's outer
    // edge stays 1 inside the box.
    const double inset = side / 10;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, side / 10, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // drawArc counts in sixteenths of a degree and counter-clockwise, so the negated angle makes a
    // growing one turn clockwise.
    painter.drawArc(square.adjusted(inset, inset, -inset, -inset), -angle * 16, 270 * 16);
    painter.restore();
}

QIcon progressRingIcon(const QColor &color, int angle)
{
    // Drawn at twice the button's 16 px so it stays sharp on high-density screens; the
    // same picture serves the disabled mode, which would otherwise be a grey copy.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintProgressRing(painter, pixmap.rect(), color, angle);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

ProgressRing::ProgressRing(QWidget *parent, int size) : QWidget(parent)
{
    setFixedSize(size, size);
    auto *turns = new FramePacer(this, [this] {
        // Twelve steps of 30 degrees make a full turn, 960 ms at 80 ms a step; the modulo keeps
        // the angle below 360.
        _angle = (_angle + 30) % 360;
        update();
    }, nullptr, progressRingStepMs);
    turns->setMoving(true);
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintProgressRing(painter, rect(), rgba(themeColors(this).primary), _angle);
}

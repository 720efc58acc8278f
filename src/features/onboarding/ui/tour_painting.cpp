/*
 * Draws a phone-shaped picture that zooms towards a highlighted part while the rest darkens. A
 * caller fits the frame with phoneRect(), turns animation time into progress with focusT(), and
 * passes both to paintFocusedPhone(), which calls paintSpotlight() inside its zoomed coordinates.
 * Spotlights are fractions of the frame, so they fit any size.
 */
#include "features/onboarding/ui/tour_painting.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tour {

QRectF phoneRect(const QRectF &area)
{
    // Tries the full height first and falls back to the full width when that would be too wide.
    double h = area.height();
    double w = h * phoneAspect;
    if (w > area.width()) {
        w = area.width();
        h = w / phoneAspect;
    }
    return QRectF(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
}

std::pair<double, double> zoomedAwaySides(const QRectF &spotlight)
{
    // Share of the width a full zoom pushes out, split by where its centre lies. With a zoom of
    // 1.25, 0.2 is lost; a centre at 0.6 gives 0.12 left and 0.08 right.
    const double lost = 1 - 1 / focusZoom;
    const double centre = std::clamp(spotlight.center().x(), 0.0, 1.0);
    return {centre * lost, (1 - centre) * lost};
}

double focusT(double v)
{
    // Holds still for the first quarter: 0.25 still gives 0, and 0.625 gives 0.5.
    const double linear = std::clamp((v - 0.25) / 0.75, 0.0, 1.0);
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(linear);
}

void paintSpotlight(QPainter &painter, const QSizeF &size, const QRectF &fraction, double t, const QColor &color)
{
    if (t <= 0)
        return;
    const QRectF hole = QRectF(fraction.left() * size.width(), fraction.top() * size.height(),
                               fraction.width() * size.width(), fraction.height() * size.height())
                            .adjusted(-6, -6, 6, 6);
    QPainterPath rounded;
    rounded.addRoundedRect(hole, 18, 18);
    QPainterPath shade;
    // Odd-even filling leaves the hole clear, because it lies inside both shapes.
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(QRectF(QPointF(0, 0), size));
    shade.addPath(rounded);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Full progress gives an alpha of 140, half gives 70.
    painter.setBrush(QColor(0, 0, 0, int(std::lround(255 * 0.55 * std::min(t, 1.0)))));
    painter.drawPath(shade);
    QColor line = color;
    line.setAlphaF(std::clamp(t, 0.0, 1.0));
    painter.setPen(QPen(line, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded);
    painter.restore();
}

void paintFocusedPhone(QPainter &painter, const QRectF &frame, double radius, const QImage &picture,
                       const std::optional<QRectF> &spotlight, double t, const QColor &spotColor, const QColor &border)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    // Clipped before the zoom, so the outline stays put while the picture grows inside it.
    painter.setClipPath(shape);
    painter.translate(frame.topLeft());
    if (spotlight && t > 0) {
        const QPointF centre(spotlight->center().x() * frame.width(), spotlight->center().y() * frame.height());
        const double scale = 1 + (focusZoom - 1) * t;
        // Keeps the spotlight's centre in place during scaling.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    const QRectF canvas(QPointF(0, 0), frame.size());
    if (!picture.isNull()) {
        // Cover: fill the frame, cropping the picture's excess evenly.
        const double s = std::max(canvas.width() / picture.width(), canvas.height() / picture.height());
        // A 300 by 500 picture in a 200 by 400 frame scales by 0.8 to 240 by 400 and loses 20 on
        // each side.
        const QSizeF drawn(picture.width() * s, picture.height() * s);
        painter.drawImage(QRectF(QPointF((canvas.width() - drawn.width()) / 2, (canvas.height() - drawn.height()) / 2),
                                 drawn),
                          picture);
    } else {
        painter.fillRect(canvas, border.lighter(160));
    }
    if (spotlight)
        paintSpotlight(painter, canvas.size(), *spotlight, t, spotColor);
    painter.restore();
    // The border comes after the restore, free of clip and zoom. The inset of 1.5 puts the outer
    // edge of its 3 wide line on the frame.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    painter.restore();
}

} // namespace tour

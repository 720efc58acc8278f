#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>

class QPainter;

// The drawing of the preview tour's slides, without any window.
namespace tour {

inline constexpr double phoneAspect = 1080.0 / 2337.0; // width : height
// How far a slide's picture is zoomed toward its spotlight once focused.
inline constexpr double focusZoom = 1.12;

// The shares of a picture's width, left and right, that leave the frame when it is
// zoomed fully toward `spotlight` (fractions of the picture): a picture keeps
// what must be read inside them.
std::pair<double, double> zoomedAwaySides(const QRectF &spotlight);

// The largest 1080:2337 rectangle centred in `area`.
QRectF phoneRect(const QRectF &area);

// The spotlight over a canvas of `size`: everything but the rounded rectangle
// (`fraction` of the canvas grown by 6 px, corners 18) darkened by 0.55 t, the
// rectangle outlined 3 px in `color` at opacity t. Nothing at t <= 0.
void paintSpotlight(QPainter &painter, const QSizeF &size, const QRectF &fraction, double t, const QColor &color);

// The eased focus of the controller value v: 0 up to 0.25, then rising to 1 at 1.0, ease-in-out.
double focusT(double v);

// One phone: `picture` covering the rounded frame (corners `radius`, 3 px border in
// `border`), zoomed 1 + 0.12 t about the spotlight's centre with the spotlight over
// it. Without a spotlight, the picture alone.
void paintFocusedPhone(QPainter &painter, const QRectF &frame, double radius, const QImage &picture,
                       const std::optional<QRectF> &spotlight, double t, const QColor &spotColor, const QColor &border);

} // namespace tour

#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>

class QWidget;

// Makes the preview tour's pictures from the program's own screens: a screen laid
// out at phone width, drawn at 1080 x 2337, with its subject (the part the slide's
// spotlight frames) taken out, laid out again at the spotlight's size and drawn
// there; the screen's rows above and below the subject close up around it.
struct TourPictureSource
{
    QString file;                                 // "tour_home.jpg" ...
    std::function<QWidget *()> screen;            // a new screen with its data
    std::function<QWidget *(QWidget *)> subject;  // the part of that screen, or none
    QRectF spotlight;                             // fractions of the picture
};

struct TourPictureShot
{
    QImage picture;
    // Where the subject was drawn, in fractions of the picture; empty without one.
    QRectF subject;
};

inline constexpr int tourPictureWidth = 1080;
inline constexpr int tourPictureHeight = 2337;

TourPictureShot renderTourPicture(const TourPictureSource &source);

#pragma once
// Seeded photos of a 122 cm target face with arrows in it, for the arrow finder's tests
// and benchmark: the face drawn by the project's face painter (ring lines too) on a
// wall, radius 0.4 x the photo height, with dark shafts 0.35 x 9.6 in at face scale
// sticking out of their holes, then the photo conditions (noise, blur, JPEG, rotation).

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>

struct ArrowPhotoSpec
{
    int width = 1600;
    int height = 1200;
    int minArrows = 3;
    int maxArrows = 12;
    double noiseSigma = 0;   // grey levels
    double blurSigma = 0;    // pixels
    bool jpeg = false;       // encoded and decoded at quality 85
    bool rotate = false;     // the scene turned by up to 20 degrees either way
    bool hard = false;       // shafts over the black rings and holes closer than 3 widths allowed
    std::uint32_t seed = 1;
};

struct ArrowPhoto
{
    QImage image;
    QList<QPointF> holes;  // photo pixels
    QPointF centre;        // the centre handed to the finder: off by up to 1 % of the radius
    double radius = 0;     // face radius in pixels
    double shaftLength = 0;
    double shaftWidth = 0;
};

ArrowPhoto generateArrowPhoto(const ArrowPhotoSpec &spec);

// The named photo conditions of the accuracy report, in order.
struct ArrowPhotoCondition
{
    QString name;
    double noiseSigma;
    double blurSigma;
    bool jpeg;
    bool rotate;
};
QList<ArrowPhotoCondition> arrowPhotoConditions();

// Matches found points to holes: a hit lies within 1.5 shaft widths of a hole not yet matched.
struct ArrowMatch
{
    int holes = 0;
    int found = 0;
    int hits = 0;
};
ArrowMatch matchArrows(const QList<QPointF> &holes, const QList<QPointF> &found, double shaftWidth);

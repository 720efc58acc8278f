#pragma once

#include "data/models/pose.h"

#include <QFuture>
#include <QImage>
#include <QString>

#include <optional>

// Sizes of the burnt-in skeleton for a picture: they grow with its shorter side so
// the skeleton looks alike at every size.
struct SkeletonSizes
{
    double bone = 0;      // bone line width
    double outline = 0;   // outline width
    int outlineRadius = 0; // joint outline disc
    int ringRadius = 0;    // white ring disc
    int centreRadius = 0;  // coloured centre disc

    static SkeletonSizes forImage(int width, int height);
};

// Draws the skeleton into `image` (outlined bones, then joint discs) without
// anti-aliasing, and returns it.
QImage &compositeSkeleton(QImage &image, const Landmarks &landmarks);

// Decodes an image (EXIF orientation applied), shrinks it to at most 1080 pixels on its
// longer side with the landmarks scaled alike, draws the skeleton and encodes JPEG at
// quality 85. None when the bytes are not an image.
std::optional<QByteArray> renderOverlayJpeg(const QByteArray &imageBytes, const Landmarks &landmarks);

// Writes the skeleton copy of a photo as `supportDir`/`folder`/<prefix>_<epoch µs>.jpg,
// drawing in a worker. None on any failure.
QFuture<std::optional<QString>> saveOverlayImage(const QString &supportDir, const QString &folder,
                                                 const Landmarks &landmarks, const QString &prefix,
                                                 const QString &sourceFile);

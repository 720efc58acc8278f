#pragma once

#include "data/models/pose.h"

#include <QFuture>
#include <QSizeF>
#include <QString>

#include <optional>

// The message to show in place of scores when the shoulders, the draw arm or the feet
// are not seen well enough; none when the pose may be scored. A known image size also
// requires seen joints to lie within 4 pixels of the picture.
std::optional<QString> poseQualityIssue(const std::optional<Pose> &pose, const std::optional<QSizeF> &imageSize);

// Width and height of an image file as displayed (EXIF orientation applied), as the pose
// estimator reports them. None for a file in no known image format; a read error or a
// damaged image fails the future with std::runtime_error.
QFuture<std::optional<QSizeF>> decodedImageSize(const QString &imagePath);

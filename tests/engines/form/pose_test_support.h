#pragma once
// Images, poses and models shared by the form-analysis tests.

#include "data/models/pose.h"
#include "test_paths.h"

#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QByteArray>
#include <QString>

#include <utility>

inline QString poseTestModel(const char *name)
{
    return QStringLiteral(QUIVORA_TEST_MODELS "/") + QLatin1String(name);
}

// A plain image of a size, saved in a format ("png", "jpg").
inline bool writeTestImage(const QString &path, int width, int height, const char *format = "png",
                           QColor fill = QColor(40, 120, 200))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    QImageWriter writer(path, format);
    return writer.write(image);
}

// JPEG bytes with an EXIF orientation tag inserted after the start marker
// (6: the stored picture is to be turned 90° clockwise for display).
inline QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);               // big-endian TIFF header, IFD at 8
    exif += QByteArray("\0\x01", 2);                              // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);          // orientation, SHORT, count 1
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    exif += QByteArray("\0\0", 2);
    exif += QByteArray("\0\0\0\0", 4);                              // no next IFD
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// The bins the test model plants for joint k (see tools/pose_fixtures).
inline std::pair<int, int> plantedBins(int k) { return {200 + 4 * k, 300 + 6 * k}; }

// A pose with every joint at a point and one score.
inline Pose poseAt(std::initializer_list<std::pair<Joint, QPointF>> points, double score = 0.9)
{
    Pose pose;
    for (const auto &[joint, p] : points)
        pose[joint] = Keypoint{p.x(), p.y(), score};
    return pose;
}

/*
 * Burns a pose skeleton into a photo and stores the result as a JPEG. saveOverlayImage starts a
 * worker that reads the source file and hands its bytes to renderOverlayJpeg, which decodes,
 * shrinks, has compositeSkeleton draw and then encodes. Landmarks must be in pixels of the
 * upright, full-size picture, because they are scaled by the same factor as the image before
 * drawing. A failed step on this path ends it with an empty optional.
 */
#include "features/form/pose/pose_overlay_compositor.h"

#include "support/upright_image.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>

namespace {

const QColor kBone(255, 212, 0);
const QColor kJointCentre(255, 74, 28);
const QColor kJointRing(255, 255, 255);
const QColor kOutline(18, 18, 18);

constexpr int kOverlayLongSide = 1080;

qint64 epochMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QPoint rounded(QPointF p) { return {int(std::round(p.x())), int(std::round(p.y()))}; }

void disc(QPainter &painter, QPoint centre, int radius, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

// Line and disc sizes follow the shorter side m, with floors of 5 for the bone and 2 for the
// outline that take effect below m = 550 and m = 600. For 1080 x 810, m is 810: bone 7.36, outline
// 2.7, e = 8.1, which gives radii of 12 for the outline, 9 for the ring and 7 for the centre.
SkeletonSizes SkeletonSizes::forImage(int width, int height)
{
    const double m = std::min(width, height);
    SkeletonSizes s;
    s.bone = std::max(5.0, m / 110);
    s.outline = std::max(2.0, m / 300);
    const double e = 1.1 * s.bone;
    s.outlineRadius = int(std::round(1.5 * s.outline + e));
    s.ringRadius = int(std::round(e + 0.5 * s.outline));
    s.centreRadius = std::clamp(int(std::round(e - 0.5 * s.outline)), 2, 1000);
    return s;
}

QImage &compositeSkeleton(QImage &image, const Landmarks &landmarks)
{
    // Other formats are converted to one the painter can draw on. The caller's own image is
    // replaced by this, and RGB32 carries no transparency.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const SkeletonSizes sizes = SkeletonSizes::forImage(image.width(), image.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);

    std::vector<QLine> bones;
    // A bone needs both of its end joints; with one missing it is left out, while the joint that
    // was found still gets its disc.
    for (const auto &[from, to] : skeletonBones) {
        const auto a = landmarks.find(from);
        const auto b = landmarks.find(to);
        if (a != landmarks.end() && b != landmarks.end())
            bones.emplace_back(rounded(a->second), rounded(b->second));
    }
    // All outlines are drawn before any bone, so where bones meet, the dark edge of one does not
    // cut across the colour of another.
    painter.setPen(QPen(kOutline, sizes.bone + 2 * sizes.outline, Qt::SolidLine, Qt::RoundCap));
    painter.drawLines(bones.data(), int(bones.size()));
    painter.setPen(QPen(kBone, sizes.bone, Qt::SolidLine, Qt::RoundCap));
    painter.drawLines(bones.data(), int(bones.size()));

    // The outline discs of all joints come first for the same reason: close joints would otherwise
    // cover each other's ring and centre.
    for (const auto &[joint, point] : landmarks)
        disc(painter, rounded(point), sizes.outlineRadius, kOutline);
    for (const auto &[joint, point] : landmarks) {
        disc(painter, rounded(point), sizes.ringRadius, kJointRing);
        disc(painter, rounded(point), sizes.centreRadius, kJointCentre);
    }
    return image;
}

std::optional<QByteArray> renderOverlayJpeg(const QByteArray &imageBytes, const Landmarks &landmarks)
{
    QImage image = decodeUpright(imageBytes);
    if (image.isNull())
        return std::nullopt;

    const int longSide = std::max(image.width(), image.height());
    double s = 1;
    // Pictures are only ever shrunk. A 4000 x 3000 photo gets s = 0.27 and becomes 1080 x 810; a
    // smaller one keeps s = 1 and its landmarks stay where they are.
    if (longSide > kOverlayLongSide) {
        s = double(kOverlayLongSide) / longSide;
        image = image.scaled(int(std::round(image.width() * s)), int(std::round(image.height() * s)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    Landmarks scaled;
    for (const auto &[joint, point] : landmarks)
        scaled.emplace(joint, point * s);
    compositeSkeleton(image, scaled);

    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "JPG", 85))
        return std::nullopt;
    return jpeg;
}

QFuture<std::optional<QString>> saveOverlayImage(const QString &supportDir, const QString &folder,
                                                 const Landmarks &landmarks, const QString &prefix,
                                                 const QString &sourceFile)
{
    // The parameters are captured by value, since the caller's references may be gone by the time
    // the worker runs.
    return QtConcurrent::run([=]() -> std::optional<QString> {
        QFile source(sourceFile);
        if (!source.open(QIODevice::ReadOnly))
            return std::nullopt;
        const std::optional<QByteArray> jpeg = renderOverlayJpeg(source.readAll(), landmarks);
        if (!jpeg)
            return std::nullopt;
        const QDir support(supportDir);
        if (!support.mkpath(folder))
            return std::nullopt;
        const QString path = QDir(support.filePath(folder))
                                 .filePath(prefix + QLatin1Char('_') + QString::number(epochMicroseconds()) +
                                           QStringLiteral(".jpg"));
        QFile target(path);
        // NewOnly refuses a file that already exists, so a name clash gives none instead of
        // overwriting an earlier overlay. A short write counts as a failure too.
        if (!target.open(QIODevice::NewOnly) || target.write(*jpeg) != jpeg->size())
            return std::nullopt;
        return path;
    });
}

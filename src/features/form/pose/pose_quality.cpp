/*
 * Decides whether a detected pose is good enough to score and words the reason when it is not.
 * poseQualityIssue counts the seen joints of each group through isSeen, collects the groups that
 * fall short and joins their names into one message. decodedImageSize supplies, from a worker, a
 * picture size that can be passed in for the bounds check.
 */
#include "features/form/pose/pose_quality.h"

#include "features/form/pose/pose_estimator.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <initializer_list>

namespace {

struct JointGroup
{
    const char *name;
    std::initializer_list<Joint> joints;
};

const JointGroup kGroups[] = {
    {"shoulders", {Joint::leftShoulder, Joint::rightShoulder}},
    {"draw arm", {Joint::leftElbow, Joint::rightElbow, Joint::leftWrist, Joint::rightWrist}},
    {"feet and stance", {Joint::leftAnkle, Joint::rightAnkle}},
};

constexpr double kEdgeGrace = 4;

// A joint is seen when it is in the pose, its score reaches kJointSeenScore and, if the size is
// known, it lies in the picture give or take the grace. At a width of 640, x may run from -4 to
// 644.
bool isSeen(const Pose &pose, Joint joint, const std::optional<QSizeF> &imageSize)
{
    const auto it = pose.find(joint);
    if (it == pose.end())
        return false;
    const Keypoint &k = it->second;
    // A score that is not a finite number counts as 0.
    if (!std::isfinite(k.score) || k.score < kJointSeenScore)
        return false;
    if (!imageSize)
        return true;
    return k.x >= -kEdgeGrace && k.x <= imageSize->width() + kEdgeGrace && k.y >= -kEdgeGrace &&
           k.y <= imageSize->height() + kEdgeGrace;
}

// Gives "shoulders and draw arm" for two names, the name itself for one, and an empty string for
// an empty list.
QString naturalJoin(const QStringList &names)
{
    if (names.size() <= 1)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

} // namespace

std::optional<QString> poseQualityIssue(const std::optional<Pose> &pose, const std::optional<QSizeF> &imageSize)
{
    if (!pose)
        return QStringLiteral("Could not read that photo.");
    QStringList failed;
    for (const JointGroup &group : kGroups) {
        int seen = 0;
        for (const Joint joint : group.joints)
            seen += isSeen(*pose, joint, imageSize) ? 1 : 0;
        // A group fails when fewer than half of its joints are seen. One shoulder of two passes (2
        // < 2 is false), while one draw-arm joint of four fails (2 < 4). Both arms are counted
        // together, so one fully seen arm is enough.
        if (2 * seen < int(group.joints.size()))
            failed << QString::fromLatin1(group.name);
    }
    if (failed.isEmpty())
        return std::nullopt;
    // With every group missing, a list of body parts would not help, so the advice is about the
    // whole shot.
    if (failed.size() == int(std::size(kGroups))) {
        return QStringLiteral("Couldn't find an archer clearly enough in this shot. Frame the whole body side-on at "
                              "full draw, in good light.");
    }
    return QStringLiteral("Couldn't find your ") + naturalJoin(failed) +
           QStringLiteral(" clearly enough in this shot -- make sure your full body is in frame, side-on, in good "
                          "light.");
}

QFuture<std::optional<QSizeF>> decodedImageSize(const QString &imagePath)
{
    return QtConcurrent::run([imagePath]() -> std::optional<QSizeF> {
        const QByteArray bytes = readWholeFile(imagePath);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Must be set before read(): a photo stored as 4000 x 3000 with a quarter turn in its EXIF
        // data then reports 3000 x 4000, the way it is displayed.
        reader.setAutoTransform(true);
        if (!reader.canRead())
            return std::nullopt;
        const QImage image = reader.read();
        // The format was recognised but decoding failed, which is reported as an error and not as
        // the empty result for an unknown format.
        if (image.isNull())
            throw std::runtime_error(("The image " + imagePath + " is damaged: " + reader.errorString()).toStdString());
        return QSizeF(image.width(), image.height());
    });
}

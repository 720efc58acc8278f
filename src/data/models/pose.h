#pragma once

#include <QPointF>
#include <QString>

#include <array>
#include <map>
#include <utility>

// The 17 body joints of the pose model, in the order of the model's output rows.
// "Left" and "right" are the person's own sides.
enum class Joint {
    nose,
    leftEye,
    rightEye,
    leftEar,
    rightEar,
    leftShoulder,
    rightShoulder,
    leftElbow,
    rightElbow,
    leftWrist,
    rightWrist,
    leftHip,
    rightHip,
    leftKnee,
    rightKnee,
    leftAnkle,
    rightAnkle,
};

inline constexpr int kJointCount = 17;

inline constexpr Joint jointAt(int index) { return static_cast<Joint>(index); }
inline constexpr int jointIndex(Joint joint) { return static_cast<int>(joint); }

// "Joint." followed by the value's name.
QString jointText(Joint joint);

// One detected joint in source-image pixels (after orientation correction).
// `score` is the raw model peak; 0.3 or more counts as seen.
struct Keypoint
{
    double x = 0;
    double y = 0;
    double score = 0;

    bool operator==(const Keypoint &) const = default;
};

inline constexpr double kJointSeenScore = 0.3;

// A pose: every joint the estimator found, in Joint order.
using Pose = std::map<Joint, Keypoint>;
// Points of the joints seen well enough to draw, in Joint order.
using Landmarks = std::map<Joint, QPointF>;

// The skeleton's twelve bones, drawn in this order. Face joints belong to no bone.
inline constexpr std::array<std::pair<Joint, Joint>, 12> skeletonBones{{
    {Joint::leftShoulder, Joint::rightShoulder},
    {Joint::leftShoulder, Joint::leftElbow},
    {Joint::leftElbow, Joint::leftWrist},
    {Joint::rightShoulder, Joint::rightElbow},
    {Joint::rightElbow, Joint::rightWrist},
    {Joint::leftShoulder, Joint::leftHip},
    {Joint::rightShoulder, Joint::rightHip},
    {Joint::leftHip, Joint::rightHip},
    {Joint::leftHip, Joint::leftKnee},
    {Joint::leftKnee, Joint::leftAnkle},
    {Joint::rightHip, Joint::rightKnee},
    {Joint::rightKnee, Joint::rightAnkle},
}};

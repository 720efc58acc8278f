/*
 * Builds a joint's text by using its enum value as the index into a name table.
 */
#include "data/models/pose.h"

QString jointText(Joint joint)
{
    // Follows the order of Joint: rightEye is 2, so it gives "Joint.rightEye".
    static const std::array<const char *, kJointCount> names{
        "nose",      "leftEye",    "rightEye",   "leftEar",       "rightEar",      "leftShoulder",
        "rightShoulder", "leftElbow", "rightElbow", "leftWrist",   "rightWrist",    "leftHip",
        "rightHip",  "leftKnee",   "rightKnee",  "leftAnkle",     "rightAnkle"};
    return QStringLiteral("Joint.") + QLatin1String(names[std::size_t(jointIndex(joint))]);
}

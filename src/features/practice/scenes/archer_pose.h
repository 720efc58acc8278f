#pragma once

#include "features/practice/scenes/drill_scene.h"

#include <QPointF>

#include <optional>

// Explicit arm points in figure units: left is the arm on the archer's back side.
struct ArmPoints
{
    QPointF leftElbow;
    QPointF leftHand;
    QPointF rightElbow;
    QPointF rightHand;
    bool operator==(const ArmPoints &) const = default;
};

// One instant of the stick-figure archer; the defaults are the rest pose (standing,
// bow in the hanging bow hand).
struct ArcherPose
{
    double bend = 0;
    double headX = 0;
    double headY = 0;
    double shrug = 0;
    double squeeze = 0;
    bool band = false;
    bool wall = false;
    std::optional<ArmPoints> arms;
    double raise = 0;
    double draw = 0;
    double release = 0;
    double knee = 0;
    double kneel = 0;
    double slope = 0;
    bool eyesClosed = false;
    double shake = 0;
    double breath = 0;
    bool arrow = false;
    bool bow = true;
    double flight = 0;
    double armSway = 0;
    double aimTilt = 0;

    bool operator==(const ArcherPose &) const = default;
};

// Smoothstep: x clamped to 0..1, then x²(3 − 2x).
double ease(double x);
// ease((x − a)/(b − a)): rises smoothly from 0 at a to 1 at b.
double easeWindow(double x, double a, double b);
// The point between a and b at t, t clamped to 0..1.
QPointF mix(QPointF a, QPointF b, double t);

// The pose of scene `kind` at `t` seconds since the scene started.
ArcherPose poseAt(SceneKind kind, double t, bool kneel = false, double slope = 0);

#pragma once

#include "features/practice/scenes/archer_pose.h"
#include "features/practice/scenes/drill_scene.h"
#include "features/practice/ui/art/archer_figure.h"

#include <QPen>
#include <QSizeF>

#include <functional>
#include <optional>

class QPainter;

struct GuidedSceneOptions
{
    std::optional<int> breathPhase = {}; // 0 in, 1 hold, 2 out, 3 hold
    double breathProgress = 0;
    std::optional<ArcherPose> posture = {}; // a ready pose for the `sequence` kind
};

// Draws one drill scene at a scene time, with lines, circles and paths only; every
// length follows the canvas size.
class GuidedScenePainter
{
public:
    using Options = GuidedSceneOptions;

    GuidedScenePainter(bool dark, SceneSpec spec, double time, Options options = {});

    void paint(QPainter &painter, QSizeF size);
    // Whether this painter draws something else than `old`; the posture is not compared.
    bool shouldRepaint(const GuidedScenePainter &old) const;

    const SceneSpec &spec() const { return _spec; }

private:
    using Ground = std::function<double(double)>;

    Ground drawGround(QPainter &p, QSizeF size, double slope = 0);
    void target(QPainter &p, QPointF centre, double r, double groundY);
    void bale(QPainter &p, QPointF centre, double r, double groundY);
    void standLegs(QPainter &p, QPointF centre, double r, double groundY);
    void arrowInTarget(QPainter &p, QPointF point, double s);
    void motionArrow(QPainter &p, QPointF from, QPointF to, double bulge, double alpha);
    void questionMark(QPainter &p, QPointF centre, double s);
    void thinkBubble(QPainter &p, QSizeF size);
    void thoughtBubble(QPainter &p, QSizeF size, SceneKind inner);
    void archerScene(QPainter &p, QSizeF size);
    void breathe(QPainter &p, QSizeF size);
    void clockScene(QPainter &p, QSizeF size, bool withArcher);
    void targetScene(QPainter &p, QSizeF size, bool isDistance);
    void windScene(QPainter &p, QSizeF size);
    void doneScene(QPainter &p, QSizeF size);
    double pulse(double f) const;
    QPen stroke(double width, std::optional<QColor> color = std::nullopt) const;

    bool _dark;
    SceneSpec _spec;
    double _time;
    Options _options;
    ArcherFigure _figure;
    QColor _ground;
    QColor _bubble;
};

#pragma once

#include "features/practice/scenes/archer_pose.h"
#include "features/practice/scenes/drill_scene.h"
#include "features/practice/ui/art/archer_figure.h"

#include <QPen>
#include <QSizeF>

#include <initializer_list>
#include <optional>

class QPainter;

struct GuidedSceneOptions
{
    std::optional<int> breathPhase = {}; // 0 in, 1 hold, 2 out, 3 hold
    double breathProgress = 0;
    std::optional<ArcherPose> posture = {}; // a ready pose for the `sequence` kind
};

// Draws one drill scene at a scene time, with lines, circles and paths only; every
// length follows the canvas size. Every paint draws the whole scene afresh: it keeps
// nothing between frames but the figure's last string hand.
class GuidedScenePainter
{
public:
    using Options = GuidedSceneOptions;

    GuidedScenePainter(bool dark, SceneSpec spec, double time, Options options = {});

    // Whether the scene's picture changes with the scene time: the paced breathing
    // square follows the breathing progress only.
    static bool movesWithTime(const SceneSpec &spec, std::optional<int> breathPhase);

    void paint(QPainter &painter, QSizeF size);
    // Whether this painter draws something else than `old`; the posture is not compared.
    bool shouldRepaint(const GuidedScenePainter &old) const;

    const SceneSpec &spec() const { return _spec; }

private:
    // The ground line y(x) = base + (x - 0.3 W) * gradient.
    struct Ground
    {
        double base;
        double gradient;
        double from; // 0.3 W
        double operator()(double x) const { return base + (x - from) * gradient; }
    };

    Ground groundAt(QSizeF size, double slope = 0) const;
    Ground drawGround(QPainter &p, QSizeF size, double slope = 0) const;
    void target(QPainter &p, QPointF centre, double r, double groundY) const;
    void bale(QPainter &p, QPointF centre, double r, double groundY) const;
    void standLegs(QPainter &p, QPointF centre, double r, double groundY) const;
    void arrowInTarget(QPainter &p, QPointF point, double s) const;
    void motionArrow(QPainter &p, QPointF from, QPointF to, double bulge, double alpha) const;
    void questionMark(QPainter &p, QPointF centre, double s) const;

    void archerScene(QPainter &p, QSizeF size);
    void thinkBubble(QPainter &p, QSizeF size) const;
    void thoughtBubble(QPainter &p, QSizeF size, SceneKind inner);
    void breathe(QPainter &p, QSizeF size) const;
    void clockScene(QPainter &p, QSizeF size, bool withArcher);
    void targetScene(QPainter &p, QSizeF size, bool isDistance);
    void windScene(QPainter &p, QSizeF size);
    void doneScene(QPainter &p, QSizeF size);
    double pulse(double f) const;
    QPen stroke(double width, std::optional<QColor> color = std::nullopt) const;
    // A round-capped line or polyline in `color`, the outline colour by default.
    void line(QPainter &p, std::initializer_list<QPointF> points, double width,
              std::optional<QColor> color = std::nullopt) const;

    bool _dark;
    SceneSpec _spec;
    double _time;
    Options _options;
    ArcherFigure _figure;
    QColor _ground;
    QColor _bubble;
};

#pragma once

#include "features/practice/scenes/archer_pose.h"
#include "features/practice/scenes/drill_scene.h"
#include "features/practice/ui/art/archer_figure.h"

#include <QPen>
#include <QSizeF>

#include <functional>
#include <initializer_list>
#include <optional>

class GuidedSceneCache;
class QPainter;

struct GuidedSceneOptions
{
    std::optional<int> breathPhase = {}; // 0 in, 1 hold, 2 out, 3 hold
    double breathProgress = 0;
    std::optional<ArcherPose> posture = {}; // a ready pose for the `sequence` kind
    // Keeps what does not move between frames; without it every part is drawn.
    GuidedSceneCache *cache = nullptr;
};

// Draws one drill scene at a scene time, with lines, circles and paths only; every
// length follows the canvas size. Each scene is a backdrop (what looks the same in
// every frame) and the moving parts drawn over it.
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
    using Draw = std::function<void(QPainter &)>;
    struct ArcherLayout;

    Ground groundAt(QSizeF size, double slope = 0) const;
    void drawGround(QPainter &p, QSizeF size, double slope = 0) const;
    void target(QPainter &p, QPointF centre, double r, double groundY) const;
    void bale(QPainter &p, QPointF centre, double r, double groundY) const;
    void standLegs(QPainter &p, QPointF centre, double r, double groundY) const;
    static QRectF targetBounds(QPointF centre, double r, double groundY);
    void arrowInTarget(QPainter &p, QPointF point, double s) const;
    void motionArrow(QPainter &p, QPointF from, QPointF to, double bulge, double alpha) const;
    void questionMark(QPainter &p, QPointF centre, double s) const;
    // Draws `draw` through the cache's prop `id` when there is a cache.
    void prop(QPainter &p, int id, const QRectF &bounds, const Draw &draw) const;

    void backdrop(QPainter &p, QSizeF size) const;
    ArcherLayout archerLayout(QSizeF size) const;
    void archerBackdrop(QPainter &p, QSizeF size) const;
    void archerScene(QPainter &p, QSizeF size);
    void thinkBubbleBackdrop(QPainter &p, QSizeF size) const;
    void thinkBubble(QPainter &p, QSizeF size) const;
    void thoughtBubbleBackdrop(QPainter &p, QSizeF size) const;
    void thoughtBubble(QPainter &p, QSizeF size, SceneKind inner);
    void breatheBackdrop(QPainter &p, QSizeF size) const;
    void breathe(QPainter &p, QSizeF size) const;
    void clockBackdrop(QPainter &p, QSizeF size) const;
    void clockScene(QPainter &p, QSizeF size, bool withArcher);
    void targetBackdrop(QPainter &p, QSizeF size, bool isDistance) const;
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

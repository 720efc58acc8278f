#pragma once

#include "features/practice/scenes/drill_scene.h"

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <map>
#include <optional>

class QPainter;

// The parts of a drill scene that look the same in every frame, kept as images by the
// view that shows the scene: the backdrop (background, ground and the props that
// nothing moving covers) and the props that moving parts pass under. All of it is
// drawn again when the size, the theme, the scene or the breathing phase changes.
class GuidedSceneCache
{
public:
    struct Key
    {
        QSizeF size;
        qreal pixelRatio = 1;
        bool dark = false;
        SceneSpec spec;
        std::optional<int> breathPhase;
        bool operator==(const Key &) const = default;
    };
    using Draw = std::function<void(QPainter &)>;

    // Draws the backdrop of `key` at the painter's origin; `draw` paints it afresh (in
    // the painter's coordinates) when the key differs from the last frame's.
    void drawBackdrop(QPainter &painter, const Key &key, const Draw &draw);
    // Draws prop `id` of the current backdrop, which lies within `bounds`.
    void drawProp(QPainter &painter, int id, const QRectF &bounds, const Draw &draw);

    // How often the backdrop was drawn afresh.
    int backdropDraws() const { return _backdropDraws; }

private:
    struct Prop
    {
        QPoint at;
        QImage image;
    };
    QImage render(QSize pixels, const QPointF &origin, bool opaque, const Draw &draw) const;

    std::optional<Key> _key;
    QImage _backdrop;
    std::map<int, Prop> _props;
    int _backdropDraws = 0;
};

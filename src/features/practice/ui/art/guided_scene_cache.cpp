/*
 * Keeps the still parts of a scene as images, so a frame with an unchanged key just copies them.
 * drawBackdrop() has to come first in each frame: it sets the key, and with it the pixel ratio the
 * props are rendered at, and drops the props of an older key.
 */
#include "features/practice/ui/art/guided_scene_cache.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

QImage GuidedSceneCache::render(QSize pixels, const QPointF &origin, bool opaque, const Draw &draw) const
{
    const qreal ratio = _key ? _key->pixelRatio : 1;
    QImage image(pixels, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shifts the prop's top left corner to the image's origin, so draw can keep using scene
    // coordinates.
    painter.translate(-origin);
    draw(painter);
    return image;
}

void GuidedSceneCache::drawBackdrop(QPainter &painter, const Key &key, const Draw &draw)
{
    if (key.size.isEmpty()) { // nothing to keep
        _key.reset();
        _props.clear();
        draw(painter);
        return;
    }
    if (key != _key) {
        _key = key;
        _props.clear();
        const QSize pixels(int(std::ceil(key.size.width() * key.pixelRatio)),
                           int(std::ceil(key.size.height() * key.pixelRatio)));
        _backdrop = render(pixels, QPointF(0, 0), true, draw);
        ++_backdropDraws;
    }
    painter.drawImage(QPointF(0, 0), _backdrop);
}

void GuidedSceneCache::drawProp(QPainter &painter, int id, const QRectF &bounds, const Draw &draw)
{
    // Without a key there is no kept backdrop to belong to, so the prop is drawn directly and not
    // stored.
    if (bounds.isEmpty() || !_key) {
        draw(painter);
        return;
    }
    auto found = _props.find(id);
    if (found == _props.end()) {
        // Whole pixels, so the prop lands on the same pixels it was drawn for.
        const QRect area = bounds.toAlignedRect();
        const qreal ratio = _key ? _key->pixelRatio : 1;
        const QSize pixels(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
        found = _props.emplace(id, Prop{area.topLeft(), render(pixels, area.topLeft(), false, draw)}).first;
    }
    painter.drawImage(found->second.at, found->second.image);
}

/*
 * Draws a badge as two cached pixmaps, a shadow and a face, and copies them into the caller's
 * painter. A call passes its look through use(), which empties both caches when the look has
 * changed, then takes each picture from shadow() or face(), which draw it on first request.
 * prepare() fills the same caches ahead, so that later paint() calls with an equal look just copy.
 */
#include "features/onboarding/ui/badge_pictures.h"

#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QPixmap blankPicture(QSizeF size, qreal pixelRatio, const QColor &fill)
{
    QPixmap picture((size * pixelRatio).toSize());
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(fill);
    return picture;
}

} // namespace

void BadgePictures::paint(QPainter &painter, const Look &look, int step)
{
    use(look);
    // The clamp also bounds the cache keys: shadows 0 to 8, faces 0 to 3.
    step = std::clamp(step, 0, stepsPerWay);
    // The face lies on whole pixels; what is left of the raise is drawn into it.
    const int raisedPixels = (step + stepsPerPixel - 1) / stepsPerPixel;
    // Step 5 is a raise of 1.25 pixels: raisedPixels rounds up to 2, the face is drawn 3 quarter
    // pixels low to make up for it, and the shadow takes the nearest whole pixel, 1.
    painter.drawPixmap(0, 0, shadow((step + stepsPerPixel / 2) / stepsPerPixel));
    // The 1 taken off the margin is the empty pixel that the face picture keeps around its circle.
    painter.drawPixmap(margin - 1, margin - 1 - raisedPixels, face(raisedPixels * stepsPerPixel - step));
}

void BadgePictures::prepare(const Look &look)
{
    use(look);
    for (int raised = 0; raised <= rise; ++raised)
        shadow(raised);
    for (int lowered = 0; lowered < stepsPerPixel; ++lowered)
        face(lowered);
}

const QPixmap &BadgePictures::shadow(int raised)
{
    // The reference stays good while other pictures are added to the map, until release() clears
    // it.
    QPixmap &picture = _shadows[raised];
    if (!picture.isNull())
        return picture;
    const double side = extent(_look.size);
    picture = blankPicture(QSizeF(side, side), _look.pixelRatio, _look.under);
    ++_shadowsDrawn;
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = double(raised) / rise;
    const double radius = (_look.size + 40) / 2.0;
    const QPointF centre(side / 2, side / 2 - raised);
    // Rings fading out to the blur radius, each in the colour the page takes under it
    // and the rings around it.
    QColor shadow = _look.shadow;
    QColor under = _look.under;
    const double blur = 30 + 12 * t;
    const double opacity = 0.18 + 0.12 * t;
    p.setPen(Qt::NoPen);
    // From the widest ring to the narrowest, since each covers the middle of those before it and
    // `under` carries their colour on.
    for (int i = 6; i >= 1; --i) {
        const double ring = radius + 4 + blur * i / 12.0;
        shadow.setAlphaF(opacity * (1 - i / 7.0) / 3);
        under = blendedOver(shadow, under);
        p.setBrush(under);
        p.drawEllipse(centre, ring, ring);
    }
    return picture;
}

const QPixmap &BadgePictures::face(int lowered)
{
    QPixmap &picture = _faces[lowered];
    if (!picture.isNull())
        return picture;
    const double radius = (_look.size + 40) / 2.0;
    // The height has one pixel more than the width, for the lowered circle. With size 60 the
    // radius is 50 and the picture 102 by 103; lowered by 3 steps, the circle ends at 101.75.
    picture = blankPicture(QSizeF(std::ceil(2 * radius + 2), std::ceil(2 * radius + 3)), _look.pixelRatio,
                           Qt::transparent);
    ++_facesDrawn;
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(1 + radius, 1 + radius + double(lowered) / stepsPerPixel);
    p.setPen(Qt::NoPen);
    p.setBrush(_look.container);
    p.drawEllipse(centre, radius, radius);
    const double iconSize = 0.55 * _look.size;
    paintStockIcon(p, _look.icon, QRectF(centre.x() - iconSize / 2, centre.y() - iconSize / 2, iconSize, iconSize),
                   _look.ink);
    return picture;
}

void BadgePictures::use(const Look &look)
{
    if (look == _look)
        return;
    // The pixel ratio is part of the look, so a move to a screen with another scale also empties
    // the caches.
    release();
    _look = look;
}

void BadgePictures::release()
{
    _shadows.clear();
    _faces.clear();
}

/*
 * Paints a bow finish as a base fill, with camouflage patches over it when patterned, and offers a
 * fixed-size widget that shows one finish and is named after it for accessibility.
 */
#include "widgets/kit/finish_swatch.h"

#include "support/kit/camo_pattern.h"
#include "widgets/kit/kit_colors.h"

#include <QPainter>

void paintFinish(QPainter &painter, const QRectF &box, const BowFinish &finish, const QColor &empty)
{
    painter.save();
    // Keeps patches that reach past the edge from painting outside the box.
    painter.setClipRect(box);
    if (finish.colors.isEmpty()) {
        painter.fillRect(box, empty);
    } else {
        painter.fillRect(box, QColor::fromRgba(finish.colors.first()));
        if (finish.pattern != FinishPattern::solid) {
            // The patches are generated from the box's size alone, so the origin has to move to
            // its corner first.
            painter.translate(box.topLeft());
            for (const CamoPatch &patch : CamoPattern::patches(finish.colors, box.width(), box.height()))
                painter.fillRect(patch.rect, QColor::fromRgba(patch.color));
        }
    }
    painter.restore();
}

FinishSwatch::FinishSwatch(const BowFinish &finish, QSize size, QWidget *parent)
    : QWidget(parent)
    , _finish(finish)
{
    setFixedSize(size);
    setAccessibleName(finish.name);
}

void FinishSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFinish(painter, rect(), _finish, rgba(themeColors(this).outlineVariant));
}

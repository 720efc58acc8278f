#include "features/scoring/ui/target_box.h"

#include "features/scoring/target_paint.h"
#include "theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

TargetBox::TargetBox(double height, QWidget *parent)
    : QWidget(parent), _height(height)
{
    // The available width, always `height` high.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reachable with Tab and announced, like every other control of a form.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Target"));
    setAccessibleDescription(QStringLiteral("The target face with the arrows marked on it"));
}

QSize TargetBox::sizeHint() const
{
    const int h = int(std::lround(_height));
    return {h, h};
}

QSize TargetBox::minimumSizeHint() const
{
    return {48, 48};
}

QColor TargetBox::surfaceColor() const
{
    return palette().color(QPalette::AlternateBase);
}

QColor TargetBox::lineColor() const
{
    return palette().color(QPalette::WindowText);
}

QColor TargetBox::markColor() const
{
    // Marks take the theme's secondary colour, the same in light and dark.
    return QColor::fromRgba(AppTheme::secondaryColor);
}

QFont TargetBox::labelFont() const
{
    return pixelFont(font(), 11);
}

void TargetBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(frame, surfaceColor());
    painter.setClipPath(frame);
    paintTarget(painter, QSizeF(size()));
}

void TargetBox::mousePressEvent(QMouseEvent *event)
{
    // A box with no room has no face to hit.
    if (event->button() != Qt::LeftButton || width() < 1 || height() < 1) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    tapAt(event->position());
}

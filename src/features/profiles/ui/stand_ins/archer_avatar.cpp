/*
 * Paints a round portrait, from a photo file or else as a coloured disc with an initial, and a
 * square brand mark. Both widgets fix their size in the constructor and derive their shapes from
 * it in paintEvent. The photo is not cached, so it is read from disk on each repaint.
 */
#include "features/profiles/ui/stand_ins/archer_avatar.h"

#include "theme/app_theme.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace {
// The double modulo folds any number into the ten colours, negatives included: 12 gives index 2
// and -3 gives index 7.
QColor presetColor(int preset)
{
    static const QRgb colors[] = {0xFF2F6B4F, 0xFF3D5A98, 0xFF9C4A2E, 0xFF6B4F9C, 0xFF2E7D8C,
                                  0xFFB07A1E, 0xFF8C2E5A, 0xFF4F6B2F, 0xFF5A5A5A, 0xFF1E6FB0};
    return QColor::fromRgba(colors[((preset % 10) + 10) % 10]);
}
} // namespace

ArcherAvatar::ArcherAvatar(const QString &avatar, const QString &name, int radius, QWidget *parent)
    : QWidget(parent), _avatar(avatar), _name(name), _radius(radius)
{
    setFixedSize(2 * radius, 2 * radius);
}

void ArcherAvatar::setProfile(const QString &avatar, const QString &name)
{
    _avatar = avatar;
    _name = name;
    update();
}

void ArcherAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, 2 * _radius, 2 * _radius);
    QPainterPath clip;
    clip.addEllipse(circle);
    if (_avatar.startsWith(QLatin1String("file:"))) {
        const QImage photo(_avatar.mid(5));
        // A photo that cannot be loaded falls through to the disc, which then takes colour 0
        // because the text has no preset prefix.
        if (!photo.isNull()) {
            painter.setClipPath(clip);
            painter.drawImage(circle, photo);
            return;
        }
    }
    const int preset = _avatar.startsWith(QLatin1String("preset:")) ? _avatar.mid(7).toInt() : 0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(presetColor(preset));
    painter.drawEllipse(circle);
    const QString trimmed = _name.trimmed();
    const QString initial = trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
    QFont font = painter.font();
    // The letter grows with the disc, 18 pixels for a radius of 20, but never drops below 8.
    font.setPixelSize(std::max(8, int(_radius * 0.9)));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, initial);
}

BrandMark::BrandMark(int size, QWidget *parent) : QWidget(parent)
{
    setFixedSize(size, size);
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(AppTheme::seedColor));
    painter.drawRoundedRect(box, box.width() * 0.22, box.width() * 0.22);
    // A target: two rings and an arrow across.
    painter.setBrush(Qt::NoBrush);
    // The floor keeps the rings visible on small marks: a box 18 wide gets lines of 1.5, not 0.9.
    painter.setPen(QPen(Qt::white, std::max(1.5, box.width() * 0.05)));
    const QPointF centre = box.center();
    painter.drawEllipse(centre, box.width() * 0.3, box.width() * 0.3);
    painter.drawEllipse(centre, box.width() * 0.14, box.width() * 0.14);
    painter.setPen(QPen(QColor::fromRgba(AppTheme::secondaryColor), std::max(2.0, box.width() * 0.06), Qt::SolidLine,
                        Qt::RoundCap));
    painter.drawLine(QPointF(box.left() + box.width() * 0.18, box.bottom() - box.height() * 0.18), centre);
}

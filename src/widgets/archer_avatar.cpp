/*
 * Draws an archer's picture, either a photo cropped to a circle or a coloured disc with an initial
 * and a small badge. Both widgets send their preset drawing through one free function, so a preset
 * looks the same in either. For ArcherAvatar, setProfile turns the stored text and the name into a
 * photo path, a preset index and an initial; a non-empty path is what later makes sizing and
 * painting take the photo branch. The path is kept, not the picture, so painting reads the file
 * again.
 */
#include "widgets/archer_avatar.h"

#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {

const AvatarPreset presets[10] = {
    {0xFF2F6B4F, "forest"}, {0xFFE0A030, "landscape"}, {0xFF3F5E8C, "wb_sunny"}, {0xFF8C3F5E, "nightlight"},
    {0xFF5E8C3F, "pets"},   {0xFF8C6A3F, "terrain"},   {0xFF3F8C86, "water"},    {0xFF6A3F8C, "local_fire_department"},
    {0xFFB04A3F, "air"},    {0xFF2E2E33, "star"},
};

// The badge overhangs the avatar's corner by this much.
constexpr double overhang = 2;

} // namespace

const AvatarPreset &avatarPreset(int index)
{
    // In C++ the remainder keeps the sign of the left side, so one modulo could give a negative
    // array index. For -3: the remainder is -3, adding 10 gives 7, and the second modulo leaves 7;
    // for 13 it brings 13 back to 3.
    return presets[((index % 10) + 10) % 10];
}

void paintPresetAvatar(QPainter &painter, QPointF origin, double r, int index, const QString &initial,
                       const QColor &surface)
{
    const AvatarPreset &preset = avatarPreset(index);
    const QColor color = QColor::fromRgba(preset.color);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPointF centre = origin + QPointF(r, r);
    painter.drawEllipse(centre, r, r);

    QFont font = painter.font();
    // QFont takes only pixel sizes above zero, and a tiny radius would round to 0, hence the floor
    // of 1.
    font.setPixelSize(std::max(1, qRound(0.9 * r)));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(origin, QSizeF(2 * r, 2 * r)), Qt::AlignCenter, initial);

    const double badge = 0.34 * r;
    // Places the badge so that its right and bottom edges end at 2r + overhang. With r = 20 its
    // radius is 6.8 and its centre 35.2, so it reaches 42, which is the side sizeHint gives.
    const QPointF badgeCentre = origin + QPointF(2 * r + overhang - badge, 2 * r + overhang - badge);
    painter.setPen(Qt::NoPen);
    // Filled with the background colour, the badge looks cut out of the disc; the icon on it then
    // takes the disc's own colour.
    painter.setBrush(surface);
    painter.drawEllipse(badgeCentre, badge, badge);
    const double icon = 0.42 * r;
    paintStockIcon(painter, QString::fromLatin1(preset.icon),
                   QRectF(badgeCentre - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), color);
    painter.restore();
}

PresetAvatar::PresetAvatar(int index, const QString &initial, double radius, QWidget *parent)
    : QWidget(parent)
    , _index(index)
    , _initial(initial)
    , _radius(radius)
{
    setFixedSize(sizeHint());
}

QSize PresetAvatar::sizeHint() const
{
    // Rounded up so that a fractional radius loses no edge pixels: 20.3 gives 42.6, hence 43.
    const int side = int(std::ceil(2 * _radius + overhang));
    return QSize(side, side);
}

void PresetAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPresetAvatar(painter, QPointF(0, 0), _radius, _index, _initial, rgba(themeColors(this).surface));
}

ArcherAvatar::ArcherAvatar(const ArcherProfile &archer, double radius, QWidget *parent)
    : ArcherAvatar(archer.avatar, archer.name, radius, parent)
{
}

ArcherAvatar::ArcherAvatar(const QString &avatar, const QString &name, double radius, QWidget *parent)
    : QWidget(parent)
    , _index(0)
    , _radius(radius)
{
    // Comes before the sizing, because sizeHint asks whether a photo was found.
    setProfile(avatar, name);
    setFixedSize(sizeHint());
}

void ArcherAvatar::setProfile(const QString &avatar, const QString &name)
{
    // Text that is no preset number, such as a "file:" path, gives 0 here, so a photo that can't
    // be found falls back to preset 0.
    _index = presetIndexFor(avatar);
    _initial = initialFor(name);
    // Drops the photo of the previous profile; the path is set again only if the new text names an
    // existing regular file.
    _photo.clear();
    if (avatar.startsWith(QLatin1String("file:"))) {
        const QString path = avatar.mid(5);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            _photo = path;
    }
    setAccessibleName(name);
    update();
}

int ArcherAvatar::presetIndexFor(const QString &avatar)
{
    QString number = avatar;
    const qsizetype at = number.indexOf(QLatin1String("preset:"));
    // Cuts the seven characters of "preset:", so "preset:13" becomes "13" and then index 3. A bare
    // number works too, and text that doesn't parse gives 0.
    if (at >= 0)
        number.remove(at, 7);
    bool ok = false;
    const int value = number.toInt(&ok);
    return ok ? ((value % 10) + 10) % 10 : 0;
}

QString ArcherAvatar::initialFor(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

QSize ArcherAvatar::sizeHint() const
{
    // A photo has no badge, so it needs no room for the overhang.
    if (!_photo.isEmpty())
        return QSize(int(std::ceil(2 * _radius)), int(std::ceil(2 * _radius)));
    const int side = int(std::ceil(2 * _radius + overhang));
    return QSize(side, side);
}

void ArcherAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (_photo.isEmpty()) {
        paintPresetAvatar(painter, QPointF(0, 0), _radius, _index, _initial, rgba(themeColors(this).surface));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 2 * _radius, 2 * _radius));
    painter.setClipPath(circle);
    QImageReader reader(_photo);
    // Applies the orientation stored in the picture's metadata; it has to be set before read().
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    // Cover the circle, cropping the longer side.
    const QSizeF target(2 * _radius, 2 * _radius);
    // A 400 x 200 photo at radius 20 scales to 80 x 40 for a 40 x 40 target. It is then drawn from
    // x = -20, and the clip path cuts off the surplus on both sides.
    const QSizeF scaled = QSizeF(image.size()).scaled(target, Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(QPointF((target.width() - scaled.width()) / 2, (target.height() - scaled.height()) / 2), scaled),
                      image);
}

/*
 * Supplies the round pictures of gear rows: a cache that turns photo files into small square
 * images, and a widget that paints such an image, or an icon when it has none. The two meet only
 * through the optional image: GearThumb never reads files, and an empty result leads to the icon.
 */
#include "features/profiles/ui/gear/gear_thumbnails.h"

#include "widgets/kit/equipment_icons.h"
#include "widgets/list_parts.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

ThumbnailCache &ThumbnailCache::shared()
{
    static ThumbnailCache cache;
    return cache;
}

std::optional<QImage> ThumbnailCache::thumbnail(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    const auto found = _entries.constFind(path);
    // A changed modification time makes the entry stale, so an edited photo is decoded again under
    // the same path.
    if (found != _entries.constEnd() && found->modified == modified)
        return found->image;

    ++_decodes;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        // Decode at about the thumbnail's size: the short side to `edge`.
        const double scale = double(edge) / std::min(full.width(), full.height());
        // Only ever shrinks. A 4000x3000 photo gets a scale of edge/3000, which brings its height
        // to edge and its width to 4/3 of that.
        if (scale < 1.0)
            reader.setScaledSize(QSize(std::max(edge, int(full.width() * scale + 0.5)),
                                       std::max(edge, int(full.height() * scale + 0.5))));
    }
    QImage image = reader.read();
    // A failed decode is stored as nullopt too, so a broken file is not retried until its
    // modification time changes.
    Entry entry{modified, std::nullopt};
    if (!image.isNull()) {
        const int side = std::min(image.width(), image.height());
        // Crops around the centre: 400x300 gives side 300, with 50 columns cut from each side.
        QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
        entry.image = square.scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    _entries.insert(path, entry);
    return entry.image;
}

GearThumb::GearThumb(Kind kind, bool active, std::optional<QImage> photo, QWidget *parent)
    : QWidget(parent), _kind(kind), _active(active), _photo(std::move(photo))
{
    setFixedSize(40, 40);
}

void GearThumb::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = listparts::schemeOf(this);
    const QColor primary = listparts::color(scheme.primary);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF inner(0, 0, 40, 40);
    if (_active) {
        p.setPen(QPen(primary, 2));
        p.setBrush(Qt::NoBrush);
        // The 2-wide pen straddles this outline, so the ring reaches exactly to the widget's edge
        // without being cut off.
        p.drawEllipse(QRectF(1, 1, 38, 38));
        inner = QRectF(4, 4, 32, 32); // ring of 2 and a gap of 2
    }
    if (_photo) {
        QPainterPath circle;
        circle.addEllipse(inner);
        p.setClipPath(circle);
        p.drawImage(inner, *_photo);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(listparts::color(scheme.surfaceContainerHighest));
    p.drawEllipse(inner);
    const QColor iconColor = _active ? primary : listparts::color(scheme.onSurfaceVariant);
    const QRectF icon(inner.center().x() - 10, inner.center().y() - 10, 20, 20);
    if (_kind == Kind::bow)
        paintBowIcon(p, icon, iconColor);
    else
        paintArrowIcon(p, icon, iconColor);
}

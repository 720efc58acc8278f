/*
 * Shows one picture in a box of fixed size, moving from loading to picture or fallback. The
 * constructor settles the address and starts the fetch; the cache's answer arrives in loaded(),
 * which reads the file, sets the final state and repaints. Painting and enlarging depend only on
 * that state and the image kept with it.
 */
#include "widgets/catalog_photo.h"

#include "data/catalog/catalog_data.h"
#include "support/picture_cache.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/kit/zoom_view.h"

#include <QDialog>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CatalogPhoto::CatalogPhoto(Options options, QWidget *parent, PictureCache *cache, const CatalogData *catalog)
    : QWidget(parent)
    , _options(std::move(options))
{
    setFixedSize(sizeHint());
    _address = addressFor(_options, catalog ? *catalog : CatalogData::instance());
    // Without an address that can be fetched the state is final from the start, and stateChanged
    // is not emitted.
    if (!_address || !PictureCache::isFetchable(*_address)) {
        _state = State::fallback;
        return;
    }
    // Set before the fetch, so an answer given during the call itself would not be overwritten.
    _state = State::loading;
    PictureCache &pictures = cache ? *cache : PictureCache::shared();
    pictures.fetch(*_address, this, [this](std::optional<QString> path) { loaded(std::move(path)); });
}

std::optional<QString> CatalogPhoto::addressFor(const Options &options, const CatalogData &catalog)
{
    // An empty url counts as none and falls through to the catalog.
    if (options.url && !options.url->isEmpty())
        return options.url;
    return catalog.catalogImageFor(options.catalogId);
}

QSize CatalogPhoto::sizeHint() const
{
    return QSize(qRound(_options.width), qRound(_options.height));
}

void CatalogPhoto::loaded(std::optional<QString> path)
{
    if (path) {
        QImageReader reader(*path);
        // Applies the orientation stored in the file, without which some photos would appear
        // turned on their side.
        reader.setAutoTransform(true);
        _image = reader.read();
    }
    // A missing path and a file that cannot be read both leave the image null, so both end in the
    // fallback.
    _state = _image.isNull() ? State::fallback : State::picture;
    update();
    emit stateChanged();
}

void CatalogPhoto::paintEvent(QPaintEvent *)
{
    const ColorScheme &colors = themeColors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _options.radius, _options.radius);
    painter.setClipPath(clip);
    painter.fillRect(rect(), _address ? QColor(Qt::white) : rgba(colors.surfaceContainerHighest));
    const QRectF inner = QRectF(rect()).adjusted(3, 3, -3, -3);
    switch (_state) {
    case State::picture: {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // In the default 64 x 48 box the inner area is 58 x 42, so a square photo is drawn 42 x 42
        // in the middle.
        const QSizeF fitted = QSizeF(_image.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(inner.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), _image);
        break;
    }
    case State::loading: {
        const double side = 0.3 * _options.height;
        const QRectF ring(inner.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        painter.setPen(QPen(rgba(colors.primary), 1.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree: this one starts at the top and runs 270
        // degrees clockwise. The inset of 0.75 is half the pen width and keeps the stroke inside
        // the square.
        painter.drawArc(ring.adjusted(0.75, 0.75, -0.75, -0.75), 90 * 16, -270 * 16);
        break;
    }
    case State::fallback: {
        const double side = 0.45 * _options.height;
        paintStockIcon(painter, _options.fallbackIcon,
                       QRectF(inner.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                       rgba(colors.onSurfaceVariant));
        break;
    }
    }
}

QDialog *CatalogPhoto::enlarge()
{
    if (!_options.enlargeOnTap || !_address || _state != State::picture)
        return nullptr;
    QDialog *dialog = makePictureDialog(this, _image, Qt::white);
    // open() returns at once, so the caller receives a dialog that is still showing.
    dialog->open();
    return dialog;
}

void CatalogPhoto::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the photo cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        enlarge();
}

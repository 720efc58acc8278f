/*
 * Shows analysis pictures read from a local file or, when that is missing, found by remote name
 * through HistoryPictures. OverlayPicture settles its state in the constructor or, for a remote
 * picture, later in resolved(); that state decides whether the widget takes space, what it paints
 * and whether a tap opens the full-screen dialog. PhasePictureGrid lays such pictures out in two
 * columns. HistoryThumb also tries local before remote, but keeps only a reduced image, painted in
 * place of its placeholder.
 */
#include "widgets/kit/overlay_picture.h"

#include "cloud/history_pictures.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/kit/zoom_view.h"
#include "widgets/keyboard/tap_keys.h"
#include "widgets/placed_visibility.h"

#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QImage readImage(const QString &path)
{
    QImageReader reader(path);
    // Applies the orientation stored with the photo, without which a picture taken with a turned
    // camera would lie on its side.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

QImage readImageWithin(const QString &path, int side, Qt::AspectRatioMode mode)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Both size() and setScaledSize() work on the picture before its orientation is applied; as
    // the box is square, a quarter turn makes no difference to the fit.
    const QSize stored = reader.size();
    // For 4000 × 3000 and a side of 96, KeepAspectRatio gives 96 × 72 and
    // KeepAspectRatioByExpanding 128 × 96.
    const QSize reduced = stored.scaled(side, side, mode);
    // Pictures are reduced but not enlarged; a small one, or one whose size is not known before
    // decoding, is read as stored.
    if (stored.isValid() && reduced.width() < stored.width())
        reader.setScaledSize(reduced);
    return reader.read();
}

OverlayPicture::OverlayPicture(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    TapKeys::install(this, [this] { enlarge(); });
    if (_options.localPath && QFileInfo(*_options.localPath).isFile()) {
        _image = readImage(*_options.localPath);
        _state = State::picture;
    } else if (!_options.remoteName) {
        _state = State::none;
    } else {
        // Set before the request, so that an answer given during the call would not be overwritten
        // with loading.
        _state = State::loading;
        HistoryPictures::instance().resolve(_options.localPath, _options.remoteName, _options.version, this,
                                            [this](std::optional<QString> file) { resolved(std::move(file)); });
    }
    setVisibleInPage(this, _state != State::none);
    setAccessibleName(_options.label ? *_options.label + QStringLiteral(" picture, tap to enlarge")
                                     : QStringLiteral("Analysis picture, tap to enlarge"));
}

void OverlayPicture::resolved(std::optional<QString> file)
{
    if (file) {
        _image = readImage(*file);
        _state = State::picture;
    } else {
        _state = State::none;
    }
    setVisibleInPage(this, _state != State::none);
    updateGeometry();
    update();
    // Comes last, so that a listener reads the final state. A local picture settled in the
    // constructor emits nothing.
    emit stateChanged();
}

int OverlayPicture::heightForWidth(int width) const
{
    // A width of 240 at the default ratio 0.8 gives 300; with a maxHeight of 200 it gives 200.
    const double height = width / _options.aspectRatio;
    return qRound(_options.maxHeight ? std::min(height, *_options.maxHeight) : height);
}

QSize OverlayPicture::sizeHint() const
{
    return QSize(240, heightForWidth(240));
}

void OverlayPicture::paintEvent(QPaintEvent *)
{
    const ColorScheme &colors = themeColors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame keeps its aspect ratio inside the widget, limited by the height.
    double frameWidth = width();
    double frameHeight = frameWidth / _options.aspectRatio;
    // At ratio 0.8 a 400 × 200 widget would need a height of 500, so the frame becomes 160 × 200
    // and starts at x = 120.
    if (frameHeight > height()) {
        frameHeight = height();
        frameWidth = frameHeight * _options.aspectRatio;
    }
    const QRectF frame((width() - frameWidth) / 2, 0, frameWidth, frameHeight);
    QPainterPath clip;
    clip.addRoundedRect(frame, 12, 12);
    painter.setClipPath(clip);
    painter.fillRect(frame, rgba(colors.surfaceContainerHighest));
    if (_state == State::loading) {
        painter.setPen(QPen(rgba(colors.primary), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this
        // starts at the top and runs 270 degrees clockwise.
        painter.drawArc(QRectF(frame.center() - QPointF(10, 10), QSizeF(20, 20)), 90 * 16, -270 * 16);
        return;
    }
    if (!_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fitted = QSizeF(_image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), _image);
    }
    if (_options.label) {
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const QSizeF chip(metrics.horizontalAdvance(*_options.label) + 20, metrics.height() + 8);
        const QRectF chipRect(frame.left() + 8, frame.bottom() - 8 - chip.height(), chip.width(), chip.height());
        QColor scrim = rgba(colors.scrim);
        scrim.setAlphaF(0.65);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scrim);
        painter.drawRoundedRect(chipRect, 12, 12);
        painter.setPen(Qt::white);
        painter.drawText(chipRect, Qt::AlignCenter, *_options.label);
    }
}

QDialog *OverlayPicture::enlarge()
{
    if (_state != State::picture)
        return nullptr;
    QDialog *dialog = makePictureDialog(this, _image, Qt::black);
    auto *close = new QToolButton(dialog);
    close->setIcon(stockIcon(QStringLiteral("close"), QColor(Qt::white)));
    close->setIconSize(QSize(24, 24));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::close);
    // Relies on makePictureDialog() giving the dialog a QVBoxLayout; another layout type there
    // would break this unchecked cast.
    auto *layout = static_cast<QVBoxLayout *>(dialog->layout());
    layout->insertWidget(0, close, 0, Qt::AlignRight);
    if (_options.label) {
        auto *caption = new QLabel(*_options.label, dialog);
        QFont font = caption->font();
        font.setPixelSize(16);
        caption->setFont(font);
        caption->setStyleSheet(QStringLiteral("color: white; padding: 16px;"));
        layout->addWidget(caption, 0, Qt::AlignHCenter);
    }
    dialog->open();
    // The dialog deletes itself when closed, so callers must not use this pointer after that.
    return dialog;
}

void OverlayPicture::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that slides off the picture before the release does not open it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        enlarge();
}

PhasePictureGrid::PhasePictureGrid(const QList<Phase> &phases, qint64 version, QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < phases.size(); ++i) {
        const Phase &phase = phases.at(i);
        OverlayPicture::Options options;
        options.localPath = phase.path;
        options.remoteName = phase.remoteName;
        options.version = version;
        options.label = phase.phase;
        options.aspectRatio = 0.8;
        auto *picture = new OverlayPicture(options, this);
        // The fifth picture (i = 4) goes to row 2, column 0.
        grid->addWidget(picture, i / 2, i % 2);
        _pictures.append(picture);
    }
    setVisibleInPage(this, !phases.isEmpty());
}

HistoryThumb::HistoryThumb(const std::optional<QString> &localPath, const std::optional<QString> &remoteName, qint64 version,
                           QWidget *placeholder, QWidget *parent)
    : QWidget(parent)
    , _placeholder(placeholder)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (_placeholder)
        layout->addWidget(_placeholder, 0, Qt::AlignCenter);
    // Captures only `this`, not the constructor's arguments, so the copy held by the remote
    // request stays usable after the constructor returns.
    auto show = [this](const QString &file) {
        // Enough pixels to cover a row's small box on high-density screens too.
        _image = readImageWithin(file, 96, Qt::KeepAspectRatioByExpanding);
        // A child is painted over its parent, so the placeholder must go for the picture to be
        // seen; it stays when decoding gave nothing.
        if (_placeholder)
            _placeholder->setVisible(_image.isNull());
        update();
    };
    if (localPath && QFileInfo(*localPath).isFile()) {
        show(*localPath);
    } else if (remoteName) {
        HistoryPictures::instance().resolve(localPath, remoteName, version, this, [show](std::optional<QString> file) {
            if (file)
                show(*file);
        });
    }
}

void HistoryThumb::paintEvent(QPaintEvent *)
{
    if (_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    // A 120 × 80 picture in a 40 × 40 box is scaled to 60 × 40 and starts at x = -10; the clip
    // cuts off both ends.
    const QSizeF scaled = QSizeF(_image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled), _image);
}

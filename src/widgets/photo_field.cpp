/*
 * Lets the user pick, show, replace and remove a photo in a form, and holds the picking helpers
 * and small media widgets that go with it. A pick runs through the system picker, is copied into
 * the app's support directory, and comes back as the stored path; failures end as a message bar
 * and an empty result. The field keeps just that path and rereads the file whenever it refreshes,
 * so a vanished file looks the same as no photo. Picking may outlast the field, so the result goes
 * to the field if it still lives and otherwise to the handler set beforehand.
 */
#include "widgets/photo_field.h"

#include "data/app_database.h"
#include "support/clock.h"
#include "support/media_names.h"
#include "theme/ui/style_properties.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/message_bar.h"
#include "widgets/system_dialog.h"

#include <QDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int pickerErrorMs = 6000;
constexpr int previewMaxHeight = 320;

constexpr int previewRadius = 12;

} // namespace

// The photo, cropped to cover the whole box, or the placeholder box; drawn at
// paint time at the screen's pixel ratio, so it follows the field's width and
// stays sharp at any scale. Any width is fine: the form decides.
class PhotoField::Preview : public QWidget
{
public:
    explicit Preview(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("photoPreview"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The cache must be dropped here because painting compares only its size: a new photo in a box
    // of the same size would otherwise keep showing the old crop.
    void showPhoto(const QImage &photo, int height)
    {
        _photo = photo;
        _cache = QPixmap();
        setFixedHeight(height);
        update();
    }
    // The height is the fixed one set by showPhoto, so the hints follow it; only the width is
    // free.
    QSize sizeHint() const override { return QSize(200, height()); }
    QSize minimumSizeHint() const override { return QSize(0, height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Set before the branch so that the empty box and the photo get the same rounded corners.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), previewRadius, previewRadius);
        p.setClipPath(clip);
        if (_photo.isNull()) {
            p.fillRect(rect(), palette().color(QPalette::Base));
            paintStockIcon(p, QStringLiteral("image"), QRectF((width() - 32) / 2, (height() - 32) / 2, 32, 32),
                           rgba(themeColors(this).onSurfaceVariant));
            return;
        }
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        // Scaled anew only when the size or the pixel ratio changed. Example: a 300x200 box at
        // ratio 2 needs 600x400 pixels; a 1200x1200 photo is scaled to 600x600, and the copy
        // starts at y = 100, cutting 100 rows from both top and bottom.
        if (_cache.size() != pixels) {
            const QImage scaled = _photo.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            _cache = QPixmap::fromImage(scaled.copy((scaled.width() - pixels.width()) / 2,
                                                    (scaled.height() - pixels.height()) / 2, pixels.width(),
                                                    pixels.height()));
        }
        // Tells the painter that the pixmap is already in device pixels; without it, a ratio of 2
        // would draw the crop at twice the box's size.
        _cache.setDevicePixelRatio(ratio);
        p.drawPixmap(0, 0, _cache);
    }

private:
    QImage _photo;
    QPixmap _cache; // the crop at the current size and ratio
};

namespace {

// A zoomable, pannable view of one picture.
class ZoomView : public QGraphicsView
{
public:
    explicit ZoomView(const QPixmap &pixmap, QWidget *parent) : QGraphicsView(parent)
    {
        // The view does not take ownership in setScene, so the scene is made its child to be
        // deleted with it.
        setScene(new QGraphicsScene(this));
        scene()->addPixmap(pixmap);
        setDragMode(QGraphicsView::ScrollHandDrag);
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        // The two factors are inverses, so one step in and one step out return to the same scale.
        const double factor = event->angleDelta().y() > 0 ? 1.2 : 1 / 1.2;
        scale(factor, factor);
    }
};

// Runs the picker, then copies what it gave. An empty result means either that the user cancelled,
// with no message, or that picking failed, with the message already shown, so callers need not
// report it again.
std::optional<QString> storePicked(QWidget *context, const std::function<std::optional<QString>()> &pick,
                                   const QString &subdir, const QString &defaultExtension, bool video)
{
    // Keep hold of the window for the message even if the field goes while the picker is open.
    QPointer<QWidget> host = context ? context->window() : nullptr;
    std::optional<QString> picked;
    try {
        picked = pick();
    } catch (const PickerError &error) {
        // The picker's own code chooses the text here; the handler below has no code to give and
        // passes an empty one, which leads to the general text.
        showPickerError(host, error.code(), video);
        return std::nullopt;
    } catch (const std::exception &) {
        showPickerError(host, QString(), video);
        return std::nullopt;
    }
    if (!picked)
        return std::nullopt;
    // Outside the try block, so an exception from copying reaches the caller instead of being
    // shown as a picker failure; PhotoField::pick catches it there.
    return storeMediaCopy(*picked, AppDatabase::supportDirectory(), subdir, defaultExtension, Clock::system());
}

} // namespace

// Two codes give the advice about Settings; any other code, the empty one included, gives the
// general text.
QString pickerErrorText(const QString &code, bool video)
{
    const QString kind = video ? QStringLiteral("video") : QStringLiteral("photo");
    if (code == QLatin1String("camera_access_denied") || code == QLatin1String("photo_access_denied"))
        return QStringLiteral("Camera or photo access is turned off for Quivora. Turn it on in your phone's "
                              "Settings, or choose an existing ")
               + kind + QStringLiteral(" instead.");
    return QStringLiteral("Couldn't get that ") + kind + QStringLiteral(". Try again, or choose an existing one instead.");
}

void showPickerError(QWidget *context, const QString &code, bool video)
{
    showMessageBar(context, pickerErrorText(code, video), pickerErrorMs);
}

std::optional<QString> pickAndStorePhoto(QWidget *context, const QString &subdir, const PhotoPickLimits &limits)
{
    // The picker is looked up inside the lambda, so a failure to get one is handled like a failed
    // pick. Capturing by reference is fine because storePicked runs the lambda before it returns.
    return storePicked(
        context, [&] { return MediaPicker::current().pickPhoto(context, limits); }, subdir, QStringLiteral(".jpg"),
        false);
}

std::optional<QString> pickAndStoreVideo(QWidget *context)
{
    return storePicked(
        context, [&] { return MediaPicker::current().pickVideo(context); }, MediaFolder::drawCycleVideos,
        QStringLiteral(".mp4"), true);
}

// Turns an exception into a value: the first part is the path, the second the error text. Both are
// empty when the pick gave nothing without failing.
PickedMedia pickedMedia(const std::function<std::optional<QString>()> &pick)
{
    try {
        return {pick(), std::nullopt};
    } catch (const std::exception &e) {
        return {std::nullopt, QString::fromUtf8(e.what())};
    }
}

PhotoField::PhotoField(const std::optional<QString> &photo, Options options, QWidget *parent)
    : QWidget(parent),
      _photo(photo),
      _options(std::move(options)),
      _preview(new Preview(this)),
      _pick(new QPushButton(this)),
      _remove(new QPushButton(QStringLiteral("Remove"), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_preview);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(_pick);
    buttons->addWidget(_remove);
    buttons->addStretch();
    column->addLayout(buttons);
    // The preview has no click handling of its own; its mouse releases reach the field through
    // eventFilter.
    _preview->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setButtonVariant(_pick, "text");
    _pick->setObjectName(QStringLiteral("pickPhoto"));
    _remove->setObjectName(QStringLiteral("removePhoto"));
    setButtonVariant(_remove, "destructiveText");
    DestructiveControls::mark(_remove);
    connect(_pick, &QPushButton::clicked, this, &PhotoField::pick);
    // Clears the field's path and leaves the stored file on disk. The display is updated before
    // the signal, so a slot already finds the field empty.
    connect(_remove, &QPushButton::clicked, this, [this] {
        _photo.reset();
        refresh();
        emit photoChanged(std::nullopt);
    });
    showIcons();
    refresh();
}

void PhotoField::showIcons()
{
    _pick->setIcon(stockIcon(QStringLiteral("camera_alt"), &ColorScheme::primary));
    _remove->setIcon(stockIcon(QStringLiteral("delete"), &ColorScheme::error));
}

// The icons are made for colours of the current scheme, so they are set again when the palette
// changes.
void PhotoField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        showIcons();
}

// Asks the disk each time. A path whose file is gone counts as absent, although the field still
// holds it.
bool PhotoField::isPresent() const
{
    return _photo && QFileInfo(*_photo).isFile();
}

// Emits nothing, unlike a pick or a removal, so a form can set the value from its own photoChanged
// handler without a loop.
void PhotoField::setPhoto(const std::optional<QString> &photo)
{
    _photo = photo;
    refresh();
}

void PhotoField::refresh()
{
    const bool present = isPresent();
    _pick->setText(present ? QStringLiteral("Replace photo") : QStringLiteral("Add photo"));
    _remove->setVisible(present);
    if (present) {
        // A file that exists but cannot be decoded gives a null image: the preview then draws its
        // placeholder icon at full height, while Replace and Remove stay offered.
        _preview->showPhoto(QImage(*_photo), _options.previewHeight);
        _preview->setCursor(Qt::PointingHandCursor);
    } else {
        // The empty box is lower than a photo: a previewHeight of 200 gives 120.
        _preview->showPhoto(QImage(), int(0.6 * _options.previewHeight));
        _preview->unsetCursor();
    }
}

// The handler is used only when the field is gone by the time a pick ends. It is copied when a
// pick starts, so a change made here applies from the next pick.
void PhotoField::setPickHolder(QObject *holder, std::function<void(const QString &stored)> take)
{
    _holder = holder;
    _take = std::move(take);
}

void PhotoField::pick()
{
    PhotoPickLimits limits;
    limits.maxWidth = _options.maxWidth;
    limits.maxHeight = _options.maxHeight;
    // Holds copies of the folder and limits and works on the window it is given, so it needs
    // nothing of the field while the picker is open.
    const auto storeInto = [subdir = _options.subdir, limits](QWidget *window) -> std::optional<QString> {
        try {
            return pickAndStorePhoto(window, subdir, limits);
        } catch (const std::exception &) {
            // The copy could not be stored: the picker's own message says so.
            showPickerError(window, QString(), false);
            return std::nullopt;
        }
    };
    // The holder, when set and still alive, stands in for the field as the object the dialog is
    // tied to. The callback reaches the field through a guarded pointer and falls back to the
    // copied handler, so a photo is not lost when the form was rebuilt meanwhile.
    runSystemDialog(this, _holder ? _holder.data() : this, storeInto,
                    [field = QPointer<PhotoField>(this), take = _take](const std::optional<QString> &stored) {
                        if (!stored)
                            return;
                        if (field)
                            field->takePicked(*stored);
                        else if (take)
                            take(*stored);
                    });
}

void PhotoField::takePicked(const QString &stored)
{
    _photo = stored;
    refresh();
    emit photoChanged(_photo);
}

bool PhotoField::eventFilter(QObject *watched, QEvent *event)
{
    // The disk is asked last, thus only for releases on the preview. Without a photo the event
    // passes on as usual.
    if (watched == _preview && event->type() == QEvent::MouseButtonRelease && isPresent()) {
        showWhole();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Needs a present photo, since the path is read without a test; eventFilter checks that first.
void PhotoField::showWhole()
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("wholePhoto"));
    // The dialog opens without blocking and nothing keeps a pointer to it, so it deletes itself on
    // closing. Its parent is the window, so it also outlives a field that is rebuilt underneath.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new ZoomView(QPixmap(*_photo), dialog));
    dialog->resize(window()->size() * 0.8);
    dialog->open();
}

PhotoEditBadge::PhotoEditBadge(const QString &tooltip, QWidget *parent) : QToolButton(parent)
{
    setToolTip(tooltip);
    // The button shows only an icon, so screen readers need the name from here.
    setAccessibleName(tooltip);
    setIconSize(QSize(20, 20));
    setMinimumSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize PhotoEditBadge::sizeHint() const { return {40, 40}; }

// A filled circle in the primary colour with the camera in the colour drawn on it.
void PhotoEditBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The largest circle that fits, centred: in a 60x40 button the side is 40 and the circle
    // starts at x = 10.
    const qreal side = qMin(width(), height());
    const QRectF circle(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    QColor fill = palette().color(QPalette::Highlight);
    // The order matters: a pressed button is usually under the mouse too, so the pressed state is
    // tested before hovering, and disabled wins over both.
    if (!isEnabled())
        fill.setAlphaF(0.38);
    else if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(108);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        // Cut to one pixel inside the widget because half of the two-pixel pen falls outside its
        // path. At 40x40 the ring's path runs from 1 to 39, so the stroke covers 0 to 2 at the
        // left edge and is not clipped.
        p.drawEllipse(circle.adjusted(-0.5, -0.5, 0.5, 0.5).intersected(QRectF(rect()).adjusted(1, 1, -1, -1)));
    }
    const QSizeF glyph(iconSize());
    paintStockIcon(p, QStringLiteral("camera_alt"), QRectF(circle.center() - QPointF(glyph.width() / 2, glyph.height() / 2), glyph),
                   palette().color(QPalette::HighlightedText));
}

SourceMediaPreview::SourceMediaPreview(const QString &path, bool isVideo, QWidget *parent) : QWidget(parent)
{
    if (!QFileInfo(path).isFile()) {
        // Returns before any layout exists. The fixed zero size keeps the widget from taking room
        // even if it is shown later.
        _missing = true;
        setFixedSize(0, 0);
        hide();
        return;
    }
    auto *layout = new QVBoxLayout(this);
    auto *content = new QLabel(this);
    content->setAlignment(Qt::AlignCenter);
    content->setFrameShape(QFrame::StyledPanel);
    setMaximumHeight(previewMaxHeight);
    if (isVideo) {
        // No playback facility here: preparing fails at once and the movie icon shows.
        _failed = true;
        content->setFixedHeight(160);
        content->setPixmap(stockIcon(QStringLiteral("movie"), QPalette::PlaceholderText).pixmap(40, 40));
    } else {
        const QPixmap photo(path);
        // Fits the photo into 2000x316, so height is the limit unless it is over six times as wide
        // as high: 4000x3000 becomes 421x316. Smaller photos are enlarged to the same height.
        // Staying 4 pixels under the maximum leaves a little room around the picture.
        content->setPixmap(photo.scaled(QSize(2000, previewMaxHeight - 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    layout->addWidget(content);
}

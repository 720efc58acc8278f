#include "widgets/photo_field.h"

#include "data/app_database.h"
#include "support/clock.h"
#include "support/media_names.h"
#include "widgets/message_bar.h"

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
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int pickerErrorMs = 6000;
constexpr int previewMaxHeight = 320;

QPixmap coverCrop(const QPixmap &source, const QSize &size, int radius)
{
    QPixmap result(size);
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    p.setClipPath(clip);
    const QPixmap scaled = source.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return result;
}

// A zoomable, pannable view of one picture.
class ZoomView : public QGraphicsView
{
public:
    explicit ZoomView(const QPixmap &pixmap, QWidget *parent) : QGraphicsView(parent)
    {
        setScene(new QGraphicsScene(this));
        scene()->addPixmap(pixmap);
        setDragMode(QGraphicsView::ScrollHandDrag);
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        const double factor = event->angleDelta().y() > 0 ? 1.2 : 1 / 1.2;
        scale(factor, factor);
    }
};

std::optional<QString> storePicked(QWidget *context, const std::function<std::optional<QString>()> &pick,
                                   const QString &subdir, const QString &defaultExtension, bool video)
{
    // Keep hold of the window for the message even if the field goes while the picker is open.
    QPointer<QWidget> host = context ? context->window() : nullptr;
    std::optional<QString> picked;
    try {
        picked = pick();
    } catch (const PickerError &error) {
        showPickerError(host, error.code(), video);
        return std::nullopt;
    } catch (const std::exception &) {
        showPickerError(host, QString(), video);
        return std::nullopt;
    }
    if (!picked)
        return std::nullopt;
    return storeMediaCopy(*picked, AppDatabase::supportDirectory(), subdir, defaultExtension, Clock::system());
}

} // namespace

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

PhotoField::PhotoField(const std::optional<QString> &photo, Options options, QWidget *parent)
    : QWidget(parent),
      _photo(photo),
      _options(std::move(options)),
      _preview(new QLabel(this)),
      _pick(new QPushButton(this)),
      _remove(new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Remove"), this))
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
    _preview->setAlignment(Qt::AlignCenter);
    _preview->installEventFilter(this);
    _pick->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    QPalette pal = _remove->palette();
    pal.setColor(QPalette::ButtonText, QColor(0xFFBA1A1A));
    _remove->setPalette(pal);
    connect(_pick, &QPushButton::clicked, this, &PhotoField::pick);
    connect(_remove, &QPushButton::clicked, this, [this] {
        _photo.reset();
        refresh();
        emit photoChanged(std::nullopt);
    });
    refresh();
}

bool PhotoField::isPresent() const
{
    return _photo && QFileInfo(*_photo).isFile();
}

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
        _preview->setFixedHeight(_options.previewHeight);
        const int w = std::max(width(), 200);
        _preview->setPixmap(coverCrop(QPixmap(*_photo), QSize(w, _options.previewHeight), 12));
        _preview->setCursor(Qt::PointingHandCursor);
    } else {
        const int h = int(0.6 * _options.previewHeight);
        _preview->setFixedHeight(h);
        QPixmap box(std::max(width(), 200), h);
        box.fill(Qt::transparent);
        QPainter p(&box);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::AlternateBase));
        p.drawRoundedRect(QRectF(box.rect()), 12, 12);
        const QPixmap icon = style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32);
        p.setOpacity(0.6);
        p.drawPixmap((box.width() - 32) / 2, (h - 32) / 2, icon);
        p.end();
        _preview->setPixmap(box);
        _preview->unsetCursor();
    }
}

void PhotoField::pick()
{
    PhotoPickLimits limits;
    limits.maxWidth = _options.maxWidth;
    limits.maxHeight = _options.maxHeight;
    const std::optional<QString> stored = pickAndStorePhoto(this, _options.subdir, limits);
    if (!stored)
        return;
    _photo = stored;
    refresh();
    emit photoChanged(_photo);
}

bool PhotoField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _preview && event->type() == QEvent::MouseButtonRelease && isPresent()) {
        showWhole();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PhotoField::showWhole()
{
    QDialog dialog(window());
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new ZoomView(QPixmap(*_photo), &dialog));
    dialog.resize(window()->size() * 0.8);
    dialog.exec();
}

PhotoEditBadge::PhotoEditBadge(const QString &tooltip, QWidget *parent) : QToolButton(parent)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    setIconSize(QSize(20, 20));
    setMinimumSize(40, 40);
    setAutoRaise(false);
}

SourceMediaPreview::SourceMediaPreview(const QString &path, bool isVideo, QWidget *parent) : QWidget(parent)
{
    if (!QFileInfo(path).isFile()) {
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
        content->setPixmap(style()->standardIcon(QStyle::SP_MediaPlay).pixmap(40, 40));
    } else {
        const QPixmap photo(path);
        content->setPixmap(photo.scaled(QSize(2000, previewMaxHeight - 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    layout->addWidget(content);
}

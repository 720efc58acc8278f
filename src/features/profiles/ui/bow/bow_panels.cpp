/*
 * Builds two widgets of the bow page that show a choice and report a change through a callback;
 * neither writes to a store. FinishPicker lines up its swatches once, in the constructor, and the
 * position in _names ties together a swatch, its tooltip and the argument of tap(). BowPhotoPanel
 * decides in its constructor which picture, badge text and caption to show, and sends each change
 * out as a BowProfileChanges. Neither redraws itself after a change: ring, caption and picture
 * stay as built, so the owner has to make a new widget to show the new value.
 */
#include "features/profiles/ui/bow/bow_panels.h"

#include "data/catalog/catalog_data.h"
#include "features/profiles/ui/profile_widgets.h"
#include "widgets/catalog_photo.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/kit/finish_swatch.h"
#include "widgets/kit/zoom_view.h"
#include "widgets/photo_field.h"
#include "widgets/system_dialog.h"
#include "support/error_log.h"
#include "widgets/keyboard/tap_keys.h"

#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace profiles;

namespace {

// A 48 px square holding one swatch; a ring in the primary colour marks the current one.
class SwatchCell : public QToolButton
{
public:
    // The swatch arrives without a parent and is adopted by this cell through the layout. The
    // tooltip doubles as the accessible name, since the button has no text of its own.
    SwatchCell(QWidget *swatch, const QString &tooltip, bool current) : _current(current)
    {
        setFixedSize(48, 48);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(swatch, 0, Qt::AlignCenter);
        // The swatch covers most of the cell, so mouse events are let through to the button, which
        // is what emits clicked().
        swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = _current ? 2.5 : 1;
        painter.setPen(QPen(_current ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid), width));
        // The outline is drawn centred on its path, so the path is moved in by half the pen. With
        // the 2.5 px ring it runs from 1.25 to 46.75 and the stroke ends exactly at the edges of
        // the 48 px cell.
        painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
    }

private:
    bool _current;
};

// The "none" swatch: a dark grey square with a faint "no" mark.
class NoneSwatch : public QWidget
{
public:
    NoneSwatch() { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xFF3A3D42));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setPen(QPen(QColor(255, 255, 255, 140), 2));
        painter.setBrush(Qt::NoBrush);
        // 44 px less 13 on each side leaves an 18 px circle from 13 to 31. The slash runs from
        // (16, 28) to (28, 16), each end about 8.5 px from the centre, so it stays just inside the
        // radius of 9.
        const QRectF ring = QRectF(rect()).adjusted(13, 13, -13, -13);
        painter.drawEllipse(ring);
        painter.drawLine(ring.bottomLeft() + QPointF(3, -3), ring.topRight() + QPointF(-3, 3));
    }
};

// A clickable thumbnail.
class Thumb : public QWidget
{
public:
    Thumb(std::function<void()> onTap) : _onTap(std::move(onTap))
    {
        setFixedSize(120, 90);
        setCursor(Qt::PointingHandCursor);
        // Shares the callback with the mouse release below; an empty callback makes the thumbnail
        // do nothing.
        TapKeys::install(this, [this] {
            if (_onTap)
                _onTap();
        });
    }
    // Set by the owner right after construction. A null image gives the camera placeholder, and
    // assigning one does not ask for a repaint.
    QImage image;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && _onTap)
            _onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 10, 10);
        // Set before the two cases part, so that placeholder and photo both get the rounded
        // corners.
        painter.setClipPath(clip);
        if (image.isNull()) {
            painter.fillRect(rect(), palette().color(QPalette::Base));
            // Centres the 32 px icon in the fixed 120 x 90 area: (120 - 32) / 2 = 44 and (90 - 32)
            // / 2 = 29. Another fixed size needs other numbers here.
            paintStockIcon(painter, QStringLiteral("camera_alt"), QRectF(44, 29, 32, 32),
                           palette().color(QPalette::PlaceholderText));
            return;
        }
        // Scales until the area is filled and lets the clip cut the rest. A 1000 x 1000 photo
        // becomes 120 x 120 and is drawn at y = (90 - 120) / 2 = -15, losing 15 px at the top and
        // at the bottom.
        const QImage scaled = image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0), scaled);
    }

private:
    std::function<void()> _onTap;
};

// Returns at once, as open() does not wait. The dialog belongs to the window and not to `context`,
// so it outlives a panel that is rebuilt under it, and it deletes itself when closed.
void showFullSize(QWidget *context, const QImage &image)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Photo"));
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new ZoomView(image));
    dialog->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    dialog->resize(720, 540);
    dialog->open();
}

} // namespace

// A null `current` rings the "none" swatch. A name that matches no finish of this make and model
// rings nothing and leaves currentIndex() at -1, though the caption still shows that name.
FinishPicker::FinishPicker(const QString &make, const QString &model, const std::optional<QString> &current,
                           const QString &noneLabel, std::function<void(const std::optional<QString> &)> onChange,
                           QWidget *parent)
    : QWidget(parent), _onChange(std::move(onChange))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QHBoxLayout;
    strip->setSpacing(6);
    const QList<BowFinish> finishes = CatalogData::instance().finishesFor(make, model);
    _names << noneLabel;
    if (!current)
        _current = 0;
    auto *none = new SwatchCell(new NoneSwatch, noneLabel, !current);
    connect(none, &QToolButton::clicked, this, [this] { tap(0); });
    strip->addWidget(none);
    for (const BowFinish &finish : finishes) {
        // Taken before the name is appended, so it is the name's own position. "None" already
        // holds 0, which makes the first finish 1.
        const int index = int(_names.size());
        _names << finish.name;
        const bool isCurrent = current && *current == finish.name;
        if (isCurrent)
            _current = index;
        auto *cell = new SwatchCell(new FinishSwatch(finish, QSize(44, 44)), finish.name, isCurrent);
        connect(cell, &QToolButton::clicked, this, [this, index] { tap(index); });
        strip->addWidget(cell);
    }
    strip->addStretch();
    auto *holder = new QWidget;
    holder->setLayout(strip);
    column->addWidget(scrolling(holder));
    // Reaches the scroll area through the viewport that holds `holder`, so it depends on how
    // scrolling() nests its widgets. The 64 px leave 16 beyond the 48 px cells.
    holder->parentWidget()->parentWidget()->setFixedHeight(64);
    _caption = mutedLabel(current.value_or(noneLabel));
    // A finish name that contains markup characters is shown as written.
    _caption->setTextFormat(Qt::PlainText);
    column->addWidget(_caption);
}

QString FinishPicker::caption() const
{
    return _caption->text();
}

// Reports the choice and leaves ring and caption alone. With three finishes the valid indexes are
// 0 to 3: 0 reports null, 2 reports the second finish's name, and 4 or -1 is ignored.
void FinishPicker::tap(int index)
{
    if (index < 0 || index >= _names.size() || !_onChange)
        return;
    _onChange(index == 0 ? std::nullopt : std::optional<QString>(_names.at(index)));
}

// `save` must be callable, as revert() and change() call it without a check. Whether the user's
// photo counts is settled here once: a path whose file is gone is treated like no photo.
BowPhotoPanel::BowPhotoPanel(const BowProfile &bow, const std::optional<QString> &stockPhoto, const QString &captionLabel,
                             Save save, QWidget *parent)
    : QWidget(parent), _own(bow.photo && !bow.photo->isEmpty() && QFile::exists(*bow.photo)), _stock(stockPhoto),
      _save(std::move(save))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *box = new QWidget;
    // 12 px wider and 10 px taller than the 120 x 90 picture, to give the buttons room to overhang
    // it. They are placed by hand and created after the picture, which stacks them above it.
    box->setFixedSize(132, 100);
    QWidget *picture = nullptr;
    if (_own) {
        const QImage full(*bow.photo);
        // The image is captured by value; QImage shares its pixels, so thumbnail and full view use
        // one decoded photo.
        auto *thumb = new Thumb([this, full] { showFullSize(this, full); });
        thumb->image = full;
        thumb->setToolTip(QStringLiteral("View full size"));
        thumb->setParent(box);
        picture = thumb;
    } else if (_stock) {
        CatalogPhoto::Options options;
        options.url = *_stock;
        options.width = 120;
        options.height = 90;
        options.radius = 10;
        options.fallbackIcon = QStringLiteral("camera_alt");
        options.enlargeOnTap = true;
        picture = new CatalogPhoto(options, box);
    } else {
        // With no picture to enlarge, a tap on the placeholder does the same as the badge.
        picture = new Thumb([this] { change(); });
        picture->setParent(box);
    }
    picture->move(0, 0);
    _badge = new PhotoEditBadge(_own ? QStringLiteral("Change your photo") : QStringLiteral("Add your own photo"), box);
    _badge->move(92, 60);
    connect(_badge, &QToolButton::clicked, this, &BowPhotoPanel::change);
    if (_own) {
        _restore = new QToolButton(box);
        _restore->setIcon(stockIcon(QStringLiteral("close"), QPalette::HighlightedText));
        _restore->setFixedSize(26, 26);
        _restore->setToolTip(_stock ? QStringLiteral("Revert to the stock photo") : QStringLiteral("Remove your photo"));
        _restore->setAccessibleName(_restore->toolTip());
        DestructiveControls::mark(_restore, !_stock); // a stock photo to go back to keeps the bow pictured
        _restore->setStyleSheet(QStringLiteral("QToolButton { background: palette(highlight); border-radius: 13px; }"));
        // The 26 px button ends at 96, so it hangs 6 px below the picture.
        _restore->move(0, 70);
        connect(_restore, &QToolButton::clicked, this, &BowPhotoPanel::revert);
    }
    row->addWidget(box);
    QString caption;
    if (_own)
        caption = QStringLiteral("Your photo. Tap it to view full size, the camera icon to replace it, or restore to go back to ")
                  + (_stock ? QStringLiteral("the maker's photo") : QStringLiteral("the default look")) + QStringLiteral(".");
    else if (_stock)
        caption = captionLabel
                  + QStringLiteral(" -- maker's product photo. Tap it to view full size, or the camera icon to use your own "
                                   "instead.");
    else
        caption = QStringLiteral("Tap the camera icon to add your own photo of this bow.");
    _caption = mutedLabel(caption);
    _caption->setTextFormat(Qt::PlainText);
    row->addWidget(_caption, 1);
}

QString BowPhotoPanel::captionText() const
{
    return _caption->text();
}

// Sets the clear flag and nothing else, so the change carries no other field of the bow.
void BowPhotoPanel::revert()
{
    BowProfileChanges changes;
    changes.clearPhoto = true;
    _save(changes);
}

void BowPhotoPanel::change()
{
    // The picker runs its own event loop, over the window: a rebuild of the page while it
    // is open deletes this panel, and then the photo picked goes nowhere.
    runSystemDialog(
        this, this,
        [](QWidget *window) -> std::optional<QString> {
            // An exception is logged and becomes a missing path, so a failed pick ends below just
            // like one that gave no photo: nothing is saved.
            try {
                return pickAndStorePhoto(window, QString(MediaFolder::bowPhotos), {85, 1024, 1024});
            } catch (const std::exception &error) {
                ErrorLog::record(QStringLiteral("Bow photo"), error);
                return std::nullopt;
            }
        },
        [this](const std::optional<QString> &path) {
            if (!path)
                return;
            BowProfileChanges changes;
            changes.photo = *path;
            _save(changes);
        });
}

/*
 * Builds the widgets that present a form analysis: score dials and the cards around them, a
 * picture with a skeleton laid over it, and a strip of selectable frame thumbnails. The cards
 * compose a dial with labels from the local helpers, and scoreColor gives each dial its ring
 * colour unless one is set. PosePicture owns a SkeletonPainter child and must keep it on the same
 * box that it paints the picture into. Most state is fixed at construction, so a new score or
 * selection needs new widgets; the tiles report a choice only through the callback they were
 * given.
 */
#include "features/form/ui/score_widgets.h"

#include "theme/ui/style_properties.h"
#include "widgets/picture_fit.h"
#include "widgets/kit/overlay_picture.h"
#include "widgets/list_parts.h"
#include "widgets/keyboard/tap_keys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kOutline = 0xFF121212;

// The scale multiplies the point size the new label starts with, so 0.92 on a 10 point font gives
// 9.2 points.
QLabel *label(const QString &text, double scale, int weight, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Shows names and notes literally; the default format would render text that looks like HTML.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont font = l->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(QFont::Weight(weight));
    l->setFont(font);
    // A default QColor is invalid, so passing {} keeps the text colour of the palette.
    if (color.isValid()) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, color);
        l->setPalette(palette);
    }
    return l;
}

// One three-line row: a dial, then a title over a subtitle.
QHBoxLayout *dialRow(QWidget *dial, QLabel *title, QLabel *subtitle)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(dial, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    return row;
}

} // namespace

QColor scoreColor(const QWidget *widget, double score)
{
    const ColorScheme &scheme = listparts::schemeOf(widget);
    if (std::isnan(score))
        return QColor::fromRgba(scheme.error);
    // The limits are inclusive and use the unrounded score: 80 is primary, while 79.6 is secondary
    // although its dial reads 80.
    if (score >= 80)
        return QColor::fromRgba(scheme.primary);
    if (score >= 60)
        return QColor::fromRgba(scheme.secondary);
    return QColor::fromRgba(scheme.error);
}

// The options must be in place before the body runs, because both the fixed size and the
// accessible name are worked out from them.
ScoreDial::ScoreDial(Options options, QWidget *parent) : QWidget(parent), _options(std::move(options))
{
    setFixedSize(sizeHint());
    setAccessibleName(label());
}

// NaN is tested first because std::clamp would hand it back unchanged. Scores outside the scale
// stop at the ends: 130 gives 1.0 and -5 gives 0.0.
double ScoreDial::fraction() const
{
    return std::isnan(_options.score) ? 0.0 : std::clamp(_options.score / 100.0, 0.0, 1.0);
}

// NaN becomes a dash since rounding it has no defined result. The number is not clamped, so 104
// reads "104" inside a full ring.
QString ScoreDial::label() const
{
    return std::isnan(_options.score) ? QStringLiteral("–") : QString::number(std::lround(_options.score));
}

QColor ScoreDial::ringColor() const
{
    return _options.color ? *_options.color : scoreColor(this, _options.score);
}

QSize ScoreDial::sizeHint() const
{
    const int side = int(std::ceil(_options.size));
    return {side, side};
}

void ScoreDial::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the ring moves in by half the stroke. With size 44 and
    // stroke 5 the path runs from 2.5 to 41.5, and the stroke ends exactly at the widget's edge.
    const double inset = _options.strokeWidth / 2;
    const QRectF ring = QRectF(0, 0, _options.size, _options.size).adjusted(inset, inset, -inset, -inset);
    QColor track = ringColor();
    track.setAlphaF(0.18);
    p.setPen(QPen(track, _options.strokeWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);
    // A score of zero, below zero or NaN leaves only the faint track.
    if (fraction() > 0) {
        p.setPen(QPen(ringColor(), _options.strokeWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // start of 90 * 16 is the top, and the negative span runs clockwise: a score of 75 gives
        // -4320, which is 270 degrees.
        p.drawArc(ring, 90 * 16, -int(std::round(fraction() * 360 * 16)));
    }
    QFont font = _options.labelFont.value_or(this->font());
    // Only the inherited font is shrunk and made bolder; a font from the options is used as it is,
    // so its maker must size it.
    if (!_options.labelFont) {
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setWeight(QFont::DemiBold);
    }
    p.setFont(font);
    p.setPen(_options.labelColor.value_or(palette().color(QPalette::WindowText)));
    p.drawText(QRectF(0, 0, _options.size, _options.size), Qt::AlignCenter, label());
}

MetricCard::MetricCard(const FormMetric &metric, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("metricCard"));
    setStyleRole(this, "card");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    // The braces fill Options in declaration order: score, size, stroke width, then label font,
    // label colour and ring colour, here all left to their defaults.
    auto *dial = new ScoreDial({metric.score, 44, 5, {}, {}, {}}, this);
    auto *title = label(metric.name, 1.0, QFont::DemiBold, {}, this);
    auto *subtitle = label(metric.measured + QLatin1Char('\n') + metric.note, 0.92, QFont::Normal,
                           palette().color(QPalette::PlaceholderText), this);
    column->addLayout(dialRow(dial, title, subtitle));
}

OverallScoreCard::OverallScoreCard(double score, const QString &title, const QString &subtitle, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("overallScoreCard"));
    const ColorScheme &scheme = listparts::schemeOf(parent ? parent : this);
    const QColor container = QColor::fromRgba(scheme.primaryContainer);
    const QColor onContainer = QColor::fromRgba(scheme.onPrimaryContainer);
    setAutoFillBackground(false);
    // The id selector keeps the background and radius on this card. A rule without it would also
    // apply to the labels inside.
    setStyleSheet(QStringLiteral("#overallScoreCard { background: %1; border-radius: 12px; }").arg(container.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    QFont dialFont = font();
    dialFont.setPointSizeF(dialFont.pointSizeF() * 1.15);
    dialFont.setWeight(QFont::DemiBold);
    // The empty last option leaves the ring in the score's colour, while the number takes the
    // colour meant for text on this container.
    auto *dial = new ScoreDial({score, 52, 6, dialFont, onContainer, {}}, this);
    auto *heading = label(title, 1.15, QFont::DemiBold, onContainer, this);
    auto *sub = label(subtitle, 0.92, QFont::Normal, onContainer, this);
    column->addLayout(dialRow(dial, heading, sub));
}

SkeletonPainter::SkeletonPainter(std::shared_ptr<const Landmarks> landmarks, QSizeF imageSize, QColor boneColor,
                                 QColor jointColor, QWidget *parent)
    : QWidget(parent), _landmarks(std::move(landmarks)), _imageSize(imageSize), _bone(boneColor), _joint(jointColor)
{
    // The overlay lies on top of the picture, so mouse events have to pass through to the widget
    // below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a background of its own, the picture stays visible between the bones.
    setAttribute(Qt::WA_NoSystemBackground);
}

double SkeletonPainter::baseWidth(QSizeF area)
{
    // For example, 360 by 640 gives 360 / 110, about 3.3; a shorter side up to 330 gives 3, and
    // one of 880 or more gives 8.
    return std::clamp(std::min(area.width(), area.height()) / 110.0, 3.0, 8.0);
}

void SkeletonPainter::setLandmarks(std::shared_ptr<const Landmarks> landmarks)
{
    // Compares the pointers, not the contents. An equal map in a new allocation still repaints,
    // and a map changed through another pointer would go unnoticed here.
    if (landmarks == _landmarks)
        return;
    _landmarks = std::move(landmarks);
    update();
}

void SkeletonPainter::paintInto(QPainter &p, QSizeF area) const
{
    // An empty image size has a side of zero or less, so this also guards the divisions below.
    if (!_landmarks || _landmarks->empty() || _imageSize.isEmpty())
        return;
    // Landmarks are in pixels of the measured image. With an image of 720 by 1280 and an area of
    // 360 by 640, the point (360, 320) lands on (180, 160). Each axis has its own scale, so an
    // area of another ratio would stretch the skeleton.
    const double sx = area.width() / _imageSize.width(), sy = area.height() / _imageSize.height();
    const auto at = [&](Joint joint) {
        const QPointF point = _landmarks->at(joint);
        return QPointF(point.x() * sx, point.y() * sy);
    };
    const double s = baseWidth(area);
    p.setRenderHint(QPainter::Antialiasing);
    // A bone is drawn only when both of its joints were found; the check must come before the
    // lookups for its end points.
    const auto bones = [&](const QColor &color, double width) {
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
        for (const auto &[from, to] : skeletonBones)
            if (_landmarks->count(from) && _landmarks->count(to))
                p.drawLine(at(from), at(to));
    };
    // All outlines go down before the first coloured bone, so no outline cuts across a bone where
    // two cross. The extra 3 pixels show as 1.5 on each side.
    bones(QColor::fromRgba(kOutline), s + 3);
    bones(_bone, s);
    p.setPen(Qt::NoPen);
    for (const auto &[joint, point] : *_landmarks) {
        Q_UNUSED(point);
        p.setBrush(QColor::fromRgba(kOutline));
        // Joints come after the bones to cover their ends. These values are radii: a base width of
        // 4 gives a joint of 4.4 inside an outline of 5.9.
        p.drawEllipse(at(joint), 1.1 * s + 1.5, 1.1 * s + 1.5);
        p.setBrush(_joint);
        p.drawEllipse(at(joint), 1.1 * s, 1.1 * s);
    }
}

void SkeletonPainter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintInto(p, size());
}

// Decodes only when the path differs from the last one. A picture that failed to decode is
// remembered as well, and new contents under the same path are not noticed.
QImage ShownPicture::image(const QString &file)
{
    if (file != _file) {
        _file = file;
        _image = readImageWithin(file, maxSide, Qt::KeepAspectRatio);
    }
    return _image;
}

// The ratio settled here drives the height, the painted box and the skeleton's geometry. It is
// used as a divisor, so the fallback ratio must be above zero.
PosePicture::PosePicture(const QImage &image, std::optional<QSizeF> imageSize, std::optional<Landmarks> landmarks,
                         double fallbackRatio, QWidget *parent)
    : QWidget(parent), _image(image)
{
    // The box takes the ratio of the picture shown; the measured size only stands in
    // while there is no picture yet.
    if (!_image.isNull() && _image.height() > 0)
        _ratio = double(_image.width()) / _image.height();
    else if (imageSize && imageSize->height() > 0 && imageSize->width() > 0)
        _ratio = imageSize->width() / imageSize->height();
    else
        _ratio = fallbackRatio;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Landmarks can't be scaled without the size of the image they were measured in, so both are
    // needed. They are copied into a shared map that the painter keeps.
    if (landmarks && imageSize) {
        const ColorScheme &scheme = listparts::schemeOf(parent ? parent : this);
        _skeleton = new SkeletonPainter(std::make_shared<const Landmarks>(*landmarks), *imageSize,
                                        QColor::fromRgba(scheme.secondary), QColor::fromRgba(scheme.primary), this);
    }
}

// The cap limits tall pictures: at 720 by 1280 the ratio is 0.5625, so a width of 360 asks for 640
// and gets 520. The box then narrows to 293 pixels and is centred.
int PosePicture::heightForWidth(int width) const
{
    return std::min(int(std::round(width / _ratio)), 520);
}

QSize PosePicture::sizeHint() const
{
    return {360, heightForWidth(360)};
}

void PosePicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_skeleton) {
        // The box keeps the picture's ratio; the skeleton covers exactly the box.
        const int w = std::min(width(), int(std::round(height() * _ratio)));
        // This box follows the same formula as the one in paintEvent. Change both together, or the
        // skeleton drifts off the picture.
        _skeleton->setGeometry((width() - w) / 2, 0, w, int(std::round(w / _ratio)));
    }
}

void PosePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The width is limited by the widget's height too, which matters when the height was capped or
    // the layout gave less than was asked for.
    const int w = std::min(width(), int(std::round(height() * _ratio)));
    const QRectF box((width() - w) / 2.0, 0, w, std::round(w / _ratio));
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    p.setClipPath(clip);
    if (_image.isNull()) {
        p.fillRect(box, palette().color(QPalette::AlternateBase));
    } else {
        p.drawImage(fitRect(QSizeF(_image.size()), box), _image);
    }
}

namespace {

// One frame of the strip. Score and selection never change after construction, and a tap or key
// press only calls the callback: the outline moves when the owner builds a new strip.
class ThumbTile : public QWidget
{
public:
    ThumbTile(const QString &file, int index, double score, bool selected, std::function<void(int)> onSelect,
              QWidget *parent)
        : QWidget(parent), _index(index), _score(score), _selected(selected), _onSelect(std::move(onSelect))
    {
        setFixedSize(56, 64);
        setCursor(Qt::PointingHandCursor);
        // The decode bound of 128 is twice the tile's height, which leaves detail for screens with
        // more than one device pixel per unit.
        _image = readImageWithin(file, 2 * 64, Qt::KeepAspectRatioByExpanding);
        // The spoken name counts from one, while the callback and the object name use the index
        // from zero.
        setAccessibleName(QStringLiteral("Frame %1").arg(index + 1));
        TapKeys::install(this, [this] {
            if (_onSelect)
                _onSelect(_index);
        });
    }
    bool selected() const { return _selected; }
    int index() const { return _index; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF inner = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
        QPainterPath clip;
        clip.addRoundedRect(inner, 6, 6);
        p.save();
        p.setClipPath(clip);
        if (_image.isNull()) {
            p.fillRect(inner, palette().color(QPalette::AlternateBase));
        } else {
            // Cropped to cover the tile.
            const QSizeF scaled = QSizeF(_image.size()).scaled(inner.size(), Qt::KeepAspectRatioByExpanding);
            // Maps the visible middle of the scaled image back to image pixels. A 256 by 144 image
            // over the inner 51 by 59 area scales to about 104.9 by 59, so the source is about
            // 124.5 wide, starts at x = 65.8 and uses the full height.
            const QRectF source((scaled.width() - inner.width()) / 2 * _image.width() / scaled.width(),
                                (scaled.height() - inner.height()) / 2 * _image.height() / scaled.height(),
                                inner.width() * _image.width() / scaled.width(),
                                inner.height() * _image.height() / scaled.height());
            p.drawImage(inner, _image, source);
        }
        QFont font = p.font();
        font.setPointSizeF(7.5);
        p.setFont(font);
        const QString text = QString::number(std::lround(_score));
        const QSizeF textSize = QFontMetricsF(font).size(0, text);
        // The badge sits 2 pixels inside the lower right corner and leaves 4 pixels on either side
        // of the text.
        const QRectF badge(inner.right() - 2 - textSize.width() - 8, inner.bottom() - 2 - textSize.height() - 2,
                           textSize.width() + 8, textSize.height() + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 153));
        p.drawRoundedRect(badge, 4, 4);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, text);
        p.restore();
        // Drawn after restore, since the clip of the picture would cut the outline off. The inset
        // of half the pen width keeps the whole stroke inside the tile.
        if (_selected) {
            p.setPen(QPen(QColor::fromRgba(listparts::schemeOf(this).primary), 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), 8, 8);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the tile selects nothing, so a press can be abandoned by dragging
        // away.
        if (rect().contains(event->position().toPoint()) && _onSelect)
            _onSelect(_index);
    }

private:
    int _index;
    double _score;
    bool _selected;
    std::function<void(int)> _onSelect;
    QImage _image;
};

} // namespace

ThumbnailStrip::ThumbnailStrip(const QStringList &frames, const QList<int> &indices, const QList<double> &scores,
                               int selected, std::function<void(int)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("thumbnailStrip"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height includes the horizontal scroll bar, so the bar doesn't cover the tiles when it
    // appears.
    area->setFixedHeight(64 + area->horizontalScrollBar()->sizeHint().height());
    auto *row = new QWidget(area);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const int i : indices) {
        if (i < 0 || i >= frames.size())
            continue;
        // Frames and scores are both looked up by frame index, not by position in the strip: with
        // indices 0, 4, 8 the second tile uses entry 4 of each. A frame without a score shows 0.
        auto *tile = new ThumbTile(frames[i], i, i < scores.size() ? scores[i] : 0, i == selected, onSelect, row);
        tile->setObjectName(QStringLiteral("frameTile%1").arg(i));
        layout->addWidget(tile);
    }
    layout->addStretch(1);
    // The row has its layout before it is handed over, as QScrollArea requires, and belongs to the
    // area from here on.
    area->setWidget(row);
    area->setWidgetResizable(true);
    outer->addWidget(area);
}

// Relies on the object names set in the constructor; an index that was skipped there gives null.
QWidget *ThumbnailStrip::tileFor(int index) const
{
    return findChild<QWidget *>(QStringLiteral("frameTile%1").arg(index));
}

std::optional<int> ThumbnailStrip::highlighted() const
{
    // ThumbTile has no Q_OBJECT macro, so the search goes over plain widgets and picks out the
    // tiles with dynamic_cast.
    for (QWidget *w : findChildren<QWidget *>())
        if (auto *tile = dynamic_cast<ThumbTile *>(w); tile && tile->selected())
            return tile->index();
    return std::nullopt;
}

/*
 * Lets the user choose hue and saturation on a disc and brightness on a slider. The picker holds
 * the one HSV state: wheel and slider report changes to it, and refresh() pushes the result back
 * to them, the preview and the hex text. Drawing and hit test share one geometry, where the angle
 * clockwise from the right is the hue and the distance from the centre is the saturation. A free
 * function shows the picker in a dialog and passes an accepted colour to a callback.
 */
#include "widgets/kit/color_wheel_picker.h"

#include "widgets/adaptive_sheet.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"

#include <QConicalGradient>
#include <QDialog>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QSlider>
#include <QVBoxLayout>
#include <QtMath>

#include <memory>

namespace {

// A 36 px disc of a colour with a 1 px outline.
class ColorDisc : public QWidget
{
public:
    explicit ColorDisc(QWidget *parent) : QWidget(parent) { setFixedSize(36, 36); }
    void setColor(const QColor &color)
    {
        _color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(rgba(themeColors(this).outlineVariant), 1));
        painter.setBrush(_color);
        // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the 36
        // px widget.
        painter.drawEllipse(QRectF(0.5, 0.5, 35, 35));
    }

private:
    QColor _color;
};

} // namespace

namespace {

// The wheel drawn with its two gradients: a hue sweep and a white fade to the rim.
QImage renderWheel(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // The corners outside the disc stay clear, so the background shows through them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = side / 2.0;
    const QPointF centre(radius, radius);
    // Qt's conical gradient turns counter-clockwise from the right; hues grow clockwise.
    QConicalGradient sweep(centre, 0);
    // Listed backwards through the hues to match that turn: the second stop, 60°
    // counter-clockwise, is magenta, hue 300. Red stands at both ends so that the sweep closes
    // without a seam.
    const QRgb hues[] = {0xFFFF0000, 0xFFFF00FF, 0xFF0000FF, 0xFF00FFFF, 0xFF00FF00, 0xFFFFFF00, 0xFFFF0000};
    for (int i = 0; i < 7; ++i)
        sweep.setColorAt(i / 6.0, QColor::fromRgba(hues[i]));
    painter.setBrush(sweep);
    painter.drawEllipse(centre, radius, radius);
    // White covers the centre, where the saturation is 0, and thins out to the pure hue at the
    // rim.
    QRadialGradient fade(centre, radius);
    fade.setColorAt(0, QColor(255, 255, 255, 255));
    fade.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(fade);
    painter.drawEllipse(centre, radius, radius);
    return image;
}

} // namespace

void paintColorWheel(QPainter &painter, QPointF origin, double side)
{
    // The wheel never changes, so it is drawn once per pixel size and then copied.
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A side of 220 at a pixel ratio of 1.5 needs an image 330 pixels wide.
    const int pixels = qRound(side * scale);
    static QHash<int, QImage> cache;
    auto found = cache.find(pixels);
    if (found == cache.end())
        found = cache.insert(pixels, renderWheel(pixels));
    // The target is given in logical units, so the denser image fits the same side.
    painter.drawImage(QRectF(origin, QSizeF(side, side)), *found);
}

void paintWheelThumb(QPainter &painter, QPointF origin, double side, const QColor &color, const QColor &ring)
{
    const double radius = side / 2;
    // Qt reports a hue of -1 for greys; they are taken as 0, which does not matter for the
    // position since their saturation of 0 puts the thumb at the centre.
    const double hue = qDegreesToRadians(std::max(0.0, double(color.hsvHueF())) * 360);
    // y grows downwards, so a growing hue turns clockwise: pure green (120°, saturation 1) on a
    // side of 220 lies about 55 left of and 95 below the centre.
    const QPointF at = origin + QPointF(radius, radius)
                       + QPointF(std::cos(hue), std::sin(hue)) * radius * color.hsvSaturationF();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(at, 8, 8);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, 8, 8);
    painter.restore();
}

ColorWheel::ColorWheel(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
}

void ColorWheel::setColor(const QColor &color)
{
    _color = color;
    update();
}

void ColorWheel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintColorWheel(painter, QPointF(0, 0), side);
    paintWheelThumb(painter, QPointF(0, 0), side, _color, rgba(themeColors(this).onSurface));
}

// Only reports the pick. The thumb moves when the owner answers with setColor().
void ColorWheel::pickAt(QPointF point)
{
    const auto [hue, saturation] = ColorWheelPicker::hueSaturationAt(point, QPointF(side / 2.0, side / 2.0), side / 2.0);
    emit picked(hue, saturation);
}

void ColorWheel::mousePressEvent(QMouseEvent *event)
{
    pickAt(event->position());
}

void ColorWheel::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position());
}

std::pair<double, double> ColorWheelPicker::hueSaturationAt(QPointF point, QPointF centre, double radius)
{
    const QPointF p = point - centre;
    // A point outside the disc counts as one on the rim, so a drag may leave the wheel and still
    // change the hue. The radius must not be 0.
    const double distance = std::clamp(std::hypot(p.x(), p.y()), 0.0, radius);
    // atan2 gives -180 to 180; the shift and remainder bring that to 0 up to, but not including,
    // 360. With centre (110, 110) and radius 110, the point (110, 55) gives -90, so hue 270, and
    // saturation 0.5.
    const double hue = std::fmod(qRadiansToDegrees(std::atan2(p.y(), p.x())) + 360, 360);
    return {hue, distance / radius};
}

ColorWheelPicker::ColorWheelPicker(std::optional<QColor> initial, QWidget *parent)
    : QWidget(parent)
    , _initial(initial)
{
    const QColor start = initial.value_or(QColor::fromRgba(defaultColor));
    // The hue is kept in degrees, the rest from 0 to 1. No control here changes alpha, so it
    // carries over from the start colour.
    _hsv = Hsv{std::max(0.0, double(start.hsvHueF())) * 360, start.hsvSaturationF(), start.valueF(), start.alphaF()};

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetMinimumSize);
    auto *title = new QLabel(QStringLiteral("Pick a colour"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    column->addWidget(title);
    column->addSpacing(16);
    _wheel = new ColorWheel(this);
    column->addWidget(_wheel, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto *sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(10);
    sliderRow->addWidget(new StockIconBox(QStringLiteral("brightness_6"), 18, &ColorScheme::onSurfaceVariant, this));
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setRange(0, 1000);
    _slider->setAccessibleName(QStringLiteral("Brightness"));
    sliderRow->addWidget(_slider, 1);
    column->addLayout(sliderRow);

    auto *previewRow = new QHBoxLayout;
    previewRow->setSpacing(12);
    auto *disc = new ColorDisc(this);
    _preview = disc;
    previewRow->addWidget(disc);
    _hex = new QLabel(this);
    previewRow->addWidget(_hex, 1);
    column->addLayout(previewRow);
    column->addSpacing(16);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setProperty("variant", "text");
    cancel->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(themeColors(this).error).name()));
    auto *select = new QPushButton(QStringLiteral("Select"), this);
    select->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(select);
    column->addLayout(buttons);

    connect(_wheel, &ColorWheel::picked, this, [this](double hue, double saturation) {
        _hsv.hue = hue;
        _hsv.saturation = saturation;
        _touched = true;
        refresh();
    });
    connect(_slider, &QSlider::valueChanged, this, [this](int value) {
        // Leaves the state alone when the slider stands where the state already rounds to: 128/255
        // shows as 502, and storing 0.502 would shift the colour and mark it as touched.
        if (qRound(_hsv.value * 1000) == value)
            return;
        setValue(value / 1000.0);
    });
    connect(cancel, &QPushButton::clicked, this, &ColorWheelPicker::cancelled);
    connect(select, &QPushButton::clicked, this, [this] { emit selected(color()); });
    // Fills the controls from the start colour without marking it as touched.
    refresh();
}

QColor ColorWheelPicker::color() const
{
    // Until something is changed the initial colour comes back as given, without a trip through
    // HSV and its rounding.
    if (!_touched && _initial)
        return *_initial;
    // fromHsvF takes the hue as a fraction of the circle; the remainder turns 360 into 0.
    return QColor::fromHsvF(float(std::fmod(_hsv.hue, 360.0) / 360.0), float(_hsv.saturation), float(_hsv.value),
                            float(_hsv.alpha));
}

QString ColorWheelPicker::hexText() const
{
    const QColor c = color();
    // Each channel is padded to two digits and alpha is left out: 255, 128, 0 reads #FF8000.
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

void ColorWheelPicker::pickAt(QPointF point)
{
    // Expects a point on a wheel 220 px wide, measured from its top left corner, and changes the
    // state as a pick on the wheel does.
    const auto [hue, saturation] = hueSaturationAt(point, QPointF(110, 110), 110);
    _hsv.hue = hue;
    _hsv.saturation = saturation;
    _touched = true;
    refresh();
}

void ColorWheelPicker::setValue(double value)
{
    _hsv.value = std::clamp(value, 0.0, 1.0);
    _touched = true;
    refresh();
}

void ColorWheelPicker::refresh()
{
    const QColor current = color();
    _wheel->setColor(current);
    static_cast<ColorDisc *>(_preview)->setColor(current);
    _hex->setText(hexText());
    // Moving the slider would otherwise emit valueChanged and lead back into the handler that
    // calls setValue().
    const QSignalBlocker block(_slider);
    _slider->setValue(qRound(_hsv.value * 1000));
}

void openColorWheelPicker(QWidget *context, QObject *holder, std::optional<QColor> initial,
                          std::function<void(const QColor &)> onPicked)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setWindowTitle(QStringLiteral("Pick a colour"));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *picker = new ColorWheelPicker(initial, dialog);
    layout->addWidget(picker);
    // Shared by both handlers below: one stores the choice, the other reads it when the dialog
    // finishes.
    auto chosen = std::make_shared<std::optional<QColor>>();
    QObject::connect(picker, &ColorWheelPicker::selected, dialog, [dialog, chosen](const QColor &color) {
        *chosen = color;
        // Comes after the choice is stored, because accepting finishes the dialog and the finish
        // handler reads it.
        dialog->accept();
    });
    QObject::connect(picker, &ColorWheelPicker::cancelled, dialog, &QDialog::reject);
    whenDialogFinishes(dialog, holder, [chosen, onPicked = std::move(onPicked)](int result) {
        // Cancelling, or closing the dialog without a choice, makes no call.
        if (result == QDialog::Accepted && *chosen && onPicked)
            onPicked(**chosen);
    });
    // Returns at once; the outcome arrives only through the callback.
    dialog->open();
}

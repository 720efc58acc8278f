#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QSlider;

// The hue and saturation wheel at full brightness, side x side at `origin`.
void paintColorWheel(QPainter &painter, QPointF origin, double side);
// The thumb of `color` over a wheel of `side` at `origin`.
void paintWheelThumb(QPainter &painter, QPointF origin, double side, const QColor &color, const QColor &ring);

// The disc of hues and saturations with the thumb of the colour being edited.
class ColorWheel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int side = 220;
    explicit ColorWheel(QWidget *parent = nullptr);
    void setColor(const QColor &color);

signals:
    // A press or drag picked this hue (degrees) and saturation.
    void picked(double hue, double saturation);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void pickAt(QPointF point);
    QColor _color;
};

// The picker's content: title, wheel, brightness slider, preview with its hex text,
// and Cancel / Select.
class ColorWheelPicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb defaultColor = 0xFF2F6B4F;

    explicit ColorWheelPicker(std::optional<QColor> initial = std::nullopt, QWidget *parent = nullptr);

    // The colour being edited, as hue (degrees, 0 to 360), saturation, value and opacity.
    struct Hsv
    {
        double hue = 0;
        double saturation = 0;
        double value = 0;
        double alpha = 1;
    };
    Hsv hsv() const { return _hsv; }
    QColor color() const;
    QString hexText() const;
    ColorWheel *wheel() const { return _wheel; }
    QSlider *brightness() const { return _slider; }

    // Picks at a point in the wheel's own coordinates.
    void pickAt(QPointF point);
    void setValue(double value);

    // The hue and saturation of a point relative to a wheel of radius `radius` centred at `centre`.
    static std::pair<double, double> hueSaturationAt(QPointF point, QPointF centre, double radius);

signals:
    void selected(const QColor &color);
    void cancelled();

private:
    void refresh();

    std::optional<QColor> _initial;
    bool _touched = false;
    Hsv _hsv;
    ColorWheel *_wheel;
    QSlider *_slider;
    QWidget *_preview;
    QLabel *_hex;
};

// Opens the picker in a modal dialog over `context`'s window, without waiting: `onPicked`
// gets the chosen colour unless `holder` has gone by then; nothing is called on Cancel,
// Escape or closing the dialog.
void openColorWheelPicker(QWidget *context, QObject *holder, std::optional<QColor> initial,
                          std::function<void(const QColor &)> onPicked);

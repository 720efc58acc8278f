#pragma once

#include <QAbstractButton>
#include <QColor>

class FramePacer;

// The chronograph's big round arm button: a filled circle with a soft glow of its own
// colour, showing a microphone over "Arm", a stop square over "Stop", or a spinner
// while a recording is being analysed. The screen chooses the look and the colour
// (which it may glide); the button only draws them.
class ChronoArmButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look { idle, recording, analyzing };

    static constexpr int diameter = 140;
    // Room around the circle for the glow to fade out in.
    static constexpr int glowRoom = 28;

    explicit ChronoArmButton(QWidget *parent = nullptr);

    void setLook(Look look);
    Look look() const { return _look; }
    // The circle's colour now; the glow is the same colour, faded.
    void setFill(const QColor &fill);
    QColor fill() const { return _fill; }
    // The colour of the icon, the label and the spinner.
    void setInk(const QColor &ink);
    // The stock icon shown, empty while the spinner turns.
    QString iconName() const;
    // Whether the spinner is turning (only while seen, analysing and motion is allowed).
    bool spinning() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyMotion();
    void paintGlow(QPainter &p, const QPointF &center) const;
    void paintSpinner(QPainter &p, const QPointF &center) const;

    Look _look = Look::idle;
    QColor _fill;
    QColor _ink;
    bool _hovered = false; // the pointer is over the circle, not just its glow
    FramePacer *_spin;
    int _spinFrames = 0; // frames the spinner has turned
};

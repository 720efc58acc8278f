/*
 * Draws a round button in three looks and limits its mouse behaviour to the circle inside a larger
 * square widget. setLook drives the rest: it changes the label and accessible name, then
 * applyMotion starts or stops the frame pacer, whose ticks advance a counter and request repaints.
 * paintEvent layers glow, circle, veil and focus ring before either the spinner or the icon and
 * label. The colours come from outside, and setting one only schedules a repaint.
 */
#include "features/chrono/ui/chrono_arm_button.h"

#include "platform/accessibility_settings.h"
#include "widgets/frame_pacer.h"
#include "widgets/icons/stock_icons.h"

#include <QHoverEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr double radius = ChronoArmButton::diameter / 2.0;
constexpr int glyphSize = 40;
constexpr int spinnerCycleMs = 1400;
// The glow: the circle grown by 2, blurred by 24 (a gaussian of sigma about 14), at 35 %.
constexpr double glowSpread = 2.0;
constexpr double glowSigma = 24 * 0.57735 + 0.5;
constexpr double glowOpacity = 0.35;

// How much of a blurred edge covers a point `d` outside it (negative inside).
double blurredEdge(double d)
{
    return 0.5 * std::erfc(d / (glowSigma * std::sqrt(2.0)));
}

} // namespace

ChronoArmButton::ChronoArmButton(QWidget *parent)
    : QAbstractButton(parent)
    , _spin(new FramePacer(this, [this] {
        ++_spinFrames;
        update();
    }))
{
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(&AccessibilitySettings::instance(), &AccessibilitySettings::changed, this, &ChronoArmButton::applyMotion);
    // Comes last because it reaches applyMotion, which needs _spin, and because it gives the
    // button its first text and accessible name.
    setLook(Look::idle);
}

QSize ChronoArmButton::sizeHint() const
{
    return {diameter + 2 * glowRoom, diameter + 2 * glowRoom};
}

void ChronoArmButton::setLook(Look look)
{
    _look = look;
    setText(look == Look::idle ? QStringLiteral("Arm") : look == Look::recording ? QStringLiteral("Stop") : QString());
    setAccessibleName(look == Look::analyzing ? QStringLiteral("Analyzing") : text());
    applyMotion();
    update();
}

void ChronoArmButton::setFill(const QColor &fill)
{
    if (fill == _fill)
        return;
    _fill = fill;
    update();
}

void ChronoArmButton::setInk(const QColor &ink)
{
    _ink = ink;
    update();
}

QString ChronoArmButton::iconName() const
{
    switch (_look) {
    case Look::idle:
        return QStringLiteral("mic");
    case Look::recording:
        return QStringLiteral("stop");
    case Look::analyzing:
        break;
    }
    return {};
}

bool ChronoArmButton::spinning() const
{
    return _spin->isTicking();
}

void ChronoArmButton::applyMotion()
{
    // Runs on each look change and whenever the accessibility settings change, so turning on
    // reduced motion stops a spinner already going.
    _spin->setMoving(_look == Look::analyzing && !AccessibilitySettings::instance().reducedMotion());
    update();
}


// The base class asks this for mouse presses, so the glow and the corners of the 196-pixel square
// don't click. The centre is (98, 98), so (98, 28) at distance 70 still counts.
bool ChronoArmButton::hitButton(const QPoint &pos) const
{
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return std::hypot(d.x(), d.y()) <= radius;
}

bool ChronoArmButton::event(QEvent *event)
{
    // HoverMove matters because the pointer can cross the circle's edge without entering or
    // leaving the widget.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove
        || event->type() == QEvent::HoverLeave) {
        const bool over = event->type() != QEvent::HoverLeave
                          && hitButton(static_cast<QHoverEvent *>(event)->position().toPoint());
        if (over != _hovered) {
            _hovered = over;
            if (over)
                setCursor(Qt::PointingHandCursor);
            else
                unsetCursor();
            update();
        }
    }
    return QAbstractButton::event(event);
}

void ChronoArmButton::keyPressEvent(QKeyEvent *event)
{
    // Space is left to the base class. Auto-repeat is excluded so that a held Enter key clicks
    // once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ChronoArmButton::paintGlow(QPainter &p, const QPointF &center) const
{
    // Fades to nothing at the widget's edge, so the glow never shows a cut.
    const double outer = radius + glowRoom;
    const double edge = radius + glowSpread;
    const double atOuter = blurredEdge(outer - edge);
    QRadialGradient gradient(center, outer);
    constexpr int steps = 32;
    for (int i = 0; i <= steps; ++i) {
        // Runs from 66 to 98 in steps of 1, starting 4 inside the circle so the fill drawn later
        // overlaps the glow's inner end.
        const double r = radius - 4 + (outer - radius + 4) * i / steps;
        // Subtracts the coverage left at the rim and rescales: blurredEdge(26) is about 0.035
        // there, so cover ends at 0 instead of leaving a faint ring.
        const double cover = std::max(0.0, (blurredEdge(r - edge) - atOuter) / (1.0 - atOuter));
        QColor c = _fill;
        c.setAlphaF(float(_fill.alphaF() * glowOpacity * cover));
        gradient.setColorAt(r / outer, c);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(center, outer, outer);
}

void ChronoArmButton::paintSpinner(QPainter &p, const QPointF &center) const
{
    // Still: a three-quarter ring. Turning: the arc grows and shrinks as it goes round.
    const bool turning = _spin->isMoving();
    // The 64-bit product keeps a large frame count from overflowing before the remainder is taken.
    const double t = turning ? double(qint64(_spinFrames) * FramePacer::defaultIntervalMs % spinnerCycleMs) / spinnerCycleMs
                             : 0.0;
    // Swings between 40 and 270 degrees; at t = 0.25 the sine is 1 and the arc is longest.
    const double sweep = turning ? 155 + 115 * std::sin(2 * M_PI * t) : 270.0;
    const double start = 90 - 360 * t * 1.5;
    const double r = glyphSize / 2.0 - 2;
    p.setPen(QPen(_ink, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // QPainter counts in sixteenths of a degree, anticlockwise from three o'clock, so 90 starts at
    // the top and the negative sweep runs clockwise.
    p.drawArc(QRectF(center.x() - r, center.y() - r, 2 * r, 2 * r), int(start * 16), int(-sweep * 16));
}

void ChronoArmButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF center = QRectF(rect()).center();
    paintGlow(p, center);
    p.setPen(Qt::NoPen);
    p.setBrush(_fill);
    p.drawEllipse(center, radius, radius);
    // Pressed and hovered: a light veil of the ink over the circle.
    if (isDown() || _hovered) {
        QColor veil = _ink;
        veil.setAlphaF(isDown() ? 0.14f : 0.08f);
        p.setBrush(veil);
        p.drawEllipse(center, radius, radius);
    }
    if (hasFocus()) {
        p.setPen(QPen(_fill, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(center, radius + 5, radius + 5);
    }

    if (_look == Look::analyzing) {
        paintSpinner(p, center);
        return;
    }
    QFont font = this->font();
    // The cap limits how far scaled text can grow in the circle: a scale of 1.5 gives 24, while 2
    // would give 32 and is held at 28.
    font.setPixelSize(std::min(28, qRound(16 * AccessibilitySettings::instance().textScale())));
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    constexpr double gap = 4;
    const double height = glyphSize + gap + metrics.height();
    const double top = center.y() - height / 2;
    paintStockIcon(p, iconName(), QRectF(center.x() - glyphSize / 2.0, top, glyphSize, glyphSize), _ink);
    p.setFont(font);
    p.setPen(_ink);
    p.drawText(QRectF(center.x() - radius, top + glyphSize + gap, 2 * radius, metrics.height()), Qt::AlignCenter, text());
}

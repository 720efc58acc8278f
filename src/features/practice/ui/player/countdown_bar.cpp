/*
 * Shows a fraction as a filled bar with a text label below, sliding the fill to each new value
 * while the bar is seen. CountdownBar::set clamps the fraction, passes it to the track and
 * restyles the label. The track animates from the value on screen, and each animation step stores
 * the shown value and asks for a repaint.
 */
#include "features/practice/ui/player/countdown_bar.h"

#include "features/tools/ui/tool_parts.h"
#include "theme/ui/style_properties.h"
#include "widgets/frame_pacer.h"
#include "widgets/kit/kit_colors.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

class CountdownBar::Track : public QWidget
{
public:
    Track()
    {
        setFixedHeight(16);
        // A slide lasts one second, so a caller sending a new value every second gets continuous
        // motion.
        _slide.setDuration(1000);
        connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _shown = v.toDouble();
            update();
        });
    }

    void set(double fraction, bool active, bool paused)
    {
        _active = active;
        _paused = paused;
        fraction = std::clamp(fraction, 0.0, 1.0);
        // Unseen (hidden, or under a sheet), it moves to the new value at once.
        if (!FramePacer::isSeen(this)) {
            _shown = fraction;
        } else if (fraction != _slide.endValue().toDouble() || _slide.state() != QAbstractAnimation::Running) {
            // Restarting from the shown value avoids a jump: at 0.55 on the way from 0.6 to 0.5, a
            // new 0.4 slides on from 0.55. A repeated target leaves a running slide alone.
            _slide.stop();
            _slide.setStartValue(_shown);
            _slide.setEndValue(fraction);
            _slide.start();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPalette &pal = palette();
        p.setBrush(rgba(themeColors(this).surfaceContainer));
        p.drawRoundedRect(rect(), 8, 8);
        // Paused wins over active, so a bar that is both takes the paused colour.
        const QColor fill = _paused   ? rgba(themeColors(this).tertiary)
                            : _active ? tool_parts::primary(pal)
                                      : tool_parts::outline(pal);
        // At 0 no fill is drawn; at 0.25 a 200 pixel track is filled for 50.
        if (_shown > 0) {
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(0, 0, width() * _shown, height()), 8, 8);
        }
    }

private:
    QVariantAnimation _slide;
    double _shown = 0;
    bool _active = true;
    bool _paused = false;
};

CountdownBar::CountdownBar(QWidget *parent) : QWidget(parent), _track(new Track), _label(new QLabel)
{
    setObjectName(QStringLiteral("CountdownBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(_track);
    _label->setObjectName(QStringLiteral("countdown-label"));
    QFont font = _label->font();
    font.setWeight(QFont::DemiBold);
    _label->setFont(font);
    column->addWidget(_label);
}

void CountdownBar::set(double fraction, const QString &label, bool active, bool paused)
{
    _target = std::clamp(fraction, 0.0, 1.0);
    _track->set(_target, active, paused);
    _label->setText(label);
    setStyleRole(_label, paused ? "" : "muted");
    QPalette pal = _label->palette();
    // The same colour as the track's paused fill, so text and bar change together.
    if (paused)
        pal.setColor(QPalette::WindowText, rgba(themeColors(this).tertiary));
    _label->setPalette(pal);
}

QString CountdownBar::label() const
{
    return _label->text();
}

/*
 * Plays a repeating animation of a shot, with the step name and a progress bar below the scene. A
 * FramePacer calls refresh(), which works out the loop position from the clock and gives that one
 * value to the scene, label and bar, so the three stay in step. No frame count is kept, so late or
 * skipped frames do not slow the loop.
 */
#include "features/coaching/ui/shot_sequence_animation.h"

#include "features/practice/scenes/shot_sequence_timeline.h"
#include "features/practice/ui/art/guided_scene_painter.h"
#include "features/tools/ui/tool_parts.h"
#include "widgets/kit/kit_colors.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// The factor 10 in Scene::paintEvent is this length in seconds, so the two have to change
// together.
constexpr qint64 loopMs = 10000;
}

class ShotSequenceAnimation::Scene : public QWidget
{
public:
    void set(double v)
    {
        _v = v;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 12, 12);
        p.setClipPath(clip);
        SceneSpec spec;
        spec.kind = SceneKind::sequence;
        // Turns the position into seconds within the loop: 0.25 gives 2.5, matching 2500 of 10000
        // ms.
        const auto [label, pose] = ShotSequenceTimeline::at(_v, 10 * _v);
        GuidedScenePainter painter(tool_parts::isDark(palette()), spec, 10 * _v, {.posture = pose});
        painter.paint(p, size());
    }

private:
    double _v = 0;
};

class ShotSequenceAnimation::Progress : public QWidget
{
public:
    Progress() { setFixedHeight(6); }
    void set(double progress)
    {
        if (progress == _progress)
            return; // nothing moved: no repaint
        _progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPalette &pal = palette();
        const QColor track = rgba(themeColors(this).surfaceContainerHighest);
        const double W = width(), H = height();
        p.setPen(QPen(track, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, H / 2), QPointF(W, H / 2));
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        // Step starts are fractions of the loop, so on a bar 200 wide a step starting at 0.5 gets
        // its dot at x = 100.
        for (const ShotSequenceTimeline::StepStart &step : ShotSequenceTimeline::steps())
            p.drawEllipse(QPointF(step.start * W, H / 2), 1.4, 1.4);
        p.setBrush(tool_parts::primary(pal));
        p.drawEllipse(QPointF(_progress * W, H / 2), 3.2, 3.2);
    }

private:
    // Lies outside the 0 to 1 range so that the first set() counts as a change, even at position
    // 0.
    double _progress = -1;
};

ShotSequenceAnimation::ShotSequenceAnimation(FrameTime time, int height, QWidget *parent)
    : QWidget(parent), _clock(time.clockOrSystem()), _startMs(_clock.nowMs()), _scene(new Scene), _label(new QLabel),
      _progress(new Progress)
{
    setObjectName(QStringLiteral("ShotSequenceAnimation"));
    setFixedHeight(height);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_scene, 1);
    column->addSpacing(4);
    _label->setObjectName(QStringLiteral("sequenceLabel"));
    QFont font = _label->font();
    font.setWeight(QFont::DemiBold);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    _label->setFont(font);
    QPalette pal = _label->palette();
    pal.setColor(QPalette::WindowText, tool_parts::primary(palette()));
    _label->setPalette(pal);
    column->addWidget(_label);
    column->addSpacing(6);
    column->addWidget(_progress);
    _frames = new FramePacer(this, [this] { refresh(); }, time.timers);
    _frames->setMoving(true);
    refresh();
}

double ShotSequenceAnimation::position() const
{
    qint64 elapsed = (_clock.nowMs() - _startMs) % loopMs;
    // The remainder is negative if the clock has gone back behind the start: -3000 becomes 7000,
    // position 0.7. The result stays at or above 0 and below 1.
    if (elapsed < 0)
        elapsed += loopMs;
    return double(elapsed) / loopMs;
}

QString ShotSequenceAnimation::label() const
{
    return _label->text();
}

void ShotSequenceAnimation::refresh()
{
    const double v = position();
    _scene->set(v);
    _label->setText(ShotSequenceTimeline::labelAt(v));
    _progress->set(v);
}

// The position runs on with the clock while the widget is hidden, so it is redrawn at once instead
// of showing the old pose until the next frame.
void ShotSequenceAnimation::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

#include "features/practice/ui/art/guided_art.h"

#include "features/practice/ui/art/guided_scene_painter.h"
#include "support/clock.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int frameMs = 33;
} // namespace

GuidedArt::GuidedArt(const Clock &clock, Config config, QWidget *parent) : QWidget(parent), _clock(clock), _config(config)
{
    setObjectName(QStringLiteral("GuidedArt"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    _frames.setInterval(frameMs);
    connect(&_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    run(_config.playing);
}

qint64 GuidedArt::nowMs() const
{
    return _clock.nowMs();
}

double GuidedArt::sceneTime() const
{
    qint64 ms = _frozenMs;
    if (_runningSince)
        ms += nowMs() - *_runningSince;
    return std::min(maxSceneSeconds, double(ms) / 1000.0);
}

void GuidedArt::run(bool playing)
{
    if (playing && !_runningSince) {
        _runningSince = nowMs();
    } else if (!playing && _runningSince) {
        _frozenMs += nowMs() - *_runningSince;
        _runningSince.reset();
    }
    if (playing && isVisible())
        _frames.start();
    else
        _frames.stop();
}

void GuidedArt::setConfig(const Config &config)
{
    const bool restart = config.step != _config.step;
    const bool playingChanged = config.playing != _config.playing;
    _config = config;
    if (restart) {
        _frozenMs = 0;
        _runningSince.reset();
        run(_config.playing);
    } else if (playingChanged) {
        run(_config.playing);
    }
    update();
}

void GuidedArt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_config.playing)
        _frames.start();
}

void GuidedArt::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _frames.stop();
}

void GuidedArt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box of aspect 1.6, centred in what the layout gave, on whole pixels.
    QSize box(width(), int(width() / 1.6));
    if (box.height() > height())
        box = QSize(int(height() * 1.6), height());
    const QPoint topLeft((width() - box.width()) / 2, (height() - box.height()) / 2);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(topLeft, box), 18, 18);
    p.setClipPath(clip);
    p.translate(topLeft);
    GuidedScenePainter painter(paletteIsDark(palette()), _config.spec, sceneTime(),
                               {.breathPhase = _config.breathPhase, .breathProgress = _config.breathProgress});
    painter.paint(p, QSizeF(box));
}

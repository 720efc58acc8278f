/*
 * Keeps the clock of an animated drill picture and paints the scene at that time into a centred
 * box. Scene time is worked out from clock readings, not counted in frames, so skipped frames cost
 * nothing. Starting, stopping and new settings go through run() or setConfig(), which tell the
 * frame pacer whether to keep going.
 */
#include "features/practice/ui/art/guided_art.h"

#include "features/practice/ui/art/guided_scene_painter.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

GuidedArt::GuidedArt(FrameTime time, Config config, QWidget *parent) : QWidget(parent), _time(time), _config(config)
{
    setObjectName(QStringLiteral("GuidedArt"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The frame that reaches the stop paints the picture it stands still on.
    _frames = new FramePacer(this, [this] {
        update();
        _frames->setMoving(moving());
    }, _time.timers);
    // Needs the pacer in place, because run() ends by calling it.
    run(_config.playing);
}

qint64 GuidedArt::nowMs() const
{
    return _time.clockOrSystem().nowMs();
}

bool GuidedArt::moving() const
{
    return _runningSince && sceneTime() < stopSeconds()
           && GuidedScenePainter::movesWithTime(_config.spec, _config.breathPhase);
}

double GuidedArt::sceneTime() const
{
    // 1200 ms frozen plus 300 ms in the current run make 1.5 s, cut to 1 s for a preview.
    qint64 ms = _frozenMs;
    if (_runningSince)
        ms += nowMs() - *_runningSince;
    return std::min(stopSeconds(), double(ms) / 1000.0);
}

double GuidedArt::stopSeconds() const
{
    return std::clamp(_config.stopsAtSeconds, 0.0, maxSceneSeconds);
}

void GuidedArt::run(bool playing)
{
    // Asking for the state already held leaves the clock alone; a pause banks the elapsed run in
    // _frozenMs.
    if (playing && !_runningSince) {
        _runningSince = nowMs();
    } else if (!playing && _runningSince) {
        _frozenMs += nowMs() - *_runningSince;
        _runningSince.reset();
    }
    _frames->setMoving(moving());
}

void GuidedArt::setConfig(const Config &config)
{
    const bool restart = config.step != _config.step;
    const bool playingChanged = config.playing != _config.playing;
    _config = config;
    if (restart) {
        _frozenMs = 0;
        // Otherwise run() would keep the old start time and the new step would begin partway.
        _runningSince.reset();
        run(_config.playing);
    } else if (playingChanged) {
        run(_config.playing);
    } else {
        _frames->setMoving(moving());
    }
    update();
}

void GuidedArt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box of aspect 1.6, centred in what the layout gave, on whole pixels.
    QSize box(width(), int(width() / 1.6));
    if (box.height() > height())
        box = QSize(int(height() * 1.6), height());
    // A 400 by 200 widget gives a 320 by 200 box at (40, 0).
    const QPoint topLeft((width() - box.width()) / 2, (height() - box.height()) / 2);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(topLeft, box), 18, 18);
    p.setClipPath(clip);
    p.translate(topLeft);
    GuidedScenePainter painter(paletteIsDark(palette()), _config.spec, sceneTime(),
                               {.breathPhase = _config.breathPhase, .breathProgress = _config.breathProgress});
    painter.paint(p, QSizeF(box));
}

#pragma once

#include "features/practice/scenes/drill_scene.h"
#include "widgets/frame_pacer.h"

#include <QWidget>

#include <optional>

// The animated picture of a drill step: a box of aspect 1.6 with rounded corners,
// painted by the scene painter at the scene time. The scene clock counts seconds of
// play since the step began, freezes while not playing and stops at 3600 s (a
// preview's at its first second). It repaints while the scene moves: playing, before
// the clock stops, for a scene that changes with time, and only while the picture is
// seen.
class GuidedArt : public QWidget
{
    Q_OBJECT
public:
    struct Config
    {
        SceneSpec spec;
        bool playing = true;
        std::optional<int> breathPhase;
        double breathProgress = 0;
        int step = -1; // a change restarts the scene clock
        // Where the scene clock stops: a preview plays its first second and rests there.
        double stopsAtSeconds = maxSceneSeconds;
    };

    static constexpr double maxSceneSeconds = 3600;
    static constexpr double previewSeconds = 1;

    GuidedArt(FrameTime time, Config config, QWidget *parent = nullptr);

    void setConfig(const Config &config);
    const Config &config() const { return _config; }
    double sceneTime() const;
    // Whether the picture changes from one frame to the next.
    bool moving() const;
    const FramePacer &frames() const { return *_frames; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(width / 1.6); }
    QSize sizeHint() const override { return {480, 300}; }
    QSize minimumSizeHint() const override { return {160, 100}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void run(bool playing);
    qint64 nowMs() const;
    // Where the scene clock stops, within 0 .. maxSceneSeconds.
    double stopSeconds() const;

    FrameTime _time;
    Config _config;
    qint64 _frozenMs = 0;                 // scene time gathered before the current run
    std::optional<qint64> _runningSince;  // clock time the current run began
    FramePacer *_frames;
};

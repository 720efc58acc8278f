#pragma once

#include "widgets/frame_pacer.h"

#include <QWidget>

class QLabel;

// The ten-second loop of the whole shot: the archer in the sequence scene, the name of
// the current step under it and a thin bar marking where each step begins. It moves
// while it is seen.
class ShotSequenceAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit ShotSequenceAnimation(FrameTime time, int height = 200, QWidget *parent = nullptr);

    // The loop position 0..1 now.
    double position() const;
    QString label() const;
    // Draws the loop position of now.
    void refresh();
    const FramePacer &frames() const { return *_frames; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Scene;
    class Progress;

    const Clock &_clock;
    qint64 _startMs;
    Scene *_scene;
    QLabel *_label;
    Progress *_progress;
    FramePacer *_frames;
};

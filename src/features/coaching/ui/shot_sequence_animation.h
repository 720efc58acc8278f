#pragma once

#include <QTimer>
#include <QWidget>

class Clock;
class QLabel;

// The ten-second loop of the whole shot: the archer in the sequence scene, the name of
// the current step under it and a thin bar marking where each step begins.
class ShotSequenceAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit ShotSequenceAnimation(const Clock &clock, int height = 200, QWidget *parent = nullptr);

    // The loop position 0..1 now.
    double position() const;
    QString label() const;
    // Draws the loop position of now.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Scene;
    class Progress;

    const Clock &_clock;
    qint64 _startMs;
    Scene *_scene;
    QLabel *_label;
    Progress *_progress;
    QTimer _frames;
};

#pragma once

#include "widgets/frame_pacer.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class ShotSequenceAnimation;

// One of the nine steps of a shot.
struct ShotStep
{
    QString title;
    QString summary;
    QString detail;
    std::optional<QString> compoundNote;
};
const QList<ShotStep> &shotSteps();

// The nine steps of a shot: the looping animation, then the steps, one expanded at a time.
class ShotSequenceScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ShotSequenceScreen(FrameTime time, QWidget *parent = nullptr);

    std::optional<int> expanded() const { return _expanded; }
    void toggle(int index);
    ShotSequenceAnimation *animation() const { return _animation; }

private:
    void rebuildSteps();

    std::optional<int> _expanded = 0;
    ShotSequenceAnimation *_animation;
    QVBoxLayout *_steps;
};

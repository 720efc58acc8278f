#pragma once

#include "support/kit/waiting_remarks.h"
#include "widgets/frame_pacer.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// One frame of the waiting animation: an arrow flying into a target, at progress t of
// its 2.2 s cycle.
struct ArrowTargetColors
{
    QColor ink;
    QColor accent;
    QColor ring;
};
void paintArrowTarget(QPainter &painter, const QSizeF &size, double t, const ArrowTargetColors &colors);

// The one waiting view of long jobs: the animation, the message, after a while a
// light-hearted remark that changes by stage, and an optional stop button. The
// animation moves only while the view is seen (not hidden, nor covered by a sheet),
// and the remark's timer wakes only when the stage changes.
class AnalysisProgress : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cycleMs = 2200;
    static constexpr double stillFrame = 0.62;

    struct Options
    {
        QString message;
        bool compact = false;
        int firstAsideSeconds = 10;
        int secondAsideSeconds = 30;
        int thirdAsideSeconds = 60;
        bool poseLines = false;
        std::function<void()> onStop;
        QString stopLabel = QStringLiteral("Stop waiting");
        std::optional<quint32> seed; // a random one when not given
        bool ownTicks = true;        // false: the caller calls tick() every second
        // How many times the arrow flies each time the view shows before it rests,
        // stuck in the target; 0: for as long as it shows.
        int flights = 0;
        FrameTime time;
    };

    explicit AnalysisProgress(Options options, QWidget *parent = nullptr);

    // One second more of waiting.
    void tick();
    // The whole seconds waited: those the view was shown, with those ticked.
    qint64 seconds() const;
    quint32 seed() const { return _seed; }
    std::optional<QString> remark() const;
    // The text read out by accessibility: the message, and the remark when there is one.
    QString liveLabel() const;
    // The frame shown: the animation's progress, or the still frame with reduced motion.
    double frame() const;
    bool animating() const;
    QPushButton *stopButton() const { return _stop; }
    // The arrow-and-target drawing.
    QWidget *picture() const { return _canvas; }
    QLabel *remarkLabel() const { return _aside; }

    ~AnalysisProgress() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyMotion();
    void refresh();
    // Sets the timer for the next change of stage, while the view is shown.
    void awaitNextStage();
    qint64 nowMs() const;
    qint64 shownMs() const;
    // The arrow has flown its flights and rests.
    bool resting() const;

    Options _options;
    WaitingRemarks _remarks;
    quint32 _seed;
    qint64 _ticked = 0;
    // Time shown before the current showing, and when that began.
    qint64 _shownBeforeMs = 0;
    std::optional<qint64> _shownSince;
    // When the arrow's current run of flights began.
    std::optional<qint64> _flightsSince;
    // The stage timer's; the frames keep timers of their own when none are given.
    TimerScheduler *_timers;
    std::unique_ptr<TimerScheduler> _ownTimers;
    std::optional<TimerScheduler::Id> _stageTimer;
    QWidget *_canvas;
    QLabel *_message;
    QLabel *_aside;
    QPushButton *_stop = nullptr;
    FramePacer *_frames;
};

// Lays a compact waiting view over a page while it is busy.
class AnalysisOverlay : public QWidget
{
    Q_OBJECT
public:
    AnalysisOverlay(QWidget *child, const QString &message, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return _layer != nullptr; }
    AnalysisProgress *progress() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_child;
    QString _message;
    QWidget *_layer = nullptr;
};

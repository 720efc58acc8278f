#pragma once

#include "data/practice/guided_drills.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CountdownBar;
class GuidedArt;
class GuidedSession;
class PracticeServices;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ServiceRegistry;

// Runs one voice-guided routine: a start screen that describes it and offers Play,
// then the running step with its scene, countdown and controls. Owns its session,
// made on first use, and disposes it when it closes.
class GuidedPlayer : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        GuidedRoutine routine;
        std::function<void()> onFinish;
        std::function<void()> onRestart; // when set, "Choose a different exercise" calls it
    };

    GuidedPlayer(ServiceRegistry &registry, Options options, QWidget *parent = nullptr);
    ~GuidedPlayer() override;

    // The session of this player (hosts read its index to decide about leaving).
    GuidedSession *session();
    void setOnFinish(std::function<void()> onFinish) { _options.onFinish = std::move(onFinish); }

    // The breathing line of a rep card: phase name with seconds left, and the round.
    struct BreathLine
    {
        QString phase;
        QString round;
        int breathPhase = 0;
        double progress = 0;
    };
    static BreathLine breathLine(const GuidedCard &card, int silenceLeft);
    // The countdown bar's text while paused: what resumes the drill, the spoken word
    // only while voice control listens.
    static QString pausedLabel(bool voiceControl);

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildStart();
    QWidget *buildRunning();
    QWidget *switches();
    void play();
    void refresh();
    void finishTapped();

    ServiceRegistry &_registry;
    std::unique_ptr<PracticeServices> _services;
    Options _options;
    std::unique_ptr<GuidedSession> _session;
    bool _awake = false;
    QStackedWidget *_pages = nullptr;
    // Running screen parts.
    QLabel *_stepLabel = nullptr;
    QProgressBar *_stepBar = nullptr;
    GuidedArt *_runningArt = nullptr;
    QLabel *_breathPhase = nullptr;
    QLabel *_breathRound = nullptr;
    QLabel *_cardText = nullptr;
    QLabel *_bigClock = nullptr;
    QLabel *_pausedLabel = nullptr;
    QLabel *_doneLabel = nullptr;
    CountdownBar *_countdown = nullptr;
    QLabel *_voiceError = nullptr;
    QLabel *_voiceStatus = nullptr;
    QToolButton *_back = nullptr;
    QToolButton *_pause = nullptr;
    QToolButton *_next = nullptr;
    QList<QToolButton *> _narratorButtons;
    QList<QToolButton *> _voiceButtons;
    QPointer<QWidget> _finishDialog;
};

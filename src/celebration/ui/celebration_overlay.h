#pragma once

#include "celebration/celebration_service.h"
#include "widgets/keyboard/focus_memory.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVariantAnimation;
class QGraphicsOpacityEffect;
class TimerScheduler;

// The window-filling overlay of one celebration: dimmed backdrop, confetti, a light
// burst, the golden badge with its icon, the texts and a "Nice!" button. A click
// anywhere, the button, Enter or Escape finishes it, and so does the display time.
class CelebrationOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int animationMs = 3200;
    static constexpr int displayMs = 14000;

    CelebrationOverlay(Celebration celebration, std::function<void()> done, TimerScheduler &timers,
                       QWidget *parent = nullptr);
    ~CelebrationOverlay() override;

    const Celebration &celebration() const { return _celebration; }
    double progress() const { return _t; }
    // Stands the animation at `t` (0..1) and stops it: for pictures and tests.
    void setProgress(double t);
    bool reducedMotion() const { return _reducedMotion; }
    bool finished() const { return _finished; }
    // Calls the done callback once; later calls do nothing.
    void finish();
    QPushButton *button() const { return _button; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyMotionSetting();
    void layoutButton();
    QList<QColor> confettiColors() const;

    Celebration _celebration;
    std::function<void()> _done;
    TimerScheduler &_timers;
    std::optional<quint64> _timer;
    QVariantAnimation *_animation;
    QPushButton *_button;
    QGraphicsOpacityEffect *_buttonOpacity;
    double _t = 0;
    bool _reducedMotion = false;
    bool _finished = false;
    bool _pressed = false;
    QRectF _badgeBox;
};

// Lies over the root navigation stack and shows the service's current celebration
// in an overlay, one at a time, unless the first-run walkthrough is on screen. While
// an overlay shows, no key reaches the pages below it.
class CelebrationHost : public QWidget
{
    Q_OBJECT
public:
    // Real timers when `timers` is none.
    CelebrationHost(QWidget *child, CelebrationService &service, TimerScheduler *timers = nullptr,
                    QWidget *parent = nullptr);
    ~CelebrationHost() override;

    QWidget *child() const { return _child; }
    CelebrationOverlay *overlay() const { return _overlay; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    // Back to the page under, as the last overlay goes.
    void giveKeysBack();

    QWidget *_child;
    CelebrationService &_service;
    std::unique_ptr<TimerScheduler> _ownTimers;
    TimerScheduler *_timers;
    QPointer<CelebrationOverlay> _overlay;
    QPointer<QWidget> _keysBefore; // where the keys were when the first overlay showed
    FocusMemory _placeBefore; // and that control's place, for when the page was built anew
};

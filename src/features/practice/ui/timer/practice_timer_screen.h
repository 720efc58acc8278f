#pragma once

#include "features/practice/timer/arrow_counter.h"
#include "features/practice/timer/shot_clock.h"
#include "platform/keep_awake.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class PracticeServices;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;
class Repository;
class ServiceRegistry;
template<class T>
class OptionPickerField;

// "Shot clock & counter": a competition clock for one end, the arrows of the running
// session with undo, shot placement tied to the session, and the archer's history.
class PracticeTimerScreen : public QWidget, private KeepAwakeMixin
{
    Q_OBJECT
public:
    explicit PracticeTimerScreen(ServiceRegistry &registry, QWidget *parent = nullptr);
    ~PracticeTimerScreen() override;

    const ShotClock &clock() const { return _clock; }
    const ArrowCounter &counter() const { return *_counter; }
    // Times the clock card was redrawn (a tick within the same second draws nothing).
    int clockRedraws() const { return _clockRedraws; }

    void start();
    void stop();
    void selectPreset(int index);
    void setCustomSeconds(int seconds);
    void count(int delta);
    void logEnd();
    void undoLast();
    void newSession();
    // Runs one tick of the clock now (the ticker calls it every 500 ms).
    void tick();

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class Placement { photo, tap };
    void logGroup(Placement placement);
    void scheduleTick();
    void showClock();
    void showCounts();
    void rebuildHistory();
    std::optional<qint64> activeArcher() const;
    // The stores whose changes redraw the counts and the history.
    std::array<Repository *, 3> watchedStores() const;
    QWidget *clockSection();
    QWidget *counterSection();
    QWidget *placementSection();

    ServiceRegistry &_registry;
    std::unique_ptr<PracticeServices> _services;
    ShotClock _clock;
    std::unique_ptr<ArrowCounter> _counter;
    quint64 _ticker = 0;
    bool _built = false; // every part of the page is there
    std::optional<ShotClock::State> _cardState; // the state the clock card is coloured for
    int _clockRedraws = 0;
    // Views.
    QVBoxLayout *_column = nullptr;
    OptionPickerField<int> *_format = nullptr;
    QWidget *_customRow = nullptr;
    QSlider *_slider = nullptr;
    QLabel *_sliderLabel = nullptr;
    QFrame *_clockCard = nullptr;
    QLabel *_clockTime = nullptr;
    QLabel *_clockStatus = nullptr;
    QPushButton *_startStop = nullptr;
    QPushButton *_logEnd = nullptr;
    QToolButton *_undoIcon = nullptr;
    QLabel *_endNote = nullptr;
    QLabel *_sessionFigure = nullptr;
    QLabel *_todayFigure = nullptr;
    QPushButton *_undoButton = nullptr;
    QLabel *_placementStatus = nullptr;
    QWidget *_history = nullptr;
};

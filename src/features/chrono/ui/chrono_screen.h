#pragma once

#include "features/chrono/screen/chrono_fullscreen_state.h"
#include "features/chrono/screen/chrono_screen_state.h"
#include "support/coalesced_call.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class ChronoArmButton;
class ChronoFullscreenScreen;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class RebuiltPart;
class ServiceRegistry;

// What the chronograph screen is made with; every part has a working default.
struct ChronoScreenParts
{
    Microphone *microphone = nullptr;
    TimerScheduler *timers = nullptr;
    const Clock *clock = nullptr;
    ChronoNeighbours neighbours;
    // Adds a bow ("Add a new bow..."): opens its form over `context` and returns;
    // `added` gets the new bow's id once it is saved.
    std::function<void(QWidget *context, std::function<void(qint64 id)> added)> addBow;
    // Opens the full-screen view; `done` gets its answer (none when left without the close button).
    std::function<void(QWidget *context, ChronoFullscreenState state,
                       std::function<void(std::optional<ChronoFullscreenResult>)> done)>
        openFullscreen;
};

// The acoustic chronograph tool: arm, shoot, read the speed; manual overrides,
// the readings of this visit and the bow's saved history.
class ChronoScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ChronoScreen(ServiceRegistry &services, ChronoScreenParts parts = {}, QWidget *parent = nullptr);
    ~ChronoScreen() override;

    ChronoScreenState &state() { return *_state; }
    QWidget *content() const;
    QScrollArea *scroll() const { return _scroll; }
    void rebuild();
    void openFullscreen();
    // The arm button's change between its idle and recording colours.
    QVariantAnimation *armAnimation() const { return _armLook; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void paintArm(const QColor &fill);
    QWidget *buildContent();
    void build(QVBoxLayout *list);
    QWidget *setupSection();
    QWidget *conditionsSection();
    QWidget *detectionSection();
    QWidget *armBlock();
    QWidget *recordingBlock();
    QWidget *resultBlock();
    QWidget *historyArea();

    ServiceRegistry &_services;
    ChronoScreenParts _parts;
    std::unique_ptr<Microphone> _ownMicrophone;
    std::unique_ptr<TimerScheduler> _ownTimers;
    std::unique_ptr<ChronoScreenState> _state;
    QScrollArea *_scroll = nullptr;
    // The page below the bar, built anew when what it shows changes; the build it
    // replaces goes once the event that asked is over, the keys moved to their twin.
    RebuiltPart *_part = nullptr;
    std::map<QString, bool> _open; // which sections the user opened or closed
    CoalescedCall _rebuildSoon{this, [this] { rebuild(); }};
    QVariantAnimation *_armLook = nullptr;
    QPointer<ChronoArmButton> _armButton;
    QColor _armTarget; // the colour the arm button shows or is moving to
};

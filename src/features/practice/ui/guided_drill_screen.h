#pragma once

#include "data/practice/guided_drills.h"
#include "widgets/navigation_stack.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class GuidedPlayer;
class ServiceRegistry;

// Leaving a guided routine past its first step asks first (Back, Esc, the mouse's back
// button all come here); `close` runs once the answer is to leave.
void guardGuidedLeave(QWidget *page, GuidedPlayer *player, const QString &message, std::function<void()> close);

// The page of one built-in voice-guided drill; finishing logs a practice session.
class GuidedDrillScreen : public QWidget, public BackGuard
{
    Q_OBJECT
public:
    static const QString leaveMessage;

    GuidedDrillScreen(ServiceRegistry &registry, GuidedRoutine routine, QWidget *parent = nullptr);

    void backRequested() override;
    GuidedPlayer *player() const { return _player; }
    bool finished() const { return _finished; }

private:
    void finish();

    ServiceRegistry &_registry;
    GuidedRoutine _routine;
    QDateTime _startedAt;
    bool _finished = false;
    GuidedPlayer *_player;
};

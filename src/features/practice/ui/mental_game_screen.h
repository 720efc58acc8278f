#pragma once

#include "data/practice/guided_drills.h"
#include "widgets/navigation_stack.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class GuidedPlayer;
class QStackedWidget;
class ServiceRegistry;
class BrandAppBar;

// The four spoken mental-game exercises: a list, then the guided player of the one
// picked; finishing logs it as "Mental game -- " and its title.
class MentalGameScreen : public QWidget, public BackGuard
{
    Q_OBJECT
public:
    static const QString leaveMessage;

    explicit MentalGameScreen(ServiceRegistry &registry, QWidget *parent = nullptr);

    void backRequested() override;
    void pick(const GuidedRoutine &routine);
    GuidedPlayer *player() const { return _player; }
    std::optional<GuidedRoutine> routine() const { return _routine; }

private:
    void restart();
    void finish();
    QWidget *buildList();

    ServiceRegistry &_registry;
    std::optional<GuidedRoutine> _routine;
    QDateTime _startedAt;
    bool _finished = false;
    QStackedWidget *_views;
    QWidget *_list;
    QPointer<QWidget> _playerPage;
    GuidedPlayer *_player = nullptr;
};

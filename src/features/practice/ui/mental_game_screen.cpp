/*
 * Shows a list of spoken exercises and, once one is picked, a player page for it, both held in one
 * stacked widget. pick() builds the player page and notes the start time, restart() drops that
 * page and returns to the list, and finish() logs the session and closes the screen. _routine
 * tells the two states apart: it is set while an exercise is open and empty on the list, and both
 * back and finish() read it.
 */
#include "features/practice/ui/mental_game_screen.h"

#include "data/archer_repository.h"
#include "data/practice/mental_routines.h"
#include "data/practice/practice_session_repository.h"
#include "features/practice/ui/guided_drill_screen.h"
#include "features/practice/ui/player/guided_player.h"
#include "features/practice/ui/player/practice_icons.h"
#include "features/practice/ui/practice_services.h"
#include "features/practice/ui/practice_rows.h"
#include "features/tools/ui/tool_parts.h"
#include "support/clock.h"
#include "support/service_registry.h"
#include "widgets/brand_app_bar.h"
#include "widgets/form_actions.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

const QString MentalGameScreen::leaveMessage =
    QStringLiteral("Nothing is logged until you finish the exercise, so leaving now means this one will not count "
                   "toward your practice history.");

MentalGameScreen::MentalGameScreen(ServiceRegistry &registry, QWidget *parent)
    : QWidget(parent), _registry(registry), _views(new QStackedWidget)
{
    setObjectName(QStringLiteral("MentalGameScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_views);
    _list = buildList();
    _views->addWidget(_list);
}

QWidget *MentalGameScreen::buildList()
{
    auto *page = new QWidget;
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Mental game");
    bar.icon = QStringLiteral("psychology_outlined");
    bar.iconWidget = practiceIconLabel(QStringLiteral("psychology_outlined"));
    bar.showBackAtRoot = true;
    const tool_parts::PageFrame frame = tool_parts::makePage(page, bar);
    frame.column->addWidget(tool_parts::text(
        QStringLiteral("Pick an exercise. A calm voice reads each step and moves on by itself, so you can keep your eyes "
                       "closed or the bow in your hand. Pause, skip or go back with the buttons or by voice."),
        true));
    for (const GuidedRoutine &routine : mentalRoutines()) {
        // The lambda copies the routine, so a row does not depend on the loop variable or on how
        // long the list from mentalRoutines() lives.
        frame.column->addWidget(practiceRow(guidedIconName(routine.icon), routine.title,
                                            routine.summary + QStringLiteral("\nAbout %1 min").arg(routine.minutes()),
                                            [this, routine] { pick(routine); }));
    }
    // The rows keep their height and stay together at the top of a tall window.
    frame.column->addStretch();
    return page;
}

void MentalGameScreen::pick(const GuidedRoutine &routine)
{
    _routine = routine;
    // Timing starts at the pick, so time spent reading the list is not logged, and another pick
    // starts it afresh.
    _startedAt = PracticeServices::clockOf(_registry).now();
    if (_playerPage)
        _playerPage->deleteLater();
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = routine.title;
    bar.iconWidget = practiceIconLabel(guidedIconName(routine.icon));
    bar.showBackAtRoot = true;
    column->addWidget(new BrandAppBar(bar));
    // The second member ends the exercise through finish(); the third, left empty by
    // GuidedDrillScreen, brings the list back.
    _player = new GuidedPlayer(_registry, {routine, [this] { finish(); }, [this] { restart(); }});
    column->addWidget(_player, 1);
    _playerPage = page;
    _views->addWidget(page);
    _views->setCurrentWidget(page);
}

void MentalGameScreen::restart()
{
    // With no routine set, backRequested() closes without asking and finish() does nothing.
    _routine.reset();
    _views->setCurrentWidget(_list);
    if (_playerPage) {
        _views->removeWidget(_playerPage);
        // restart() is called from the player inside this page, so deletion waits for the event
        // loop; deleting here would destroy the player while its call is still running.
        _playerPage->deleteLater();
    }
    // A plain pointer does not clear itself as the QPointer _playerPage does, so it is reset
    // before the page is deleted.
    _player = nullptr;
}

void MentalGameScreen::backRequested()
{
    if (_finished || !_routine) {
        closeCurrentPage(this);
        return;
    }
    guardGuidedLeave(this, _player, leaveMessage, [this] { closeCurrentPage(this); });
}

void MentalGameScreen::finish()
{
    if (_finished || !_routine)
        return;
    _finished = true;
    if (_player)
        _player->setOnFinish({});
    if (const std::optional<ArcherProfile> archer = _registry.get<ArcherRepository>().active(); archer && archer->id) {
        const QDateTime now = PracticeServices::clockOf(_registry).now();
        // An invalid start falls back to the end time, which logs 0 seconds.
        const QDateTime started = _startedAt.isValid() ? _startedAt : now;
        PracticeSessionEntry entry;
        entry.archerId = *archer->id;
        entry.startedAt = started;
        entry.endedAt = now;
        entry.formatLabel = QStringLiteral("Mental game -- ") + _routine->title;
        entry.clockSeconds = int(started.secsTo(now));
        try {
            _registry.get<PracticeSessionRepository>().add(entry);
        } catch (const std::exception &) {
            // A failed save is not shown; the page closes all the same.
        }
    }
    closeCurrentPage(this);
}

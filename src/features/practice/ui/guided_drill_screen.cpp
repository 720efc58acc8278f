/*
 * Runs one guided routine on its own page and logs it as a practice session when the player
 * reports its end. Back and finish both lead to closeCurrentPage, but only finish() writes an
 * entry. The start is read at construction and the end in finish(), from the same clock, so the
 * logged length runs from opening the page to the last step.
 */
#include "features/practice/ui/guided_drill_screen.h"

#include "data/archer_repository.h"
#include "data/practice/practice_session_repository.h"
#include "features/practice/guided/guided_session.h"
#include "features/practice/ui/player/guided_player.h"
#include "features/practice/ui/player/leave_practice_dialog.h"
#include "features/practice/ui/player/practice_icons.h"
#include "features/practice/ui/practice_rows.h"
#include "features/practice/ui/practice_services.h"
#include "support/clock.h"
#include "support/service_registry.h"
#include "widgets/brand_app_bar.h"
#include "widgets/form_actions.h"

#include <QLabel>
#include <QVBoxLayout>

const QString GuidedDrillScreen::leaveMessage =
    QStringLiteral("Nothing is logged until you finish the routine, so leaving now means this one will not count "
                   "toward your practice history.");

// At index 0, or without a player, the page closes at once; from index 1 on the dialog decides,
// and only the discard choice runs `close`.
void guardGuidedLeave(QWidget *page, GuidedPlayer *player, const QString &message, std::function<void()> close)
{
    const int index = player ? player->session()->index() : 0;
    if (index == 0) {
        close();
        return;
    }
    // The answer comes through a callback, and the page may be gone by then. The QPointer is null
    // in that case, so `close`, which uses the page, is not run.
    QPointer<QWidget> shown(page);
    askLeavePractice(page, message, [shown, close = std::move(close)](std::optional<LeaveChoice> choice) {
        if (shown && choice == LeaveChoice::discard)
            close();
    });
}

namespace {

// The time the page opened on the clock the practice pages use.
QDateTime pageNow(ServiceRegistry &registry)
{
    return PracticeServices::clockOf(registry).now();
}

} // namespace

GuidedDrillScreen::GuidedDrillScreen(ServiceRegistry &registry, GuidedRoutine routine, QWidget *parent)
    : QWidget(parent), _registry(registry), _routine(std::move(routine)), _startedAt(pageNow(registry))
{
    setObjectName(QStringLiteral("GuidedDrillScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = _routine.title;
    bar.iconWidget = practiceIconLabel(guidedIconName(_routine.icon));
    bar.showBackAtRoot = true;
    bar.tutorialKey = QStringLiteral("Practice routines");
    layout->addWidget(new BrandAppBar(bar));
    _player = new GuidedPlayer(registry, {_routine, [this] { finish(); }, {}});
    layout->addWidget(_player, 1);
}

void GuidedDrillScreen::backRequested()
{
    if (_finished) {
        closeCurrentPage(this);
        return;
    }
    guardGuidedLeave(this, _player, leaveMessage, [this] { closeCurrentPage(this); });
}

void GuidedDrillScreen::finish()
{
    if (_finished)
        return;
    // Set before saving and closing, so a repeated call returns above and backRequested() no
    // longer asks.
    _finished = true;
    _player->setOnFinish({});
    // Without an active archer that has an id nothing is saved, yet the page still closes.
    if (const std::optional<ArcherProfile> archer = _registry.get<ArcherRepository>().active(); archer && archer->id) {
        const QDateTime now = pageNow(_registry);
        PracticeSessionEntry entry;
        entry.archerId = *archer->id;
        entry.startedAt = _startedAt;
        entry.endedAt = now;
        entry.formatLabel = _routine.title;
        // Whole seconds: 10:00:00 to 10:12:30 is logged as 750.
        entry.clockSeconds = int(_startedAt.secsTo(now));
        entry.arrowsPerEnd = 0;
        entry.totalArrows = _routine.arrows;
        try {
            _registry.get<PracticeSessionRepository>().add(entry);
        } catch (const std::exception &) {
            // A failed save is not shown; the page closes all the same.
        }
    }
    closeCurrentPage(this);
}

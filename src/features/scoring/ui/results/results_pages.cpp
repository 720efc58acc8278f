/*
 * Fills the registry's PageBuilders table with functions that create the results screens and start
 * an export, so callers need only the table and not the screen classes. The table must be in the
 * registry before this runs.
 */
#include "features/scoring/ui/results/results_pages.h"

#include "features/scoring/ui/results/match_play_screen.h"
#include "features/scoring/ui/results/results_share_action.h"
#include "features/scoring/ui/results/shoot_recap_screen.h"
#include "features/scoring/ui/results/standings_screen.h"
#include "support/clock.h"
#include "support/service_registry.h"
#include "widgets/page_builders.h"

void registerResultsPages(ServiceRegistry &registry)
{
    PageBuilders &pages = registry.get<PageBuilders>();
    // The builders keep a reference to the registry, so it must outlive them. Each call makes a
    // new screen without a parent.
    pages.shootRecapScreen = [&registry](qint64 roundId) { return new ShootRecapScreen(registry, roundId); };
    pages.standingsScreen = [&registry] { return new StandingsScreen(registry, Clock::system()); };
    pages.matchPlayScreen = [&registry] { return new MatchPlayScreen(registry); };
    pages.shareResults = [](QWidget *context, const QList<ShootRound> &rounds, ResultsFile file,
                            const QString &baseName) { shareResults(context, rounds, file, baseName); };
}

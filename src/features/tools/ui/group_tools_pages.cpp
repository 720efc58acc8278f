/*
 * Fills the shared PageBuilders table with factories for the group tool pages, so a page can be
 * opened through the table without naming its class. Each entry holds the registry by reference
 * and makes a new page or form per call, so the registry must outlive the entries.
 */
#include "features/tools/ui/group_tools_pages.h"

#include "features/tools/ui/consistency/arrow_consistency_screen.h"
#include "features/tools/ui/groups/group_analysis_screen.h"
#include "features/tools/ui/odometer/bow_odometer_screen.h"
#include "features/tools/ui/reminders/reminder_form.h"
#include "features/tools/ui/sight_marks/sight_mark_log_screen.h"
#include "support/service_registry.h"
#include "widgets/page_builders.h"

void registerGroupToolPages(ServiceRegistry &registry)
{
    PageBuilders *table = registry.find<PageBuilders>();
    if (!table)
        return;
    table->groupAnalysisScreen = [&registry](std::optional<qint64> profileId, qint64 roundId) {
        return new GroupAnalysisScreen(registry, profileId, roundId);
    };
    // Passes no round, so the page starts on all of the archer's groups and shows no "This round"
    // chip.
    table->groupAnalysisForArcher = [&registry](std::optional<qint64> profileId) {
        return new GroupAnalysisScreen(registry, profileId, std::nullopt);
    };
    table->sightMarkLogScreen = [&registry] { return new SightMarkLogScreen(registry); };
    table->arrowConsistencyScreen = [&registry] { return new ArrowConsistencyScreen(registry); };
    table->bowOdometerScreen = [&registry] { return new BowOdometerScreen(registry); };
    table->showReminderForm = [&registry](QWidget *context, const ReminderFormOptions &options) {
        showReminderForm(context, registry, options);
    };
}

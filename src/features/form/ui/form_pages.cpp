/*
 * Puts factories for four pages into the shared page table, each making a new screen when it is
 * called.
 */
#include "features/form/ui/form_pages.h"

#include "data/app_database.h"
#include "features/form/ui/delay_replay_screen.h"
#include "features/form/ui/draw_cycle_screen.h"
#include "features/form/ui/form_analysis_screen.h"
#include "features/tools/ui/level/level_screen.h"
#include "support/service_registry.h"
#include "support/timer_scheduler.h"
#include "widgets/page_builders.h"

void registerFormPages(ServiceRegistry &services)
{
    PageBuilders *table = services.find<PageBuilders>();
    if (!table)
        return;
    // The factories keep this pointer, so the registry must outlive them; the needs are gathered
    // anew at each opening.
    ServiceRegistry *registry = &services;
    table->formAnalysisScreen = [registry] {
        return new FormAnalysisScreen(FormNeeds::fromServices(*registry));
    };
    table->drawCycleScreen = [registry] { return new DrawCycleScreen(FormNeeds::fromServices(*registry)); };
    table->delayReplayScreen = [] { return new DelayReplayScreen; };
    // Without a database the level entry is left untouched.
    if (AppDatabase *db = services.find<AppDatabase>())
        table->levelScreen = [db] {
            // The tool is given a reference to the timers, so the screen takes over both.
            auto timers = std::make_unique<QtTimerScheduler>();
            auto tool = std::make_unique<LevelTool>(*db, *timers);
            return new LevelScreen(std::move(tool), std::move(timers));
        };
}

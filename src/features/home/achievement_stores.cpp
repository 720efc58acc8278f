/*
 * Feeds the achievement statistics from the stores in the service registry. One function gathers
 * the repositories and hands them to the computation, another lists the stores a page has to watch
 * to know when to compute again, and the last supplies the time to compute for. The watch list
 * also holds the archer store, which the computation does not read.
 */
#include "features/home/achievement_stores.h"

#include "data/analysis/draw_cycle_repository.h"
#include "data/archer_repository.h"
#include "data/event_repository.h"
#include "data/form_check_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "data/tuning_repository.h"
#include "support/service_registry.h"

AchievementStats achievementStatsFor(const ServiceRegistry &registry, qint64 archerId, const QDateTime &now)
{
    const auto *draws = registry.find<DrawCycleRepository>();
    const auto *forms = registry.find<FormCheckRepository>();
    const auto *practice = registry.find<PracticeSessionRepository>();
    const auto *profiles = registry.find<ProfileRepository>();
    const auto *programs = registry.find<ProgramRepository>();
    const auto *rounds = registry.find<ShootRepository>();
    const auto *tuning = registry.find<TuningRepository>();
    // Each pointer is dereferenced in the call below, so a single null has to end the function
    // here with default statistics.
    if (!draws || !forms || !practice || !profiles || !programs || !rounds || !tuning)
        return {};
    return AchievementStats::compute(archerId, *draws, *forms, *practice, *profiles, *programs, *rounds, *tuning, now);
}

std::vector<Repository *> achievementStores(ServiceRegistry &registry)
{
    std::vector<Repository *> stores;
    const auto add = [&stores](Repository *store) {
        // A store that is not registered is left out, so callers can connect to the entries
        // without checking for null.
        if (store)
            stores.push_back(store);
    };
    add(registry.find<ArcherRepository>());
    add(registry.find<ShootRepository>());
    add(registry.find<PracticeSessionRepository>());
    add(registry.find<TuningRepository>());
    add(registry.find<FormCheckRepository>());
    add(registry.find<DrawCycleRepository>());
    add(registry.find<ProfileRepository>());
    add(registry.find<ProgramRepository>());
    return stores;
}

QDateTime homeNow(const ServiceRegistry &registry)
{
    const auto *events = registry.find<EventRepository>();
    return events ? events->now() : QDateTime::currentDateTime();
}

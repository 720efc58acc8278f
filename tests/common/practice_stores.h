/*
 * Builds each repository over the caller's database and clock and loads them in the constructor,
 * so a finished set can be read at once.
 */
#pragma once
// The eight stores the achievement statistics read, over one database, all loaded.

#include "data/analysis/draw_cycle_repository.h"
#include "data/archer_repository.h"
#include "data/form_check_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "data/tuning_repository.h"

#include <memory>

// Can be moved but not copied; a move leaves the repositories at their addresses.
struct PracticeStoreSet
{
    PracticeStoreSet(AppDatabase &db, const Clock &clock)
        : archers(std::make_unique<ArcherRepository>(db, clock)),
          profiles(std::make_unique<ProfileRepository>(db, *archers, clock)),
          rounds(std::make_unique<ShootRepository>(db, clock)),
          practice(std::make_unique<PracticeSessionRepository>(db, clock)),
          tuning(std::make_unique<TuningRepository>(db, clock)), forms(std::make_unique<FormCheckRepository>(db, clock)),
          draws(std::make_unique<DrawCycleRepository>(db, clock)), programs(std::make_unique<ProgramRepository>(db, clock))
    {
        // Loading waits until each store exists and goes in the order listed, archers ahead of the
        // profiles built on them.
        for (Repository *r : std::initializer_list<Repository *>{archers.get(), profiles.get(), rounds.get(),
                                                                practice.get(), tuning.get(), forms.get(), draws.get(),
                                                                programs.get()})
            r->load();
    }

    // Must stay declared above profiles: members are built in declaration order, and the
    // initializer of profiles dereferences this pointer. Destruction runs the other way, so
    // profiles goes first.
    std::unique_ptr<ArcherRepository> archers;
    std::unique_ptr<ProfileRepository> profiles;
    std::unique_ptr<ShootRepository> rounds;
    std::unique_ptr<PracticeSessionRepository> practice;
    std::unique_ptr<TuningRepository> tuning;
    std::unique_ptr<FormCheckRepository> forms;
    std::unique_ptr<DrawCycleRepository> draws;
    std::unique_ptr<ProgramRepository> programs;
};

/*
 * Tells whether the active archer's gear setup is finished and builds the checklist page that lets
 * the archer finish it. Both functions look the repositories up in the registry at the moment they
 * need them. The checklist's gear action reaches its own widget through a shared pointer cell that
 * is filled after construction.
 */
#include "features/onboarding/ui/walkthrough_setup.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/home/ui/active_gear_dialog.h"
#include "features/onboarding/setup_status.h"
#include "features/onboarding/ui/setup_checklist.h"
#include "support/service_registry.h"

#include <QPointer>

#include <memory>

bool walkthroughSetupComplete(ServiceRegistry &services)
{
    const auto *archers = services.find<ArcherRepository>();
    const auto *profiles = services.find<ProfileRepository>();
    // Without both repositories the setup counts as incomplete.
    if (!archers || !profiles)
        return false;
    return SetupStatus::from(profiles->arrows(), profiles->bows(), archers->active()).complete();
}

SetupChecklist *makeWalkthroughChecklist(ServiceRegistry &services)
{
    // The dialog opens over the checklist itself, which exists once the action runs.
    auto host = std::make_shared<QPointer<QWidget>>();
    // The action keeps a reference to `services`, so the registry must outlive the checklist.
    auto *checklist = new SetupChecklist(services, SetupChecklist::ChooseGear([host, &services] {
        const auto *archers = services.find<ArcherRepository>();
        if (!*host || !archers)
            return;
        if (const std::optional<ArcherProfile> archer = archers->active())
            pickActiveGear(*host, services, *archer);
    }));
    *host = checklist;
    return checklist;
}

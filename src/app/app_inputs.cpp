#include "app/app_inputs.h"

#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/input_memory.h"
#include "features/onboarding/guest_mode.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/ui/gates/onboarding_screen.h"
#include "features/profiles/ui/profiles_screen.h"
#include "settings/app_lock_settings.h"
#include "support/service_registry.h"

QuivoraAppInputs appInputsFromServices(ServiceRegistry &services)
{
    QuivoraAppInputs inputs;
    const ArcherRepository *archers = &services.get<ArcherRepository>();
    const AppLockSettings *lock = &services.get<AppLockSettings>();
    const GuestMode *guest = services.find<GuestMode>();
    const AccountLink *account = services.find<AccountLink>();

    inputs.home.archerExists = [archers] { return archers->hasProfiles(); };
    inputs.home.signedIn = [account] { return account && account->signedIn(); };
    inputs.home.guestModeActive = [guest] { return guest && guest->active(); };
    ServiceRegistry *registry = &services;
    inputs.onboardingPage = [registry] { return new OnboardingScreen(*registry); };
    inputs.sectionRoots[AppShell::Profile] = [registry] { return new ProfilesScreen(*registry); };
    inputs.lock.enabled = [lock] { return lock->enabled(); };
    inputs.lifecycle.onPause.push_back([] { InputMemory::instance().flush(); });
    return inputs;
}

void watchHomeInputs(ServiceRegistry &services, QuivoraApp &app)
{
    QObject::connect(&services.get<ArcherRepository>(), &ArcherRepository::changed, &app, &QuivoraApp::refreshHome);
    QObject::connect(&services.get<AppLockSettings>(), &AppLockSettings::changed, &app, &QuivoraApp::refreshHome);
    if (auto *guest = services.find<GuestMode>())
        QObject::connect(guest, &GuestMode::changed, &app, &QuivoraApp::refreshHome);
    if (auto *account = services.find<AccountLink>())
        QObject::connect(account, &AccountLink::changed, &app, &QuivoraApp::refreshHome);
}

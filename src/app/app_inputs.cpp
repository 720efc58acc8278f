/*
 * Connects the service registry to the app through two functions. appInputsFromServices() fills a
 * set of callbacks that answer questions about the current state or build a page when asked, and
 * watchHomeInputs() connects the change signals that make the app refresh. The callbacks keep
 * pointers to the registry and its services, so these must outlive the inputs. Services taken with
 * get() are required, while those looked up with find() or tested with has() are optional and
 * decide which entries are filled.
 */
#include "app/app_inputs.h"

#include "celebration/celebration_service.h"
#include "cloud/auth_service.h"
#include "cloud/connectivity_service.h"
#include "cloud/sync_service.h"
#include "data/analysis/draw_cycle_repository.h"
#include "data/archer_repository.h"
#include "data/form_check_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"
#include "data/tuning_repository.h"
#include "notifications/nudge_service.h"
#include "data/course_repository.h"
#include "data/event_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "data/input_memory.h"
#include "data/profile_repository.h"
#include "features/home/ui/achievements_screen.h"
#include "features/home/ui/home_screen.h"
#include "features/coaching/ui/coaching_screen.h"
#include "features/coaching/ui/practice_programs_screen.h"
#include "features/onboarding/guest_mode.h"
#include "features/onboarding/ui/guest_banner.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "features/profiles/ui/gates/onboarding_screen.h"
#include "features/profiles/ui/profiles_screen.h"
#include "features/scoring/ui/round_list/score_screen.h"
#include "features/tools/ui/hub/tools_screen.h"
#include "settings/app_lock_settings.h"
#include "settings/theme_settings.h"
#include "support/service_registry.h"
#include "widgets/page_builders.h"

QuivoraAppInputs appInputsFromServices(ServiceRegistry &services)
{
    QuivoraAppInputs inputs;
    // Pointers are captured below instead of present values, so each call of a callback reads the
    // state at that moment.
    const ArcherRepository *archers = &services.get<ArcherRepository>();
    const AppLockSettings *lock = &services.get<AppLockSettings>();
    const GuestMode *guest = services.find<GuestMode>();

    inputs.home.archerExists = [archers] { return archers->hasProfiles(); };
    const AuthService *auth = services.find<AuthService>();
    // Without an auth service the answer is a plain no, so the callback can be set in either case.
    // The guest callback further down works the same way.
    inputs.home.signedIn = [auth] { return auth && auth->signedIn(); };
    // Set only when the service exists; otherwise the entry keeps its default instead of getting a
    // callback that answers no.
    if (const ConnectivityService *connectivity = services.find<ConnectivityService>())
        inputs.offline = [connectivity] { return connectivity->offline(); };
    inputs.home.guestModeActive = [guest] { return guest && guest->active(); };
    ServiceRegistry *registry = &services;
    // Only a factory is stored, so nothing is built here. Each call makes a new page and passes it
    // no parent, which leaves its ownership to the caller.
    inputs.onboardingPage = [registry] { return new OnboardingScreen(*registry); };
    inputs.sectionRoots[AppShell::Profile] = [registry] { return new ProfilesScreen(*registry); };
    // The home page is offered only when all four stores are registered; without one of them the
    // section keeps its default entry. Tools, Score and Coaching are guarded in the same way by
    // their own stores.
    if (services.has<ProfileRepository>() && services.has<EventRepository>() && services.has<ReminderRepository>()
        && services.has<ShootRepository>())
        inputs.sectionRoots[AppShell::Home] = [registry] { return new HomeScreen(*registry); };
    inputs.nudgePages[QStringLiteral("nudge:progress")] = [registry] { return new AchievementsScreen(*registry); };
    if (services.has<ThemeSettings>() && services.has<ProfileRepository>())
        inputs.sectionRoots[AppShell::Tools] = [registry] { return new ToolsScreen(*registry); };
    inputs.lock.enabled = [lock] { return lock->enabled(); };
    // Runs on pause because a system may end an app in the background without telling it again.
    inputs.lifecycle.onPause.push_back([] { InputMemory::instance().flush(); });
    if (SyncService *sync = services.find<SyncService>())
        inputs.lifecycle.onResume.push_back([sync] { sync->syncIfStale(); });
    if (services.has<ShootRepository>() && services.has<CourseRepository>())
        inputs.sectionRoots[AppShell::Score] = [&services] { return new ScoreScreen(services); };
    if (services.has<ProgramRepository>() && services.has<PracticeSessionRepository>()) {
        inputs.sectionRoots[AppShell::Coaching] = [registry] { return new CoachingScreen(*registry); };
        inputs.nudgePages[QStringLiteral("nudge:practice")] = [registry] { return new PracticeProgramsScreen(*registry); };
    }
    // Null when the service is not registered, so a user of the inputs has to check it.
    inputs.celebrations = services.find<CelebrationService>();
    // Depends on guest mode being registered, not on it being active now, since that can change
    // while the app runs.
    if (guest)
        inputs.shellBanner = [registry] { return new GuestBanner(*registry); };
    inputs.afterFirstShell = [registry](QWidget *shell) { WalkthroughScreen::showIfPending(shell, *registry); };
    if (services.has<TuningRepository>())
        inputs.nudgePages[QStringLiteral("nudge:tuning")] = [registry] {
            return PageBuilders::of(*registry).makeTuning(std::nullopt);
        };
    if (services.has<DrawCycleRepository>() && services.has<PracticeSessionRepository>()
        && services.has<ProgramRepository>() && services.has<TuningRepository>() && services.has<FormCheckRepository>())
        inputs.refreshNudges = [registry] {
            // The stores are looked up when the callback runs, not when it is set. NudgeEvents is
            // the optional one: it comes from find() and may be null.
            const NudgeStores stores{registry->get<ArcherRepository>(),    registry->get<DrawCycleRepository>(),
                                     registry->find<NudgeEvents>(),       registry->get<FormCheckRepository>(),
                                     registry->get<PracticeSessionRepository>(), registry->get<ProfileRepository>(),
                                     registry->get<ProgramRepository>(),  registry->get<ShootRepository>(),
                                     registry->get<TuningRepository>()};
            // Without a snapshot replan() is not called, and the nudges planned earlier stay as
            // they are.
            if (const auto snapshot = buildNudgeSnapshot(stores, QDateTime::currentDateTime()))
                NudgeService::instance().replan(*snapshot);
        };
    return inputs;
}

// Call it once per app: connections add up, so a second call would make each change refresh twice.
// With the app as receiver, Qt drops the connections when either side is destroyed.
void watchHomeInputs(ServiceRegistry &services, QuivoraApp &app)
{
    // Archers, app lock, sign-in and guest mode all lead to refreshHome(), as they are what the
    // home and lock callbacks read. These two services must be registered; the ones below are
    // connected only if present.
    QObject::connect(&services.get<ArcherRepository>(), &ArcherRepository::changed, &app, &QuivoraApp::refreshHome);
    QObject::connect(&services.get<AppLockSettings>(), &AppLockSettings::changed, &app, &QuivoraApp::refreshHome);
    if (AuthService *auth = services.find<AuthService>())
        QObject::connect(auth, &AuthService::changed, &app, &QuivoraApp::refreshHome);
    // Connectivity has its own slot because it feeds the separate offline callback and plays no
    // part in the home ones.
    if (ConnectivityService *connectivity = services.find<ConnectivityService>())
        QObject::connect(connectivity, &ConnectivityService::changed, &app, &QuivoraApp::refreshOffline);
    if (auto *guest = services.find<GuestMode>())
        QObject::connect(guest, &GuestMode::changed, &app, &QuivoraApp::refreshHome);
}

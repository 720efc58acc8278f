#include "app/startup.h"

#include "app/app_inputs.h"
#include "app/app_services.h"
#include "app/hosted_startup.h"
#include "app/main_window.h"
#include "app/quivora_application.h"
#include "app/startup_failure_window.h"
#include "build_config.h"
#include "celebration/celebration_service.h"
#include "cloud/coaching_client.h"
#include "cloud/history_pictures.h"
#include "cloud/auth_service.h"
#include "cloud/backend_client.h"
#include "cloud/connectivity_service.h"
#include "cloud/device_id.h"
#include "cloud/funnel.h"
#include "cloud/sync_repository_link.h"
#include "cloud/sync_service.h"
#include "cloud/trust_bundle.h"
#include "cloud/update/update_service.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/catalog/catalog_store.h"
#include "data/chrono_reading_repository.h"
#include "data/coaching_log_repository.h"
#include "data/course_repository.h"
#include "data/database_lock.h"
#include "data/error_report_table.h"
#include "data/event_repository.h"
#include "data/form_check_repository.h"
#include "data/input_memory.h"
#include "feedback/analysis_log.h"
#include "data/match_repository.h"
#include "data/analysis/draw_cycle_repository.h"
#include "data/analysis/photo_group_repository.h"
#include "data/odometer/bow_odometer_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "data/shot_heart_rate_repository.h"
#include "data/shot_tracker_repository.h"
#include "features/tools/ui/tool_pages.h"
#include "features/form/video/video_tool.h"
#include "data/sight_mark_repository.h"
#include "data/tuning_repository.h"
#include "features/events/event_nudge_events.h"
#include "features/events/event_services.h"
#include "features/events/event_share.h"
#include "features/onboarding/guest_mode.h"
#include "features/profiles/auth_account_link.h"
#include "features/profiles/event_repository_link.h"
#include "features/profiles/hosted_links.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/gear/gear_screen.h"
#include "features/profiles/sync_service_link.h"
#include "features/scoring/rounds/round_weather.h"
#include "help/help_hints.h"
#include "help/ui/controls/help_controls.h"
#include "notifications/nudge_service.h"
#include "platform/device_auth.h"
#include "platform/keychain_secure_storage.h"
#include "platform/keyring_with_file_fallback.h"
#include "platform/network_status.h"
#include "platform/audio/microphone.h"
#include "platform/speech/pocketsphinx_speech_recognizer.h"
#include "platform/audio/audio_engine.h"
#include "platform/haptics.h"
#include "platform/ui/desktop_haptics.h"
#include "features/practice/ui/practice_routines_screen.h"
#include "help/ui/screens/guide_screens.h"
#include "platform/ui/tray_notifier.h"
#include "platform/url_opener.h"
#include "platform/work_folder.h"
#include "settings/ai_settings.h"
#include "settings/app_lock_settings.h"
#include "settings/theme_settings.h"
#include "support/error_log.h"
#include "theme/ui/theme_applier.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/page_builders.h"
#include "features/scoring/ui/results/results_pages.h"
#include "features/clubs/ui/club_directory_screen.h"
#include "features/scoring/ui/photo_plot/scoring_photo_pages.h"
#include "features/tools/ui/group_tools_pages.h"
#include "features/form/ui/form_pages.h"
#include "features/tuning/ui/tuning_pages.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QApplication>
#include <QPromise>
#include <QMessageBox>

#include <cstdio>

AppServices::AppServices() = default;
AppServices::~AppServices()
{
    for (auto step = withdrawals.rbegin(); step != withdrawals.rend(); ++step)
        (*step)();
    // Services made without the start-up steps (tests) still let go of the device id's
    // storage and the remembered inputs' database; after the steps above both are no-ops.
    DeviceId::withdrawStorage(sessionStorage.get());
    InputMemory::instance().release(database.get());
}

namespace {

// Start-up, one method per step, run in order by run(). A new service gets its
// step here, in its documented place. Every store goes into the registry as it is
// created, so the registry owns it from the start and releases it in reverse order.
class Startup
{
public:
    explicit Startup(AppServices &services) : _services(services), _registry(services.registry) {}

    void run()
    {
        installHooks();
        clearStaleWorkFiles();
        initBackendClient();
        openDatabase();
        loadRememberedInputs();
        createSettingsStores();
        createRepositories();
        startAnalysisLog(_registry, *_services.database, *_services.backend);
        withdraw([] { AnalysisLog::install(nullptr); });
        loadStores();
        createCelebrationService();
        initCatalogs();
        initReminders(); // attaches the nudges to the reminder service
        createAuthService();
        createSyncService();
        loadGuestMode();
        createUpdateService();
        createConnectivityService();
        attachFunnel();
        startHostedDirectories(_registry, *_services.backend);
        withdraw([] { CoachingLine::setConnectivity(nullptr); });
        attachDrawCyclePictures();
        registerDatabase();
        createPageTable();
        registerGearPage();
        registerResultsPages(_registry);
        registerClubPages(_registry);
        registerScoringPhotoPages(_registry, *_services.backend);
        registerToolPages(_registry);
        registerGroupToolPages(_registry);
        registerTuningPages(_registry);
        registerFormPages(_registry);
        createSpeechRecognizer();
        createPracticeServices();
        startFirstSync();
        _registry.get<CelebrationService>().attach();
    }

private:
    // One speech recogniser for the process (spoken drill commands, dictation). It
    // loads its model and opens the microphone only when a screen asks for it.
    void createSpeechRecognizer()
    {
        if (!_services.speechRecognizer)
            _services.speechRecognizer = std::make_unique<PocketsphinxSpeechRecognizer>(makeSystemMicrophone());
        _registry.addExternal<SpeechRecognizer>(*_services.speechRecognizer);
    }

    // The drills' narrator (one audio engine for the process), the haptics and alert
    // sound, and the practice pages of the page table; the help guide "The shot
    // sequence" opens its page through the table.
    void createPracticeServices()
    {
        if (!_services.audioEngine)
            _services.audioEngine = makeSystemAudioEngine();
        _registry.addExternal<AudioEngine>(*_services.audioEngine);
        if (!Haptics::sink()) {
            _services.haptics = std::make_unique<DesktopHaptics>();
            Haptics::setSink(_services.haptics.get());
            withdraw([] { Haptics::setSink(nullptr); });
        }
        registerPracticePages(_registry);
        ServiceRegistry *registry = &_registry;
        setShotSequencePage([registry] { return PageBuilders::of(*registry).makeShotSequence(); });
        withdraw([] { setShotSequencePage({}); });
    }

    // From here on uncaught errors are logged.
    void installHooks()
    {
        installErrorLogHooks();
    }

    // Frame, motion, overlay and list folders a video analysis left behind, and calendar
    // files and recordings a run that ended early left; the calendar file handed out
    // last goes when the program quits.
    void clearStaleWorkFiles()
    {
        const QDateTime now = QDateTime::currentDateTime();
        removeStaleVideoTemporaries(now);
        WorkFolder::removeOlderThan(WorkArea::calendar, now.addDays(-1));
        WorkFolder::removeOlderThan(WorkArea::recordings, now.addDays(-1));
        withdraw([] { EventShare::removeCalendarFile(); });
    }

    // One process-wide client of the hosted backend, with the session kept in
    // secure storage. QUIVORA_BACKEND_URL and QUIVORA_BACKEND_KEY in the environment,
    // read here once, point it at another backend (the local stand-in).
    // Without a system keyring, or with one that does not answer within a few seconds
    // or whose prompt is dismissed, the session and the device id are kept for the
    // run in a file only the user can read.
    void initBackendClient()
    {
        if (!_services.secureStorage)
            _services.secureStorage = std::make_unique<KeychainSecureStorage>();
        _services.sessionStorage = std::make_unique<KeyringWithFileFallback>(
            *_services.secureStorage,
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("sign-in.json")));
        _registry.addExternal(*_services.sessionStorage);
        DeviceId::setStorage(_services.sessionStorage.get());
        withdraw([] { DeviceId::setStorage(nullptr); });
        BackendClient::Options options;
        options.baseUrl = QUrl(qEnvironmentVariable("QUIVORA_BACKEND_URL", QString::fromUtf8(BuildConfig::backendUrl)));
        options.publishableKey = qEnvironmentVariable("QUIVORA_BACKEND_KEY", QString::fromUtf8(BuildConfig::backendKey));
        options.storage = _services.sessionStorage.get();
        _services.backend = std::make_unique<BackendClient>(options);
        _services.backend->restoreSession();
        BackendClient::setInstance(_services.backend.get());
        withdraw([] { BackendClient::setInstance(nullptr); });
    }

    void openDatabase()
    {
        _services.database = AppDatabase::open();
        _services.errorReports = std::make_unique<ErrorReportTable>(_services.database->db());
        ErrorLog::instance().setReportStore(_services.errorReports.get());
        withdraw([] { ErrorLog::instance().setReportStore(nullptr); });
    }

    // Pending inputs are written on every pause of the root and, whatever state the
    // window was in, when the program quits.
    void loadRememberedInputs()
    {
        InputMemory::instance().init(_services.database.get());
        withdraw([] {
            InputMemory::instance().flush();
            InputMemory::instance().init(nullptr);
        });
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { InputMemory::instance().flush(); });
    }

    void createSettingsStores()
    {
        AppDatabase &db = *_services.database;
        _services.deviceAuth = std::make_unique<UnavailableDeviceAuth>();
        _registry.add(std::make_unique<ThemeSettings>(db));
        _registry.add(std::make_unique<AiSettings>(db, *_services.secureStorage));
        _registry.add(std::make_unique<AppLockSettings>(db));
    }

    // In the documented order of creation; the tuning and reminder stores load at once.
    void createRepositories()
    {
        AppDatabase &db = *_services.database;
        auto &archers = _registry.add(std::make_unique<ArcherRepository>(db));
        setHintArchers(&archers);
        withdraw([] { setHintArchers(nullptr); });
        installHelpControls();
        withdraw([] { withdrawHelpControls(); });
        _registry.add(std::make_unique<ProfileRepository>(db, archers));
        auto &rounds = _registry.add(std::make_unique<ShootRepository>(db));
        _registry.add<RoundWeatherCapture>(std::make_unique<WeatherServiceCapture>(rounds));
        createEventRepository();
        _registry.add(std::make_unique<TuningRepository>(db)).load();
        auto &reminders = _registry.add(std::make_unique<ReminderRepository>(db, _registry.get<EventServices>().clock()));
        ReminderService &reminderService = _registry.get<EventServices>().reminders();
        reminders.setOnLoaded([&reminderService](const QList<MaintenanceReminder> &list) { reminderService.setMaintenance(list); });
        reminders.load();
        _registry.add(std::make_unique<CourseRepository>(db));
        _registry.add(std::make_unique<SightMarkRepository>(db));
        _registry.add(std::make_unique<CoachingLogRepository>(db));
        _registry.add(std::make_unique<ChronoReadingRepository>(db));
        _registry.add(std::make_unique<PhotoGroupRepository>(db));
        _registry.add(std::make_unique<FormCheckRepository>(db));
        _registry.add(std::make_unique<ShotTrackerRepository>(db));
        _registry.add(std::make_unique<DrawCycleRepository>(db));
        auto &practice = _registry.add(std::make_unique<PracticeSessionRepository>(db));
        _registry.add(std::make_unique<MatchRepository>(db));
        _registry.add(std::make_unique<ShotHeartRateRepository>(db));
        _registry.add(std::make_unique<BowOdometerRepository>(db, archers, practice, _registry.get<ReminderRepository>(),
                                                              rounds));
        _registry.add(std::make_unique<ProgramRepository>(db));
    }

    // The event calendar over its sources, scraper, geocoder and reminder service; the
    // catalog's events-calendar sites join every refresh.
    void createEventRepository()
    {
        auto &events = _registry.add(std::make_unique<EventServices>(std::make_unique<TrayNotifier>()));
        auto &repository = _registry.add(std::make_unique<EventRepository>(
            *_services.database, events.collaborators([] { return CatalogStore::instance().data().discoveredSources; }),
            events.clock()));
        _registry.add<NudgeEvents>(std::make_unique<EventNudgeEvents>(repository));
        _registry.add<EventsLink>(std::make_unique<EventRepositoryLink>(repository));
    }

    void initReminders()
    {
        _registry.get<EventServices>().reminders().init(_services.database.get());
    }

    // The settings stores, then the repositories, in the documented order of starting.
    void loadStores()
    {
        _registry.get<ThemeSettings>().load();
        _registry.get<AiSettings>().load();
        _registry.get<AppLockSettings>().load();
        _registry.get<ProfileRepository>().load();
        _registry.get<ShootRepository>().load();
        _registry.get<ArcherRepository>().load();
        _registry.get<EventRepository>().load();
        _registry.get<CourseRepository>().load();
        _registry.get<SightMarkRepository>().load();
        _registry.get<CoachingLogRepository>().load();
        _registry.get<ChronoReadingRepository>().load();
        _registry.get<PhotoGroupRepository>().load();
        _registry.get<FormCheckRepository>().load();
        _registry.get<ShotTrackerRepository>().load();
        _registry.get<DrawCycleRepository>().load();
        _registry.get<PracticeSessionRepository>().load();
        _registry.get<ProgramRepository>().load();
        _registry.get<BowOdometerRepository>().load();
        _registry.get<MatchRepository>().load();
        _registry.get<ShotHeartRateRepository>().load();
    }

    // Created ready; the sync service gates it until the first finished sync.
    void createCelebrationService()
    {
        CelebrationService::Stores stores{_registry.get<ArcherRepository>(),    _registry.get<DrawCycleRepository>(),
                                          _registry.get<FormCheckRepository>(), _registry.get<PracticeSessionRepository>(),
                                          _registry.get<ProfileRepository>(),   _registry.get<ProgramRepository>(),
                                          _registry.get<ShootRepository>(),     _registry.get<TuningRepository>()};
        _registry.add(std::make_unique<CelebrationService>(*_services.database, stores, Clock::system()));
    }

    // The nudge settings load here; the reminder service hands over its notification
    // facility once it exists, so until then no launch payload is asked for.
    void attachDrawCyclePictures()
    {
        auto *draws = &_registry.get<DrawCycleRepository>();
        HistoryPictures::instance().attachDrawCycles(draws, [draws] { return draws->all(); });
        withdraw([] { HistoryPictures::instance().detach(); });
    }

    void initCatalogs()
    {
        CatalogStore &catalogs = CatalogStore::instance();
        catalogs.init(AppDatabase::supportDirectory());
        _registry.addExternal(catalogs);
    }

    // The browser opener comes first: the Google sign-in opens its page with it.
    void createAuthService()
    {
        AuthService::Options options;
        options.opener = &_registry.add<UrlOpener>(_services.urlOpener ? std::move(_services.urlOpener)
                                                                        : std::make_unique<DesktopUrlOpener>());
        AuthService &auth = _registry.add(std::make_unique<AuthService>(*_services.backend, options));
        auto *celebrations = &_registry.get<CelebrationService>();
        QObject::connect(&auth, &AuthService::changed, celebrations, &CelebrationService::refresh);
        _registry.add<AccountLink>(std::make_unique<AuthAccountLink>(auth, *_services.database));
    }

    // The sync service and the sync trigger on the mirrored repositories (which reload
    // themselves when a run changes their tables). Celebrations wait for the first
    // finished sync.
    void createSyncService()
    {
        SyncService &sync = _registry.add(
            std::make_unique<SyncService>(*_services.database, _registry.get<AuthService>(), Clock::system()));
        // Changes made while signed out join the next account only when the user says so
        // (the owner's own unsent changes are kept for the owner, never asked about).
        sync.setAskToKeepUnsent([](const SyncService::SignedOutChanges &changes) {
            auto promise = std::make_shared<QPromise<bool>>();
            promise->start();
            askKeepUnsentChanges(QApplication::activeWindow(), changes.rows, changes.previousAccount,
                                 changes.nextAccount, [promise](bool add) {
                                     promise->addResult(add);
                                     promise->finish();
                                 });
            return promise->future();
        });
        auto *celebrations = &_registry.get<CelebrationService>();
        celebrations->waitForSync();
        QObject::connect(&sync, &SyncService::changed, celebrations,
                         [celebrations, &sync] { celebrations->syncStateChanged(sync.firstSyncDone()); });
        _registry.addExternal<SyncTrigger>(sync);
        _registry.add<SyncLink>(std::make_unique<SyncServiceLink>(sync));
        std::vector<Repository *> mirrored = {
            &_registry.get<ArcherRepository>(),       &_registry.get<ProfileRepository>(),
            &_registry.get<ShootRepository>(),        &_registry.get<EventRepository>(),
            &_registry.get<CourseRepository>(),
            &_registry.get<TuningRepository>(),       &_registry.get<ReminderRepository>(),
            &_registry.get<SightMarkRepository>(),    &_registry.get<CoachingLogRepository>(),
            &_registry.get<ChronoReadingRepository>(), &_registry.get<PhotoGroupRepository>(),
            &_registry.get<FormCheckRepository>(),    &_registry.get<ShotTrackerRepository>(),
            &_registry.get<DrawCycleRepository>(),    &_registry.get<PracticeSessionRepository>(),
            &_registry.get<ProgramRepository>(),
        };
        _registry.add(std::make_unique<SyncRepositoryLink>(sync, std::move(mirrored)));
    }

    // Guest mode over the settings, watching the guest's own data: the mirrored
    // stores less the archers.
    void loadGuestMode()
    {
        FunnelSink &funnel = _registry.add<FunnelSink>(std::make_unique<FunnelLink>());
        GuestMode &guest = _registry.add(GuestMode::load(*_services.database, _registry.find<AccountLink>(), &funnel));
        std::vector<Repository *> own = _registry.get<SyncRepositoryLink>().repositories();
        std::erase(own, &_registry.get<ArcherRepository>());
        guest.watch(own);
    }

    // One run at start for a signed-in user, not waited for.
    void startFirstSync()
    {
        if (_registry.get<AuthService>().signedIn())
            _registry.get<SyncService>().sync();
    }

    // The policy check runs on without start-up waiting for it; the cached verdict
    // applies at once.
    void createUpdateService()
    {
        UpdateService::Options options;
        options.policyUrl = QUrl(QString::fromUtf8(BuildConfig::updatePolicyUrl));
        options.supportDirectory = AppDatabase::supportDirectory();
        _registry.add(std::make_unique<UpdateService>(options)).check();
    }

    // The offline banner and the on-device fallbacks follow it.
    void createConnectivityService()
    {
        _services.networkStatus = std::make_unique<QtNetworkStatus>();
        _registry.add(std::make_unique<ConnectivityService>(*_services.networkStatus)).init();
    }

    void attachFunnel()
    {
        Funnel::instance().attach(_registry.get<ArcherRepository>(), _registry.get<AuthService>(), *_services.database);
        withdraw([] { Funnel::instance().detach(); });
    }

    void registerDatabase()
    {
        forgetEarlierCodeRequest(*_services.database);
        _registry.addExternal(*_services.database);
    }

    // The pages other parts of the program provide to the Score section; each provider
    // fills its entry after this step.
    void createPageTable()
    {
        _registry.add(std::make_unique<PageBuilders>());
    }

    void withdraw(std::function<void()> step) { _services.withdrawals.push_back(std::move(step)); }

    // "Open Gear" on the tools' gear cards opens the gear list; the registration
    // withdraws the builder when the services stop.
    void registerGearPage()
    {
        ServiceRegistry *registry = &_registry;
        _registry.add(std::make_unique<GearScreenRegistration>([registry] { return new GearScreen(*registry); }));
    }

    AppServices &_services;
    ServiceRegistry &_registry;
};

void prepareWindowing()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quivora"));
    QCoreApplication::setApplicationName(QStringLiteral("Quivora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.82.0"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quivora"));
    // English (United States) is the only language the program speaks, whatever the system's.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

} // namespace

void startServices(AppServices &services)
{
    Startup(services).run();
}

int runQuivora(int argc, char **argv)
{
    prepareWindowing();
    QuivoraApplication app(argc, argv);
    installWindowsTrustBundle();

    // A second copy leaves the database alone and says why it did not start.
    const std::unique_ptr<DatabaseLock> lock = DatabaseLock::acquire(AppDatabase::defaultPath());
    if (!lock) {
        std::fprintf(stderr, "%s\n", DatabaseLock::alreadyRunningText);
        QMessageBox::information(nullptr, QStringLiteral("Quivora"), QString::fromLatin1(DatabaseLock::alreadyRunningText));
        return 1;
    }

    AppServices services;
    try {
        startServices(services);
    } catch (const std::exception &error) {
        ErrorLog::recordUncaught(QString::fromUtf8(error.what()));
        std::fprintf(stderr, "Uncaught error: %s\n", qPrintable(ErrorLog::scrub(QString::fromUtf8(error.what()))));
        StartupFailureWindow failure;
        failure.show();
        app.exec();
        return 1;
    }

    // The theme mode applies now and at once whenever it changes.
    ThemeApplier themeApplier(app, services.registry.get<ThemeSettings>());
    themeApplier.apply();

    MainWindow window(services.registry, appInputsFromServices(services.registry));
    watchHomeInputs(services.registry, *window.app());
    window.placeOnScreen();
    window.show();
    const int exitCode = app.exec();
    // The database goes after this: nothing may write to it afterwards.
    ErrorLog::instance().setReportStore(nullptr);
    InputMemory::instance().init(nullptr);
    return exitCode;
}

#include "app/startup.h"

#include "app/app_inputs.h"
#include "app/app_services.h"
#include "app/main_window.h"
#include "app/quivora_application.h"
#include "app/startup_failure_window.h"
#include "data/app_database.h"
#include "data/input_memory.h"
#include "platform/device_auth.h"
#include "platform/keychain_secure_storage.h"
#include "settings/ai_settings.h"
#include "settings/app_lock_settings.h"
#include "settings/theme_settings.h"
#include "support/error_log.h"
#include "theme/ui/theme_applier.h"

#include <cstdio>

namespace {

// Start-up, one method per step, run in order by run(). A new service gets its
// step here, in its documented place.
class Startup
{
public:
    explicit Startup(AppServices &services) : _services(services) {}

    void run()
    {
        installHooks();
        openDatabase();
        loadRememberedInputs();
        createSettingsStores();
        loadStores();
        registerServices();
    }

private:
    // Step 4: from here on uncaught errors are logged.
    void installHooks()
    {
        installErrorLogHooks();
    }

    // Step 7.
    void openDatabase()
    {
        _database = AppDatabase::open();
        ErrorLog::instance().setDatabase(&_database->db());
    }

    // Step 8. Pending inputs are written when the application pauses or quits.
    void loadRememberedInputs()
    {
        InputMemory::instance().init(_database.get());
        auto *app = qApp;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { InputMemory::instance().flush(); });
        QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                InputMemory::instance().flush();
        });
    }

    // Step 10.
    void createSettingsStores()
    {
        _services.secureStorage = std::make_unique<KeychainSecureStorage>();
        _services.deviceAuth = std::make_unique<UnavailableDeviceAuth>();
        _themeSettings = std::make_unique<ThemeSettings>(*_database);
        _aiSettings = std::make_unique<AiSettings>(*_database, *_services.secureStorage);
        _appLockSettings = std::make_unique<AppLockSettings>(*_database);
    }

    // Step 12, in the documented order of starting.
    void loadStores()
    {
        _themeSettings->load();
        _aiSettings->load();
        _appLockSettings->load();
    }

    // Step 26.
    void registerServices()
    {
        _services.registry.add(std::move(_themeSettings));
        _services.registry.add(std::move(_aiSettings));
        _services.registry.add(std::move(_appLockSettings));
        _services.database = &_services.registry.add(std::move(_database));
    }

    AppServices &_services;
    std::unique_ptr<AppDatabase> _database;
    std::unique_ptr<ThemeSettings> _themeSettings;
    std::unique_ptr<AiSettings> _aiSettings;
    std::unique_ptr<AppLockSettings> _appLockSettings;
};

void prepareWindowing()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quivora"));
    QCoreApplication::setApplicationName(QStringLiteral("Quivora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.82.0"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quivora"));
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

} // namespace

int runQuivora(int argc, char **argv)
{
    prepareWindowing();
    QuivoraApplication app(argc, argv);

    AppServices services;
    try {
        Startup(services).run();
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

    MainWindow window(services.registry, appInputsFromDatabase(*services.database));
    window.show();
    const int exitCode = app.exec();
    // The database goes with the registry: nothing may write to it afterwards.
    ErrorLog::instance().setDatabase(nullptr);
    InputMemory::instance().init(nullptr);
    return exitCode;
}

#include "app/startup.h"

#include "app/app_inputs.h"
#include "app/app_services.h"
#include "app/main_window.h"
#include "app/startup_failure_window.h"
#include "data/app_database.h"
#include "support/error_log.h"

#include <QApplication>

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
        openDatabase();
        registerServices();
    }

private:
    void openDatabase()
    {
        _database = AppDatabase::open();
    }

    void registerServices()
    {
        _services.database = &_services.registry.add(std::move(_database));
    }

    AppServices &_services;
    std::unique_ptr<AppDatabase> _database;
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
    QApplication app(argc, argv);

    AppServices services;
    try {
        Startup(services).run();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Uncaught error: %s\n", error.what());
        ErrorLog::record(QStringLiteral("Uncaught error"), error);
        StartupFailureWindow failure;
        failure.show();
        app.exec();
        return 1;
    }

    MainWindow window(services.registry, appInputsFromDatabase(*services.database));
    window.show();
    return app.exec();
}

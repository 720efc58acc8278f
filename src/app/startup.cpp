#include "app/startup.h"

#include "app/app_services.h"
#include "app/main_window.h"
#include "data/app_database.h"

#include <QApplication>
#include <QMessageBox>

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
        QMessageBox::critical(nullptr, QStringLiteral("Quivora"),
                              QStringLiteral("Quivora could not start. Please restart the program."));
        return 1;
    }

    MainWindow window(services.registry);
    window.show();
    return app.exec();
}

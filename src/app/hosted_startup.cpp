#include "app/hosted_startup.h"

#include "cloud/club_repository.h"
#include "cloud/coach_link_repository.h"
#include "cloud/coaching_client.h"
#include "cloud/connectivity_service.h"
#include "data/app_database.h"
#include "feedback/analysis_log.h"
#include "feedback/backend_analysis_uploader.h"
#include "features/profiles/hosted_links.h"
#include "support/service_registry.h"

#include <QDir>
#include <QGuiApplication>

void startAnalysisLog(ServiceRegistry &registry, AppDatabase &database, BackendClient &backend)
{
    auto &uploader = registry.add(std::make_unique<BackendAnalysisUploader>(backend));
    AnalysisLog::Options options;
    options.database = &database;
    options.uploader = &uploader;
    options.mediaFolder = QDir(AppDatabase::supportDirectory()).filePath(QStringLiteral("flag_media"));
    auto &log = registry.add(std::make_unique<AnalysisLog>(options));
    log.init();
    AnalysisLog::install(&log);
    registry.add<SharingLink>(std::make_unique<AnalysisSharingLink>(log));
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &log, [&log](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive || state == Qt::ApplicationInactive || state == Qt::ApplicationSuspended)
            log.flushNow();
    });
}

void startHostedDirectories(ServiceRegistry &registry, BackendClient &backend)
{
    CoachingLine::setConnectivity(registry.find<ConnectivityService>());
    auto &clubs = registry.add(std::make_unique<ClubRepository>(backend));
    registry.add<ClubsLink>(std::make_unique<ClubRepositoryLink>(clubs));
    registry.add(std::make_unique<CoachLinkRepository>(backend));
    (void)clubs.load();
}

/*
 * Registers services built on the backend in two separate steps: the analysis log with its
 * uploader, and the club and coach directories. What a later object points to is registered before
 * it, and the code goes on with the references that add() returns.
 */
#include "app/hosted_startup.h"

#include "cloud/auth_service.h"
#include "cloud/club_repository.h"
#include "cloud/history_pictures.h"
#include "cloud/coach_link_repository.h"
#include "cloud/coaching_client.h"
#include "cloud/connectivity_service.h"
#include "cloud/feedback_service.h"
#include "data/app_database.h"
#include "data/form_check_repository.h"
#include "feedback/analysis_log.h"
#include "feedback/backend_analysis_uploader.h"
#include "features/profiles/hosted_links.h"
#include "support/service_registry.h"

#include <QDir>
#include <QGuiApplication>

void startAnalysisLog(ServiceRegistry &registry, AppDatabase &database, BackendClient &backend)
{
    // The log's options keep a plain pointer to the uploader, so it is registered first and has to
    // live as long as the log uses it.
    auto &uploader = registry.add(std::make_unique<BackendAnalysisUploader>(backend));
    AnalysisLog::Options options;
    options.database = &database;
    options.uploader = &uploader;
    options.mediaFolder = QDir(AppDatabase::supportDirectory()).filePath(QStringLiteral("flag_media"));
    auto &log = registry.add(std::make_unique<AnalysisLog>(options));
    log.init();
    AnalysisLog::install(&log);
    // Registered under the interface type, so a lookup by SharingLink finds it.
    registry.add<SharingLink>(std::make_unique<AnalysisSharingLink>(log));
    // With the log as the context object, the connection ends when the log is destroyed, so the
    // captured reference is not used after that.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &log, [&log](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive || state == Qt::ApplicationInactive || state == Qt::ApplicationSuspended)
            log.flushNow();
    });
}

void startHostedDirectories(ServiceRegistry &registry, BackendClient &backend)
{
    CoachingLine::setConnectivity(registry.find<ConnectivityService>());
    // The draw-cycle store joins through attachDrawCycles once it exists.
    if (auto *auth = registry.find<AuthService>(); auth && registry.has<FormCheckRepository>())
        HistoryPictures::instance().attach(*auth, registry.get<FormCheckRepository>());
    auto &clubs = registry.add(std::make_unique<ClubRepository>(backend));
    registry.add<ClubsLink>(std::make_unique<ClubRepositoryLink>(clubs));
    registry.add(std::make_unique<CoachLinkRepository>(backend));
    // The one sender of feedback and automatic bug reports.
    registry.add(std::make_unique<FeedbackService>(&backend));
    (void)clubs.load();
}

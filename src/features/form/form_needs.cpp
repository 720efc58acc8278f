/*
 * Gives an analysis its outside calls as replaceable function objects in one struct. fromServices
 * looks up the stores in the registry, then fillDefaults puts forwarding lambdas into the slots
 * that are still empty. A slot that already holds something is left alone, so a caller can set a
 * few and let the rest default. The note logging at the end uses the clock slot, so the defaults
 * or a clock of the caller's must be in place before it.
 */
#include "features/form/form_needs.h"

#include "cloud/coaching_service.h"
#include "cloud/feedback_service.h"
#include "data/analysis/draw_cycle_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/coaching_log_repository.h"
#include "data/form_check_repository.h"
#include "features/form/coaching_texts.h"
#include "features/form/pose/draw_cycle_vision_service.h"
#include "features/form/pose/form_rescue_service.h"
#include "features/form/pose/pose_overlay_compositor.h"
#include "features/form/pose/pose_quality.h"
#include "features/form/video/pose_overlay_export.h"
#include "feedback/analysis_log.h"
#include "support/clock.h"
#include "support/service_registry.h"

#include <QDateTime>

namespace {

FeedbackService &feedback()
{
    // Built on the first report and shared by later ones; a local static is initialised once even
    // when threads race to it.
    static FeedbackService service;
    return service;
}

} // namespace

FormNeeds FormNeeds::fromServices(ServiceRegistry &services)
{
    FormNeeds needs;
    needs.archers = services.find<ArcherRepository>();
    needs.forms = services.find<FormCheckRepository>();
    needs.draws = services.find<DrawCycleRepository>();
    needs.coachingLog = services.find<CoachingLogRepository>();
    needs.fillDefaults();
    return needs;
}

void FormNeeds::fillDefaults()
{
    // The lambda goes to the shared estimator, so pictures reuse one opened model.
    if (!estimate)
        estimate = [](const QString &image) { return PoseEstimator::instance().estimateWithSize(image); };
    if (!imageSize)
        imageSize = [](const QString &image) { return decodedImageSize(image); };
    if (!rescue)
        rescue = [](const QString &experience, const QString &image, bool rightHanded) {
            return FormRescueService::rescue(experience, image, rightHanded);
        };
    if (!saveOverlay)
        saveOverlay = [](const QString &folder, const Landmarks &landmarks, const QString &prefix,
                         const QString &source) {
            return saveOverlayImage(AppDatabase::supportDirectory(), folder, landmarks, prefix, source);
        };
    if (!coach)
        coach = [](const QStringList &frames, bool rightHanded, const QString &measurements) {
            return CoachingService().coach(frames, rightHanded, measurements);
        };
    if (!phaseBoundaries)
        phaseBoundaries = [](const QStringList &frames, const QList<double> &scores) {
            return DrawCycleVisionService::findPhaseBoundaries(frames, scores);
        };
    // The leading :: is needed: inside this member function the plain name would find the slot,
    // not the free function.
    if (!readClip)
        readClip = [](const QString &video) { return ::readClip(video); };
    if (!saveBestFrame)
        saveBestFrame = [](const QStringList &frames, const QList<double> &scores) {
            return ::saveBestFrame(frames, scores, QDir(AppDatabase::supportDirectory()),
                                   QDateTime::currentMSecsSinceEpoch());
        };
    if (!exportOverlay)
        exportOverlay = [](std::chrono::microseconds interval, const QStringList &frames,
                           const QList<Landmarks> &landmarks) {
            return exportPoseOverlayVideo(interval, frames, landmarks, AppDatabase::supportDirectory());
        };
    // The cast drops the result, so nothing here learns whether the report went through.
    if (!reportBug)
        reportBug = [](const QString &context, const QString &error) { (void)feedback().reportBug(context, error); };
    if (!capture)
        capture = [](AnalysisKind kind, const std::function<MetricMap()> &builder) {
            return AnalysisLog::instance().capture(kind, builder);
        };
    // A plain pointer without ownership: a clock supplied by the caller has to outlive this
    // struct's use of it.
    if (!clock)
        clock = &Clock::system();
}

std::optional<ArcherProfile> FormNeeds::activeArcher() const
{
    // The pointer turns null once the store is destroyed, so a late call gets none.
    return archers ? archers->active() : std::nullopt;
}

void FormNeeds::logNote(const QString &kind, const QString &note) const
{
    // Without a log store the note is dropped before the clock is touched.
    if (!coachingLog)
        return;
    const std::optional<ArcherProfile> archer = activeArcher();
    // The id is itself optional, so an archer without one is logged like no archer.
    coachingLog->add(logEntry(archer ? archer->id : std::nullopt, kind, note, clock->now()));
}

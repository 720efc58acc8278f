#pragma once

#include "data/models/archer_profile.h"
#include "data/models/form_metric.h"
#include "data/models/pose.h"
#include "features/form/pose/pose_estimator.h"
#include "features/form/video/video_encoder.h"
#include "features/form/video/video_frames.h"
#include "feedback/analysis_kind.h"
#include "feedback/analysis_record.h"
#include "feedback/metric_map.h"

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class ArcherRepository;
class Clock;
class CoachingLogRepository;
class DrawCycleRepository;
class FormCheckRepository;
class ServiceRegistry;

// What the form check and the draw-cycle analysis reach outside themselves: the pose
// model, the hosted readings, the picture and video tools, the log and the stores.
// `fromServices` fills the program's own; tests put stand-ins in place.
struct FormNeeds
{
    std::function<QFuture<PoseEstimate>(const QString &image)> estimate;
    std::function<QFuture<std::optional<QSizeF>>(const QString &image)> imageSize;
    // The hosted second reading: the six metrics, or none.
    std::function<QFuture<std::optional<QList<FormMetric>>>(const QString &experience, const QString &image,
                                                            bool rightHanded)>
        rescue;
    // A skeleton copy of a picture in an application-support folder, or none.
    std::function<QFuture<std::optional<QString>>(const QString &folder, const Landmarks &landmarks,
                                                  const QString &prefix, const QString &source)>
        saveOverlay;
    std::function<QFuture<QString>(const QStringList &frames, bool rightHanded, const QString &measurements)> coach;
    std::function<QFuture<std::optional<QList<int>>>(const QStringList &frames, const QList<double> &scores)>
        phaseBoundaries;
    // The clip's active window and analysis frames.
    std::function<QFuture<ClipFrames>(const QString &video)> readClip;
    std::function<std::optional<QString>(const QStringList &frames, const QList<double> &scores)> saveBestFrame;
    std::function<QFuture<EncodeResult>(std::chrono::microseconds interval, const QStringList &frames,
                                        const QList<Landmarks> &landmarks)>
        exportOverlay;
    // A failure worth a bug report (context label, error text); never waits.
    std::function<void(const QString &context, const QString &error)> reportBug;
    std::function<std::optional<AnalysisRecord>(AnalysisKind kind, const std::function<MetricMap()> &builder)>
        capture;

    // The stores, watched: a run the screen let go may finish after they have gone.
    QPointer<ArcherRepository> archers;
    QPointer<FormCheckRepository> forms;
    QPointer<DrawCycleRepository> draws;
    QPointer<CoachingLogRepository> coachingLog;
    const Clock *clock = nullptr;

    // The program's own: the process-wide estimator and log, the registry's stores.
    static FormNeeds fromServices(ServiceRegistry &services);
    // Fills what is empty with the program's own (stores stay as given).
    void fillDefaults();

    // The active archer, or none (also without an archer store).
    std::optional<ArcherProfile> activeArcher() const;
    // Adds a coaching note to the coaching log, under the active archer or none.
    void logNote(const QString &kind, const QString &note) const;
};

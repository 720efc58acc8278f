#pragma once

#include "feedback/analysis_record.h"
#include "feedback/metric_map.h"

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AnalysisUploader;
class AppDatabase;
class Clock;
class TimerScheduler;

// The log of automatic analyses (local table `analysis_log`): measurements cleaned and
// stored while sharing is on, uploaded in batches of 100 three seconds after the last
// change; flags the user raised on a result, with kept photo copies, sent at once and
// whatever the sharing setting. One process-wide instance.
class AnalysisLog : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *appVersion = "1.82.0";
    static constexpr const char *platform = "windows";
    static constexpr int flushDelayMs = 3000;
    static constexpr int batchSize = 100;
    static constexpr int flagPhotoWidth = 1280;

    struct Options
    {
        AppDatabase *database = nullptr;
        AnalysisUploader *uploader = nullptr;
        // Where flag photo copies go ("flag_media"); empty keeps the photos' own paths.
        QString mediaFolder;
        // The flush delay's timers; real ones when none.
        TimerScheduler *timers = nullptr;
        const Clock *clock = nullptr;
    };

    explicit AnalysisLog(Options options, QObject *parent = nullptr);
    ~AnalysisLog() override;

    // The installed log, else a fallback with sharing on and nothing attached.
    static AnalysisLog &instance();
    static void install(AnalysisLog *log);

    // Reads the sharing setting: off only when stored as exactly "0".
    void init();
    bool sharing() const { return _sharing; }
    void setSharing(bool on);
    const std::optional<QString> &lastError() const { return _lastError; }

    // Builds, cleans and (sharing on, database attached) stores the record; none when the builder throws.
    std::optional<AnalysisRecord> capture(AnalysisKind kind, const std::function<MetricMap()> &builder);
    // Merges the cleaned map into the stored measurements and queues them again.
    void annotate(const AnalysisRecord &record, const MetricMap &extra);
    // Sends the pending flags, then (sharing on) the pending measurements.
    QFuture<void> flush();
    QFuture<FlagOutcome> flag(const AnalysisRecord &record, const QStringList &reasons, const QString &comment,
                              const MetricMap &extra, const QStringList &photos);

    static MetricMap clean(const MetricMap &map);
    // Runs a pending flush at once (resume and pause of the application).
    void flushNow() { (void)flush(); }

signals:
    void changed();

private:
    struct FlushRun;

    AnalysisRecord _make(AnalysisKind kind, const MetricMap &metrics) const;
    void _store(const AnalysisRecord &record);
    void _scheduleFlush();
    QStringList _keepMedia(const QString &clientId, const QStringList &photos);
    bool _isFlagSent(const QString &clientId);
    QJsonObject _metricsRow(const QVariantList &row) const;
    void _sendFlags(std::shared_ptr<FlushRun> run);
    void _sendFlag(const QVariantList &row, std::function<void(std::exception_ptr)> done);
    void _sendMetrics(std::shared_ptr<FlushRun> run);
    void _finish(std::shared_ptr<FlushRun> run);
    void _setError(const std::optional<QString> &error);

    Options _options;
    std::unique_ptr<TimerScheduler> _ownTimers;
    bool _sharing = true;
    std::optional<QString> _lastError;
    quint64 _timer = 0;
    bool _busy = false;
};

/*
 * Stores analysis results in a local table and passes them on to an uploader, with the table's
 * uploaded and flag_sent columns as the record of what is still to go. New or changed measurements
 * restart a delay timer that ends in flush, while raising a flag writes its row and flushes at
 * once. A flush is a chain of callbacks sharing one FlushRun: flags one by one, then batches of
 * measurements until none is pending. _busy allows one such chain at a time, so each way out of
 * the chain has to clear it. Most upload failures end up in lastError and leave the rows pending
 * for a later flush.
 */
#include "feedback/analysis_log.h"

#include "cloud/future_chain.h"
#include "cloud/vision_image.h"
#include "data/app_database.h"
#include "feedback/backend_analysis_uploader.h"
#include "support/clock.h"
#include "support/timer_scheduler.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <cmath>

namespace {

// Not owned: whoever installs a log keeps it alive, and the log's destructor clears this pointer.
AnalysisLog *installed = nullptr;

// Rounds to three decimals, halves away from zero.
double thousandths(double v)
{
    const double scaled = v * 1000.0;
    // Rounding works on the magnitude so that both signs behave alike: 0.0625 scales to 62.5 and
    // gives 0.063, and -0.0625 gives -0.063. A plain floor(scaled + 0.5) would turn the negative
    // one into -0.062.
    const double rounded = scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5);
    return rounded / 1000.0;
}

// Only doubles can be NaN or infinite, so integers, strings and containers pass through to
// cleanValue.
bool nonFinite(const QCborValue &v)
{
    return v.isDouble() && !std::isfinite(v.toDouble());
}

// Recurses through nested containers: maps go back through AnalysisLog::clean and arrays are
// rebuilt here, while other types are returned unchanged. The caller must have dropped a
// non-finite value already, since this function only rounds it.
QCborValue cleanValue(const QCborValue &v)
{
    if (v.isDouble())
        return QCborValue(thousandths(v.toDouble()));
    if (v.isMap())
        return QCborValue(AnalysisLog::clean(v.toMap()));
    if (v.isArray()) {
        // Dropped items leave no gap, so later ones move up: [1.23456, NaN, 2] becomes [1.235, 2].
        QCborArray out;
        for (const QCborValue &item : v.toArray())
            if (!nonFinite(item))
                out.append(cleanValue(item));
        return QCborValue(out);
    }
    return v;
}

QJsonArray jsonStrings(const QCborValue &list)
{
    QJsonArray out;
    for (const QCborValue &item : list.toArray())
        out.append(item.toString());
    return out;
}

// The order is fixed by the readers: _metricsRow takes positions 0 to 4 and _sendFlag takes
// flag_json at 5. The query in _sendMetrics selects the same first five, so all three must change
// together.
const QString flagColumns = QStringLiteral("client_id, kind, algo_version, created_at, metrics_json, flag_json");

} // namespace

// State of one flush, kept alive by the callbacks that hold it. The flags vector is the queue
// still to be tried, and the promise is settled once, when the chain ends.
struct AnalysisLog::FlushRun
{
    std::shared_ptr<QPromise<void>> promise;
    std::vector<QVariantList> flags;
};

AnalysisLog::AnalysisLog(Options options, QObject *parent) : QObject(parent), _options(std::move(options))
{
    if (!_options.clock)
        _options.clock = &Clock::system();
    // Real timers are created only when there is a database. A log without one, such as the
    // fallback instance, may have no timers at all, and _scheduleFlush then does nothing.
    if (!_options.timers && _options.database) {
        _ownTimers = std::make_unique<QtTimerScheduler>();
        _options.timers = _ownTimers.get();
    }
}

AnalysisLog::~AnalysisLog()
{
    // The timer's callback captures this, so a pending one must be cancelled before the object
    // goes. A handle of 0 means no timer is pending.
    if (_timer && _options.timers)
        _options.timers->cancel(_timer);
    // Another log may have been installed in the meantime, and that one must stay in place.
    if (installed == this)
        installed = nullptr;
}

AnalysisLog &AnalysisLog::instance()
{
    if (installed)
        return *installed;
    static AnalysisLog fallback{Options{}};
    return fallback;
}

void AnalysisLog::install(AnalysisLog *log)
{
    installed = log;
}

void AnalysisLog::init()
{
    if (!_options.database)
        return;
    try {
        // A setting that was never stored or cannot be read leaves sharing on.
        _sharing = _options.database->getSetting(QStringLiteral("analysis_sharing")) != QStringLiteral("0");
    } catch (const std::exception &) {
        _sharing = true;
    }
    emit changed();
}

void AnalysisLog::setSharing(bool on)
{
    _sharing = on;
    if (_options.database)
        _options.database->setSetting(QStringLiteral("analysis_sharing"), on ? QStringLiteral("1") : QStringLiteral("0"));
    emit changed();
    // Sends rows still marked uploaded = 0 from earlier. Switching off needs no cancel, because
    // _sendMetrics checks _sharing itself and flags are to go out anyway.
    if (on)
        _scheduleFlush();
}

void AnalysisLog::_setError(const std::optional<QString> &error)
{
    // The same failure repeated with the same text gives no new changed signal.
    if (_lastError == error)
        return;
    _lastError = error;
    emit changed();
}

MetricMap AnalysisLog::clean(const MetricMap &map)
{
    MetricMap out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (!nonFinite(it.value()))
            out.insert(it.key(), cleanValue(it.value()));
    return out;
}

AnalysisRecord AnalysisLog::_make(AnalysisKind kind, const MetricMap &metrics) const
{
    return AnalysisRecord{AppDatabase::newUuid(), kind, kind.algoVersion(), _options.clock->now(), clean(metrics)};
}

std::optional<AnalysisRecord> AnalysisLog::capture(AnalysisKind kind, const std::function<MetricMap()> &builder)
{
    std::optional<AnalysisRecord> record;
    try {
        // The builder runs inside the try, so an exception in it costs only the record and never
        // reaches the screen that asked for it.
        record = _make(kind, builder());
    } catch (...) {
        return std::nullopt;
    }
    // The record is returned even when it is not stored or the insert fails. The caller can still
    // flag it, because flag inserts a missing row itself.
    if (_options.database && _sharing)
        _store(*record);
    return record;
}

void AnalysisLog::_store(const AnalysisRecord &record)
{
    try {
        _options.database->db().rawUpdate(
            QStringLiteral("INSERT INTO analysis_log (client_id, kind, algo_version, created_at, metrics_json) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {record.clientId, record.kind.kind(), record.algoVersion, record.createdAt.toMSecsSinceEpoch(),
             metric_json::text(record.metrics)});
    } catch (const std::exception &) {
        // A failed insert is dropped silently and no flush is scheduled, as there is nothing new
        // to send.
        return;
    }
    _scheduleFlush();
}

void AnalysisLog::_scheduleFlush()
{
    if (!_options.timers)
        return;
    // Each change restarts the delay, so changes at 0 s and 2 s lead to one flush at 5 s.
    if (_timer)
        _options.timers->cancel(_timer);
    _timer = _options.timers->schedule(flushDelayMs, [this] {
        // Cleared before flushing, so that a later _scheduleFlush does not try to cancel a timer
        // that has already fired.
        _timer = 0;
        (void)flush();
    });
}

void AnalysisLog::annotate(const AnalysisRecord &record, const MetricMap &extra)
{
    if (!_options.database || !_sharing)
        return;
    SqlConnection &db = _options.database->db();
    const SqlRows rows =
        db.rawQuery(QStringLiteral("SELECT metrics_json FROM analysis_log WHERE client_id = ?"), {record.clientId});
    // There is no row when the record was captured with sharing off or its insert failed; the
    // extra values are then dropped.
    if (rows.empty())
        return;
    // Stored text that cannot be parsed counts as an empty map, so the row then holds just the new
    // values.
    MetricMap merged = metric_json::parse(rows.front().value(QStringLiteral("metrics_json")).toString())
                           .value_or(QCborValue(MetricMap()))
                           .toMap();
    const MetricMap cleaned = clean(extra);
    // The merge covers the top level only: a key present in both takes the new value whole, even
    // when both values are maps.
    for (auto it = cleaned.constBegin(); it != cleaned.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    // Setting uploaded back to 0 queues a row that has already been sent. It goes up again with
    // its full merged map, not just the added values.
    db.rawUpdate(QStringLiteral("UPDATE analysis_log SET metrics_json = ?, uploaded = 0 WHERE client_id = ?"),
                 {metric_json::text(merged), record.clientId});
    _scheduleFlush();
}

// Expects client_id, kind, algo_version, created_at and metrics_json at positions 0 to 4, and
// serves both measurement and flag rows. The stored milliseconds are read as UTC, so 0 becomes
// 1970-01-01T00:00:00.000Z.
QJsonObject AnalysisLog::_metricsRow(const QVariantList &row) const
{
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(row.at(3).toLongLong(), Qt::UTC);
    return QJsonObject{
        {QStringLiteral("client_id"), row.at(0).toString()},
        {QStringLiteral("kind"), row.at(1).toString()},
        {QStringLiteral("algo_version"), row.at(2).toString()},
        {QStringLiteral("app_version"), QString::fromLatin1(appVersion)},
        {QStringLiteral("platform"), QString::fromLatin1(platform)},
        {QStringLiteral("created_at"), created.toString(Qt::ISODateWithMs)},
        {QStringLiteral("metrics"), metric_json::toJson(metric_json::parse(row.at(4).toString()).value_or(QCborValue(MetricMap())))},
    };
}

QFuture<void> AnalysisLog::flush()
{
    // These cases return a finished future without sending anything. A caller therefore cannot
    // take a finished flush as proof that its row went up, which is why flag asks the table
    // afterwards.
    if (!_options.database || !_options.uploader || !_options.uploader->signedIn() || _busy)
        return readyFuture();
    _busy = true;
    auto run = std::make_shared<FlushRun>();
    run->promise = startedPromise<void>();
    try {
        // All pending flags are read once at the start, so a flag that fails is tried once per
        // flush instead of being picked up again and again.
        _options.database->db().forEachRow(
            QStringLiteral("SELECT ") + flagColumns
                + QStringLiteral(" FROM analysis_log WHERE flag_json IS NOT NULL AND flag_sent = 0 ORDER BY created_at"),
            {}, [&](const QVariantList &row) { run->flags.push_back(row); });
    } catch (...) {
        _busy = false;
        failPromise(*run->promise, std::current_exception());
        return run->promise->future();
    }
    QFuture<void> result = run->promise->future();
    _sendFlags(run);
    return result;
}

// Takes one flag off the queue, sends it and calls itself from the answer; an empty queue leads on
// to _sendMetrics. A failure is noted but does not stop the rest, and the row keeps flag_sent = 0
// for the next flush.
void AnalysisLog::_sendFlags(std::shared_ptr<FlushRun> run)
{
    if (run->flags.empty())
        return _sendMetrics(run);
    const QVariantList row = run->flags.front();
    run->flags.erase(run->flags.begin());
    _sendFlag(row, [this, run](std::exception_ptr failure) {
        if (failure) {
            const QString text = errorTextOf(failure);
            _setError(text);
            qWarning().noquote() << "analysis flag upload failed: " + text;
        }
        _sendFlags(run);
    });
}

// Sends one batch and calls itself after each success until the query finds nothing: 250 pending
// rows go as 100, 100 and 50, and the fourth query ends the run. Sharing is checked on each round,
// so switching it off stops the run after the batch under way.
void AnalysisLog::_sendMetrics(std::shared_ptr<FlushRun> run)
{
    if (!_sharing)
        return _finish(run);
    std::vector<QVariantList> batch;
    try {
        _options.database->db().forEachRow(
            QStringLiteral("SELECT client_id, kind, algo_version, created_at, metrics_json FROM analysis_log "
                           "WHERE uploaded = 0 ORDER BY created_at ASC LIMIT ?"),
            {batchSize}, [&](const QVariantList &row) { batch.push_back(row); });
    } catch (...) {
        _busy = false;
        return failPromise(*run->promise, std::current_exception());
    }
    if (batch.empty())
        return _finish(run);
    QJsonArray rows;
    // Each sent row with the measurements it was sent with: a row annotated while the
    // upload is under way stays unsent, so its new values go up with the next batch.
    QVariantList sent;
    QStringList marks;
    for (const QVariantList &row : batch) {
        rows.append(_metricsRow(row));
        sent << row.at(0) << row.at(4);
        // Each mark binds two values, in the order sent received them, so 100 rows need 200
        // entries in sent.
        marks << QStringLiteral("(client_id = ? AND metrics_json = ?)");
    }
    whenFinished(this, _options.uploader->uploadMetrics(rows), [this, run, sent, marks](QFuture<void> done) {
        // A failed upload ends the run but does not fail the flush future; the error shows in
        // lastError and the rows stay pending. Trying the next batch here would select the same
        // rows again.
        if (std::exception_ptr failure = failureOf(done)) {
            const QString text = errorTextOf(failure);
            _setError(text);
            qWarning().noquote() << "analysis upload failed: " + text;
            return _finish(run);
        }
        _setError(std::nullopt);
        try {
            _options.database->db().rawUpdate(
                QStringLiteral("UPDATE analysis_log SET uploaded = 1 WHERE ") + marks.join(QStringLiteral(" OR ")), sent);
        } catch (...) {
            // Database errors do fail the future. _busy has to be released on this path too, or
            // every later flush would return at once without sending.
            _busy = false;
            return failPromise(*run->promise, std::current_exception());
        }
        _sendMetrics(run);
    });
}

void AnalysisLog::_finish(std::shared_ptr<FlushRun> run)
{
    // Cleared before the promise finishes, so that code waiting on the future can start a new
    // flush.
    _busy = false;
    run->promise->finish();
}

// ---------------------------------------------------------------- flags

QStringList AnalysisLog::_keepMedia(const QString &clientId, const QStringList &photos)
{
    // Copies go into a folder named after the record, numbered by position in the given list: a
    // third photo "shot.png" becomes "2.png". Missing files and failed copies are left out, so the
    // result can be shorter than the input and the numbers can have gaps.
    if (photos.isEmpty())
        return {};
    if (_options.mediaFolder.isEmpty())
        return photos;
    const QDir folder(QDir(_options.mediaFolder).filePath(clientId));
    QDir().mkpath(folder.path());
    QStringList kept;
    for (int i = 0; i < photos.size(); ++i) {
        const QFileInfo photo(photos.at(i));
        if (!photo.isFile())
            continue;
        const QString suffix = photo.suffix().isEmpty() ? QStringLiteral("jpg") : photo.suffix();
        const QString copy = folder.filePath(QString::number(i) + QLatin1Char('.') + suffix);
        // QFile::copy does not overwrite, so a copy left from an earlier flag on the same record
        // must go first.
        QFile::remove(copy);
        if (QFile::copy(photo.filePath(), copy))
            kept << copy;
    }
    return kept;
}

bool AnalysisLog::_isFlagSent(const QString &clientId)
{
    if (!_options.database)
        return false;
    const QVariant sent = _options.database->db().scalar(
        QStringLiteral("SELECT flag_sent FROM analysis_log WHERE client_id = ?"), {clientId});
    // A missing row or a null column counts as not sent.
    return sent.isValid() && !sent.isNull() && sent.toInt() == 1;
}

// Writes the flag to the table first and then flushes, so a flag that cannot be sent now waits for
// a later flush. Without a database nothing is saved and the outcome is not sent.
QFuture<FlagOutcome> AnalysisLog::flag(const AnalysisRecord &record, const QStringList &reasons, const QString &comment,
                                       const MetricMap &extra, const QStringList &photos)
{
    const QStringList media = _keepMedia(record.clientId, photos);
    MetricMap flag;
    flag.insert(QStringLiteral("reasons"), QCborArray::fromStringList(reasons));
    flag.insert(QStringLiteral("comment"), comment.trimmed());
    flag.insert(QStringLiteral("media"), QCborArray::fromStringList(media));
    flag.insert(QStringLiteral("extra"), clean(extra));
    flag.insert(QStringLiteral("flagged_at"), _options.clock->now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    if (!_options.database)
        return readyFuture(FlagOutcome{false});
    try {
        SqlConnection &db = _options.database->db();
        db.transaction([&] {
            // The row is usually there from capture, and then this does nothing. Otherwise it is
            // inserted, with uploaded = 2 when sharing is off: _sendMetrics looks for 0 only, so
            // flagging a result does not queue its measurements.
            db.rawUpdate(QStringLiteral("INSERT OR IGNORE INTO analysis_log "
                                        "(client_id, kind, algo_version, created_at, metrics_json, uploaded) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {record.clientId, record.kind.kind(), record.algoVersion,
                          record.createdAt.toMSecsSinceEpoch(), metric_json::text(record.metrics), _sharing ? 0 : 2});
            // A second flag on the same record replaces the first and is queued again.
            db.rawUpdate(QStringLiteral("UPDATE analysis_log SET flag_json = ?, flag_sent = 0 WHERE client_id = ?"),
                         {metric_json::text(flag), record.clientId});
        });
    } catch (...) {
        return failedFuture<FlagOutcome>(std::current_exception());
    }
    auto promise = startedPromise<FlagOutcome>();
    const QString id = record.clientId;
    // flush succeeds even when a flag upload failed or another flush was already running, so the
    // outcome is read from flag_sent. A false here can mean that the flag is still waiting.
    whenFinished(this, flush(), [this, promise, id](QFuture<void> done) {
        if (std::exception_ptr failure = failureOf(done))
            return failPromise(*promise, failure);
        fulfil(*promise, FlagOutcome{_isFlagSent(id)});
    });
    return promise->future();
}

namespace {

// What the steps of one flag upload share. Storage paths are gathered in upload order, and done
// receives null on success.
struct FlagSend
{
    QString clientId;
    QStringList media;
    QJsonArray paths;
    std::function<void(std::exception_ptr)> done;
};

} // namespace

// Uploads the photos first and the flag row last, because the row carries the storage paths that
// the photo uploads return. The row must have the flagColumns layout, and unreadable flag text
// gives a flag with empty fields.
void AnalysisLog::_sendFlag(const QVariantList &row, std::function<void(std::exception_ptr)> done)
{
    const MetricMap flag = metric_json::parse(row.at(5).toString()).value_or(QCborValue(MetricMap())).toMap();
    auto send = std::make_shared<FlagSend>();
    send->clientId = row.at(0).toString();
    for (const QCborValue &path : flag.value(QStringLiteral("media")).toArray())
        send->media << path.toString();
    send->done = std::move(done);
    QJsonObject backendRow = _metricsRow(row);
    backendRow.insert(QStringLiteral("reasons"), jsonStrings(flag.value(QStringLiteral("reasons"))));
    backendRow.insert(QStringLiteral("comment"), flag.value(QStringLiteral("comment")).toString());
    backendRow.insert(QStringLiteral("extra"), metric_json::toJson(flag.value(QStringLiteral("extra"))).toObject());
    backendRow.insert(QStringLiteral("flagged_at"), flag.value(QStringLiteral("flagged_at")).toString());

    // Photos one after another; a file that is gone or is no picture is skipped.
    // The step holds itself only weakly; each pending upload holds it, so it goes away with
    // the last answer instead of being released from inside its own call.
    auto next = std::make_shared<std::function<void(int)>>();
    *next = [this, send, backendRow, weak = std::weak_ptr<std::function<void(int)>>(next)](int index) {
        // The lock succeeds because whoever calls the step, the first call below or an upload
        // callback, holds a strong reference during the call.
        const std::shared_ptr<std::function<void(int)>> next = weak.lock();
        if (index >= send->media.size()) {
            QJsonObject complete = backendRow;
            complete.insert(QStringLiteral("media_paths"), send->paths);
            whenFinished(this, _options.uploader->uploadFlag(complete), [this, send](QFuture<void> sent) {
                if (std::exception_ptr failure = failureOf(sent))
                    return send->done(failure);
                try {
                    _options.database->db().rawUpdate(
                        QStringLiteral("UPDATE analysis_log SET flag_sent = 1 WHERE client_id = ?"), {send->clientId});
                } catch (...) {
                    return send->done(std::current_exception());
                }
                for (const QString &copy : send->media)
                    QFile::remove(copy);
                send->done(nullptr);
            });
            return;
        }
        const QString path = send->media.at(index);
        if (!QFileInfo(path).isFile())
            return (*next)(index + 1);
        whenFinished(
            this, preparePictureOnly(path, flagPhotoWidth), [this, send, next, index](QFuture<std::optional<QString>> image) {
                // A failed preparation is treated like a file that is no picture: the photo is
                // skipped and the flag still goes out.
                const std::optional<QString> text = failureOf(image) ? std::nullopt : image.result();
                if (!text)
                    return (*next)(index + 1);
                // Numbered by photos already uploaded, not by index: if the second of three is
                // skipped, the others get 0 and 1.
                const int n = int(send->paths.size());
                whenFinished(this, _options.uploader->uploadMedia(send->clientId, n, QByteArray::fromBase64(text->toLatin1())),
                                      [send, next, index](QFuture<QString> uploaded) {
                                          // Unlike an unreadable photo, a failed upload ends this
                                          // flag. The next flush starts again from the first
                                          // photo, with numbers from 0.
                                          if (std::exception_ptr failure = failureOf(uploaded))
                                              return send->done(failure);
                                          send->paths.append(uploaded.result());
                                          (*next)(index + 1);
                                      });
            });
    };
    (*next)(0);
}

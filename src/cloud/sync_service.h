#pragma once

#include "support/sync_trigger.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppDatabase;
class AuthService;
struct BackendUser;
class BackendClient;
class Clock;
class SessionTicket;
class SignOutMark;
class UnclaimedRows;
class SqlConnection;
class TimerScheduler;

// Mirrors the local database to the hosted backend for the signed-in user.
//
// A run claims the local data for the user (backing up and wiping another user's
// rows), pushes and pulls the 23 mirrored tables in a fixed order, then the three
// tables keyed by their columns (scores, arrows, event marks), repairs the links
// that had to wait for their parent and finally calls the reload hook.
//
// Conflicts: the row with the later `updated_at` wins, on the device and on the
// backend (which keeps a stored row that is newer than an incoming one). Pulls page
// through the backend's receive stamp `server_seq`, so a row that reaches the
// backend late, or from a device whose clock runs behind, is still pulled by every
// other device. `sync_state.last_pulled_at` keeps the largest stamp taken;
// `last_pushed_at` the largest local `updated_at` already sent.
//
// Everything runs on the UI thread; timers and "now" come from the injected
// scheduler and clock. Failures never reach the caller: they go to the error log
// and show as `status()`.
class SyncService : public QObject, public SyncTrigger
{
    Q_OBJECT
public:
    // One mirrored table: its name (the same locally and on the backend) and its
    // foreign-key columns with their parent tables, in order.
    struct TableSpec
    {
        QString table;
        std::vector<std::pair<QString, QString>> foreignKeys;
    };
    // Set `column` of row `uuid` of `table` to the local id of row `parentUuid` of
    // `parentTable` once that row exists.
    struct DeferredLink
    {
        QString column;
        QString parentTable;
        QString parentUuid;
        QString table;
        QString uuid;
    };

    static constexpr int debounceMs = 2000;
    static constexpr int staleAfterS = 300;
    static constexpr int signOutWaitMs = 15000;
    // Rows in one upsert, and rows one pull asks for.
    static constexpr int pushChunk = 500;
    static constexpr int pullPage = 1000;

    static const char *const tableErrorMessage;
    static const char *const generalErrorMessage;

    // The 23 mirrored tables in the order a run visits them.
    static const std::vector<TableSpec> &tableSpecs();
    // Whether link `column` of `table` hangs its rows under the parent: a delete of the
    // parent takes them along or unlinks them.
    static bool isParentLink(const QString &table, const QString &column);
    // Every table a wipe empties besides `sync_state`: the three keyed tables, then
    // the mirrored ones in reverse order.
    static QStringList wipedTables();

    // Without a scheduler the service uses real timers of its own.
    SyncService(AppDatabase &database, AuthService &auth, const Clock &clock, TimerScheduler *scheduler = nullptr,
                QObject *parent = nullptr);
    ~SyncService() override;

    bool running() const { return _running; }
    std::optional<QDateTime> lastSyncAt() const { return _lastSyncAt; }
    // The last problem; after a sign-out that could not send everything, where the
    // changes are kept, until the next sign-in.
    std::optional<QString> lastMessage() const { return _signOutNotice ? _signOutNotice : _lastMessage; }
    // What the last sign-out could not send: how much, where it is kept and that the
    // next sign-in sends it. Kept in the settings across runs until the next sign-in.
    std::optional<QString> signOutNotice() const { return _signOutNotice; }
    static constexpr const char *signOutNoticeSetting = "sync_sign_out_notice";
    bool firstSyncDone() const { return _firstSyncDone; }
    bool archersSynced() const { return _archersSynced; }
    bool rerunQueued() const { return _rerunQueued; }
    std::optional<QString> currentUserId() const;
    // "Syncing…", the last problem, "Not synced yet" or "Synced 2026-05-01 14:05",
    // followed by where this session's claim kept the changes made signed out.
    QString status() const;
    // Where the claim of the signed-in account kept the changes made while signed out
    // that it did not add; none once that account signs out.
    std::optional<QString> keptNotice() const { return _keptNotice; }
    // Backup copies of one kind kept beside the database; older ones are removed.
    static constexpr int keptBackups = 3;
    static const char *const unstorableOneMessage;
    static const char *const unstorableManyMessage;

    // Rows made while nobody was signed in, waiting when another account signs in than
    // the one that owns the data: how many, the owner's address (empty when unknown)
    // and the address of the account signing in.
    struct SignedOutChanges
    {
        int rows = 0;
        QString previousAccount;
        QString nextAccount;
    };
    // Asked about those rows: true adds them to the account signing in; otherwise (and
    // without this question) they stay in the account-switch backup, named in
    // `status`. The owner's own unsent rows are never offered: they are kept for it and
    // sent at its next sign-in, and so are rows made signed out under a row of the
    // owner (a partner of the owner's archer).
    void setAskToKeepUnsent(std::function<QFuture<bool>(const SignedOutChanges &)> ask)
    {
        _askToKeepUnsent = std::move(ask);
    }
    // The account that owns the local data, and its address.
    static constexpr const char *ownerSetting = "sync_owner_user_id";
    static constexpr const char *ownerEmailSetting = "sync_owner_email";

    // The reload step run at the end of every run; a throw is logged as "Cloud sync (reload)".
    void setOnAfterSync(std::function<void()> hook) { _onAfterSync = std::move(hook); }

    // A run 2 s after the last call (signed in only).
    void requestSync();
    // A run unless the last one ended less than 300 s ago.
    void syncIfStale();
    // One run; the future ends with it and never fails. During a run it queues
    // exactly one re-run and returns the running one's future.
    QFuture<void> syncNow();
    // A run that starts after this call: the current one's re-run when one is running.
    // Never fails; ends at once when signed out or when the re-run does not start.
    QFuture<void> syncFresh();
    // SyncTrigger: a run without waiting for it.
    void sync() override { syncNow(); }
    // Cancels the pending timer and stops following the auth state.
    void dispose();

signals:
    void changed();

public:
    // The steps of a run, public for their tests.
    std::pair<qint64, qint64> _watermarks(const QString &table);
    void _setWatermark(const QString &table, std::optional<qint64> pushed, std::optional<qint64> pulled);
    std::optional<QString> _uuidOf(const QString &table, const QVariant &id);
    std::optional<qint64> _localIdOf(const QString &table, const QString &uuid);
    const QSet<QString> &_localColumns(const QString &table);
    QFuture<void> _pushTable(const TableSpec &spec);
    QFuture<void> _pullTable(const TableSpec &spec);
    QFuture<void> _syncRoundChildren(const QString &table, const QStringList &keys);
    QFuture<void> _syncEventMarks();
    // Deletes the live children of a row deleted elsewhere (and those an older delete
    // of it stamped `previousStamp`) with the parent's deletion stamp.
    void _cascadeLocalDelete(const QString &table, qint64 id, qint64 stamp,
                             std::optional<qint64> previousStamp = std::nullopt);
    // Revives the children deleted with a parent (stamped `deletedAt`) that came back.
    void _reviveLocalChildren(const QString &table, qint64 id, qint64 deletedAt, qint64 stamp);
    void _applyDeferredLinks();
    QFuture<void> _claimLocalData();
    QFuture<bool> _localLooksForeign();
    // Backs the file up (the path returned), keeps the owner's unsent rows for it and
    // empties the synced tables, all but the rows made while signed out that the next
    // account may take when `keepUnsent` (UnclaimedRows).
    QString _backupAndWipeLocalData(bool keepUnsent = false);
    // Sends the rows kept for the signed-in account while another's data was here.
    // Never fails: a table that does not go up stays kept and counts as a table error.
    QFuture<void> _sendKeptChanges();
    // A copy of the database beside it, "<file>.<kind>-<time>.bak", never over another;
    // of that kind only the newest `keptBackups`, and any a standing notice names, stay.
    QString _backupLocalData(const QString &kind);
    // Rows of the synced tables changed since their table's last push; with `only`,
    // only those it holds.
    int _unsentRowCount(const UnclaimedRows *only = nullptr);
    // Those of them made while nobody was signed in that the next account may take.
    int _signedOutRowCount();
    // Sign-out waits (at most `signOutWaitMs`) for a run that sends what is pending.
    QFuture<void> _syncBeforeSignOut();
    // Says, and keeps, what the sign-out of `email` could not send.
    void _noteUnsentAtSignOut(const QString &email);
    void _setSignOutNotice(std::optional<QString> notice);
    const std::vector<DeferredLink> &deferredLinks() const { return _deferredLinks; }

    // Milliseconds since the epoch as the backend's UTC text, and back.
    static QString toRemoteTime(qint64 ms);
    static std::optional<qint64> fromRemoteTime(const QJsonValue &value);

private:
    struct Keyed;
    struct RunState;

    void _onAuthChanged();
    // At a sign-out: the rows there are now belong to the owner.
    void markSignedOutRows();
    // Records `user` as the owner of the local data; the sign-out mark has served.
    void storeOwner(const BackendUser &user);
    // Keeps the owner's rows not sent yet (all but those the next account may take) for
    // its next sign-in.
    void keepOwnersChanges(const QString &owner, const UnclaimedRows &unclaimed);
    // Removes the oldest backups of `kind` beyond `keptBackups`.
    void pruneBackups(const QString &kind);
    // Indexes the run's lookups need, made once per service.
    void ensureIndexes();
    BackendClient &client() const;
    SqlConnection &db() const;
    // Runs a local write of the engine: the repositories reload from it, but it does
    // not ask for another run.
    void ownWrite(const std::function<void()> &work);
    // Sends rows stamped from `stamp` on again with the next push of `table`.
    void lowerPushWatermark(const QString &table, qint64 stamp);
    // While a sign-out waits: row `rowId` of `table` is on the backend as it is here,
    // stamped `stamp` (sent, or taken from there).
    void noteSynced(const QString &table, qint64 rowId, qint64 stamp);
    // After the sign-out's run sent everything: each push watermark climbs over the
    // rows noted as they still are, and stops under the first row that is not.
    void raiseWatermarksOverSynced();

    // A local row as the backend's row of user `uid`; none when it cannot go up yet.
    std::optional<QJsonObject> remoteRow(const QString &table, const QVariantMap &row, const QString &uid);
    std::optional<QJsonObject> remoteMirroredRow(const TableSpec &spec, const QVariantMap &row, const QString &uid);
    // A row whose required link names no row: it can never go up, and is logged.
    bool linksNowhere(const TableSpec &spec, const QVariantMap &row);
    // The parent table of a required link that `remote` (a backend row of `spec`) leaves empty.
    std::optional<QString> emptyRequiredLink(const TableSpec &spec, const QJsonObject &remote);
    // The columns of `table` that must hold a value.
    const QSet<QString> &requiredColumns(const QString &table);
    std::optional<QJsonObject> remoteRoundChild(const QVariantMap &row, const QString &uid);
    // Upserts rows that are in the backend's form already, `pushChunk` at a time.
    QFuture<void> upsertInChunks(const QString &table, const QJsonArray &rows, const SessionTicket &session);
    // The generic push: rows changed since the watermark, `pushChunk` at a time. A row
    // `build` gives nothing for is tried again later; one `never` holds for is passed over.
    QFuture<void> pushRows(const QString &table, const QString &onConflict,
                           std::function<std::optional<QJsonObject>(const QVariantMap &row, const QString &uid)> build,
                           std::function<bool(const QVariantMap &row)> never = {});
    // The generic pull: pages of remote rows by receive stamp; `apply` writes one row
    // and returns (written, its updated_at) or nothing when it skipped it.
    QFuture<void> pullRows(const QString &table,
                           std::function<std::optional<std::pair<bool, qint64>>(const QJsonObject &row)> apply);
    std::optional<std::pair<bool, qint64>> applyMirroredRow(const TableSpec &spec, const QJsonObject &remote);
    std::optional<std::pair<bool, qint64>> applyKeyedRow(const Keyed &keyed, const QJsonObject &remote);
    // Whether the local row `where` selects holds what `remote` holds (its plain
    // columns and its deletion).
    bool sameAsLocal(const QString &table, const QJsonObject &remote, const QString &where, const QVariantList &args);
    // After the push of a keyed table, its pull.
    QFuture<void> pullAfter(QFuture<void> push, std::shared_ptr<Keyed> keyed);

    void runTable(std::size_t index);
    void runKeyedStep(int index);
    // Records a step's failure as the run's table error; not when the session ended.
    void tableFailed(const QString &table, std::exception_ptr error);
    // The session of the run in progress, else the one held now.
    SessionTicket workSession() const;
    void finishRun(bool unexpected, std::exception_ptr error);

    AppDatabase &_database;
    AuthService &_auth;
    const Clock &_clock;
    std::unique_ptr<TimerScheduler> _ownScheduler;
    TimerScheduler &_scheduler;

    bool _wasSignedIn = false;
    bool _running = false;
    std::optional<QDateTime> _lastSyncAt;
    std::optional<QString> _lastMessage;
    // Outlives the run the sign-out cut short, and any that ends after it.
    std::optional<QString> _signOutNotice;
    bool _firstSyncDone = false;
    bool _archersSynced = false;
    bool _rerunQueued = false;
    bool _rerunAfterSignIn = false;
    bool _abortRequested = false;
    std::function<void()> _onAfterSync;
    std::function<QFuture<bool>(const SignedOutChanges &)> _askToKeepUnsent;
    int _unsentAtClaim = 0;
    // Where the claim kept the rows made signed out that it did not add.
    std::optional<QString> _keptNotice;
    std::optional<quint64> _debounce;
    std::vector<DeferredLink> _deferredLinks;
    QHash<QString, QSet<QString>> _columnCache;
    QHash<QString, QSet<QString>> _requiredCache;
    QMetaObject::Connection _authConnection;
    int _ownWrites = 0;
    // The rows noted while a sign-out waits: by table, their stamps by rowid.
    bool _notingSynced = false;
    QHash<QString, QHash<qint64, qint64>> _syncedRows;
    bool _indexesReady = false;
    std::shared_ptr<RunState> _run;
    // Waiters of syncFresh for the queued re-run.
    std::shared_ptr<QPromise<void>> _freshRun;
};

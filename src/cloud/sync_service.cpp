/*
 * Keeps the local SQLite tables and the signed-in user's rows on the backend in step, one run at a
 * time. A run settles whose data this is, sends changes kept for the account, pushes and then
 * pulls table after table, and closes with links that had to wait. `sync_state` holds two
 * watermarks per table: local milliseconds for the push, backend sequence numbers for the pull.
 * The steps are chained through futures; `_run` carries what they share, including the session
 * ticket that is asked before requests. `finishRun` is the one way out and starts a queued run.
 */
#include "cloud/sync_service.h"

#include "cloud/auth_service.h"
#include "cloud/backend_client.h"
#include "cloud/kept_changes.h"
#include "cloud/retry_transient.h"
#include "cloud/sign_out_mark.h"
#include "cloud/unclaimed_rows.h"
#include "data/app_database.h"
#include "data/odometer/bow_links.h"
#include "support/clock.h"
#include "support/error_log.h"
#include "support/future_then.h"
#include "support/timer_scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QPromise>
#include <QTimeZone>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

const char *const SyncService::tableErrorMessage =
    "Some of your data didn't sync this time. It'll try again next time, or tap the refresh icon.";
const char *const SyncService::generalErrorMessage =
    "Something went wrong syncing your data. It'll try again next time, or tap the refresh icon.";
const char *const SyncService::unstorableOneMessage =
    "Some of your data can't be kept on this computer: 1 item in your account belongs to something the account "
    "doesn't hold. Everything else is synced.";
const char *const SyncService::unstorableManyMessage =
    "Some of your data can't be kept on this computer: %1 items in your account belong to something the account "
    "doesn't hold. Everything else is synced.";

namespace
{

const QString kUpdatedAt = QStringLiteral("updated_at");
const QString kDeletedAt = QStringLiteral("deleted_at");
const QString kUuid = QStringLiteral("uuid");
const QString kUserId = QStringLiteral("user_id");
const QString kServerSeq = QStringLiteral("server_seq");
const QString kRoundArcherUuid = QStringLiteral("round_archer_uuid");

// A table or column name inside SQL: only names from the fixed table list or from
// PRAGMA table_info reach here, and they are quoted all the same.
QString q(const QString &name)
{
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Stands for work that had nothing to do, so callers can chain on it as on a real request.
QFuture<void> finishedVoid()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// Calls `then` with the failure (or none) once the future has ended, on the
// context's thread; nothing when the context is gone.
void whenDone(QFuture<void> future, QObject *context, std::function<void(std::exception_ptr)> then)
{
    // The context owns the watcher, so destroying the context also drops the callback; otherwise
    // the watcher deletes itself once it has fired.
    auto *watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, then] {
        watcher->deleteLater();
        std::exception_ptr error;
        try {
            // The future has ended by now, so this does not block; it is here to rethrow the
            // stored exception.
            watcher->future().waitForFinished();
        } catch (...) {
            error = std::current_exception();
        }
        then(error);
    });
    // Set after the connection is made, so that a future that has already finished still reaches
    // the callback.
    watcher->setFuture(future);
}

// The variant of `whenDone` for futures with a result. T needs a default value, because that is
// what `then` receives beside an error; look at the error before the value.
template <class T> void whenResult(QFuture<T> future, QObject *context, std::function<void(std::exception_ptr, T)> then)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, then] {
        watcher->deleteLater();
        std::exception_ptr error;
        T value{};
        try {
            value = watcher->future().result();
        } catch (...) {
            error = std::current_exception();
        }
        then(error, value);
    });
    watcher->setFuture(future);
}

// The pointer must not be null, since rethrowing a null one is undefined. Exceptions outside
// std::exception have no text to read and get a fixed one.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// A value of a local row as JSON for the backend.
QJsonValue toJson(const QVariant &value)
{
    // Both an invalid and a null variant become JSON null, so an empty column is sent as empty and
    // is not left out of the row.
    if (!value.isValid() || value.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    // JSON has no type for bytes, so they travel as base64 text.
    case QMetaType::QByteArray:
        return QJsonValue(QString::fromLatin1(value.toByteArray().toBase64()));
    default:
        return QJsonValue(value.toString());
    }
}

// A remote value for a local column: true/false as 1/0, whole numbers as integers,
// objects and lists as their JSON text.
QVariant toLocal(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QVariant(qint64(value.toBool() ? 1 : 0));
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // 3.0 becomes the integer 3, while 2.5 stays a double. The bound lies just under 2^53
        // (about 9.007e15), beyond which a double can no longer hold each whole number.
        if (number == double(qint64(number)) && std::abs(number) < 9.0e15)
            return QVariant(qint64(number));
        return QVariant(number);
    }
    case QJsonValue::String:
        return QVariant(value.toString());
    case QJsonValue::Array:
        return QVariant(QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
    case QJsonValue::Object:
        return QVariant(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
    // Null and undefined become an invalid variant, which stands for NULL throughout this code.
    default:
        return QVariant();
    }
}

// A local row of a keyed table as the backend's row: the user, every column, the
// two times as UTC text.
QJsonObject keyedRemoteRow(const QVariantMap &row, const QString &uid)
{
    // The row's columns go up under their local names, so a caller whose row links to a parent
    // must swap the local id for a uuid afterwards, as `remoteRoundChild` does.
    QJsonObject remote;
    remote.insert(kUserId, uid);
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.key() == kUpdatedAt || it.key() == kDeletedAt)
            remote.insert(it.key(), it.value().isNull() ? QJsonValue(QJsonValue::Null)
                                                        : QJsonValue(SyncService::toRemoteTime(it.value().toLongLong())));
        else
            remote.insert(it.key(), toJson(it.value()));
    }
    return remote;
}

// A foreign-key column under its remote name: a final "_id" becomes "_uuid".
QString remoteFkColumn(const QString &column)
{
    // "bow_id" becomes "bow_uuid" and "active_bow_id" becomes "active_bow_uuid". Push and pull
    // both use this, so a link sent under one name is found again under the same name.
    return column.endsWith(QStringLiteral("_id")) ? column.left(column.size() - 3) + QStringLiteral("_uuid") : column;
}

// What happens to a child when its parent is deleted elsewhere: `cascade` deletes it with the same
// stamp, `unlink` keeps it and empties its link.
enum class ChildAction { cascade, unlink };
struct ChildEntry {
    const char *parent;
    const char *child;
    const char *column;
    ChildAction action;
};

// Which local rows follow a row deleted elsewhere, per parent table, in order.
const std::vector<ChildEntry> &childMap()
{
    using A = ChildAction;
    // One child table can be treated differently per parent: gear is deleted with its archer but
    // merely loses its link when its bow goes. A link that is not listed, such as a round's
    // course, is left untouched by a remote delete.
    static const std::vector<ChildEntry> map = {
        {"archers", "gear", "archer_id", A::cascade},
        {"archers", "roster_friends", "archer_id", A::cascade},
        {"archers", "coaching_log", "archer_id", A::cascade},
        {"archers", "practice_sessions", "archer_id", A::cascade},
        {"archers", "photo_group_sessions", "archer_id", A::cascade},
        {"archers", "program_enrollments", "archer_id", A::cascade},
        {"archers", "form_check_entries", "archer_id", A::cascade},
        {"archers", "shot_tracker_entries", "archer_id", A::cascade},
        {"archers", "draw_cycle_entries", "archer_id", A::cascade},
        {"archers", "preferred_clubs", "archer_id", A::cascade},
        {"archers", "bows", "archer_id", A::unlink},
        {"archers", "arrows", "archer_id", A::unlink},
        {"bows", "sight_tapes", "bow_id", A::cascade},
        {"bows", "reminders", "bow_id", A::cascade},
        {"bows", "tuning_sessions", "bow_id", A::cascade},
        {"bows", "sight_marks", "bow_id", A::cascade},
        {"bows", "chrono_readings", "bow_id", A::cascade},
        {"bows", "gear", "bow_id", A::unlink},
        {"arrows", "sight_tapes", "arrow_id", A::unlink},
        {"arrows", "chrono_readings", "arrow_id", A::unlink},
        {"courses", "course_targets", "course_id", A::cascade},
        {"rounds", "round_archers", "round_id", A::cascade},
        {"round_archers", "round_scores", "round_archer_id", A::cascade},
        {"round_archers", "round_arrows", "round_archer_id", A::cascade},
        {"practice_sessions", "photo_group_sessions", "practice_session_id", A::unlink},
        {"program_enrollments", "program_day_completions", "enrollment_id", A::cascade},
    };
    return map;
}

// What names a row of a table on the backend: the conflict target of its upsert.
QString conflictTarget(const QString &table)
{
    // These tables are matched by key columns. The text must equal what `_syncRoundChildren` joins
    // from its keys, since kept rows are sent with this target and current rows with that one.
    if (table == QLatin1String("round_scores"))
        return QStringLiteral("round_archer_uuid,target_index");
    if (table == QLatin1String("round_arrows"))
        return QStringLiteral("round_archer_uuid,end_index,arrow_index");
    if (table == QLatin1String("event_marks"))
        return QStringLiteral("user_id,key");
    return kUuid;
}

// The tables whose rows an account keeps across another's session, parents first.
QStringList keptOrder()
{
    // `wipedTables` names children before parents, so its reverse lets a kept parent reach the
    // backend before the rows that refer to it.
    QStringList tables = SyncService::wipedTables();
    std::reverse(tables.begin(), tables.end());
    return tables;
}

// How a mirrored table is synced; none for the keyed ones.
const SyncService::TableSpec *specOf(const QString &table)
{
    // The pointer leads into a static list, so callers may hold on to it across asynchronous
    // steps.
    const auto &specs = SyncService::tableSpecs();
    const auto spec = std::find_if(specs.begin(), specs.end(), [&](const auto &s) { return s.table == table; });
    return spec == specs.end() ? nullptr : &*spec;
}

bool hasChildren(const QString &table)
{
    // Lets the cascade and the revival skip collecting ids for tables at the end of the chain.
    const auto &map = childMap();
    return std::any_of(map.begin(), map.end(), [&](const ChildEntry &e) { return table == QLatin1String(e.parent); });
}

} // namespace

// One of the tables keyed by their columns: scores and arrows under their round
// archer, event marks under their text key.
struct SyncService::Keyed {
    QString table;
    // The key columns apart from the round archer, under the names they have both locally and on
    // the backend.
    QStringList keys;
    // Whether a row is also identified by its round archer, which has to be looked up by uuid
    // before the row can be found or stored.
    bool underRoundArcher = true;
};

// The run in progress.
struct SyncService::RunState {
    // Ends without an exception whatever the run's outcome; failures show in the log and in the
    // last message.
    QPromise<void> promise;
    // The future handed to whoever asks for a sync while this run is going.
    QFuture<void> future;
    // The session the run began in: once it is over, the run sends nothing more.
    SessionTicket session;
    // Set when a step failed. The remaining tables are still synced, and `finishRun` turns the
    // flag into a message.
    bool tableError = false;
    // Pulled rows that could not be stored here (a required link names nothing).
    int unstorable = 0;
};

const std::vector<SyncService::TableSpec> &SyncService::tableSpecs()
{
    // Pairs of a local link column and its parent table. Parents stand before their children, so a
    // pulled child normally finds its parent stored. The exception is an archer's active bow and
    // arrow, whose tables come later; `applyMirroredRow` defers those two. A new table must go
    // after the tables it links to.
    static const std::vector<TableSpec> specs = {
        {QStringLiteral("archers"), {{"active_bow_id", "bows"}, {"active_arrow_id", "arrows"}}},
        {QStringLiteral("bows"), {{"archer_id", "archers"}}},
        {QStringLiteral("gear"), {{"archer_id", "archers"}, {"bow_id", "bows"}}},
        {QStringLiteral("roster_friends"), {{"archer_id", "archers"}}},
        {QStringLiteral("coaching_log"), {{"archer_id", "archers"}}},
        {QStringLiteral("practice_sessions"), {{"archer_id", "archers"}}},
        {QStringLiteral("photo_group_sessions"),
         {{"archer_id", "archers"}, {"practice_session_id", "practice_sessions"}}},
        {QStringLiteral("program_enrollments"), {{"archer_id", "archers"}}},
        {QStringLiteral("program_day_completions"), {{"enrollment_id", "program_enrollments"}}},
        {QStringLiteral("form_check_entries"), {{"archer_id", "archers"}}},
        {QStringLiteral("shot_tracker_entries"), {{"archer_id", "archers"}}},
        {QStringLiteral("draw_cycle_entries"), {{"archer_id", "archers"}}},
        {QStringLiteral("preferred_clubs"), {{"archer_id", "archers"}}},
        {QStringLiteral("arrows"), {{"archer_id", "archers"}}},
        {QStringLiteral("sight_tapes"), {{"bow_id", "bows"}, {"arrow_id", "arrows"}}},
        {QStringLiteral("reminders"), {{"bow_id", "bows"}}},
        {QStringLiteral("tuning_sessions"), {{"bow_id", "bows"}}},
        {QStringLiteral("sight_marks"), {{"bow_id", "bows"}}},
        {QStringLiteral("chrono_readings"), {{"bow_id", "bows"}, {"arrow_id", "arrows"}}},
        {QStringLiteral("courses"), {}},
        {QStringLiteral("course_targets"), {{"course_id", "courses"}}},
        {QStringLiteral("rounds"), {{"course_id", "courses"}}},
        {QStringLiteral("round_archers"), {{"round_id", "rounds"}, {"profile_id", "archers"}}},
    };
    return specs;
}

bool SyncService::isParentLink(const QString &table, const QString &column)
{
    // Answers from the child map, so a link that no remote delete acts on, such as a round's
    // course, gives false.
    const auto &map = childMap();
    return std::any_of(map.begin(), map.end(), [&](const ChildEntry &e) {
        return table == QLatin1String(e.child) && column == QLatin1String(e.column);
    });
}

QStringList SyncService::wipedTables()
{
    // Children before parents: scores and arrows first, then the mirrored tables in reverse of
    // their sync order. `keptOrder` depends on this order.
    QStringList tables{QStringLiteral("round_scores"), QStringLiteral("round_arrows"), QStringLiteral("event_marks")};
    const auto &specs = tableSpecs();
    for (auto it = specs.rbegin(); it != specs.rend(); ++it)
        tables.append(it->table);
    return tables;
}

// Without a scheduler from outside the service makes its own, and `_scheduler` then refers to it;
// `_ownScheduler` must therefore be initialised first.
SyncService::SyncService(AppDatabase &database, AuthService &auth, const Clock &clock, TimerScheduler *scheduler,
                         QObject *parent)
    : QObject(parent)
    , _database(database)
    , _auth(auth)
    , _clock(clock)
    , _ownScheduler(scheduler ? nullptr : std::make_unique<QtTimerScheduler>())
    , _scheduler(scheduler ? *scheduler : *_ownScheduler)
{
    // A session restored before the service exists is no sign-in of its own: start-up
    // starts the first run.
    _wasSignedIn = currentUserId().has_value();
    if (const std::optional<QString> kept = _database.getSetting(QLatin1String(signOutNoticeSetting));
        kept && !kept->isEmpty()) {
        // The notice speaks to someone who is signed out. It survives a restart in the settings
        // until a session exists, and is then removed there too.
        if (_wasSignedIn)
            _setSignOutNotice(std::nullopt);
        else
            _signOutNotice = kept;
    }
    _authConnection = connect(&_auth, &AuthService::changed, this, &SyncService::_onAuthChanged);
    // Lets pending changes go up before the session is dropped. The callback holds `this`, so
    // `dispose` has to take it back.
    _auth.setBeforeSignOut([this] { return _syncBeforeSignOut(); });
}

SyncService::~SyncService()
{
    dispose();
}

void SyncService::dispose()
{
    // A timer left running would call into the destroyed service.
    if (_debounce) {
        _scheduler.cancel(*_debounce);
        _debounce.reset();
    }
    // The connection tests false once it has been cut, so a second `dispose`, such as the
    // destructor's after an explicit one, leaves a hook set by someone else in the meantime alone.
    if (_authConnection)
        _auth.setBeforeSignOut({});
    disconnect(_authConnection);
}

BackendClient &SyncService::client() const
{
    return _auth.client();
}

SqlConnection &SyncService::db() const
{
    return _database.db();
}

std::optional<QString> SyncService::currentUserId() const
{
    // A signed-in state without a user, or with an empty id, counts as signed out here, so callers
    // can use a returned id without testing it further.
    if (!_auth.signedIn())
        return std::nullopt;
    const std::optional<BackendUser> user = _auth.user();
    if (!user || user->id.isEmpty())
        return std::nullopt;
    return user->id;
}

QString SyncService::status() const
{
    // A run in progress hides older messages, and a message hides the time of the last sync. The
    // notice about changes kept in a backup is added only to the line that reports success.
    if (_running)
        return QStringLiteral("Syncing…");
    if (const std::optional<QString> message = lastMessage())
        return *message;
    if (!_lastSyncAt)
        return QStringLiteral("Not synced yet");
    const QString synced =
        QStringLiteral("Synced ") + _lastSyncAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return _keptNotice ? synced + QStringLiteral(". ") + *_keptNotice : synced;
}

void SyncService::ownWrite(const std::function<void()> &work)
{
    // A count and not a flag, because these calls nest: the wipe builds the owner's rows inside
    // its transaction, and building one may write a missing uuid through here again. The count
    // must fall on failure as well, or `requestSync` would ignore the user's changes from then on.
    ++_ownWrites;
    try {
        db().transaction(work);
    } catch (...) {
        --_ownWrites;
        throw;
    }
    --_ownWrites;
}

// ---------------------------------------------------------------- scheduling

void SyncService::requestSync()
{
    // The repositories reloading after the engine's own writes are no new changes.
    if (_ownWrites > 0 || !currentUserId())
        return;
    // Each request starts the wait anew, so a burst of edits leads to one run after the last of
    // them.
    if (_debounce)
        _scheduler.cancel(*_debounce);
    _debounce = _scheduler.schedule(debounceMs, [this] {
        // Cleared before the run starts, because a set `_debounce` means pending work to
        // `_syncBeforeSignOut` and would have the spent timer cancelled.
        _debounce.reset();
        syncNow();
    });
}

void SyncService::syncIfStale()
{
    // The limit is in seconds and is widened before the multiplication. Without a sync since the
    // service was built, the run starts at once.
    if (_lastSyncAt && _lastSyncAt->msecsTo(_clock.now()) < qint64(staleAfterS) * 1000)
        return;
    syncNow();
}

void SyncService::_onAuthChanged()
{
    // Acts on the flip between signed out and signed in, found by comparing with `_wasSignedIn`; a
    // signal that does not flip it has no effect here.
    const bool signedIn = currentUserId().has_value();
    if (signedIn && !_wasSignedIn) {
        if (_signOutNotice)
            _setSignOutNotice(std::nullopt);
        _firstSyncDone = false;
        if (!_running) {
            // This branch returns early, so the flag is stored here; otherwise the next signal
            // would look like another sign-in.
            _wasSignedIn = signedIn;
            syncNow();
            return;
        }
        // The run still going belongs to the session that ended. A run for the new user is queued
        // behind it, and the second flag keeps `finishRun` from taking the old run for the new
        // user's first sync.
        if (_abortRequested) {
            _rerunQueued = true;
            _rerunAfterSignIn = true;
        }
    } else if (!signedIn && _wasSignedIn) {
        _firstSyncDone = false;
        // A run queued for the user who left is dropped. One in progress stops before its next
        // table, and `finishRun` lowers the abort flag again.
        _rerunQueued = false;
        _rerunAfterSignIn = false;
        if (_running)
            _abortRequested = true;
        _wasSignedIn = signedIn;
        _keptNotice.reset();
        markSignedOutRows();
        emit changed();
        return;
    }
    _wasSignedIn = signedIn;
}

void SyncService::markSignedOutRows()
{
    // With a recorded owner the present rows are marked as that account's; without one an old mark
    // is removed, so it cannot be read later. A failure is logged and does not stop the handling
    // of the sign-out.
    try {
        const std::optional<QString> owner = _database.getSetting(QLatin1String(ownerSetting));
        ownWrite([&] {
            if (owner)
                SignOutMark::take(_database, *owner);
            else
                SignOutMark::clear(_database);
        });
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Cloud sync (sign-out)"), error);
    }
}

// ---------------------------------------------------------------- the run

QFuture<void> SyncService::syncNow()
{
    // Signed out there is nothing to do: no state changes, no signal, and a future that has
    // already ended.
    if (!currentUserId())
        return finishedVoid();
    if (_running) {
        // Changes made during a run (live scores) get one run after it.
        _rerunQueued = true;
        // This is the future of the run in progress, which may have passed the changed table
        // already. A caller that needs its latest changes sent uses `syncFresh`.
        return _run->future;
    }
    if (!_indexesReady) {
        // Set before the attempt, so it is made once per service and not at the start of each run.
        _indexesReady = true;
        ensureIndexes();
    }
    _running = true;
    _lastMessage.reset();
    _archersSynced = false;
    _deferredLinks.clear();
    _run = std::make_shared<RunState>();
    // Taken once, before the first request. The whole run is bound to this session, even if
    // another user signs in while it is going.
    _run->session = client().sessionTicket();
    _run->promise.start();
    _run->future = _run->promise.future();
    // Copied out early because `finishRun` moves `_run` away.
    QFuture<void> future = _run->future;
    emit changed();

    QFuture<void> claim;
    // An exception thrown before any future exists is turned into a failed one, so it ends in
    // `finishRun` too. Otherwise `_running` would stay set and no later run could start.
    try {
        claim = _claimLocalData();
    } catch (...) {
        claim = failedFuture<void>(std::current_exception());
    }
    // A failed claim ends the run before a row is sent, because it is not settled whose rows these
    // are.
    whenDone(claim, this, [this](std::exception_ptr error) {
        if (error)
            return finishRun(true, error);
        // The outcome is ignored: failures of kept changes are recorded table by table, and the
        // regular tables are synced regardless.
        whenDone(_sendKeptChanges(), this, [this](std::exception_ptr) { runTable(0); });
    });
    return future;
}

void SyncService::runTable(std::size_t index)
{
    // Walks the mirrored tables by calling itself with the next index from the callbacks. Within a
    // table the pull starts after the push has succeeded, and a failure moves on to the next table
    // without ending the run.
    const auto &specs = tableSpecs();
    if (index >= specs.size())
        return runKeyedStep(0);
    // Step 3 lies past the three keyed tables, so it goes straight to the closing part of
    // `runKeyedStep`.
    if (!_run->session.holds() || _abortRequested) {
        // Aborted: nothing more of this run's user is sent; the links still apply.
        return runKeyedStep(3);
    }
    // The reference leads into a static list and stays valid in the callbacks that capture it.
    const TableSpec &spec = specs[index];
    // A repeated attempt begins again at the stored watermark, so chunks that went up before the
    // failure are sent once more as upserts.
    auto push = retryTransient<void>([this, &spec] { return _pushTable(spec); }, 2, &_scheduler, _run->session);
    whenDone(push, this, [this, index, &spec](std::exception_ptr error) {
        if (error) {
            tableFailed(spec.table, error);
            // The table's pull is left out after a failed push; both are tried again in the next
            // run.
            return runTable(index + 1);
        }
        auto pull = retryTransient<void>([this, &spec] { return _pullTable(spec); }, 2, &_scheduler, _run->session);
        whenDone(pull, this, [this, index, &spec](std::exception_ptr error) {
            if (error) {
                tableFailed(spec.table, error);
            } else if (spec.table == QLatin1String("archers")) {
                // Reached only when archers were both pushed and pulled without an error in this
                // run.
                _archersSynced = true;
            }
            runTable(index + 1);
        });
    });
}

void SyncService::runKeyedStep(int index)
{
    // Steps 0 to 2 sync the keyed tables, after the mirrored ones because scores and arrows need
    // their round archers in place. The closing part runs at step 3, or earlier when the session
    // is over or an abort was asked for.
    if (index < 3 && _run->session.holds() && !_abortRequested) {
        // The names follow the order of the branches below and serve the error report. They are
        // static because the callback reads them after this call has returned.
        static const QString names[] = {QStringLiteral("round_scores"), QStringLiteral("round_arrows"),
                                        QStringLiteral("event_marks")};
        std::function<QFuture<void>()> step;
        if (index == 0)
            step = [this] {
                return _syncRoundChildren(QStringLiteral("round_scores"), {QStringLiteral("target_index")});
            };
        else if (index == 1)
            step = [this] {
                return _syncRoundChildren(QStringLiteral("round_arrows"),
                                          {QStringLiteral("end_index"), QStringLiteral("arrow_index")});
            };
        else
            step = [this] { return _syncEventMarks(); };
        whenDone(retryTransient<void>(step, 2, &_scheduler, _run->session), this, [this, index](std::exception_ptr error) {
            if (error)
                tableFailed(names[index], error);
            runKeyedStep(index + 1);
        });
        return;
    }
    // Runs after an abort too: rows already pulled should get their links. The odometer is joined
    // to its bows last, when those that came back are stored again.
    try {
        _applyDeferredLinks();
        ownWrite([this] { BowLinks::relink(db()); });
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Cloud sync (deferred links)"), error);
        // Reported like a failed table, so the status does not claim that the sync succeeded.
        _run->tableError = true;
    }
    finishRun(false, nullptr);
}

void SyncService::tableFailed(const QString &table, std::exception_ptr error)
{
    // A step stopped because the run's session is over: no fault of the table, and
    // the run ends before its next step.
    try {
        std::rethrow_exception(error);
    } catch (const SessionEndedError &) {
        return;
    } catch (...) {
    }
    // Errors other than an ended session fall through the empty catch to here. `_run` must still
    // exist, so this may be called only while a run is going.
    ErrorLog::record(QStringLiteral("Cloud sync (%1)").arg(table), errorText(error));
    _run->tableError = true;
}

SessionTicket SyncService::workSession() const
{
    // Within a run its own ticket counts, even if the client has moved to another session. Outside
    // a run the work is bound to the session of the moment.
    return _run ? _run->session : client().sessionTicket();
}

void SyncService::finishRun(bool unexpected, std::exception_ptr error)
{
    // An unexpected end leaves the time of the last sync alone, so `syncIfStale` does not take the
    // data for fresh. A run with failed tables does move the time, but carries a message.
    if (unexpected) {
        ErrorLog::record(QStringLiteral("Cloud sync"), errorText(error));
        _lastMessage = QString::fromUtf8(generalErrorMessage);
    } else {
        _lastSyncAt = _clock.now();
        // A table failure outranks rows that cannot be stored, since one message can be shown and
        // the failed table will be tried again.
        if (_run->tableError)
            _lastMessage = QString::fromUtf8(tableErrorMessage);
        else if (_run->unstorable == 1)
            _lastMessage = QString::fromUtf8(unstorableOneMessage);
        else if (_run->unstorable > 1)
            _lastMessage = QString::fromUtf8(unstorableManyMessage).arg(_run->unstorable);
    }
    // Lowered before the reload and the signal, so whoever reads `status` from there sees the
    // result and not "Syncing…".
    _running = false;
    if (_onAfterSync) {
        try {
            _onAfterSync();
        } catch (const std::exception &reload) {
            ErrorLog::record(QStringLiteral("Cloud sync (reload)"), reload);
        }
    }
    // The user may have signed out while the run was going; then no first sync is recorded.
    if (currentUserId())
        _firstSyncDone = true;
    _abortRequested = false;
    // Moved out before listeners and waiting callers hear of the end, because they may start a new
    // run, which puts its own state into `_run`.
    std::shared_ptr<RunState> run = std::move(_run);
    emit changed();
    run->promise.finish();
    // Taken out before the next run starts. A `syncFresh` made during that run then gets a promise
    // of its own and is not ended too early by this one.
    std::shared_ptr<QPromise<void>> fresh = std::move(_freshRun);
    if (_rerunQueued && currentUserId()) {
        _rerunQueued = false;
        // The lines above counted the old session's run as the first sync of the user now signed
        // in; this takes it back until that user's own run has ended.
        if (_rerunAfterSignIn)
            _firstSyncDone = false;
        _rerunAfterSignIn = false;
        QFuture<void> next = syncNow();
        if (fresh)
            whenDone(next, this, [fresh](std::exception_ptr) { fresh->finish(); });
    } else if (fresh) {
        // Nothing follows, for instance because the user signed out; the waiting callers are
        // released all the same and do not hang.
        fresh->finish();
    }
}

QFuture<void> SyncService::syncFresh()
{
    // The returned future ends after a run that began after this call. When idle that is simply a
    // new run. During a run one more is queued, and callers in the meantime share one promise that
    // `finishRun` completes.
    if (!_running || !currentUserId())
        return syncNow();
    _rerunQueued = true;
    if (!_freshRun) {
        _freshRun = std::make_shared<QPromise<void>>();
        _freshRun->start();
    }
    return _freshRun->future();
}

// ---------------------------------------------------------------- watermarks and lookups

void SyncService::ensureIndexes()
{
    // Pushes read rows by their time and pulls find rows by uuid: both by index,
    // so that a run over a large store does not scan a table per row or per chunk.
    QStringList tables;
    for (const TableSpec &spec : tableSpecs())
        tables.append(spec.table);
    tables << QStringLiteral("round_scores") << QStringLiteral("round_arrows") << QStringLiteral("event_marks");
    for (const QString &table : tables) {
        const QSet<QString> &columns = _localColumns(table);
        for (const QString &column : {kUuid, kUpdatedAt}) {
            // Not every table has both columns; a missing one needs no index.
            if (!columns.contains(column))
                continue;
            try {
                // The index for uuids of bows is called sync_bows_uuid. A failure is logged and
                // passed over, since the queries work without an index, only slower.
                db().execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                 .arg(q(QStringLiteral("sync_%1_%2").arg(table, column)), q(table), q(column)));
            } catch (const std::exception &error) {
                ErrorLog::record(QStringLiteral("Cloud sync (index)"), error);
            }
        }
    }
}

std::pair<qint64, qint64> SyncService::_watermarks(const QString &table)
{
    // The two numbers have different units: the first is a local time in milliseconds, the second
    // a backend sequence number, so they must not be compared with each other. A table without an
    // entry gives 0 and 0, which sends and fetches everything.
    const SqlRows rows = db().rawQuery(
        QStringLiteral("SELECT last_pushed_at, last_pulled_at FROM sync_state WHERE table_name = ?"), {table});
    if (rows.empty())
        return {0, 0};
    return {rows.front().value(QStringLiteral("last_pushed_at")).toLongLong(),
            rows.front().value(QStringLiteral("last_pulled_at")).toLongLong()};
}

void SyncService::_setWatermark(const QString &table, std::optional<qint64> pushed, std::optional<qint64> pulled)
{
    // REPLACE writes the whole row anew, so the side the caller does not name has to be read first
    // and written back.
    const auto [oldPushed, oldPulled] = _watermarks(table);
    ownWrite([&] {
        db().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO sync_state (table_name, last_pushed_at, last_pulled_at) "
                                      "VALUES (?, ?, ?)"),
                       {table, pushed.value_or(oldPushed), pulled.value_or(oldPulled)});
    });
}

std::optional<QString> SyncService::_uuidOf(const QString &table, const QVariant &id)
{
    // None stands for an empty link, a missing row and a row without a uuid alike; the callers
    // decide whether that means an empty link or a row to leave out.
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    const QVariant uuid = db().scalar(QStringLiteral("SELECT uuid FROM %1 WHERE id = ?").arg(q(table)), {id});
    if (!uuid.isValid() || uuid.isNull() || uuid.toString().isEmpty())
        return std::nullopt;
    return uuid.toString();
}

std::optional<qint64> SyncService::_localIdOf(const QString &table, const QString &uuid)
{
    if (uuid.isEmpty())
        return std::nullopt;
    // Deleted rows are found as well, so a child can still be attached to a parent that carries a
    // delete stamp.
    const QVariant id = db().scalar(QStringLiteral("SELECT id FROM %1 WHERE uuid = ?").arg(q(table)), {uuid});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

const QSet<QString> &SyncService::_localColumns(const QString &table)
{
    // Read once per table and then kept, so columns added while the service lives are not seen.
    auto it = _columnCache.find(table);
    if (it == _columnCache.end()) {
        QSet<QString> columns;
        for (const SqlRow &row : db().rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(q(table))))
            columns.insert(row.value(QStringLiteral("name")).toString());
        it = _columnCache.insert(table, columns);
    }
    return it.value();
}

const QSet<QString> &SyncService::requiredColumns(const QString &table)
{
    // The NOT NULL columns of a table, kept after the first read. They decide whether a link
    // without a parent may be emptied or stops its row from being sent or stored.
    auto it = _requiredCache.find(table);
    if (it == _requiredCache.end()) {
        QSet<QString> columns;
        for (const SqlRow &row : db().rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(q(table))))
            if (row.value(QStringLiteral("notnull")).toInt() != 0)
                columns.insert(row.value(QStringLiteral("name")).toString());
        it = _requiredCache.insert(table, columns);
    }
    return it.value();
}

QString SyncService::toRemoteTime(qint64 ms)
{
    // 1500 becomes "1970-01-01T00:00:01.500Z": UTC with three digits of milliseconds, so the value
    // survives the way there and back through `fromRemoteTime` unchanged.
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

std::optional<qint64> SyncService::fromRemoteTime(const QJsonValue &value)
{
    // Missing, empty and unreadable times all give none. For `deleted_at` that reads as not
    // deleted; for `updated_at` it makes the row unusable.
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    QString text = value.toString();
    // Qt rounds a fraction of more than three digits; a stamp rounded up could pass a
    // later edit of the same millisecond, so the digits past the third are cut.
    const qsizetype dot = text.indexOf(QLatin1Char('.'), text.indexOf(QLatin1Char('T')) + 1);
    if (dot > 0) {
        qsizetype end = dot + 1;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        // A fraction of .123987 becomes .123, and the zone behind the digits stays in place.
        // Fractions of up to three digits are left as they are.
        if (end - dot - 1 > 3)
            text.remove(dot + 4, end - dot - 4);
    }
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // A text without a zone counts as local time (fromString already reads it so).
    return time.toMSecsSinceEpoch();
}

// ---------------------------------------------------------------- push

QFuture<void>
SyncService::pushRows(const QString &table, const QString &onConflict,
                      std::function<std::optional<QJsonObject>(const QVariantMap &, const QString &)> build,
                      std::function<bool(const QVariantMap &)> never)
{
    // The rows go up as the user of the run's session, and only while it holds.
    const SessionTicket session = workSession();
    const std::optional<QString> uid = session.userId();
    if (!uid || uid->isEmpty())
        return finishedVoid();
    // What the chained steps of one push share. Rows are read in chunks, built into JSON and
    // upserted, and the answer to one chunk starts the next. The watermark is written once, at the
    // end, so a failure in between leaves it where it was and the next push begins there again.
    struct State {
        SessionTicket session;
        QString table, onConflict, uid;
        qint64 pushed = 0;
        // One millisecond before the push began. A change may still be stamped with the current
        // millisecond after its rows were read, and the next push finds only stamps above the
        // watermark.
        qint64 cap = 0;                     // below local now
        qint64 cursorAt = 0, cursorRow = 0; // last row read, by (updated_at, rowid)
        // The highest stamp among the rows read, and the starting point for the new watermark.
        qint64 maxRead = 0;
        bool anyRead = false;
        std::optional<qint64> firstLeftOut; // a row that must be tried again
        QHash<qint64, qint64> read;         // updated_at of every row read, by rowid
        std::function<std::optional<QJsonObject>(const QVariantMap &, const QString &)> build;
        std::function<bool(const QVariantMap &)> never;
        QPromise<void> promise;
    };
    auto state = std::make_shared<State>();
    state->session = session;
    state->table = table;
    state->onConflict = onConflict;
    state->never = std::move(never);
    state->uid = *uid;
    state->pushed = _watermarks(table).first;
    state->cap = _clock.nowMs() - 1;
    state->cursorAt = state->pushed;
    // No rowid exceeds this, so the tie branch of the first query finds nothing and reading begins
    // strictly above the watermark.
    state->cursorRow = std::numeric_limits<qint64>::max();
    state->build = std::move(build);
    state->promise.start();
    QFuture<void> future = state->promise.future();

    auto step = std::make_shared<std::function<void()>>();
    *step = [this, state, weak = std::weak_ptr<std::function<void()>>(step)] {
        // The function holds itself weakly, because a strong copy inside its own closure would
        // never be freed. Between chunks the pending request's callback keeps it alive.
        const std::shared_ptr<std::function<void()>> step = weak.lock();
        try {
            // Asked before each chunk. The throw ends the push through the catch below, with an
            // error that `tableFailed` does not report.
            if (!state->session.holds())
                throw SessionEndedError();
            // Rows are read by time and then rowid. If a chunk ended at stamp 100 and rowid 7, the
            // next one takes the rows of stamp 100 above rowid 7 and then later stamps, so many
            // rows of one stamp can span chunks without loss or repetition.
            const SqlRows rows =
                db().rawQuery(QStringLiteral("SELECT rowid AS sync_rowid, * FROM %1 WHERE updated_at > ? AND "
                                             "(updated_at > ? OR (updated_at = ? AND rowid > ?)) "
                                             "ORDER BY updated_at, rowid LIMIT %2")
                                  .arg(q(state->table))
                                  .arg(pushChunk),
                              {state->pushed, state->cursorAt, state->cursorAt, state->cursorRow});
            if (rows.empty()) {
                if (state->anyRead) {
                    // With a highest stamp of 500, a cap of 450 and a row left out at 300, the
                    // watermark becomes 299, so that row is read again by the next push.
                    qint64 pushed = std::min(state->maxRead, state->cap);
                    if (state->firstLeftOut)
                        pushed = std::min(pushed, *state->firstLeftOut - 1);
                    // A clock set back while this push ran can stamp a change below rows
                    // sent already: the watermark stays under every row not sent as it is.
                    if (pushed > state->pushed) {
                        for (const SqlRow &row : db().rawQuery(
                                 QStringLiteral("SELECT rowid AS sync_rowid, updated_at FROM %1 "
                                                "WHERE updated_at > ? AND updated_at <= ?")
                                     .arg(q(state->table)),
                                 {state->pushed, pushed})) {
                            // If a row was read at 400 and now stands at 420, while the watermark
                            // was to become 500, the stamps differ and the watermark stops at 419.
                            // A row never read counts as -1 and has the same effect.
                            const qint64 at = row.value(kUpdatedAt).toLongLong();
                            if (state->read.value(row.value(QStringLiteral("sync_rowid")).toLongLong(), -1) != at)
                                pushed = std::min(pushed, at - 1);
                        }
                    }
                    // The larger of the two keeps a push from moving its own starting point back.
                    _setWatermark(state->table, std::max(state->pushed, pushed), std::nullopt);
                }
                state->promise.finish();
                return;
            }
            QJsonArray remote;
            std::vector<std::pair<qint64, qint64>> sent; // (rowid, updated_at) of each row in `remote`
            for (const SqlRow &row : rows) {
                const qint64 at = row.value(kUpdatedAt).toLongLong();
                const qint64 rowId = row.value(QStringLiteral("sync_rowid")).toLongLong();
                // Noted before the row is sorted, so a row that is never sent counts as read too
                // and does not hold the watermark back.
                state->read.insert(rowId, at);
                state->anyRead = true;
                state->maxRead = std::max(state->maxRead, at);
                QVariantMap copy = row;
                // The helper column is no column of the table and must not be sent.
                copy.remove(QStringLiteral("sync_rowid"));
                if (state->never && state->never(copy))
                    continue;
                // No result means not yet, for example because a parent has no uuid. The earliest
                // such row limits the watermark, unlike the rows `never` rules out for good.
                std::optional<QJsonObject> built = state->build(copy, state->uid);
                if (built) {
                    remote.append(*built);
                    sent.emplace_back(rowId, at);
                } else if (!state->firstLeftOut || at < *state->firstLeftOut) {
                    state->firstLeftOut = at;
                }
            }
            // Moves past rows left out as well; otherwise a chunk full of them would be read again
            // without end.
            state->cursorAt = rows.back().value(kUpdatedAt).toLongLong();
            state->cursorRow = rows.back().value(QStringLiteral("sync_rowid")).toLongLong();
            // The whole chunk was left out, so the next one is read without a request.
            if (remote.isEmpty())
                return (*step)();
            // The stored rows are not needed back: the pull brings what the backend kept.
            auto upsert = client().from(state->table).upsert(remote, state->onConflict, false);
            whenResult<QJsonArray>(upsert, this,
                                   [this, state, step, sent = std::move(sent)](std::exception_ptr error,
                                                                              const QJsonArray &) {
                                       if (error) {
                                           state->promise.setException(error);
                                           state->promise.finish();
                                           return;
                                       }
                                       // Noted with the stamp that was sent. A row edited while
                                       // the request was under way has another stamp by now and
                                       // does not pass for synced.
                                       for (const auto &[rowId, at] : sent)
                                           noteSynced(state->table, rowId, at);
                                       (*step)();
                                   });
        } catch (...) {
            state->promise.setException(std::current_exception());
            state->promise.finish();
        }
    };
    (*step)();
    return future;
}

QFuture<void> SyncService::_pushTable(const TableSpec &spec)
{
    // `linksNowhere` is asked first and rules a row out for good; `remoteMirroredRow` may still
    // hold one back for a later push. The spec is copied into both callbacks, which outlive this
    // call.
    return pushRows(
        spec.table, kUuid,
        [this, spec](const QVariantMap &row, const QString &uid) { return remoteMirroredRow(spec, row, uid); },
        [this, spec](const QVariantMap &row) { return linksNowhere(spec, row); });
}

bool SyncService::linksNowhere(const TableSpec &spec, const QVariantMap &row)
{
    // Looks only at required links. An optional link without a parent is no obstacle, since it
    // goes up empty.
    const QSet<QString> &required = requiredColumns(spec.table);
    for (const auto &[column, parent] : spec.foreignKeys) {
        if (!required.contains(column))
            continue;
        const QVariant id = row.value(column);
        // A deleted parent still counts, because its row exists and has a uuid to name.
        if (id.isValid() && !id.isNull()
            && db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(q(parent)), {id}).toInt() > 0)
            continue;
        // No other device could store it: it stays here, and the push goes on past it.
        ErrorLog::record(QStringLiteral("Cloud sync (%1)").arg(spec.table),
                         QStringLiteral("row %1 was not sent: its %2 names no row of %3")
                             .arg(row.value(kUuid).toString(), column, parent));
        // The row does not hold the watermark back, so once the push has moved past it, it is
        // looked at again only after its stamp changes.
        return true;
    }
    return false;
}

std::optional<QJsonObject> SyncService::remoteMirroredRow(const TableSpec &spec, const QVariantMap &row,
                                                          const QString &uid)
{
    QString uuid = row.value(kUuid).toString();
    if (uuid.isEmpty()) {
        // A row from before uuids: it gets one now (its time stays) and goes up.
        uuid = AppDatabase::newUuid();
        // The new uuid is stored before the row is sent, so a second attempt uses the same one.
        // The time must stay, because `pushRows` compares stamps at its end and would take the row
        // for one changed in the meantime.
        ownWrite([&] {
            db().rawUpdate(QStringLiteral("UPDATE %1 SET uuid = ? WHERE id = ?").arg(q(spec.table)),
                           {uuid, row.value(QStringLiteral("id"))});
        });
    }
    // Local ids mean nothing on another device: the row's own is dropped and links are replaced by
    // the uuids of their parents. Times go as UTC text and other columns through `toJson`.
    QJsonObject remote;
    remote.insert(kUuid, uuid);
    remote.insert(kUserId, uid);
    for (auto it = row.begin(); it != row.end(); ++it) {
        const QString &column = it.key();
        if (column == QLatin1String("id") || column == kUuid)
            continue;
        const auto fk = std::find_if(spec.foreignKeys.begin(), spec.foreignKeys.end(),
                                     [&](const auto &entry) { return entry.first == column; });
        if (fk != spec.foreignKeys.end()) {
            const std::optional<QString> parent = _uuidOf(fk->second, it.value());
            // A required link goes up with its parent's uuid, never empty.
            if (!parent && requiredColumns(spec.table).contains(column))
                return std::nullopt;
            // An optional link whose parent is missing or has no uuid goes up as null; the rest of
            // the row is still worth sending.
            remote.insert(remoteFkColumn(column), parent ? QJsonValue(*parent) : QJsonValue(QJsonValue::Null));
        } else if (column == kUpdatedAt || column == kDeletedAt) {
            remote.insert(column, it.value().isNull() ? QJsonValue(QJsonValue::Null)
                                                      : QJsonValue(toRemoteTime(it.value().toLongLong())));
        } else {
            remote.insert(column, toJson(it.value()));
        }
    }
    return remote;
}

// ---------------------------------------------------------------- pull

QFuture<void> SyncService::pullRows(const QString &table,
                                    std::function<std::optional<std::pair<bool, qint64>>(const QJsonObject &)> apply)
{
    // Fetches pages above the pull watermark and hands each row to `apply`. Its answer steers the
    // watermarks: none means the parent is missing and the row must come again; true with a stamp
    // means the row was written; false means there was nothing to store.
    const SessionTicket session = workSession();
    const std::optional<QString> uid = session.userId();
    if (!uid || uid->isEmpty())
        return finishedVoid();
    struct State {
        SessionTicket session;
        QString table, uid;
        // The highest sequence number fetched so far. It runs ahead of the stored watermark once a
        // row was skipped, so this pull still reaches the rows behind it.
        qint64 cursor = 0;
        // The earliest row skipped for a missing parent: the stored watermark stays below it.
        std::optional<qint64> firstSkipped;
        std::function<std::optional<std::pair<bool, qint64>>(const QJsonObject &)> apply;
        QPromise<void> promise;
    };
    auto state = std::make_shared<State>();
    state->session = session;
    state->table = table;
    state->uid = *uid;
    state->cursor = _watermarks(table).second;
    state->apply = std::move(apply);
    state->promise.start();
    QFuture<void> future = state->promise.future();

    auto fetch = std::make_shared<std::function<void()>>();
    *fetch = [this, state, weak = std::weak_ptr<std::function<void()>>(fetch)] {
        const std::shared_ptr<std::function<void()>> fetch = weak.lock();
        if (!state->session.holds()) {
            state->promise.setException(std::make_exception_ptr(SessionEndedError()));
            state->promise.finish();
            return;
        }
        // The order by sequence number matters, because the cursor jumps to the highest number of
        // the page. Each page starts at offset zero, since the moved cursor already leaves out
        // what was fetched.
        auto page = client()
                        .from(state->table)
                        .select()
                        .eq(kUserId, state->uid)
                        .gt(kServerSeq, state->cursor)
                        .order(kServerSeq, false, true)
                        .range(0, pullPage)
                        .get();
        whenResult<QJsonArray>(page, this, [this, state, fetch](std::exception_ptr error, const QJsonArray &rows) {
            try {
                if (error)
                    std::rethrow_exception(error);
                // A page that comes back after its session ended is not taken in.
                if (!state->session.holds())
                    throw SessionEndedError();
                // Shared across the pages: a row skipped on the first page limits what the later
                // pages may store as the watermark.
                std::optional<qint64> &firstSkipped = state->firstSkipped;
                qint64 cursor = state->cursor;
                // The rows of a page and the watermarks go into one transaction. If a row fails,
                // neither stays, and the next pull fetches the page again.
                ownWrite([&] {
                    auto [pushed, pulled] = _watermarks(state->table);
                    // Local changes not sent yet keep the push watermark below them.
                    const QVariant oldestUnsent = db().scalar(
                        QStringLiteral("SELECT MIN(updated_at) FROM %1 WHERE updated_at > ?").arg(q(state->table)),
                        {pushed});
                    // Pulled rows need not be sent back, so the push watermark may rise over them,
                    // but not over a local change. With a watermark of 100, an unsent change at
                    // 150 and a pulled row stamped 200, the cap is 149 and the new watermark is
                    // 149, so the change at 150 is still sent.
                    qint64 cap = _clock.nowMs() - 1;
                    if (oldestUnsent.isValid() && !oldestUnsent.isNull())
                        cap = std::min(cap, oldestUnsent.toLongLong() - 1);
                    qint64 written = 0;
                    for (const QJsonValue &value : rows) {
                        const QJsonObject row = value.toObject();
                        const qint64 seq = row.value(kServerSeq).toInteger();
                        // Advances for skipped rows too, so a row that cannot be stored yet does
                        // not stop the paging.
                        cursor = std::max(cursor, seq);
                        const std::optional<std::pair<bool, qint64>> applied = state->apply(row);
                        if (!applied) {
                            if (!firstSkipped || seq < *firstSkipped)
                                firstSkipped = seq;
                        } else if (applied->first) {
                            written = std::max(written, applied->second);
                        }
                    }
                    // With 40 stored, rows up to 60 fetched and number 45 skipped, the result is
                    // 44, so the next pull begins at 45 again. The rows behind it come a second
                    // time and are recognised by their stamps.
                    const qint64 newPulled =
                        firstSkipped ? std::min(cursor, std::max(pulled, *firstSkipped - 1)) : cursor;
                    const qint64 newPushed = std::max(pushed, std::min(written, cap));
                    db().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO sync_state (table_name, last_pushed_at, "
                                                  "last_pulled_at) VALUES (?, ?, ?)"),
                                   {state->table, newPushed, newPulled});
                });
                // Moved only after the transaction went through.
                state->cursor = cursor;
                // A full page may have more behind it; a shorter one was the last.
                if (rows.size() >= pullPage)
                    return (*fetch)();
                state->promise.finish();
            } catch (...) {
                // Takes in a failed request, an ended session and a failed write alike. The pages
                // stored before it remain.
                state->promise.setException(std::current_exception());
                state->promise.finish();
            }
        });
    };
    (*fetch)();
    return future;
}

// Stores one backend row by uuid, where the later `updated_at` wins. It first weeds out rows that
// are unusable, older than the local copy or equal to it, then translates links and columns,
// writes, and finally lets children follow a delete or a return of the row. It runs inside the
// transaction of `pullRows`, so its writes carry no transaction of their own.
std::optional<std::pair<bool, qint64>> SyncService::applyMirroredRow(const TableSpec &spec, const QJsonObject &remote)
{
    const std::optional<qint64> t = fromRemoteTime(remote.value(kUpdatedAt));
    const QString uuid = remote.value(kUuid).toString();
    // Without a readable time or a uuid there is nothing to compare or match by. The row is passed
    // over and the watermark moves on.
    if (!t || uuid.isEmpty())
        return std::pair<bool, qint64>{false, 0};
    const SqlRows local = db().rawQuery(
        QStringLiteral("SELECT id, updated_at, deleted_at FROM %1 WHERE uuid = ?").arg(q(spec.table)), {uuid});
    if (!local.empty()) {
        const qint64 localAt = local.front().value(kUpdatedAt).toLongLong();
        // Two versions of one stamp: the backend kept the first to arrive, and so does
        // every device (else they would differ for ever).
        if (localAt > *t)
            return std::pair<bool, qint64>{false, *t};
        // Equal stamps with equal content need no write. With other content the code goes on, and
        // the backend's version replaces the local one.
        if (localAt == *t && sameAsLocal(spec.table, remote, QStringLiteral("uuid = ?"), {uuid})) {
            noteSynced(spec.table, local.front().value(QStringLiteral("id")).toLongLong(), *t);
            return std::pair<bool, qint64>{false, *t};
        }
    }
    // A row without a link it cannot be without (sent so by an older version) is no row
    // this device can hold: it is passed over for good, and the run says so once.
    if (const std::optional<QString> parent = emptyRequiredLink(spec, remote)) {
        ErrorLog::record(QStringLiteral("Cloud sync (%1)").arg(spec.table),
                         QStringLiteral("row %1 was not stored: it names no row of %2").arg(uuid, *parent));
        if (_run)
            ++_run->unstorable;
        return std::pair<bool, qint64>{false, *t};
    }
    // The stamp of the delete the local copy carries, if it is deleted.
    const QVariant localDeletedAt = local.empty() ? QVariant() : local.front().value(kDeletedAt);
    // Read before the write below overwrites it. Comparing it with the new value shows whether the
    // row was deleted, deleted anew or brought back.
    const std::optional<qint64> wasDeletedAt =
        localDeletedAt.isNull() ? std::nullopt : std::optional<qint64>(localDeletedAt.toLongLong());

    const QSet<QString> &columns = _localColumns(spec.table);
    // Names and values are filled side by side and must stay of equal length. The three columns
    // given first are skipped in the loop, or they would appear twice in the statement.
    QStringList names{kUuid, kUpdatedAt, kDeletedAt};
    const std::optional<qint64> deletedAt = fromRemoteTime(remote.value(kDeletedAt));
    QVariantList values{uuid, *t, deletedAt ? QVariant(*deletedAt) : QVariant()};
    std::vector<DeferredLink> deferred;
    for (auto it = remote.begin(); it != remote.end(); ++it) {
        const QString &name = it.key();
        if (name == kUuid || name == kUserId || name == kUpdatedAt || name == kDeletedAt)
            continue;
        // Finds the local link column whose remote name this is: "bow_uuid" leads to "bow_id".
        const auto fk = std::find_if(spec.foreignKeys.begin(), spec.foreignKeys.end(),
                                     [&](const auto &entry) { return remoteFkColumn(entry.first) == name; });
        if (fk != spec.foreignKeys.end()) {
            const QString parentUuid = it.value().toString();
            QVariant localId;
            if (!parentUuid.isEmpty()) {
                const std::optional<qint64> parent = _localIdOf(fk->second, parentUuid);
                // An archer's active bow or arrow is synced after the archer, so the row is stored
                // with that link empty and the link noted for the end of the run. Waiting for the
                // parent instead would block the archers, on which those tables depend in turn.
                if (parent) {
                    localId = *parent;
                } else if (fk->first == QLatin1String("active_bow_id") ||
                           fk->first == QLatin1String("active_arrow_id")) {
                    deferred.push_back({fk->first, fk->second, parentUuid, spec.table, uuid});
                } else {
                    return std::nullopt; // the parent has not arrived: taken again later
                }
            }
            names.append(fk->first);
            values.append(localId);
            continue;
        }
        // Columns the local table lacks are dropped, so a backend with more columns does no harm
        // and only real column names enter the SQL. The local id is assigned here and not taken
        // from outside.
        if (!columns.contains(name) || name == QLatin1String("id"))
            continue;
        names.append(name);
        values.append(toLocal(it.value()));
    }
    // Joined to the shared list only now, so a row given up inside the loop leaves no link behind.
    _deferredLinks.insert(_deferredLinks.end(), deferred.begin(), deferred.end());

    QStringList quoted;
    for (const QString &name : names)
        quoted.append(q(name));
    if (local.empty()) {
        db().rawUpdate(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(q(spec.table), quoted.join(QLatin1Char(',')),
                                QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                       values);
    } else {
        QStringList sets;
        for (const QString &name : quoted)
            sets.append(name + QStringLiteral(" = ?"));
        // The last argument belongs to the WHERE and must come after the column values.
        values.append(uuid);
        db().rawUpdate(
            QStringLiteral("UPDATE %1 SET %2 WHERE uuid = ?").arg(q(spec.table), sets.join(QLatin1Char(','))), values);
    }
    // Looked up after the write, because a new row has no id before it.
    if (const std::optional<qint64> id = _localIdOf(spec.table, uuid)) {
        noteSynced(spec.table, *id, *t);
        // A delete that is new, or repeated under another stamp, is passed on to the children; a
        // row that was deleted and is live again brings them back. Other updates leave the
        // children alone.
        if (deletedAt && deletedAt != wasDeletedAt)
            _cascadeLocalDelete(spec.table, *id, *deletedAt, wasDeletedAt);
        else if (!deletedAt && wasDeletedAt)
            _reviveLocalChildren(spec.table, *id, *wasDeletedAt, *t);
    }
    return std::pair<bool, qint64>{true, *t};
}

std::optional<QString> SyncService::emptyRequiredLink(const TableSpec &spec, const QJsonObject &remote)
{
    // Gives the parent's table name for the error text. A value that is null, missing or not text
    // reads as empty and counts as no link.
    for (const auto &[column, parent] : spec.foreignKeys)
        if (requiredColumns(spec.table).contains(column) && remote.value(remoteFkColumn(column)).toString().isEmpty())
            return parent;
    return std::nullopt;
}

bool SyncService::sameAsLocal(const QString &table, const QJsonObject &remote, const QString &where,
                              const QVariantList &args)
{
    // Compares the first row the condition finds. `where` is pasted into the statement, so it must
    // be built in code, with its values in `args`.
    const SqlRows rows = db().rawQuery(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(q(table), where), args);
    if (rows.empty())
        return false;
    const SqlRow &local = rows.front();
    if (fromRemoteTime(remote.value(kDeletedAt)) !=
        (local.value(kDeletedAt).isNull() ? std::nullopt : std::optional<qint64>(local.value(kDeletedAt).toLongLong())))
        return false;
    // Plain columns only: links name their parents differently here and there.
    for (auto it = remote.begin(); it != remote.end(); ++it) {
        const QString &name = it.key();
        if (name == kUpdatedAt || name == kDeletedAt || name == kUuid || name == QLatin1String("id") ||
            name.endsWith(QLatin1String("_id")) || name.endsWith(QLatin1String("_uuid")) || !local.contains(name))
            continue;
        // Null equals only null. If either side is a double both are compared as numbers, so 3 and
        // 3.0 are equal; other values are compared as text, which makes an integer 1 equal to "1".
        // The remote side goes through `toLocal` first, as it would when stored.
        const QVariant mine = local.value(name);
        const QVariant theirs = toLocal(it.value());
        if (mine.isNull() || theirs.isNull() ? mine.isNull() != theirs.isNull()
            : (mine.typeId() == QMetaType::Double || theirs.typeId() == QMetaType::Double)
                ? mine.toDouble() != theirs.toDouble()
                : mine.toString() != theirs.toString())
            return false;
    }
    return true;
}

QFuture<void> SyncService::_pullTable(const TableSpec &spec)
{
    // The spec is copied into the callback, which is called page after page once this method has
    // returned.
    return pullRows(spec.table, [this, spec](const QJsonObject &row) { return applyMirroredRow(spec, row); });
}

void SyncService::_cascadeLocalDelete(const QString &table, qint64 id, qint64 stamp, std::optional<qint64> previousStamp)
{
    // The children carry the parent's deletion stamp, on every device, so that an undo
    // or a newer live version of the parent anywhere brings them back with it. Each
    // change is still later than the version it replaces.
    const QString deletedHere = previousStamp ? QStringLiteral("(deleted_at IS NULL OR deleted_at = ?)")
                                              : QStringLiteral("deleted_at IS NULL");
    for (const ChildEntry &entry : childMap()) {
        if (table != QLatin1String(entry.parent))
            continue;
        const QString child = QString::fromLatin1(entry.child);
        const QString column = QString::fromLatin1(entry.column);
        if (entry.action == ChildAction::unlink) {
            // Emptying the link is a change of the child and has to reach the other devices. With
            // a delete at 200, a child last changed at 100 is stamped 200, and one changed at 250
            // is stamped 251.
            db().rawUpdate(QStringLiteral("UPDATE %1 SET %2 = NULL, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                          "WHERE %2 = ?")
                               .arg(q(child), q(column)),
                           {stamp, id});
            lowerPushWatermark(child, stamp);
            continue;
        }
        // Matches the placeholders of `deletedHere`: a second argument is needed only when an
        // earlier delete stamp exists. Children deleted on their own, under another stamp, are not
        // touched.
        QVariantList args{id};
        if (previousStamp)
            args.append(*previousStamp);
        std::vector<qint64> ids;
        // Collected before the update, since afterwards these rows no longer match the condition.
        if (hasChildren(child)) {
            for (const SqlRow &row : db().rawQuery(
                     QStringLiteral("SELECT id FROM %1 WHERE %2 = ? AND %3").arg(q(child), q(column), deletedHere), args))
                ids.push_back(row.value(QStringLiteral("id")).toLongLong());
        }
        // The new stamp is given twice, for the delete time and for the change time, followed by
        // the arguments of the condition.
        db().rawUpdate(QStringLiteral("UPDATE %1 SET deleted_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                      "WHERE %2 = ? AND %3")
                           .arg(q(child), q(column), deletedHere),
                       QVariantList{stamp, stamp} + args);
        lowerPushWatermark(child, stamp);
        // Goes down one level, for example from a round to its round archers and on to their
        // scores. The child map has no cycle, so this ends.
        for (qint64 childId : ids)
            _cascadeLocalDelete(child, childId, stamp, previousStamp);
    }
}

void SyncService::_reviveLocalChildren(const QString &table, qint64 id, qint64 deletedAt, qint64 stamp)
{
    // The parent came back (an undo elsewhere, or a newer live version): so do the
    // children its delete took, stamped no earlier than the parent's new version.
    for (const ChildEntry &entry : childMap()) {
        // Children that merely lost their link do not get it back, because nothing here records
        // which parent they had.
        if (table != QLatin1String(entry.parent) || entry.action != ChildAction::cascade)
            continue;
        const QString child = QString::fromLatin1(entry.child);
        const QString column = QString::fromLatin1(entry.column);
        std::vector<qint64> ids;
        if (hasChildren(child)) {
            // Only rows with exactly the parent's delete stamp went with it. A child deleted
            // separately has another stamp and stays deleted.
            for (const SqlRow &row : db().rawQuery(
                     QStringLiteral("SELECT id FROM %1 WHERE %2 = ? AND deleted_at = ?").arg(q(child), q(column)),
                     {id, deletedAt}))
                ids.push_back(row.value(QStringLiteral("id")).toLongLong());
        }
        // Stamped later than the deleted version, so the return wins on other devices as well.
        db().rawUpdate(QStringLiteral("UPDATE %1 SET deleted_at = NULL, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                      "WHERE %2 = ? AND deleted_at = ?")
                           .arg(q(child), q(column)),
                       {stamp, id, deletedAt});
        lowerPushWatermark(child, stamp);
        for (qint64 childId : ids)
            _reviveLocalChildren(child, childId, deletedAt, stamp);
    }
}

void SyncService::lowerPushWatermark(const QString &table, qint64 stamp)
{
    // Rows changed here may be stamped at or below what was sent already: the push
    // goes back far enough to send them (the backend ignores what it holds already).
    const auto [pushed, pulled] = _watermarks(table);
    // With a watermark of 500 and a stamp of 300 it falls to 299, so the child rows at 300 are
    // above it again. A watermark already below the stamp needs no change.
    if (pushed < stamp)
        return;
    // Written without a transaction of its own, as this is reached from within the one that
    // `pullRows` holds.
    db().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO sync_state (table_name, last_pushed_at, last_pulled_at) "
                                  "VALUES (?, ?, ?)"),
                   {table, stamp - 1, pulled});
}

void SyncService::noteSynced(const QString &table, qint64 rowId, qint64 stamp)
{
    // Gathers only while `_syncBeforeSignOut` is waiting. A later note for the same row replaces
    // the earlier one, so the last stamp seen by the backend counts.
    if (_notingSynced)
        _syncedRows[table].insert(rowId, stamp);
}

void SyncService::raiseWatermarksOverSynced()
{
    // Every stamp of a change made later is above the raised watermarks (LocalStamps),
    // so what is left above them is exactly what the backend does not hold.
    for (auto it = _syncedRows.cbegin(); it != _syncedRows.cend(); ++it) {
        const QHash<qint64, qint64> &synced = it.value();
        const qint64 pushed = _watermarks(it.key()).first;
        qint64 raised = pushed;
        // Read from the oldest change upwards, because the watermark may rise only to the first
        // row the backend does not hold in its present form.
        for (const SqlRow &row : db().rawQuery(QStringLiteral("SELECT rowid AS sync_rowid, updated_at FROM %1 "
                                                              "WHERE updated_at > ? ORDER BY updated_at, rowid")
                                                   .arg(q(it.key())),
                                               {pushed})) {
            const qint64 at = row.value(kUpdatedAt).toLongLong();
            if (synced.value(row.value(QStringLiteral("sync_rowid")).toLongLong(), -1) != at) {
                // With synced rows at 120 and 130 and a changed one at 140 the watermark becomes
                // 130. If the changed row shares stamp 130 with a synced one, it becomes 129 and
                // the changed row stays above it.
                raised = std::min(raised, at - 1);
                break;
            }
            raised = at;
        }
        // Written only when something was gained, so tables without synced rows above their
        // watermark cause no write.
        if (raised > pushed)
            _setWatermark(it.key(), raised, std::nullopt);
    }
}

void SyncService::_applyDeferredLinks()
{
    // The shared list is emptied before the write, so a failure does not carry these links over
    // into the next run.
    std::vector<DeferredLink> links = std::move(_deferredLinks);
    _deferredLinks.clear();
    if (links.empty())
        return;
    ownWrite([&] {
        for (const DeferredLink &link : links) {
            const std::optional<qint64> parent = _localIdOf(link.parentTable, link.parentUuid);
            // The parent did not arrive in this run either, and the link stays empty.
            if (!parent)
                continue;
            SqlConnection::checkIdentifier(link.column);
            // The row's time is left alone: the link completes a pulled version and is no local
            // change to send.
            db().rawUpdate(QStringLiteral("UPDATE %1 SET %2 = ? WHERE uuid = ?").arg(q(link.table), q(link.column)),
                           {*parent, link.uuid});
        }
    });
}

// ---------------------------------------------------------------- keyed tables

QFuture<void> SyncService::_syncRoundChildren(const QString &table, const QStringList &keys)
{
    // Held by a shared pointer because the pull reads it after this method has returned.
    auto keyed = std::make_shared<Keyed>(Keyed{table, keys, true});
    // No rule for rows that are never sent is given, so a score whose round archer has no uuid
    // holds the watermark back and is tried again.
    auto push = pushRows(table, (QStringList{kRoundArcherUuid} + keys).join(QLatin1Char(',')),
                         [this](const QVariantMap &row, const QString &uid) { return remoteRoundChild(row, uid); });
    return pullAfter(push, keyed);
}

std::optional<QJsonObject> SyncService::remoteRoundChild(const QVariantMap &row, const QString &uid)
{
    const std::optional<QString> archer =
        _uuidOf(QStringLiteral("round_archers"), row.value(QStringLiteral("round_archer_id")));
    // A missing round archer and one without a uuid look the same here, and without that uuid the
    // row could not be matched on the backend.
    if (!archer)
        return std::nullopt;
    QJsonObject remote = keyedRemoteRow(row, uid);
    // The copied local id is replaced by the uuid, which is also part of the conflict target.
    remote.remove(QStringLiteral("round_archer_id"));
    remote.insert(kRoundArcherUuid, *archer);
    return remote;
}

QFuture<void> SyncService::_syncEventMarks()
{
    // The last value is false, so `applyKeyedRow` finds these rows by their key alone and looks up
    // no round archer.
    auto keyed = std::make_shared<Keyed>(Keyed{QStringLiteral("event_marks"), {QStringLiteral("key")}, false});
    // One user's mark never meets another's: the conflict target names the user.
    auto push = pushRows(keyed->table, conflictTarget(keyed->table),
                         [](const QVariantMap &row, const QString &uid) -> std::optional<QJsonObject> {
                             return keyedRemoteRow(row, uid);
                         });
    return pullAfter(push, keyed);
}

QFuture<void> SyncService::pullAfter(QFuture<void> push, std::shared_ptr<Keyed> keyed)
{
    // Push and pull share one future, so a failure in either makes the caller's retry repeat both.
    // The pull does not start after a failed push.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    whenDone(push, this, [this, keyed, promise](std::exception_ptr error) {
        if (error) {
            promise->setException(error);
            promise->finish();
            return;
        }
        auto pull =
            pullRows(keyed->table, [this, keyed](const QJsonObject &row) { return applyKeyedRow(*keyed, row); });
        whenDone(pull, this, [promise](std::exception_ptr error) {
            if (error)
                promise->setException(error);
            promise->finish();
        });
    });
    return promise->future();
}

std::optional<std::pair<bool, qint64>> SyncService::applyKeyedRow(const Keyed &keyed, const QJsonObject &remote)
{
    // Follows the same rule as `applyMirroredRow`, by which the later stamp wins, but finds its
    // row by key columns in place of a uuid. These tables have no children here, so a delete needs
    // no further steps.
    const std::optional<qint64> t = fromRemoteTime(remote.value(kUpdatedAt));
    if (!t)
        return std::pair<bool, qint64>{false, 0};
    QStringList where;
    QVariantList whereArgs;
    QStringList names;
    QVariantList values;
    if (keyed.underRoundArcher) {
        const std::optional<qint64> archer =
            _localIdOf(QStringLiteral("round_archers"), remote.value(kRoundArcherUuid).toString());
        // The round archer is not stored here yet. Giving none keeps the pull watermark below this
        // row, so it comes again.
        if (!archer)
            return std::nullopt;
        where.append(QStringLiteral("round_archer_id = ?"));
        whereArgs.append(*archer);
        names.append(QStringLiteral("round_archer_id"));
        values.append(*archer);
    }
    for (const QString &key : keyed.keys) {
        where.append(q(key) + QStringLiteral(" = ?"));
        // Converted the way stored values are, so that a whole number is compared as an integer.
        // The arguments follow the order of the conditions.
        whereArgs.append(toLocal(remote.value(key)));
    }
    const SqlRows local = db().rawQuery(QStringLiteral("SELECT rowid AS sync_rowid, updated_at FROM %1 WHERE %2")
                                            .arg(q(keyed.table), where.join(QStringLiteral(" AND "))),
                                        whereArgs);
    // Stays invalid without a local row, and such a row is then written without further
    // comparison.
    const QVariant localAt = local.empty() ? QVariant() : local.front().value(kUpdatedAt);
    if (localAt.isValid() && !localAt.isNull()) {
        // The local change is the later one; it stays, and a push will send it.
        if (localAt.toLongLong() > *t)
            return std::pair<bool, qint64>{false, *t};
        if (localAt.toLongLong() == *t
            && sameAsLocal(keyed.table, remote, where.join(QStringLiteral(" AND ")), whereArgs)) {
            noteSynced(keyed.table, local.front().value(QStringLiteral("sync_rowid")).toLongLong(), *t);
            return std::pair<bool, qint64>{false, *t};
        }
    }

    // Only columns of the local table are written, values bound.
    const QSet<QString> &columns = _localColumns(keyed.table);
    const std::optional<qint64> deletedAt = fromRemoteTime(remote.value(kDeletedAt));
    for (auto it = remote.begin(); it != remote.end(); ++it) {
        const QString &name = it.key();
        // The round archer was already added above under its local name, so it is skipped here; a
        // column named twice would make the statement fail.
        if (name == kRoundArcherUuid || name == kUserId || name == QLatin1String("round_archer_id") ||
            !columns.contains(name))
            continue;
        names.append(name);
        if (name == kUpdatedAt)
            values.append(*t);
        else if (name == kDeletedAt)
            values.append(deletedAt ? QVariant(*deletedAt) : QVariant());
        else
            values.append(toLocal(it.value()));
    }
    // REPLACE puts a new row in place of the old one, so the delete time is named even when the
    // backend's row has none.
    if (!names.contains(kDeletedAt)) {
        names.append(kDeletedAt);
        values.append(QVariant());
    }
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(q(name));
    db().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                       .arg(q(keyed.table), quoted.join(QLatin1Char(',')),
                            QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                   values);
    // Replacing can give the row a new rowid, so the one just written is noted and not the one
    // found earlier.
    noteSynced(keyed.table, db().lastInsertRowId(), *t);
    return std::pair<bool, qint64>{true, *t};
}

// ---------------------------------------------------------------- account claim

QFuture<void> SyncService::_claimLocalData()
{
    // Settles whose data this is before anything is synced. The recorded owner carries on; for
    // another account the data is backed up and wiped; without an owner the backend is asked
    // whether the archers look like another account's.
    const std::optional<BackendUser> user = currentUserId() ? _auth.user() : std::nullopt;
    if (!user)
        return finishedVoid();
    const std::optional<QString> owner = _database.getSetting(QLatin1String(ownerSetting));
    if (owner && *owner == user->id) {
        // The address may have changed and a sign-out mark may still stand, so both are brought up
        // to date here.
        storeOwner(*user);
        return finishedVoid();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The last step of each path that changes the owner. If the backup or the wipe fails, no new
    // owner is stored, the run ends, and the next run faces the same decision.
    auto claim = [this, promise, user = *user](bool wipe, bool keepUnsent) {
        try {
            if (wipe) {
                const QString backup = _backupAndWipeLocalData(keepUnsent);
                _keptNotice.reset();
                // Speaks of the backup only if rows made signed out existed and were not taken
                // over. `_unsentAtClaim` was counted before the wipe.
                if (_unsentAtClaim > 0 && !keepUnsent)
                    _keptNotice = QStringLiteral("Changes made while signed out were not added to this account. "
                                                 "They are kept in the backup %1.")
                                      .arg(QDir::toNativeSeparators(backup));
            }
            storeOwner(user);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    // Rows made while signed out join this account only when the user says so; the
    // previous owner's rows are kept for it, never offered.
    auto adopt = [this, owner, claim, email = user->email](bool wipe) {
        // Has to be counted now, because the wipe removes both the rows and the watermarks the
        // count rests on.
        _unsentAtClaim = wipe ? _signedOutRowCount() : 0;
        // No question is asked without a wipe, without such rows, or when nobody has supplied a
        // way to ask. The rows are then not taken over, and after a wipe they remain in the
        // backup.
        if (!wipe || _unsentAtClaim == 0 || !_askToKeepUnsent)
            return claim(wipe, false);
        SignedOutChanges changes;
        changes.rows = _unsentAtClaim;
        if (owner)
            changes.previousAccount = _database.getSetting(QLatin1String(ownerEmailSetting)).value_or(QString());
        changes.nextAccount = email;
        whenResult<bool>(_askToKeepUnsent(changes), this, [claim](std::exception_ptr error, bool keep) {
            // A question that failed counts as a no, so rows do not join an account without
            // consent.
            claim(true, !error && keep);
        });
    };
    if (owner) {
        adopt(true);
    } else {
        // No owner is recorded, so the backend decides. If the data looks foreign it is wiped as
        // for a switch; otherwise it stays and becomes this account's.
        whenResult<bool>(_localLooksForeign(), this, [promise, adopt](std::exception_ptr error, bool foreign) {
            if (error) {
                promise->setException(error);
                promise->finish();
                return;
            }
            // False goes on without a wipe, and the local rows are pushed as this user's in the
            // tables that follow.
            adopt(foreign);
        });
    }
    return promise->future();
}

void SyncService::storeOwner(const BackendUser &user)
{
    // The address names the owner when the next account is asked about rows made signed out.
    const bool stored = _database.getSetting(QLatin1String(ownerSetting)) == user.id
                        && _database.getSetting(QLatin1String(ownerEmailSetting)) == user.email
                        && !_database.getSetting(QLatin1String(SignOutMark::setting));
    // Comes up in every run of the same owner, so the usual case ends without a write.
    if (stored)
        return;
    // Owner and address change together with the removal of the mark, so a mark of the previous
    // owner cannot outlive its account.
    ownWrite([&] {
        _database.setSetting(QLatin1String(ownerSetting), user.id);
        _database.setSetting(QLatin1String(ownerEmailSetting), user.email);
        SignOutMark::clear(_database);
    });
}

QFuture<bool> SyncService::_localLooksForeign()
{
    const std::optional<QString> uid = currentUserId();
    // Archers at or below the push watermark have been on the backend before. If this account
    // lacks one of them, the data was synced with another account.
    const qint64 pushed = _watermarks(QStringLiteral("archers")).first;
    QSet<QString> uploaded;
    if (pushed > 0) {
        for (const SqlRow &row : db().rawQuery(
                 QStringLiteral("SELECT uuid FROM archers WHERE uuid IS NOT NULL AND uuid != '' AND updated_at <= ?"),
                 {pushed}))
            uploaded.insert(row.value(kUuid).toString());
    }
    // Nothing was uploaded yet, so nothing speaks for another account, and no request is made.
    if (!uid || uploaded.isEmpty()) {
        QPromise<bool> promise;
        promise.start();
        promise.addResult(false);
        promise.finish();
        return promise.future();
    }
    struct State {
        // The uploaded uuids not yet seen in the account. It shrinks page by page, and what
        // remains at the end is foreign.
        QSet<QString> missing;
        QString uid;
        int offset = 0;
        QPromise<bool> promise;
    };
    auto state = std::make_shared<State>();
    state->missing = uploaded;
    state->uid = *uid;
    state->promise.start();
    auto fetch = std::make_shared<std::function<void()>>();
    *fetch = [this, state, weak = std::weak_ptr<std::function<void()>>(fetch)] {
        const std::shared_ptr<std::function<void()>> fetch = weak.lock();
        // Deleted archers are not filtered out, so one that was deleted elsewhere still counts as
        // belonging to the account. The fixed order keeps the offsets meaningful between pages.
        auto page = client()
                        .from(QStringLiteral("archers"))
                        .select(kUuid)
                        .eq(kUserId, state->uid)
                        .order(kUuid, false, true)
                        .range(state->offset, pullPage)
                        .get();
        whenResult<QJsonArray>(page, this, [state, fetch](std::exception_ptr error, const QJsonArray &rows) {
            if (error) {
                state->promise.setException(error);
                state->promise.finish();
                return;
            }
            for (const QJsonValue &row : rows)
                state->missing.remove(row.toObject().value(kUuid).toString());
            state->offset += int(rows.size());
            // Ends early once the last uuid has been found; the remaining pages could not change
            // the answer.
            if (rows.size() >= pullPage && !state->missing.isEmpty())
                return (*fetch)();
            // A single missing archer is enough to call the data foreign.
            state->promise.addResult(!state->missing.isEmpty());
            state->promise.finish();
        });
    };
    (*fetch)();
    return state->promise.future();
}

QString SyncService::_backupLocalData(const QString &kind)
{
    // A consistent copy of the open file under a name no other backup has.
    const QString digits =
        _clock.now().toUTC().toString(Qt::ISODateWithMs).remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // The name is made of the database file, the kind and 17 digits of UTC time down to the
    // millisecond. The fixed length lets `pruneBackups` compare these digits as text.
    const QString stem = db().path() + QLatin1Char('.') + kind + QLatin1Char('-') + digits;
    QString target = stem + QStringLiteral(".bak");
    // A second copy of the same millisecond ends in "-2.bak", a third in "-3.bak"; an existing
    // file is not overwritten.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".bak");
    try {
        db().backupTo(target);
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Cloud sync (%1 backup)").arg(kind), error);
        // Passed on, because the wipe must not go ahead without its copy. The sign-out catches it
        // and leaves the backup out of its notice.
        throw;
    }
    // Old copies go only after the new one exists, so a failed backup costs none of them.
    pruneBackups(kind);
    return target;
}

void SyncService::pruneBackups(const QString &kind)
{
    // Each copy holds the whole database: a few cover a switch and a switch back, and the
    // one a notice names stays while the notice stands.
    const QFileInfo file(db().path());
    const QString prefix = file.fileName() + QLatin1Char('.') + kind + QLatin1Char('-');
    // Accepts just the names `_backupLocalData` makes: digits, perhaps a number, and the ending.
    // Other files that share the prefix are left alone.
    static const QRegularExpression name(QStringLiteral("^(\\d+)(?:-(\\d+))?\\.bak$"));
    struct Copy {
        QString path;
        QString digits;
        int n = 1;
    };
    std::vector<Copy> copies;
    QDir folder = file.dir();
    for (const QString &entry : folder.entryList({prefix + QStringLiteral("*.bak")}, QDir::Files)) {
        const QRegularExpressionMatch match = name.match(entry.mid(prefix.size()));
        if (match.hasMatch())
            copies.push_back({folder.filePath(entry), match.captured(1),
                              match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()});
    }
    // Newest first: by time (digits of one length), then by the number a same-time copy got.
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
        // Among copies of one time the higher number is the newer: 3 comes before 2, and 2 before
        // the first copy, which has no number and counts as 1.
        return a.digits != b.digits ? a.digits > b.digits : a.n > b.n;
    });
    const QString named = _signOutNotice.value_or(QString()) + _keptNotice.value_or(QString());
    // The newest `keptBackups` copies are skipped by starting behind them.
    for (std::size_t i = keptBackups; i < copies.size(); ++i) {
        // Compared with native separators because the notices write the path that way; in another
        // form the named copy would not be recognised.
        if (named.contains(QDir::toNativeSeparators(copies[i].path)))
            continue;
        if (!QFile::remove(copies[i].path))
            ErrorLog::record(QStringLiteral("Cloud sync (%1 backup)").arg(kind),
                             QStringLiteral("could not remove an old backup"));
    }
}

int SyncService::_unsentRowCount(const UnclaimedRows *only)
{
    // Counts rows above the push watermark, deleted ones included, since a delete has to be sent
    // as well. With `only` it counts just those of them that belong to no account.
    int count = 0;
    for (const QString &table : wipedTables()) {
        QString where = QStringLiteral("updated_at > ?");
        QVariantList args{_watermarks(table).first};
        if (only) {
            // The added condition is put in brackets, so an OR inside it cannot undo the test of
            // the watermark.
            const auto [made, madeArgs] = only->where(table);
            where += QStringLiteral(" AND (%1)").arg(made);
            args += madeArgs;
        }
        count += db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(q(table), where), args).toInt();
    }
    return count;
}

int SyncService::_signedOutRowCount()
{
    // Reads the mark of the stored owner, so it must run before `storeOwner` replaces the owner
    // and clears the mark.
    const UnclaimedRows unclaimed = UnclaimedRows::find(
        db(), SignOutMark::read(_database, _database.getSetting(QLatin1String(ownerSetting))));
    return _unsentRowCount(&unclaimed);
}

QString SyncService::_backupAndWipeLocalData(bool keepUnsent)
{
    // Without a copy nothing is deleted.
    const QString backup = _backupLocalData(QStringLiteral("account-switch"));
    const std::optional<QString> owner = _database.getSetting(QLatin1String(ownerSetting));
    // Determined while parents and children are still in place; the same selection then serves
    // both what is kept for the owner and what is deleted.
    const UnclaimedRows unclaimed = UnclaimedRows::find(db(), SignOutMark::read(_database, owner));
    db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Holds an exception back until the checks are on again; leaving directly would keep them off
    // for the rest of the connection.
    std::exception_ptr failure;
    try {
        ownWrite([&] {
            // The odometer keeps its rows; they follow their bows by uuid when those return.
            BowLinks::remember(db());
            // What the owner had not sent yet goes to the owner, at its next sign-in.
            if (owner)
                keepOwnersChanges(*owner, unclaimed);
            for (const QString &table : wipedTables()) {
                if (keepUnsent) {
                    // Spared are only rows that are both unsent and in no account. Rows of the
                    // former owner go even if unsent, having been put aside just above.
                    const auto [takeable, args] = unclaimed.where(table);
                    db().rawUpdate(QStringLiteral("DELETE FROM %1 WHERE NOT (updated_at > ? AND (%2))")
                                       .arg(q(table), takeable),
                                   QVariantList{_watermarks(table).first} + args);
                } else { // with a condition: SQLite empties a table without one unseen by the stores
                    db().rawUpdate(QStringLiteral("DELETE FROM %1 WHERE true").arg(q(table)));
                }
            }
            // A row the next account takes keeps no link to a row that went: an optional
            // link to the owner's data (a round's course, an archer's active bow) is let go.
            if (keepUnsent) {
                // Required links are passed over because they cannot be emptied.
                for (const TableSpec &spec : tableSpecs())
                    for (const auto &[column, parent] : spec.foreignKeys)
                        if (!requiredColumns(spec.table).contains(column))
                            db().rawUpdate(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 IS NOT NULL AND %2 NOT IN "
                                                          "(SELECT id FROM %3)")
                                               .arg(q(spec.table), q(column), q(parent)));
            }
            // Back to zero on both sides: the new account's rows are fetched from the start, and
            // spared rows lie above the push watermark again.
            db().rawUpdate(QStringLiteral("DELETE FROM sync_state"));
            // The stored id may name a row that has just been deleted, and ids do not carry over
            // to the next account.
            db().rawUpdate(QStringLiteral("DELETE FROM settings WHERE key = ?"), {QStringLiteral("active_archer_id")});
        });
    } catch (...) {
        failure = std::current_exception();
    }
    db().execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (failure)
        std::rethrow_exception(failure);
    return backup;
}

void SyncService::keepOwnersChanges(const QString &owner, const UnclaimedRows &unclaimed)
{
    // Puts the owner's unsent rows aside in the form the backend takes, with uuids for links,
    // because the local ids vanish in the wipe. It must run inside that transaction and before the
    // deletes, while parents can still be looked up.
    for (const QString &table : keptOrder()) {
        const auto [takeable, args] = unclaimed.where(table);
        QJsonArray rows;
        for (const SqlRow &row : db().rawQuery(
                 QStringLiteral("SELECT * FROM %1 WHERE updated_at > ? AND NOT (%2)").arg(q(table), takeable),
                 QVariantList{_watermarks(table).first} + args)) {
            std::optional<QJsonObject> remote = remoteRow(table, row, owner);
            // A row that could not be sent from here could not be sent later either; it remains in
            // the backup only.
            if (!remote)
                continue;
            // A link to a row that is in no account does not go with it; a required one
            // never names such a row (its parent would have gone with the owner's row).
            if (const TableSpec *spec = specOf(table))
                for (const auto &[column, parent] : spec->foreignKeys)
                    if (unclaimed.contains(parent, row.value(column)) && !requiredColumns(table).contains(column))
                        remote->insert(remoteFkColumn(column), QJsonValue(QJsonValue::Null));
            rows.append(*remote);
        }
        // The conflict target is split into its column names, so "round_archer_uuid,target_index"
        // becomes two.
        KeptChanges::add(_database, owner, table, rows, conflictTarget(table).split(QLatin1Char(',')));
    }
}

std::optional<QJsonObject> SyncService::remoteRow(const QString &table, const QVariantMap &row, const QString &uid)
{
    // Chooses the same builders the pushes use, so kept rows look like rows sent directly. The
    // user id passed in is the former owner's, not that of the session.
    if (table == QLatin1String("round_scores") || table == QLatin1String("round_arrows"))
        return remoteRoundChild(row, uid);
    if (table == QLatin1String("event_marks"))
        return keyedRemoteRow(row, uid);
    const TableSpec *spec = specOf(table);
    // A table without a spec, or a row whose required parent is missing, gives nothing to keep.
    if (!spec || linksNowhere(*spec, row))
        return std::nullopt;
    return remoteMirroredRow(*spec, row, uid);
}

QFuture<void> SyncService::_sendKeptChanges()
{
    // Only to the account they belong to, and only while the run's session lasts.
    const SessionTicket session = workSession();
    const std::optional<QString> uid = session.userId();
    if (!uid || uid->isEmpty())
        return finishedVoid();
    const QJsonObject kept = KeptChanges::read(_database, *uid);
    if (kept.isEmpty())
        return finishedVoid();
    struct State {
        SessionTicket session;
        QString uid;
        QStringList tables;
        QJsonObject kept;
        QPromise<void> promise;
    };
    auto state = std::make_shared<State>();
    state->session = session;
    state->uid = *uid;
    state->kept = kept;
    // The tables are taken in the order of `keptOrder`, not in that of the JSON object, so that
    // parents are sent first.
    for (const QString &table : keptOrder())
        if (kept.contains(table))
            state->tables.append(table);
    state->promise.start();
    auto next = std::make_shared<std::function<void()>>();
    *next = [this, state, weak = std::weak_ptr<std::function<void()>>(next)] {
        const std::shared_ptr<std::function<void()>> next = weak.lock();
        // Stopping is no error: tables not sent yet remain stored and are tried at the owner's
        // next run.
        if (state->tables.isEmpty() || !state->session.holds() || _abortRequested) {
            state->promise.finish();
            return;
        }
        // Taken off the list before sending, so a failing table is tried once per run, retries
        // aside, and does not block the ones behind it.
        const QString table = state->tables.takeFirst();
        // Kept by an older version with a required link let go: no device could store it.
        QJsonArray rows;
        const TableSpec *spec = specOf(table);
        for (const QJsonValue &row : state->kept.value(table).toArray())
            if (!spec || !emptyRequiredLink(*spec, row.toObject()))
                rows.append(row);
        // A retry sends the table from its first chunk again, and chunks that already arrived are
        // upserted a second time.
        auto send = retryTransient<void>([this, state, table, rows] { return upsertInChunks(table, rows, state->session); },
                                         2, &_scheduler, state->session);
        whenDone(send, this, [this, state, next, table](std::exception_ptr error) {
            if (!error) {
                // Removed only after the backend took the rows. If the removal fails they stay
                // stored and go up again next time, and the failure is reported like one of
                // sending.
                try {
                    ownWrite([&] { KeptChanges::remove(_database, state->uid, table); });
                } catch (...) {
                    error = std::current_exception();
                }
            }
            // Within a run the failure also marks the run, so the status mentions it; without one
            // there is nothing but the log.
            if (error && _run)
                tableFailed(table, error);
            else if (error)
                ErrorLog::record(QStringLiteral("Cloud sync (%1)").arg(table), errorText(error));
            (*next)();
        });
    };
    (*next)();
    return state->promise.future();
}

QFuture<void> SyncService::upsertInChunks(const QString &table, const QJsonArray &rows, const SessionTicket &session)
{
    // Sends the rows in slices, each after the answer to the one before. An error ends the chain,
    // and the caller then keeps the whole table.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto step = std::make_shared<std::function<void(qsizetype)>>();
    *step = [this, table, rows, session, promise,
             weak = std::weak_ptr<std::function<void(qsizetype)>>(step)](qsizetype from) {
        const std::shared_ptr<std::function<void(qsizetype)>> step = weak.lock();
        // Also covers an empty list, which ends at once without a request.
        if (from >= rows.size()) {
            promise->finish();
            return;
        }
        // Each chunk goes only while the session the rows belong to lasts.
        if (!session.holds()) {
            promise->setException(std::make_exception_ptr(SessionEndedError()));
            promise->finish();
            return;
        }
        QJsonArray chunk;
        // With 2 * pushChunk + 1 rows the slices start at 0, pushChunk and 2 * pushChunk, and the
        // last one holds a single row.
        for (qsizetype i = from; i < std::min(rows.size(), from + qsizetype(pushChunk)); ++i)
            chunk.append(rows.at(i));
        const qsizetype next = from + chunk.size();
        whenResult<QJsonArray>(client().from(table).upsert(chunk, conflictTarget(table), false), this,
                               [promise, step, next](std::exception_ptr error, const QJsonArray &) {
                                   if (error) {
                                       promise->setException(error);
                                       promise->finish();
                                       return;
                                   }
                                   (*step)(next);
                               });
    };
    (*step)(0);
    return promise->future();
}

// ---------------------------------------------------------------- sign-out

void SyncService::_setSignOutNotice(std::optional<QString> notice)
{
    // Set in memory first, so the notice shows in this session even if storing it fails. No notice
    // is stored as an empty text, which the constructor reads as none.
    _signOutNotice = std::move(notice);
    try {
        ownWrite([this] { _database.setSetting(QLatin1String(signOutNoticeSetting), _signOutNotice.value_or(QString())); });
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Cloud sync"), error);
    }
}

void SyncService::_noteUnsentAtSignOut(const QString &email)
{
    // -1: not known, and then the changes are said to be kept all the same.
    int unsent = -1;
    // A failed count leaves -1, which differs from 0 and so still leads to a notice, worded as
    // "Some changes".
    try {
        unsent = _unsentRowCount();
    } catch (const std::exception &) {
    }
    // Everything went up (a pull was what failed, or came late): nothing to keep, nothing to say.
    if (unsent == 0)
        return;
    // 1 gives "1 change", 5 gives "5 changes" and -1 gives "Some changes". The last takes the
    // plural in the sentences below.
    const QString what = unsent == 1 ? QStringLiteral("1 change")
                         : unsent > 1 ? QStringLiteral("%1 changes").arg(unsent)
                                      : QStringLiteral("Some changes");
    const bool one = unsent == 1;
    // The changes stay in this file, and in a copy the user is told about.
    QString kept = one ? QStringLiteral("It stays on this computer") : QStringLiteral("They stay on this computer");
    // If the copy fails, the sentence simply leaves out the backup; the changes are still in the
    // database file itself.
    try {
        const QString backup = _backupLocalData(QStringLiteral("sign-out"));
        kept += QStringLiteral(", with a copy in the backup %1,").arg(QDir::toNativeSeparators(backup));
    } catch (const std::exception &) {
    }
    const QString account = email.isEmpty() ? QStringLiteral("to that account") : QStringLiteral("as ") + email;
    // For one change and a stored copy it reads: "1 change made on this computer could not be sent
    // before signing out. It stays on this computer, with a copy in the backup …, and is sent the
    // next time you sign in as …."
    _setSignOutNotice(what + QStringLiteral(" made on this computer could not be sent before signing out. ") + kept
                      + (one ? QStringLiteral(" and is sent") : QStringLiteral(" and are sent"))
                      + QStringLiteral(" the next time you sign in ") + account + QLatin1Char('.'));
    emit changed();
}

QFuture<void> SyncService::_syncBeforeSignOut()
{
    if (!currentUserId())
        return finishedVoid();
    // A waiting timer, a run in progress or a row above its watermark each mean work to finish.
    // With none of them the sign-out goes ahead without delay.
    const bool pending = _debounce.has_value() || _running || _unsentRowCount() > 0;
    if (!pending)
        return finishedVoid();
    if (_debounce) {
        // The run this timer would start is started below right away.
        _scheduler.cancel(*_debounce);
        _debounce.reset();
    }
    // Shared by the timer and the run, whichever comes first. `done` turns the second one into a
    // no-op, so the promise is finished once.
    struct Wait {
        QPromise<void> promise;
        std::optional<quint64> timer;
        bool done = false;
    };
    auto wait = std::make_shared<Wait>();
    wait->promise.start();
    // Emptied before noting begins, so notes from an earlier attempt cannot pass for rows synced
    // in this one.
    _syncedRows.clear();
    _notingSynced = true;
    // Read now, because the notice needs the address of the account being left.
    const std::optional<BackendUser> user = _auth.user();
    const QString email = user ? user->email : QString();
    auto finish = [this, wait, email](bool timedOut) {
        if (wait->done)
            return;
        wait->done = true;
        _notingSynced = false;
        // A timer that has fired needs no cancelling; one still waiting would otherwise go on
        // until its time is up.
        if (!timedOut && wait->timer)
            _scheduler.cancel(*wait->timer);
        // A message after the run means that something failed or could not be stored. Whether
        // changes are really left is for `_noteUnsentAtSignOut` to count.
        if (timedOut || _lastMessage) {
            _noteUnsentAtSignOut(email);
        } else {
            // The run went through: rows it sent in its last millisecond, or took from a
            // faster clock elsewhere, are no changes for the next account to adopt. A
            // row changed after its table went up is one, and stays above the watermark.
            try {
                ownWrite([this] { raiseWatermarksOverSynced(); });
            } catch (const std::exception &error) {
                ErrorLog::record(QStringLiteral("Cloud sync (sign-out)"), error);
            }
        }
        _syncedRows.clear();
        // Finished on timeout and failure as well, without an error, so an unreachable backend
        // delays a sign-out but does not prevent it.
        wait->promise.finish();
    };
    wait->timer = _scheduler.schedule(signOutWaitMs, [finish] { finish(true); });
    // A fresh run and not the one in progress, which may already have passed a table that has
    // changed since. Its result is read from `_lastMessage`, as the future reports no failure.
    whenDone(syncFresh(), this, [finish](std::exception_ptr) { finish(false); });
    return wait->promise.future();
}

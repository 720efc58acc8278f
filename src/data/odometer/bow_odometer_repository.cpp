/*
 * Turns finished rounds and practice sessions into arrow log rows for the active bow, and compares
 * each bow's total with its service items. Change signals from the three source repositories lead
 * through a zero timer into sync(), which loops over counting passes until no further change was
 * flagged. Totals are summed from the in-memory log, so writers reload after their transaction and
 * before they look for due items. A source key on each counted row keeps later passes from
 * counting the same round or session again.
 */
#include "data/odometer/bow_odometer_repository.h"

#include "data/archer_repository.h"
#include "data/models/model_support.h"
#include "data/practice/practice_session_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "data/store_error.h"
#include "support/error_log.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {
const QString logTable = QStringLiteral("bow_arrow_log");
const QString itemsTable = QStringLiteral("bow_service_items");
} // namespace

BowOdometerRepository::BowOdometerRepository(AppDatabase &db, ArcherRepository &archers,
                                             PracticeSessionRepository &practice, ReminderRepository &reminders,
                                             ShootRepository &rounds, const Clock &clock, QObject *parent)
    : Repository(db, clock, parent), _archers(archers), _practice(practice), _reminders(reminders), _rounds(rounds)
{
    // The connections are kept so that the destructor can cut them itself.
    _listeners << connect(&archers, &Repository::changed, this, &BowOdometerRepository::_scheduleSync)
               << connect(&rounds, &Repository::changed, this, &BowOdometerRepository::_scheduleSync)
               << connect(&practice, &Repository::changed, this, &BowOdometerRepository::_scheduleSync);
}

BowOdometerRepository::~BowOdometerRepository()
{
    // QObject's own destructor would cut these connections only after this class's members are
    // gone, so they are dropped while the object is still whole.
    for (const auto &listener : std::as_const(_listeners))
        disconnect(listener);
}

const QList<QPair<QString, int>> &BowOdometerRepository::defaultItems()
{
    static const QList<QPair<QString, int>> items{
        {QStringLiteral("Wax the string and cables"), 500},
        {QStringLiteral("Check serving, nocking point and peep"), 1000},
        {QStringLiteral("Inspect limbs, cams and bolts"), 2500},
        {QStringLiteral("Replace the string and cables"), 4000},
    };
    return items;
}

// Fills a local list and swaps it in at the end, so a failed read leaves the previous items in
// place. It does not notify; load() and _checkDue() do that once their other work is done.
void BowOdometerRepository::readItems()
{
    QList<BowServiceItem> items;
    for (const SqlRow &row : _raw().rawQuery(QStringLiteral("SELECT * FROM bow_service_items"))) {
        const RowReader r(row);
        BowServiceItem item;
        item.id = r.integer(QStringLiteral("id"));
        item.bowId = r.integer(QStringLiteral("bow_id"));
        item.name = r.text(QStringLiteral("name"));
        item.intervalArrows = int(r.integer(QStringLiteral("interval_arrows")));
        item.lastDoneArrows = int(r.integer(QStringLiteral("last_done_arrows")));
        item.lastDoneAt = readOptTime(r, QStringLiteral("last_done_at"));
        item.alerted = r.integer(QStringLiteral("alerted")) != 0;
        items.append(item);
    }
    _items = std::move(items);
}

void BowOdometerRepository::load()
{
    QList<BowArrowEntry> log;
    for (const SqlRow &row : _raw().rawQuery(QStringLiteral("SELECT * FROM bow_arrow_log"))) {
        const RowReader r(row);
        log.append(BowArrowEntry{r.integer(QStringLiteral("bow_id")), int(r.integer(QStringLiteral("arrows"))),
                                 readTime(r, QStringLiteral("logged_at")), r.text(QStringLiteral("source")),
                                 r.optText(QStringLiteral("source_key")), r.textOr(QStringLiteral("note"))});
    }
    // Items are read before the log is replaced, so a failure here leaves both old lists standing.
    readItems();
    _log = std::move(log);
    const QVariant started =
        _raw().scalar(QStringLiteral("SELECT value FROM odometer_meta WHERE key = 'started_at'"));
    // The start time is stored as text in milliseconds since the epoch. Without that row
    // _startedAt is empty, which keeps counting switched off.
    _startedAt = started.isNull() || !started.isValid() ? std::nullopt
                                                        : std::optional<QDateTime>(timeFromMs(started.toString().toLongLong()));
    notify();
}

void BowOdometerRepository::ensureStarted()
{
    if (_startedAt)
        return;
    const QDateTime now = clock().now();
    transact([&] {
        // OR IGNORE keeps a start time that is already stored. The member is set only after the
        // transaction, so a failed write leaves the odometer unstarted.
        _raw().rawUpdate(QStringLiteral("INSERT OR IGNORE INTO odometer_meta (key, value) VALUES ('started_at', ?)"),
                         {QString::number(now.toMSecsSinceEpoch())});
    });
    _startedAt = now;
}

// Sorts a change signal into one of three cases: dropped before the start, turned into a rerun
// request during a pass, or queued once. Ten signals in one burst find _queued set after the first
// and add no further timers.
void BowOdometerRepository::_scheduleSync()
{
    if (!_startedAt)
        return;
    if (_running) {
        _rerun = true;
        return;
    }
    if (_queued)
        return;
    _queued = true;
    // The zero timer fires after control returns to the event loop, when the code that emitted the
    // signal has finished. Having this object as context cancels the call if it is destroyed
    // first.
    QTimer::singleShot(0, this, &BowOdometerRepository::_runScheduled);
}

void BowOdometerRepository::_runScheduled()
{
    // Cleared before the pass, so that a change arriving after it can queue a new one.
    _queued = false;
    try {
        sync();
    } catch (const std::exception &error) {
        // The event loop has no caller to take the exception, and Qt does not support exceptions
        // passing through it, so it is logged here.
        ErrorLog::record(QStringLiteral("Bow odometer"), error);
    }
}

void BowOdometerRepository::sync()
{
    if (_running) {
        _rerun = true;
        return;
    }
    _running = true;
    try {
        _loop();
    } catch (...) {
        // Without this reset a single failure would leave _running set, and each later call would
        // only ask for a rerun that no loop picks up.
        _running = false;
        _rerun = false;
        throw;
    }
    _running = false;
}

void BowOdometerRepository::_loop()
{
    do {
        // Cleared before the pass, not after it, or a change flagged during the pass would be
        // lost.
        _rerun = false;
        _syncOnce();
    } while (_rerun);
}

void BowOdometerRepository::_syncOnce()
{
    // Counts passes that return early as well, such as those without an active bow.
    ++_passes;
    if (!_startedAt)
        return;
    const auto archer = _archers.active();
    if (!archer || !archer->id || !archer->activeBowId)
        return;
    // The bow is the one active when the pass runs, and everything found in this pass is logged
    // against it.
    const qint64 bowId = *archer->activeBowId;
    const QDateTime now = clock().now();
    const QDateTime lookBack = now.addSecs(-lookBackHours * 3600);
    // The later of the two limits applies. At 18:00 the look-back gives 06:00: an odometer started
    // at 09:00 that day counts from 09:00, one started the day before from 06:00. An end time
    // equal to the cutoff still counts.
    const QDateTime cutoff = *_startedAt > lookBack ? *_startedAt : lookBack;

    QSet<QString> counted;
    // Keys are gathered over all bows, so a round already logged for one bow is not counted again
    // after the archer switches to another. Manual entries have no key and play no part here.
    for (const BowArrowEntry &entry : std::as_const(_log)) {
        if (entry.sourceKey)
            counted.insert(*entry.sourceKey);
    }
    struct Pending
    {
        int arrows;
        QString source, key, note;
        QDateTime at;
    };
    QList<Pending> pending;
    const auto consider = [&](int arrows, const QString &source, const QString &key, const QDateTime &at,
                              const QString &note) {
        // An entry without arrows is passed over before its key is marked, so a later pass can
        // still take it once it has some.
        if (arrows <= 0 || counted.contains(key))
            return;
        counted.insert(key);
        pending.append({arrows, source, key, note, at});
    };
    for (const ShootRound &round : _rounds.rounds()) {
        if (!round.finishedAt || *round.finishedAt < cutoff || !round.uuid)
            continue;
        for (const RoundArcher &shooter : round.archers) {
            if (shooter.profileId != archer->id)
                continue;
            // A 3D round counts one arrow per score entry; other rounds use the archer's own arrow
            // count.
            const int count = round.isThreeD() ? int(shooter.scores.size()) : shooter.arrowsShot();
            consider(count, QStringLiteral("round"), QStringLiteral("round:") + *round.uuid, *round.finishedAt, round.name);
        }
    }
    for (const PracticeSessionEntry &session : _practice.forArcher(*archer->id)) {
        if (!session.endedAt || *session.endedAt < cutoff || !session.uuid)
            continue;
        consider(session.totalArrows, QStringLiteral("practice"), QStringLiteral("practice:") + *session.uuid,
                 *session.endedAt, session.formatLabel);
    }
    // With nothing new there is no write, no reload and no change signal.
    if (pending.isEmpty())
        return;
    // One transaction for the whole batch: either all new entries are stored or none, and a failed
    // batch can be found again while it is inside the look-back.
    transact([&] {
        for (const Pending &p : std::as_const(pending)) {
            _raw().rawUpdate(QStringLiteral("INSERT OR IGNORE INTO bow_arrow_log (bow_id, arrows, logged_at, source, "
                                            "source_key, note) VALUES (?, ?, ?, ?, ?, ?)"),
                             {bowId, p.arrows, p.at.toMSecsSinceEpoch(), p.source, p.key, p.note});
        }
    });
    // The due check sums _log, so the new rows have to be in memory first.
    load();
    _checkDue();
}

// Writes one reminder for each item that has reached its interval and is not yet marked. With an
// interval of 500, last done at 1200 and a total of 1710, 510 arrows have passed and the item is
// due. The alerted mark then holds back further reminders until markServiced() clears it.
void BowOdometerRepository::_checkDue()
{
    const QDateTime now = clock().now();
    // Iterates over a copy, so the loop stays valid if saving a reminder causes _items to be
    // replaced.
    for (const BowServiceItem &item : QList<BowServiceItem>(_items)) {
        if (item.alerted || arrowsSince(item) < item.intervalArrows || !item.id)
            continue;
        MaintenanceReminder reminder;
        reminder.title = item.name;
        reminder.bowId = item.bowId;
        reminder.intervalDays = 30;
        // Midnight of the current date, so the reminder falls on the day the item was found due.
        reminder.nextDate = QDateTime(now.date(), QTime(0, 0));
        reminder.category = QStringLiteral("maintenance");
        reminder.notes = QString::number(arrowsSince(item)) + QStringLiteral(" arrows since this was last done (every ")
                         + QString::number(item.intervalArrows)
                         + QStringLiteral("). Mark it done in the Bow odometer to start counting again.");
        // The mark and its reminder stand or fall together: a failed reminder leaves
        // the item unmarked, so the next check tries again.
        try {
            transact([&] {
                _raw().update(itemsTable, {{QStringLiteral("alerted"), 1}}, QStringLiteral("id = ?"), {*item.id});
                _reminders.save(reminder);
            });
        } catch (...) {
            // Rereads the reminders after the rollback, so that the list in memory does not keep
            // one that was never stored.
            _reminders.load();
            throw;
        }
    }
    // The alerted marks were written straight to the table; rereading brings them into _items
    // before listeners look.
    readItems();
    notify();
}

// Walks the whole log on each call. Entries can be negative, because setTotal() records a lowered
// total as a negative difference.
int BowOdometerRepository::totalFor(qint64 bowId) const
{
    int total = 0;
    for (const BowArrowEntry &entry : _log) {
        if (entry.bowId == bowId)
            total += entry.arrows;
    }
    return total;
}

int BowOdometerRepository::arrowsSince(const BowServiceItem &item) const
{
    // The floor of 0 covers an item whose baseline lies above the total: 1100 minus 1200 gives 0,
    // not -100.
    return std::clamp(totalFor(item.bowId) - item.lastDoneArrows, 0, 1073741824);
}

// For an interval of 500, "soon" starts at 450 arrows and "due" at 500. Due is tested first
// because such a count also passes the 0.9 test.
ServiceStatus BowOdometerRepository::statusOf(const BowServiceItem &item) const
{
    const int since = arrowsSince(item);
    if (since >= item.intervalArrows)
        return ServiceStatus::due;
    if (double(since) >= 0.9 * double(item.intervalArrows))
        return ServiceStatus::soon;
    return ServiceStatus::ok;
}

QList<BowServiceItem> BowOdometerRepository::itemsFor(qint64 bowId) const
{
    QList<BowServiceItem> items;
    for (const BowServiceItem &item : _items) {
        if (item.bowId == bowId)
            items.append(item);
    }
    // Shortest interval first; items with equal intervals keep the order in which they were read.
    std::stable_sort(items.begin(), items.end(),
                     [](const BowServiceItem &a, const BowServiceItem &b) { return a.intervalArrows < b.intervalArrows; });
    return items;
}

QList<BowArrowEntry> BowOdometerRepository::logFor(qint64 bowId) const
{
    QList<BowArrowEntry> entries;
    for (const BowArrowEntry &entry : _log) {
        if (entry.bowId == bowId)
            entries.append(entry);
    }
    // Newest first, with entries of the same time left in reading order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BowArrowEntry &a, const BowArrowEntry &b) { return a.loggedAt > b.loggedAt; });
    return entries;
}

void BowOdometerRepository::ensureItems(qint64 bowId)
{
    // One item of any kind is enough to leave the bow alone. A bow whose items were all deleted
    // gets the defaults again on the next call. The test reads _items, so load() has to come
    // first.
    if (std::any_of(_items.begin(), _items.end(), [&](const BowServiceItem &i) { return i.bowId == bowId; }))
        return;
    transact([&] {
        for (const auto &[name, interval] : defaultItems())
            _raw().insert(itemsTable, {{QStringLiteral("bow_id"), bowId},
                                       {QStringLiteral("name"), name},
                                       {QStringLiteral("interval_arrows"), interval}});
    });
    load();
}

// Moves the item's baseline up to the bow's current total, so its count restarts at 0, and clears
// the mark so that a new reminder can follow. Only these three columns are written; the name and
// interval in the passed copy are ignored.
void BowOdometerRepository::markServiced(const BowServiceItem &item)
{
    if (!item.id)
        return;
    transact([&] {
        _raw().update(itemsTable,
                      {{QStringLiteral("last_done_arrows"), totalFor(item.bowId)},
                       {QStringLiteral("last_done_at"), nowMs()},
                       {QStringLiteral("alerted"), 0}},
                      QStringLiteral("id = ?"), {*item.id});
    });
    load();
}

// Stores every field of the passed item, including its baseline and alerted mark, so an old copy
// overwrites what counting has written since. Use changeItem() to edit only the name and interval.
// An item without an id is inserted as new.
void BowOdometerRepository::saveItem(const BowServiceItem &item)
{
    const SqlRow row{{QStringLiteral("bow_id"), item.bowId},
                     {QStringLiteral("name"), item.name},
                     {QStringLiteral("interval_arrows"), item.intervalArrows},
                     {QStringLiteral("last_done_arrows"), item.lastDoneArrows},
                     {QStringLiteral("last_done_at"), sqlTime(item.lastDoneAt)},
                     {QStringLiteral("alerted"), item.alerted ? 1 : 0}};
    transact([&] {
        if (item.id)
            _raw().update(itemsTable, row, QStringLiteral("id = ?"), {*item.id});
        else
            _raw().insert(itemsTable, row);
    });
    load();
    _checkDue();
}

void BowOdometerRepository::changeItem(qint64 id, const QString &name, int intervalArrows)
{
    transact([&] {
        const int changed = _raw().update(
            itemsTable, {{QStringLiteral("name"), name}, {QStringLiteral("interval_arrows"), intervalArrows}},
            QStringLiteral("id = ?"), {id});
        if (changed == 0)
            throw StoreError::deleted(itemsTable, id);
    });
    load();
    // A shorter interval can make the item due at once: with 600 arrows since the last service,
    // going from 1000 to 500 writes the reminder here.
    _checkDue();
}

void BowOdometerRepository::deleteItem(qint64 id)
{
    transact([&] { _raw().rawUpdate(QStringLiteral("DELETE FROM bow_service_items WHERE id = ?"), {id}); });
    load();
}

// Reaches the new total by logging the difference, so earlier entries stay as they are. Baselines
// move by the same amount, which keeps the arrows since each service: from total 1200 and baseline
// 1000 to a total of 1500, the baseline becomes 1300 and 200 remain.
void BowOdometerRepository::setTotal(qint64 bowId, int total)
{
    const int current = totalFor(bowId);
    if (total == current)
        return;
    ensureStarted();
    const int difference = total - current;
    transact([&] {
        _raw().insert(logTable, {{QStringLiteral("bow_id"), bowId},
                                 {QStringLiteral("arrows"), difference},
                                 {QStringLiteral("logged_at"), nowMs()},
                                 {QStringLiteral("source"), QStringLiteral("manual")},
                                 {QStringLiteral("note"), QStringLiteral("Total set to ") + QString::number(total)}});
        // MAX stops a large reduction from making a baseline negative: a baseline of 1000 with a
        // difference of -1100 becomes 0.
        _raw().rawUpdate(QStringLiteral("UPDATE bow_service_items SET last_done_arrows = MAX(0, last_done_arrows + ?) "
                                        "WHERE bow_id = ?"),
                         {difference, bowId});
    });
    load();
    _checkDue();
}

// Unlike setTotal(), this leaves the baselines alone, so the added arrows count toward every
// service item of the bow. The entry has no source key, so a repeated call adds the arrows again.
void BowOdometerRepository::addManual(qint64 bowId, int arrows)
{
    ensureStarted();
    transact([&] {
        _raw().insert(logTable, {{QStringLiteral("bow_id"), bowId},
                                 {QStringLiteral("arrows"), arrows},
                                 {QStringLiteral("logged_at"), nowMs()},
                                 {QStringLiteral("source"), QStringLiteral("manual")},
                                 {QStringLiteral("note"), QStringLiteral("Added by hand")}});
    });
    load();
    _checkDue();
}

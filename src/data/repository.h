#pragma once

#include "data/app_database.h"
#include "data/local_stamps.h"
#include "data/row_edit.h"
#include "data/row_reader.h"
#include "support/clock.h"

#include <QList>
#include <QObject>

#include <functional>
#include <vector>

// The common ground of every store: owns its tables, keeps the live rows in
// memory, and notifies once after every completed write.
//
// Writes go through `write`, which runs its statements in one transaction and
// then calls `load`; `load` rebuilds the in-memory lists and calls `notify`.
// A failing statement rolls the transaction back and propagates (a StoreError);
// then nothing is reloaded and nothing notified. An edit or delete of a row that is
// no longer live throws StoreError::Kind::Deleted. A row a model cannot read is
// skipped by `readRows` and recorded in the error log under "Load <table>"; the rest
// of the load goes on.
//
// A store names the tables it shows with `watch`: when any other writer (another
// store's cascade, the sync engine) commits a change to one of them, the store
// reloads and notifies once. Its own writes reload through `write` instead.
class Repository : public QObject
{
    Q_OBJECT
public:
    explicit Repository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    // Rebuilds the in-memory state from the database and notifies once.
    virtual void load() = 0;

signals:
    void changed();

private:
    class HeldClock;

protected:
    // A child table deleted and restored together with its parent.
    struct ChildLink
    {
        QString table;
        QString parentColumn;
    };

    SqlConnection &_raw() const { return _db.db(); }
    AppDatabase &database() const { return _db; }
    // Inside `write` this clock stands still, so all stamps of one write agree.
    const Clock &clock() const { return _clock; }
    // Now in milliseconds since the epoch: the stamp of every time column. Never at
    // or under a push watermark (see LocalStamps).
    qint64 nowMs() const { return LocalStamps::next(_db.db(), _clock.nowMs()); }
    // The stamp of a change to a row stamped `storedMs`: now, but always later than
    // the version it changes (which a faster clock elsewhere may have stamped).
    qint64 stampAfter(qint64 storedMs) const { return LocalStamps::after(_db.db(), _clock.nowMs(), storedMs); }

    void notify() { emit changed(); }

    // While it lives, every read of `clock` gives the moment it was made (nested ones
    // keep the outer moment): one operation, one now.
    class OneNow
    {
    public:
        explicit OneNow(Repository &repo) : _clock(repo._clock) { _clock.hold(); }
        ~OneNow() { _clock.release(); }
        OneNow(const OneNow &) = delete;
        OneNow &operator=(const OneNow &) = delete;

    private:
        HeldClock &_clock;
    };

    // Runs `work` in one transaction with now taken once, then `load` (which notifies).
    void write(const std::function<void()> &work);
    // The same transaction without the reload, for stores that refresh themselves.
    void transact(const std::function<void()> &work);
    // The tables this store shows: a commit by anyone else that changes one reloads it.
    void watch(const QStringList &tables);

    // Inserts a row of a mirrored table: adds a fresh `uuid`, `created_at` (when the
    // table has one), `updated_at` (the row's own or now) and an empty `deleted_at`.
    // Returns the new id. Does not reload.
    qint64 insertMirrored(const QString &table, SqlRow row, bool hasCreatedAt = false);
    // Updates the live row `id`. `id`, `uuid`, `created_at` and `deleted_at` are never
    // written. `updated_at` is the row's own, unless the row carries no stamp or one
    // no newer than the stored one while its columns differ from the stored row: then
    // `stampAfter` the stored one (an edit always gets the time of the change, and is
    // never older than the version it changed). Throws StoreError::Kind::Deleted
    // when the row is deleted or gone. Does not reload.
    void updateMirrored(const QString &table, SqlRow row, qint64 id);
    // Puts a form's `edit` (see RowEdit) onto the live row `id` as stored now and writes
    // it: what the user changed replaces the stored values, the rest stays as stored.
    // `settle` may then bring values that follow others back into line (it gets the row
    // as stored too). The stamp moves on only when a column really changed. Returns the
    // written model. Throws StoreError::Kind::Deleted when the row is no longer live.
    // Does not reload.
    template<class Model>
    Model updateEdited(const QString &table, qint64 id, const RowEdit &edit,
                       const std::function<void(Model &merged, const Model &stored)> &settle = {})
    {
        const SqlRow stored = liveRow(table, id);
        Model merged = Model::fromRow(edit.onto(stored));
        if (settle)
            settle(merged, Model::fromRow(stored));
        updateMirrored(table, merged.toRow(clock()), id);
        return merged;
    }
    // The live row `id` of `table`; throws StoreError::Kind::Deleted when there is none.
    SqlRow liveRow(const QString &table, qint64 id) const;
    // Soft-deletes the row and its live children with one stamp, in one
    // transaction; returns the stamp (what an undo restores). Each row's `updated_at`
    // is at least that stamp and later than its stored one. A row deleted already
    // is left as it is and its stamp returned; a row that does not exist changes
    // nothing. Does not reload.
    qint64 softDelete(const QString &table, qint64 id, const std::vector<ChildLink> &children = {});
    // Undoes a soft delete: revives the row and exactly the children stamped `stamp`.
    void restore(const QString &table, qint64 id, qint64 stamp, const std::vector<ChildLink> &children = {});
    // Clears the link column of every row that points at `id` (deleted ones too, so no
    // row keeps naming the gone parent) and sets its `updated_at` to `stamp`.
    void unlink(const QString &table, const QString &column, qint64 id, qint64 stamp);

    // Reads every row of `sql` into models, skipping (and logging) rows `fromRow`
    // cannot read.
    template<class Model, class FromRow>
    QList<Model> readRows(const QString &table, const QString &sql, const QVariantList &args, FromRow fromRow) const
    {
        QList<Model> models;
        const SqlRows rows = _raw().rawQuery(sql, args);
        models.reserve(qsizetype(rows.size()));
        for (const SqlRow &row : rows) {
            try {
                models.append(fromRow(row));
            } catch (const std::exception &error) {
                logUnreadableRow(table, row, error);
            }
        }
        return models;
    }

    // The `updated_at` of the row of `table` that `where` selects; 0 when there is none.
    qint64 storedStamp(const QString &table, const QString &where, const QVariantList &args) const;

    // Whether a value about to be written equals the stored one (numbers by value).
    static bool sameValue(const QVariant &written, const QVariant &stored);
    static void logUnreadableRow(const QString &table, const SqlRow &row, const std::exception &error);

private:
    // The given clock, or one moment held while a write runs.
    class HeldClock final : public Clock
    {
    public:
        explicit HeldClock(const Clock &source) : _source(source) {}
        QDateTime now() const override { return _held.isValid() ? _held : _source.now(); }
        // Holds the current moment until the matching `release` (nested holds keep the first).
        void hold();
        void release();

    private:
        const Clock &_source;
        QDateTime _held;
        int _depth = 0;
    };

    void onTablesChanged(const QStringList &tables);

    AppDatabase &_db;
    HeldClock _clock;
    QStringList _watched;
    QMetaObject::Connection _watching;
    int _ownWrites = 0;
};

/*
 * Loads the live bows, arrow set-ups and tapes of all owners and filters them on each read by the
 * archer active at that moment. A switch of archer therefore needs only a notification, while
 * changed tables go through `load`. Lookups by id search the unfiltered lists. Changes run inside
 * `write`, which reloads before it returns, so saves and edits of bows and arrows read their
 * result back from memory. Deletes mark rows and clear the links to them in one transaction.
 */
#include "data/profile_repository.h"

#include "data/archer_repository.h"

#include <algorithm>

namespace {

const QString bowsTable = QStringLiteral("bows");
const QString arrowsTable = QStringLiteral("arrows");
const QString tapesTable = QStringLiteral("sight_tapes");

template<class Model>
std::optional<Model> findById(const QList<Model> &list, std::optional<qint64> id)
{
    // Without this check an empty id would equal the empty id of a model that was never stored.
    if (!id)
        return std::nullopt;
    for (const Model &m : list) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

} // namespace

ProfileRepository::ProfileRepository(AppDatabase &db, ArcherRepository &archers, const Clock &clock, QObject *parent)
    : Repository(db, clock, parent), _archers(archers)
{
    // Deleting an archer unlinks its bows and arrows: that commit reloads this store.
    watch({bowsTable, arrowsTable, tapesTable});
    _connections << connect(&archers, &ArcherRepository::changed, this, &ProfileRepository::onArcherChanged);
}

void ProfileRepository::dispose()
{
    // Only the links to the archer store are cut; the table watch belongs to the base class and
    // goes on reloading. A second call finds an empty list and does nothing.
    for (const QMetaObject::Connection &c : std::as_const(_connections))
        disconnect(c);
    _connections.clear();
}

void ProfileRepository::onArcherChanged()
{
    const auto active = _archers.active();
    const std::optional<qint64> id = active ? active->id : std::nullopt;
    // No active archer and an active one without an id both compare as empty. `_lastActiveId`
    // starts empty, so the first signal with a stored active archer does notify.
    if (id == _lastActiveId)
        return;
    _lastActiveId = id;
    notify();
}

bool ProfileRepository::mine(std::optional<qint64> archerId) const
{
    // Equipment without an owner is shown to everyone, even while no archer is active.
    if (!archerId)
        return true;
    const auto active = _archers.active();
    return active && active->id == archerId;
}

template<class Model>
QList<Model> ProfileRepository::shown(const QList<Model> &all, std::optional<qint64> ArcherProfile::*selectedField) const
{
    const auto active = _archers.active();
    // The two fallbacks must differ: with nothing selected this is -1, while a model without an id
    // counts as 0 below, so the two never match by accident.
    const qint64 selected = active ? ((*active).*selectedField).value_or(-1) : -1;
    QList<Model> list;
    for (const Model &m : all) {
        if (mine(m.archerId) || m.id.value_or(0) == selected)
            list.append(m);
    }
    return list;
}

QList<BowProfile> ProfileRepository::bows() const
{
    return shown(_allBows, &ArcherProfile::activeBowId);
}

QList<ArrowProfile> ProfileRepository::arrows() const
{
    return shown(_allArrows, &ArcherProfile::activeArrowId);
}

QList<SightTape> ProfileRepository::tapes() const
{
    const QList<BowProfile> shownBows = bows();
    QList<SightTape> shown;
    for (const SightTape &tape : _allTapes) {
        // A tape is judged by its bow alone. It follows the bow's visibility, so the tapes of a
        // selected bow that belongs to another archer show up too.
        if (std::any_of(shownBows.begin(), shownBows.end(), [&](const BowProfile &b) { return b.id == tape.bowId; }))
            shown.append(tape);
    }
    return shown;
}

std::optional<BowProfile> ProfileRepository::bowById(std::optional<qint64> bowId) const
{
    return findById(_allBows, bowId);
}

std::optional<ArrowProfile> ProfileRepository::arrowById(std::optional<qint64> arrowId) const
{
    return findById(_allArrows, arrowId);
}

void ProfileRepository::load()
{
    // `id DESC` settles equal creation times, so the order stays the same from one load to the
    // next.
    _allBows = readRows<BowProfile>(
        bowsTable, QStringLiteral("SELECT * FROM bows WHERE deleted_at IS NULL ORDER BY created_at DESC, id DESC"), {},
        &BowProfile::fromRow);
    _allArrows = readRows<ArrowProfile>(
        arrowsTable, QStringLiteral("SELECT * FROM arrows WHERE deleted_at IS NULL ORDER BY created_at DESC, id DESC"), {},
        &ArrowProfile::fromRow);
    _allTapes = readRows<SightTape>(
        tapesTable, QStringLiteral("SELECT * FROM sight_tapes WHERE deleted_at IS NULL ORDER BY created_at DESC, id DESC"),
        {}, &SightTape::fromRow);
    // Reached only when all three reads came through; a load that throws is not counted.
    ++_loads;
    notify();
}

// Inserts when `id` is empty and updates otherwise; either way it returns the id of the stored
// row. It does not reload, so callers wrap it in `write`.
qint64 ProfileRepository::saveOwned(const QString &table, SqlRow row, std::optional<qint64> id)
{
    if (id) {
        updateMirrored(table, row, *id); // the row carries no owner: an edit keeps it
        return *id;
    }
    const auto active = _archers.active();
    // With no active archer the owner is stored as null, which `mine` then treats as belonging to
    // everyone.
    row.insert(QStringLiteral("archer_id"), active ? sqlValue(active->id) : QVariant());
    return insertMirrored(table, row, /*hasCreatedAt=*/true);
}

BowProfile ProfileRepository::saveBow(const BowProfile &bow)
{
    BowProfile saved = bow;
    write([&] {
        const qint64 id = saveOwned(bowsTable, bow.toRow(clock()), bow.id);
        // Gives the copy its new id, without which the lookup after the write could not find the
        // row.
        if (!bow.id)
            saved = bow.copyWith({.id = id}, clock());
    });
    // Prefers the row as the reload read it, with the stamps actually stored. The local copy is
    // used only when the row is missing from the list, for instance because it was unreadable.
    return bowById(saved.id).value_or(saved);
}

ArrowProfile ProfileRepository::saveArrow(const ArrowProfile &arrow)
{
    ArrowProfile saved = arrow;
    write([&] {
        const qint64 id = saveOwned(arrowsTable, arrow.toRow(clock()), arrow.id);
        if (!arrow.id)
            saved = arrow.copyWith({.id = id}, clock());
    });
    return arrowById(saved.id).value_or(saved);
}

BowProfile ProfileRepository::changeBow(qint64 bowId, const RowEdit &edit)
{
    BowProfile changed;
    // The stored row is read, merged and written within one transaction. If the bow is no longer
    // live, the exception leaves this method before the lookup below.
    write([&] { changed = updateEdited<BowProfile>(bowsTable, bowId, edit); });
    return bowById(bowId).value_or(changed);
}

ArrowProfile ProfileRepository::changeArrow(qint64 arrowId, const RowEdit &edit,
                                            const std::function<void(ArrowProfile &, const ArrowProfile &)> &settle)
{
    ArrowProfile changed;
    // `settle` runs between the merge and the write, so what it adjusts is stored by the same
    // update. An empty one is skipped.
    write([&] { changed = updateEdited<ArrowProfile>(arrowsTable, arrowId, edit, settle); });
    return arrowById(arrowId).value_or(changed);
}

void ProfileRepository::saveTape(const SightTape &tape)
{
    // A tape row gets no owner, so this goes straight to the mirrored helpers instead of through
    // `saveOwned`.
    write([&] {
        if (tape.id)
            updateMirrored(tapesTable, tape.toRow(clock()), *tape.id);
        else
            insertMirrored(tapesTable, tape.toRow(clock()), /*hasCreatedAt=*/true);
    });
}

void ProfileRepository::deleteBow(qint64 bowId)
{
    write([&] {
        const QString bowColumn = QStringLiteral("bow_id");
        // `softDelete` calls `transact` again inside this one; the nested clock hold keeps the
        // outer moment. Its stamp is passed on to the unlinks, which therefore have to come after
        // it.
        const qint64 stamp = softDelete(bowsTable, bowId,
                   {{tapesTable, bowColumn},
                    {QStringLiteral("reminders"), bowColumn},
                    {QStringLiteral("tuning_sessions"), bowColumn},
                    {QStringLiteral("sight_marks"), bowColumn},
                    {QStringLiteral("chrono_readings"), bowColumn}});
        // Gear is absent from the child list above because it outlives the bow: only its link is
        // cleared.
        unlink(QStringLiteral("gear"), bowColumn, bowId, stamp);
        // No archer keeps a deleted bow as the one it shoots.
        unlink(QStringLiteral("archers"), QStringLiteral("active_bow_id"), bowId, stamp);
    });
}

void ProfileRepository::deleteArrow(qint64 arrowId)
{
    write([&] {
        // No children are passed, so just the arrow row is marked as deleted; the rows that point
        // at it are handled one table at a time below.
        const qint64 stamp = softDelete(arrowsTable, arrowId);
        unlink(tapesTable, QStringLiteral("arrow_id"), arrowId, stamp);
        unlink(QStringLiteral("chrono_readings"), QStringLiteral("arrow_id"), arrowId, stamp);
        unlink(QStringLiteral("archers"), QStringLiteral("active_arrow_id"), arrowId, stamp);
    });
}

void ProfileRepository::deleteTape(qint64 tapeId)
{
    // `softDelete` does not reload by itself; the surrounding `write` does that and notifies.
    write([&] { softDelete(tapesTable, tapeId); });
}

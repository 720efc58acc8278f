/*
 * Holds archers, gear, roster friends, custom components and preferred clubs in memory, together
 * with which archer is active. load() refills the lists and rechecks the active id against the
 * stored setting; the getters then answer from memory. Changes go to the database, mostly inside
 * write(), and callers see them once the lists are reloaded. Removing an archer also reaches
 * tables that are not held here, such as bows and arrows.
 */
#include "data/archer_repository.h"

#include <algorithm>

namespace {

const QString archersTable = QStringLiteral("archers");
const QString gearTable = QStringLiteral("gear");
const QString rosterTable = QStringLiteral("roster_friends");
const QString componentsTable = QStringLiteral("custom_components");
const QString clubsTable = QStringLiteral("preferred_clubs");

QString activeKey()
{
    return QLatin1String(ArcherRepository::activeArcherKey);
}

template<class Model>
QList<Model> ofArcher(const QList<Model> &list, qint64 archerId)
{
    QList<Model> mine;
    for (const Model &m : list) {
        if (m.archerId == archerId)
            mine.append(m);
    }
    return mine;
}

} // namespace

ArcherRepository::ArcherRepository(AppDatabase &db, const Clock &clock, QObject *parent)
    : Repository(db, clock, parent)
{
    watch({archersTable, gearTable, rosterTable, componentsTable, clubsTable});
}

// Falls back to the first archer, the earliest created, when no id is set or the id matches nobody
// in the list. The result is empty only when there are no archers.
std::optional<ArcherProfile> ArcherRepository::active() const
{
    if (_archers.isEmpty())
        return std::nullopt;
    for (const ArcherProfile &archer : _archers) {
        if (_activeId && archer.id == _activeId)
            return archer;
    }
    return _archers.first();
}

QList<GearItem> ArcherRepository::gearFor(qint64 archerId, std::optional<qint64> bowId) const
{
    QList<GearItem> items = ofArcher(_gear, archerId);
    // Gear tied to no bow suits every bow and stays: asking for bow 3 drops items of bow 5 but
    // keeps those of bow 3 and the unassigned ones.
    if (bowId)
        items.removeIf([&](const GearItem &g) { return g.bowId && g.bowId != bowId; });
    return items;
}

QList<RosterFriend> ArcherRepository::rosterFor(qint64 archerId) const
{
    return ofArcher(_roster, archerId);
}

QList<CustomComponent> ArcherRepository::customComponentsFor(qint64 archerId) const
{
    return ofArcher(_customComponents, archerId);
}

QStringList ArcherRepository::preferredClubIdsFor(qint64 archerId) const
{
    QList<PreferredClub> clubs = ofArcher(_preferredClubs, archerId);
    // Most recently marked first. The query for this list has no ORDER BY, so the order is made
    // here; the stable sort leaves equal stamps as they were loaded.
    std::stable_sort(clubs.begin(), clubs.end(),
                     [](const PreferredClub &a, const PreferredClub &b) { return a.createdAt > b.createdAt; });
    QStringList ids;
    for (const PreferredClub &club : clubs)
        ids.append(club.clubId);
    return ids;
}

bool ArcherRepository::isPreferredClub(qint64 archerId, const QString &clubId) const
{
    return std::any_of(_preferredClubs.begin(), _preferredClubs.end(), [&](const PreferredClub &c) {
        return c.archerId == archerId && c.clubId == clubId;
    });
}

void ArcherRepository::load()
{
    _archers = readRows<ArcherProfile>(
        archersTable, QStringLiteral("SELECT * FROM archers WHERE deleted_at IS NULL ORDER BY created_at ASC, id ASC"),
        {}, &ArcherProfile::fromRow);
    _gear = readRows<GearItem>(
        gearTable,
        QStringLiteral("SELECT * FROM gear WHERE deleted_at IS NULL ORDER BY category ASC, created_at ASC, id ASC"), {},
        &GearItem::fromRow);
    _roster = readRows<RosterFriend>(
        rosterTable, QStringLiteral("SELECT * FROM roster_friends WHERE deleted_at IS NULL ORDER BY name ASC, id ASC"), {},
        &RosterFriend::fromRow);
    // No deleted_at filter here, unlike the other lists: remove() deletes these rows outright.
    _customComponents = readRows<CustomComponent>(
        componentsTable, QStringLiteral("SELECT * FROM custom_components ORDER BY created_at DESC, id DESC"), {},
        &CustomComponent::fromRow);
    _preferredClubs = readRows<PreferredClub>(
        clubsTable, QStringLiteral("SELECT * FROM preferred_clubs WHERE deleted_at IS NULL"), {}, &PreferredClub::fromRow);

    // The stored id is accepted only if it parses as a number and belongs to a loaded archer, so
    // this must follow the reading of _archers. Otherwise the id stays unset and active() uses its
    // fallback.
    _activeId.reset();
    bool ok = false;
    const qint64 stored = database().getSetting(activeKey()).value_or(QString()).toLongLong(&ok);
    if (ok && std::any_of(_archers.begin(), _archers.end(), [&](const ArcherProfile &a) { return a.id == stored; }))
        _activeId = stored;
    // Comes last so that listeners find the lists and the active id already in step.
    notify();
}

// The id decides: with one the row is updated, without one it is inserted. Returns the row's id
// either way.
qint64 ArcherRepository::saveRow(const QString &table, const SqlRow &row, std::optional<qint64> id)
{
    if (id) {
        updateMirrored(table, row, *id);
        return *id;
    }
    return insertMirrored(table, row, /*hasCreatedAt=*/true);
}

ArcherProfile ArcherRepository::save(const ArcherProfile &profile)
{
    ArcherProfile saved = profile;
    // Taken before the write, since afterwards the list may already contain the new archer. The
    // very first archer becomes the active one in the same write that inserts it.
    const bool first = _archers.isEmpty();
    write([&] {
        const qint64 id = saveRow(archersTable, profile.toRow(clock()), profile.id);
        if (!profile.id) {
            saved = profile.copyWith({.id = id}, clock());
            if (first)
                database().setSetting(activeKey(), QString::number(id));
        }
    });
    return saved;
}

ArcherProfile ArcherRepository::change(qint64 archerId, const ArcherProfileChanges &changes)
{
    ArcherProfile changed;
    write([&] {
        // Starts from the stored row rather than the list, so the changes are applied to current
        // values and a stale copy cannot overwrite other columns. An archer that is missing or
        // already deleted throws instead of being written.
        const SqlRows stored = _raw().rawQuery(
            QStringLiteral("SELECT * FROM archers WHERE id = ? AND deleted_at IS NULL"), {archerId});
        if (stored.empty())
            throw StoreError::deleted(archersTable, archerId);
        const ArcherProfile before = ArcherProfile::fromRow(stored.front());
        changed = before.copyWith(changes, clock());
        // Pins the id, so the row written is the one asked for whatever the changes carry.
        changed.id = archerId;
        // The stored stamp: the write moves it on only when a column really changed.
        changed.updatedAt = before.updatedAt;
        updateMirrored(archersTable, changed.toRow(clock()), archerId);
    });
    // As reloaded, with the stamp the write gave it.
    const auto reloaded = std::find_if(_archers.cbegin(), _archers.cend(),
                                       [archerId](const ArcherProfile &archer) { return archer.id == archerId; });
    // If the archer is not in the list after the write, the locally built profile is returned
    // instead.
    return reloaded != _archers.cend() ? *reloaded : changed;
}

// Leaves reading and editing the row to updateEdited(), then prefers the list's copy just as the
// other overload does.
ArcherProfile ArcherRepository::change(qint64 archerId, const RowEdit &edit)
{
    ArcherProfile changed;
    write([&] { changed = updateEdited<ArcherProfile>(archersTable, archerId, edit); });
    const auto reloaded = std::find_if(_archers.cbegin(), _archers.cend(),
                                       [archerId](const ArcherProfile &archer) { return archer.id == archerId; });
    return reloaded != _archers.cend() ? *reloaded : changed;
}

// The id is not checked against the list; an unknown one is stored, but active() then falls back
// to the first archer.
void ArcherRepository::setActive(qint64 archerId)
{
    database().setSetting(activeKey(), QString::number(archerId)); // throws before anything changed
    _activeId = archerId;
    notify();
}

void ArcherRepository::remove(qint64 archerId)
{
    write([&] {
        // Gear, roster friends, coaching log and preferred clubs are soft-deleted with the archer,
        // while custom components are deleted for good.
        softDelete(archersTable, archerId,
                   {{gearTable, QStringLiteral("archer_id")},
                    {rosterTable, QStringLiteral("archer_id")},
                    {QStringLiteral("coaching_log"), QStringLiteral("archer_id")},
                    {clubsTable, QStringLiteral("archer_id")}});
        _raw().remove(componentsTable, QStringLiteral("archer_id = ?"), {archerId});
        // Bows and arrows outlive their archer and just lose the link. One stamp is taken for both
        // so they record the same moment.
        const qint64 unlinkedAt = nowMs();
        unlink(QStringLiteral("bows"), QStringLiteral("archer_id"), archerId, unlinkedAt);
        unlink(QStringLiteral("arrows"), QStringLiteral("archer_id"), archerId, unlinkedAt);
        // Clears the stored choice so that it does not go on naming a removed archer.
        if (_activeId == archerId)
            database().setSetting(activeKey(), QString());
    });
    // Sent after the write, so an exception in it means no listener hears of a removal that
    // failed.
    emit archerRemoved(archerId);
}

void ArcherRepository::saveGear(const GearItem &item)
{
    write([&] { saveRow(gearTable, item.toRow(clock()), item.id); });
}

void ArcherRepository::deleteGear(qint64 gearId)
{
    softDelete(gearTable, gearId);
    // The soft delete runs outside write(), so the lists are refreshed explicitly here.
    load();
}

void ArcherRepository::changeGear(qint64 gearId, const RowEdit &edit)
{
    write([&] { updateEdited<GearItem>(gearTable, gearId, edit); });
}

void ArcherRepository::saveRosterFriend(const RosterFriend &friendRow)
{
    write([&] { saveRow(rosterTable, friendRow.toRow(clock()), friendRow.id); });
}

void ArcherRepository::changeRosterFriend(qint64 friendId, const RowEdit &edit)
{
    write([&] { updateEdited<RosterFriend>(rosterTable, friendId, edit); });
}

void ArcherRepository::deleteRosterFriend(qint64 friendId)
{
    softDelete(rosterTable, friendId);
    load();
}

CustomComponent ArcherRepository::saveCustomComponent(const CustomComponent &component)
{
    qint64 id = 0;
    write([&] {
        SqlRow row = component.toRow(clock());
        // Dropping the id makes this an insert every time: saving a component that already has an
        // id adds a second row, and the returned copy carries the new id.
        row.remove(QStringLiteral("id"));
        id = _raw().insert(componentsTable, row);
    });
    return component.copyWith(id);
}

void ArcherRepository::togglePreferredClub(qint64 archerId, const QString &clubId)
{
    // Whether the club is marked is judged from the loaded list, so the outcome depends on that
    // list being current.
    const auto marked = std::find_if(_preferredClubs.begin(), _preferredClubs.end(), [&](const PreferredClub &c) {
        return c.archerId == archerId && c.clubId == clubId;
    });
    if (marked != _preferredClubs.end()) {
        // The id must be read before load(), which replaces the list that the iterator points
        // into.
        softDelete(clubsTable, *marked->id);
        load();
        return;
    }
    write([&] {
        PreferredClub club;
        club.archerId = archerId;
        club.clubId = clubId;
        // This stamp is what preferredClubIdsFor() sorts by, so a club marked again moves to the
        // front.
        club.createdAt = clock().now();
        insertMirrored(clubsTable, club.toRow(clock()));
    });
}

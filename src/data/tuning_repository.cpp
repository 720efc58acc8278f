/*
 * Mirrors the live rows of the session table in a list and writes changes to the database first.
 * The lookups read only that list, so a write becomes visible to them once the list has been
 * refreshed. A refresh is either a full load, which also prunes duplicate open sessions, or the
 * swap of a single row after an update that cannot affect order or openness. Both kinds end in one
 * notification.
 */
#include "data/tuning_repository.h"

#include "data/list_filter.h"

#include <QSet>

#include <algorithm>

namespace {

const QString table = QStringLiteral("tuning_sessions");

// Newest started first; equal starts keep their list order.
void sortNewestStarted(QList<TuningSession> &sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const TuningSession &a, const TuningSession &b) { return a.startedAt > b.startedAt; });
}

} // namespace

QList<TuningSession> TuningRepository::readSessions() const
{
    // The descending order is relied on elsewhere: _pruneDuplicateOpen keeps the first open
    // session it meets for a key, so the newest survives only because it is read first.
    return readRows<TuningSession>(
        table, QStringLiteral("SELECT * FROM tuning_sessions WHERE deleted_at IS NULL ORDER BY started_at DESC"), {},
        &TuningSession::fromRow);
}

void TuningRepository::load()
{
    _sessions = readSessions();
    // Pruning changes rows in the database but not the list, hence the second read. Notifying
    // waits until the list has settled.
    if (_pruneDuplicateOpen())
        _sessions = readSessions();
    notify();
}

bool TuningRepository::_pruneDuplicateOpen()
{
    // Walks the list newest first. With open sessions of one key started at 300, 200 and 100, the
    // first enters the set and the ids of the other two are collected.
    QSet<QString> seen;
    QList<qint64> duplicates;
    for (const TuningSession &session : std::as_const(_sessions)) {
        if (!session.isOpen())
            continue;
        if (seen.contains(session.openKey())) {
            if (session.id)
                duplicates.append(*session.id);
        } else {
            seen.insert(session.openKey());
        }
    }
    if (duplicates.isEmpty())
        return false;
    stampDeleted(duplicates);
    return true;
}

void TuningRepository::stampDeleted(const QList<qint64> &ids)
{
    // MAX makes updated_at move forward even when the clock is behind the stored value: a stamp of
    // 900 over a stored 1000 writes 1001. IFNULL is needed because SQLite's two-argument MAX
    // yields NULL if either argument is NULL.
    const qint64 stamp = nowMs();
    transact([&] {
        for (qint64 id : ids)
            _raw().rawUpdate(QStringLiteral("UPDATE tuning_sessions SET deleted_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) WHERE id = ?"),
                             {stamp, stamp, id});
    });
}

TuningSession TuningRepository::save(const TuningSession &session)
{
    qint64 id = 0;
    if (session.id) {
        id = *session.id;
        transact([&] { updateMirrored(table, session.toRow(clock()), id); });
        reloadOne(id);
    } else {
        write([&] { id = insertMirrored(table, session.toRow(clock())); });
    }
    if (auto loaded = byId(id))
        return *loaded;
    // Reached when the list does not hold the row. The query leaves out the deleted_at filter so
    // that a session just pruned as a duplicate is still returned.
    const SqlRows rows = _raw().rawQuery(QStringLiteral("SELECT * FROM tuning_sessions WHERE id = ?"), {id});
    if (rows.empty())
        throw SqlException(12 /* SQLITE_NOTFOUND */, QStringLiteral("No tuning session with id %1").arg(id));
    return TuningSession::fromRow(rows.front());
}

void TuningRepository::reloadOne(qint64 id)
{
    const auto held = std::find_if(_sessions.begin(), _sessions.end(),
                                   [id](const TuningSession &session) { return session.id == id; });
    const SqlRows rows =
        _raw().rawQuery(QStringLiteral("SELECT * FROM tuning_sessions WHERE id = ? AND deleted_at IS NULL"), {id});
    // Stays empty when the session is not in the list, its row is gone or soft-deleted, or the row
    // cannot be read. A value here implies that held points at a session, which the comparisons
    // below depend on.
    std::optional<TuningSession> stored;
    if (held != _sessions.end() && rows.size() == 1) {
        try {
            stored = TuningSession::fromRow(rows.front());
        } catch (const std::exception &) {
            // The full load logs the row it cannot read.
        }
    }
    // Only a row that keeps its place in the order and its part in the one-open rule
    // can be swapped in alone; anything else takes the full load.
    if (!stored || stored->startedAt != held->startedAt || stored->isOpen() != held->isOpen()
        || stored->openKey() != held->openKey()) {
        // This replaces the list, so held must not be used afterwards, and it has already
        // notified.
        load();
        return;
    }
    *held = *std::move(stored);
    notify();
}

void TuningRepository::remove(qint64 id)
{
    softDelete(table, id);
    load();
}

void TuningRepository::dropOtherOpen(const TuningSession &kept)
{
    // If the kept session has no id, the id comparison excludes nothing and every stored open
    // session of that bow and workflow is collected.
    QList<qint64> others;
    for (const TuningSession &session : std::as_const(_sessions)) {
        if (session.id && session.id != kept.id && session.bowId == kept.bowId && session.workflow == kept.workflow
            && session.isOpen())
            others.append(*session.id);
    }
    if (others.isEmpty())
        return;
    stampDeleted(others);
    load();
}

std::optional<TuningSession> TuningRepository::byId(std::optional<qint64> id) const
{
    // Two empty optionals compare equal, so without this check an empty id would match a session
    // that has none.
    if (!id)
        return std::nullopt;
    for (const TuningSession &session : _sessions) {
        if (session.id == id)
            return session;
    }
    return std::nullopt;
}

QList<TuningSession> TuningRepository::forBow(qint64 bowId) const
{
    return filtered(_sessions, [&](const TuningSession &session) { return session.bowId == bowId; });
}

QList<TuningSession> TuningRepository::openSessions(qint64 bowId) const
{
    QList<TuningSession> open = filtered(
        _sessions, [&](const TuningSession &session) { return session.bowId == bowId && session.isOpen(); });
    // The loop below takes the first session per workflow, so this order decides which one is
    // returned.
    sortNewestStarted(open);
    QSet<QString> workflows;
    QList<TuningSession> result;
    for (const TuningSession &session : std::as_const(open)) {
        if (!workflows.contains(session.workflow)) {
            workflows.insert(session.workflow);
            result.append(session);
        }
    }
    return result;
}

std::optional<TuningSession> TuningRepository::openFor(qint64 bowId, const QString &workflow) const
{
    // At most one session per workflow is left here, so the first match is the newest started.
    for (const TuningSession &session : openSessions(bowId)) {
        if (session.workflow == workflow)
            return session;
    }
    return std::nullopt;
}

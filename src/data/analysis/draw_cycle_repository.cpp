/*
 * Keeps draw-cycle analyses in an in-memory list backed by their table. Reads filter that list,
 * while the two updates write their own columns straight to the row by id. Each update also moves
 * updated_at on from the stamp already stored, read inside the same write.
 */
#include "data/analysis/draw_cycle_repository.h"

#include "data/list_filter.h"

#include <QJsonArray>

DrawCycleRepository::DrawCycleRepository(AppDatabase &db, const Clock &clock, QObject *parent)
    : EntryListRepository(db, clock, parent, QStringLiteral("draw_cycle_entries"), QStringLiteral("recorded_at DESC"))
{
}

QList<DrawCycleEntry> DrawCycleRepository::forArcher(qint64 archerId) const
{
    return filtered(_entries, [&](const DrawCycleEntry &e) { return e.archerId == archerId; });
}

DrawCycleEntry DrawCycleRepository::add(const DrawCycleEntry &entry)
{
    const qint64 id = insertEntry(entry);
    // Prefers the list's copy, which carries what the insert filled in; if the id is not found
    // there, the caller gets its own entry back with just the id set.
    for (const DrawCycleEntry &loaded : std::as_const(_entries)) {
        if (loaded.id == id)
            return loaded;
    }
    DrawCycleEntry stored = entry;
    stored.id = id;
    return stored;
}

// Replaces the whole phase list and the overall score together, so pass the complete set of
// phases, not just the changed ones.
void DrawCycleRepository::updatePhases(qint64 id, const QList<DrawPhaseResult> &phases, double overall)
{
    QJsonArray list;
    for (const DrawPhaseResult &phase : phases)
        list.append(phase.toJson());
    write([&] {
        _raw().update(table(),
                      {{QStringLiteral("phases_json"), sqlJson(list)},
                       {QStringLiteral("overall"), overall},
                       {QStringLiteral("updated_at"), stampAfter(storedStamp(table(), QStringLiteral("id = ?"), {id}))}},
                      QStringLiteral("id = ?"), {id});
    });
}

void DrawCycleRepository::updateCoachingNote(qint64 id, const std::optional<QString> &note)
{
    write([&] {
        const qint64 stamp = stampAfter(storedStamp(table(), QStringLiteral("id = ?"), {id}));
        _raw().update(table(), {{QStringLiteral("coaching_note"), sqlValue(note)}, {QStringLiteral("updated_at"), stamp}},
                      QStringLiteral("id = ?"), {id});
    });
}

#pragma once

#include "data/entry_list_repository.h"
#include "data/models/draw_cycle_entry.h"

// The draw-cycle analyses (table `draw_cycle_entries`), latest recorded first.
class DrawCycleRepository : public EntryListRepository<DrawCycleEntry>
{
    Q_OBJECT
public:
    explicit DrawCycleRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    QList<DrawCycleEntry> all() const { return _entries; }
    QList<DrawCycleEntry> forArcher(qint64 archerId) const;

    // Inserts the entry with a fresh uuid; returns it as loaded back.
    DrawCycleEntry add(const DrawCycleEntry &entry);
    void updatePhases(qint64 id, const QList<DrawPhaseResult> &phases, double overall);
    void updateCoachingNote(qint64 id, const std::optional<QString> &note);
    void remove(qint64 id) { softDeleteEntry(id); }
};

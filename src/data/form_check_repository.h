#pragma once

#include "data/entry_list_repository.h"
#include "data/models/form_check_entry.h"

// The store of scored form checks (table `form_check_entries`), newest first.
class FormCheckRepository : public EntryListRepository<FormCheckEntry>
{
    Q_OBJECT
public:
    explicit FormCheckRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    // The loaded entries, newest recorded first (a copy).
    QList<FormCheckEntry> all() const { return _entries; }
    QList<FormCheckEntry> forArcher(qint64 archerId) const;

    // Inserts the entry with a new uuid; returns it as loaded back.
    FormCheckEntry add(const FormCheckEntry &entry);
    void remove(qint64 id) { softDeleteEntry(id); }
    // Sets (or, with none, clears) the coaching note.
    void updateCoachingNote(qint64 id, const std::optional<QString> &note);
};

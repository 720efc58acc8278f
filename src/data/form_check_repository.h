#pragma once

#include "data/models/form_check_entry.h"
#include "data/repository.h"

// The store of scored form checks (table `form_check_entries`), newest first.
class FormCheckRepository : public Repository
{
    Q_OBJECT
public:
    using Repository::Repository;

    void load() override;

    // The loaded entries, newest recorded first (a copy).
    QList<FormCheckEntry> all() const { return _entries; }
    QList<FormCheckEntry> forArcher(qint64 archerId) const;

    // Inserts the entry with a new uuid; returns it as loaded back.
    FormCheckEntry add(const FormCheckEntry &entry);
    void remove(qint64 id);
    // Sets (or, with none, clears) the coaching note.
    void updateCoachingNote(qint64 id, const std::optional<QString> &note);

private:
    QList<FormCheckEntry> _entries;
};

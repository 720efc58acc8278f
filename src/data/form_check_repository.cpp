/*
 * Adds and annotates form checks on top of a shared entry list: reads are answered from the loaded
 * `_entries`, while changes go to the table through the inherited insert and write helpers.
 */
#include "data/form_check_repository.h"

#include "data/list_filter.h"

FormCheckRepository::FormCheckRepository(AppDatabase &db, const Clock &clock, QObject *parent)
    : EntryListRepository(db, clock, parent, QStringLiteral("form_check_entries"), QStringLiteral("recorded_at DESC"))
{
}

QList<FormCheckEntry> FormCheckRepository::forArcher(qint64 archerId) const
{
    return filtered(_entries, [&](const FormCheckEntry &entry) { return entry.archerId == archerId; });
}

FormCheckEntry FormCheckRepository::add(const FormCheckEntry &entry)
{
    const qint64 id = insertEntry(entry);
    // The loaded copy is preferred because it shows the row as it was read back, not as it was
    // passed in.
    for (const FormCheckEntry &loaded : std::as_const(_entries)) {
        if (loaded.id == id)
            return loaded;
    }
    // Stored but not readable back (a malformed metric): the entry with its new identity.
    FormCheckEntry stored = entry;
    stored.id = id;
    stored.uuid = _raw().scalar(QStringLiteral("SELECT uuid FROM form_check_entries WHERE id = ?"), {id}).toString();
    return stored;
}

void FormCheckRepository::updateCoachingNote(qint64 id, const std::optional<QString> &note)
{
    write([&] {
        // The new stamp is derived from the one the row holds, so that is read before the update
        // replaces it.
        const qint64 stamp = stampAfter(storedStamp(table(), QStringLiteral("id = ?"), {id}));
        _raw().update(table(), {{QStringLiteral("coaching_note"), sqlValue(note)}, {QStringLiteral("updated_at"), stamp}},
                      QStringLiteral("id = ?"), {id});
    });
}

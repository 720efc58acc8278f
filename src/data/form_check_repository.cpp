#include "data/form_check_repository.h"

#include "data/list_filter.h"

namespace {

const QString table = QStringLiteral("form_check_entries");

} // namespace

void FormCheckRepository::load()
{
    _entries = readRows<FormCheckEntry>(
        table, QStringLiteral("SELECT * FROM form_check_entries WHERE deleted_at IS NULL ORDER BY recorded_at DESC"),
        {}, &FormCheckEntry::fromRow);
    notify();
}

QList<FormCheckEntry> FormCheckRepository::forArcher(qint64 archerId) const
{
    return filtered(_entries, [&](const FormCheckEntry &entry) { return entry.archerId == archerId; });
}

FormCheckEntry FormCheckRepository::add(const FormCheckEntry &entry)
{
    qint64 id = 0;
    write([&] { id = insertMirrored(table, entry.toRow()); });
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

void FormCheckRepository::remove(qint64 id)
{
    softDelete(table, id);
    load();
}

void FormCheckRepository::updateCoachingNote(qint64 id, const std::optional<QString> &note)
{
    write([&] {
        _raw().update(table, {{QStringLiteral("coaching_note"), sqlValue(note)}, {QStringLiteral("updated_at"), nowMs()}},
                      QStringLiteral("id = ?"), {id});
    });
}

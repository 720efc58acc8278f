#include "data/sight_mark_repository.h"

#include "data/list_filter.h"

namespace {

const QString table = QStringLiteral("sight_marks");

} // namespace

void SightMarkRepository::load()
{
    _marks = readRows<SightMarkEntry>(
        table, QStringLiteral("SELECT * FROM sight_marks WHERE deleted_at IS NULL ORDER BY distance ASC"), {},
        &SightMarkEntry::fromRow);
    notify();
}

QList<SightMarkEntry> SightMarkRepository::forBow(qint64 bowId) const
{
    return filtered(_marks, [&](const SightMarkEntry &mark) { return mark.bowId == bowId; });
}

void SightMarkRepository::add(const SightMarkEntry &entry)
{
    write([&] { insertMirrored(table, entry.toRow()); });
}

void SightMarkRepository::remove(qint64 id)
{
    softDelete(table, id);
    load();
}

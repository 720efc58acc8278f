/*
 * Names the table and sort order for the shared entry list, and picks one bow's marks from memory
 * without a query.
 */
#include "data/sight_mark_repository.h"

#include "data/list_filter.h"

SightMarkRepository::SightMarkRepository(AppDatabase &db, const Clock &clock, QObject *parent)
    : EntryListRepository(db, clock, parent, QStringLiteral("sight_marks"), QStringLiteral("distance ASC"))
{
}

QList<SightMarkEntry> SightMarkRepository::forBow(qint64 bowId) const
{
    return filtered(_entries, [&](const SightMarkEntry &mark) { return mark.bowId == bowId; });
}

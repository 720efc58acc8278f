/*
 * Answers lookups of plotted arrow groups by archer or by practice session by filtering the
 * in-memory list, so results keep its latest-first order and no query is run.
 */
#include "data/analysis/photo_group_repository.h"

#include "data/list_filter.h"

PhotoGroupRepository::PhotoGroupRepository(AppDatabase &db, const Clock &clock, QObject *parent)
    : EntryListRepository(db, clock, parent, QStringLiteral("photo_group_sessions"), QStringLiteral("recorded_at DESC"))
{
}

QList<PhotoGroupSession> PhotoGroupRepository::forArcher(qint64 archerId) const
{
    return filtered(_entries, [&](const PhotoGroupSession &s) { return s.archerId == archerId; });
}

QList<PhotoGroupSession> PhotoGroupRepository::forPracticeSession(qint64 practiceSessionId) const
{
    return filtered(_entries, [&](const PhotoGroupSession &s) { return s.practiceSessionId == practiceSessionId; });
}

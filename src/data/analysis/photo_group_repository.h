#pragma once

#include "data/entry_list_repository.h"
#include "data/models/photo_group_session.h"

// The plotted arrow groups (table `photo_group_sessions`), latest recorded first.
// A group is added once and may be deleted; it is never edited.
class PhotoGroupRepository : public EntryListRepository<PhotoGroupSession>
{
    Q_OBJECT
public:
    explicit PhotoGroupRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    const QList<PhotoGroupSession> &sessions() const { return _entries; }
    void add(const PhotoGroupSession &session) { insertEntry(session); }
    void remove(qint64 id) { softDeleteEntry(id); }
    QList<PhotoGroupSession> forArcher(qint64 archerId) const;
    QList<PhotoGroupSession> forPracticeSession(qint64 practiceSessionId) const;
};

#pragma once

#include "data/models/tuning_session.h"
#include "data/repository.h"

// The store of guided tuning sessions (table `tuning_sessions`). A bow has at most
// one open session per workflow: every load keeps the newest started and
// soft-deletes the others.
class TuningRepository : public Repository
{
    Q_OBJECT
public:
    explicit TuningRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr)
        : Repository(db, clock, parent)
    {
        watch({QStringLiteral("tuning_sessions")});
    }

    void load() override;

    // Live sessions, newest started first.
    const QList<TuningSession> &sessions() const { return _sessions; }

    // Inserts (with a new uuid) or updates by id; returns the session as stored,
    // also when the load that follows removed it as a duplicate open session.
    TuningSession save(const TuningSession &session);
    void remove(qint64 id);
    // Soft-deletes every other open session of the kept one's bow and workflow;
    // reloads only when it changed anything.
    void dropOtherOpen(const TuningSession &kept);

    std::optional<TuningSession> byId(std::optional<qint64> id) const;
    QList<TuningSession> forBow(qint64 bowId) const;
    // The bow's open sessions, the newest started per workflow, newest started first.
    QList<TuningSession> openSessions(qint64 bowId) const;
    std::optional<TuningSession> openFor(qint64 bowId, const QString &workflow) const;

private:
    QList<TuningSession> readSessions() const;
    // After an update of the row `id`: that row read again in its place, or every row
    // when the change can move it or open or close it.
    void reloadOne(qint64 id);
    // Soft-deletes the rows of `ids` with one stamp, in one transaction.
    void stampDeleted(const QList<qint64> &ids);
    bool _pruneDuplicateOpen();

    QList<TuningSession> _sessions;
};

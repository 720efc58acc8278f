#pragma once

#include "cloud/backend_types.h"

#include <QList>
#include <QString>

class SecureStorage;

// The sessions this device has left that the backend may still hold: a sign-out
// keeps its session here until the backend has ended it too, so that one made while
// the backend could not be reached is ended the next time it answers. Kept in secure
// storage (in memory for this run only without one); the tokens go nowhere else.
class UnendedSessions
{
public:
    static constexpr const char *storageKey = "backend_sessions_to_end";

    explicit UnendedSessions(SecureStorage *storage) : _storage(storage) {}

    // Reads the kept sessions once; later calls change nothing.
    void load();
    bool isEmpty() const { return _sessions.isEmpty(); }
    const QList<BackendSession> &all() const { return _sessions; }
    // Keeps `session`; in place of the one it renewed, when `renewedFrom` names that
    // one's refresh token.
    void keep(const BackendSession &session, const QString &renewedFrom = {});
    // The backend has ended the session of this refresh token.
    void forget(const QString &refreshToken);

private:
    void store();

    SecureStorage *_storage;
    bool _loaded = false;
    QList<BackendSession> _sessions;
};

/*
 * Forwards the questions and the sync request to the SyncService it was built on and keeps no
 * state of its own. The service's changed signal is passed on as this object's, so listeners need
 * not know the service.
 */
#include "features/profiles/sync_service_link.h"

#include "cloud/sync_service.h"

SyncServiceLink::SyncServiceLink(SyncService &sync, QObject *parent) : SyncLink(), _sync(sync)
{
    setParent(parent);
    connect(&_sync, &SyncService::changed, this, &SyncLink::changed);
}

bool SyncServiceLink::running() const
{
    return _sync.running();
}

std::optional<QString> SyncServiceLink::lastProblem() const
{
    return _sync.lastMessage();
}

QString SyncServiceLink::status() const
{
    return _sync.status();
}

bool SyncServiceLink::firstSyncFinished() const
{
    return _sync.firstSyncDone();
}

bool SyncServiceLink::archersSynced() const
{
    return _sync.archersSynced();
}

std::optional<QString> SyncServiceLink::unsentAtSignOut() const
{
    return _sync.signOutNotice();
}

void SyncServiceLink::sync()
{
    _sync.sync();
}

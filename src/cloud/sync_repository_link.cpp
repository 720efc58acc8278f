/*
 * Connects each repository's change signal to the sync's debounced request for as long as the link
 * object lives.
 */
#include "cloud/sync_repository_link.h"

#include "cloud/sync_service.h"
#include "data/repository.h"

SyncRepositoryLink::SyncRepositoryLink(SyncService &sync, std::vector<Repository *> repositories)
    : _repositories(std::move(repositories))
{
    // The sync service ignores the requests its own writes cause.
    for (Repository *repository : _repositories)
        _connections.push_back(
            QObject::connect(repository, &Repository::changed, &sync, [&sync] { sync.requestSync(); }));
}

SyncRepositoryLink::~SyncRepositoryLink()
{
    // The connections hang on the repositories and the sync, not on this object, so without this
    // they would go on asking for runs after the link is gone.
    for (const QMetaObject::Connection &connection : _connections)
        QObject::disconnect(connection);
}

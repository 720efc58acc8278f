#include "cloud/sync_repository_link.h"

#include "cloud/sync_service.h"
#include "data/repository.h"

SyncRepositoryLink::SyncRepositoryLink(SyncService &sync, std::vector<Repository *> repositories)
    : _sync(sync), _repositories(std::move(repositories))
{
    _sync.setOnAfterSync([this] { reload(); });
    attach();
}

SyncRepositoryLink::~SyncRepositoryLink()
{
    detach();
    _sync.setOnAfterSync(nullptr);
}

void SyncRepositoryLink::attach()
{
    for (Repository *repository : _repositories)
        _connections.push_back(
            QObject::connect(repository, &Repository::changed, &_sync, [this] { _sync.requestSync(); }));
}

void SyncRepositoryLink::detach()
{
    for (const QMetaObject::Connection &connection : _connections)
        QObject::disconnect(connection);
    _connections.clear();
}

void SyncRepositoryLink::reload()
{
    detach();
    try {
        for (Repository *repository : _repositories)
            repository->load();
    } catch (...) {
        attach();
        throw;
    }
    attach();
}

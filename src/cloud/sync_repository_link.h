#pragma once

#include <QMetaObject>

#include <vector>

class Repository;
class SyncService;

// Ties the mirrored repositories to the sync: every change of one asks for a
// debounced run. A run's own writes reload the stores whose tables they changed
// (each store follows the commits to its tables) and ask for no run, so a run
// notifies exactly the stores whose rows it changed, and a run that changed
// nothing here notifies none: their lists keep what they show.
class SyncRepositoryLink
{
public:
    SyncRepositoryLink(SyncService &sync, std::vector<Repository *> repositories);
    ~SyncRepositoryLink();
    SyncRepositoryLink(const SyncRepositoryLink &) = delete;
    SyncRepositoryLink &operator=(const SyncRepositoryLink &) = delete;

    const std::vector<Repository *> &repositories() const { return _repositories; }

private:
    std::vector<QMetaObject::Connection> _connections;
    std::vector<Repository *> _repositories;
};

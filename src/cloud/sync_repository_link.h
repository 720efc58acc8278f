#pragma once

#include <QMetaObject>

#include <vector>

class Repository;
class SyncService;

// Ties the mirrored repositories to the sync: every change of one asks for a
// debounced run, and at the end of every run the repositories reload one after
// the other, in list order, with the trigger detached so the reload asks for none.
// A failing load ends the reload (the rest are skipped), re-attaches the trigger
// and reaches the sync service, which logs it.
class SyncRepositoryLink
{
public:
    SyncRepositoryLink(SyncService &sync, std::vector<Repository *> repositories);
    ~SyncRepositoryLink();
    SyncRepositoryLink(const SyncRepositoryLink &) = delete;
    SyncRepositoryLink &operator=(const SyncRepositoryLink &) = delete;

    const std::vector<Repository *> &repositories() const { return _repositories; }
    // The reload step.
    void reload();

private:
    void attach();
    void detach();

    SyncService &_sync;
    std::vector<Repository *> _repositories;
    std::vector<QMetaObject::Connection> _connections;
};

/*
 * Adapts a SyncService to the SyncLink interface, so the screens depend on the interface alone.
 */
#pragma once

#include "features/profiles/profile_links.h"

class SyncService;

// The sync service as the profile screens see it.
class SyncServiceLink final : public SyncLink
{
    Q_OBJECT
public:
    explicit SyncServiceLink(SyncService &sync, QObject *parent = nullptr);

    bool running() const override;
    std::optional<QString> lastProblem() const override;
    QString status() const override;
    bool firstSyncFinished() const override;
    bool archersSynced() const override;
    std::optional<QString> unsentAtSignOut() const override;
    void sync() override;

private:
    // Held by reference and not owned, so the service must outlive this link.
    SyncService &_sync;
};

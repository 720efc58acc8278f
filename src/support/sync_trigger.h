#pragma once

class ServiceRegistry;

// The one thing screens ask of the backend sync: start a run now. The sync service
// implements it and registers itself with `registry.addExternal<SyncTrigger>(service)`
// (or `add`); with nothing registered a request does nothing.
class SyncTrigger
{
public:
    virtual ~SyncTrigger() = default;
    // Starts a run without waiting for it; never throws.
    virtual void sync() = 0;
};

// Asks the registered SyncTrigger for a run; a no-op when none is registered.
void requestSyncNow(const ServiceRegistry &registry);

/*
 * Passes a sync request to the trigger registered at the time of the call.
 */
#include "support/sync_trigger.h"

#include "support/service_registry.h"

void requestSyncNow(const ServiceRegistry &registry)
{
    if (SyncTrigger *trigger = registry.find<SyncTrigger>())
        trigger->sync();
}

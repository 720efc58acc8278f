#pragma once

class ServiceRegistry;

// Fills the page table's bow-tuning entries: the hub, a guided session, the
// tuning-path card and the broadhead check.
void registerTuningPages(ServiceRegistry &services);

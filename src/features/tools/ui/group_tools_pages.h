#pragma once

class ServiceRegistry;

// Fills the page table's entries of the group tools, the sight-mark log, the bow
// odometer, arrow consistency and the reminder form, and hands the gear page to
// every "Open Gear" button.
void registerGroupToolPages(ServiceRegistry &registry);

#pragma once

class ServiceRegistry;

// Fills the page table's entries of the form check, the draw-cycle analysis, the
// level and the delayed replay.
void registerFormPages(ServiceRegistry &services);

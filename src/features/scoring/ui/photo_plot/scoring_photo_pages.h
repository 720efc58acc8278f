#pragma once

class BackendClient;
class ServiceRegistry;

// The round share calls in the registry, and the page table's photo plot, course
// editor, live share sheet and live-link notice.
void registerScoringPhotoPages(ServiceRegistry &registry, BackendClient &backend);

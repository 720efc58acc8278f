#pragma once

class ServiceRegistry;

// Puts the results pages (round summary, standings, match play) and the results
// export into the registry's table of page builders.
void registerResultsPages(ServiceRegistry &registry);

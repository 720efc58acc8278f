#pragma once

// The program's entry: prepares the platform, opens the database, creates and
// loads every long-lived service in the documented order, fills the service
// registry and shows the root window. Returns the process exit code.
int runQuivora(int argc, char **argv);

struct AppServices;

// Every start-up step on `services`, in order: the database in the application-support
// folder, the stores and the registry. Throws when a step fails. runQuivora calls it;
// tests run the same start-up inside their own application object.
void startServices(AppServices &services);

#pragma once

// The program's entry: prepares the platform, opens the database, creates and
// loads every long-lived service in the documented order, fills the service
// registry and shows the root window. Returns the process exit code.
int runQuivora(int argc, char **argv);

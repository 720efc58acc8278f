#pragma once

class AppDatabase;
class BackendClient;
class ServiceRegistry;

// The analysis log over the database and the backend, installed as the process-wide
// log and flushed whenever the application becomes active or inactive; its sharing
// switch is registered for the profile screens.
void startAnalysisLog(ServiceRegistry &registry, AppDatabase &database, BackendClient &backend);

// The club directory (its first load started) and the coach links; the coaching
// client learns the device's connectivity.
void startHostedDirectories(ServiceRegistry &registry, BackendClient &backend);

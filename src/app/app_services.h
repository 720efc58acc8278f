#pragma once

#include "support/service_registry.h"

#include <memory>

class AppDatabase;
class DeviceAuth;
class SecureStorage;

// Everything start-up creates. Lives for the whole process; the registry owns
// the services and hands them to every screen by type.
struct AppServices
{
    // Platform layers the stores and screens use (declared first: they outlive the registry).
    std::unique_ptr<SecureStorage> secureStorage;
    std::unique_ptr<DeviceAuth> deviceAuth;
    ServiceRegistry registry;
    AppDatabase *database = nullptr; // owned by the registry
};

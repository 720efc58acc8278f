#pragma once

#include "support/service_registry.h"

#include <memory>

class AppDatabase;

// Everything start-up creates. Lives for the whole process; the registry owns
// the services and hands them to every screen by type.
struct AppServices
{
    ServiceRegistry registry;
    AppDatabase *database = nullptr; // owned by the registry
};

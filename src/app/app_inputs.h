#pragma once

#include "app/quivora_app.h"

class ServiceRegistry;

// The root's inputs from the registered services: "archer exists" from the archer
// store, the lock from the lock settings, guest mode from its service (none
// registered: off), the sign-in from the auth service, the offline banner from the
// connectivity service, the remembered inputs flushed on pause, the onboarding page
// and the Profile section's page.
QuivoraAppInputs appInputsFromServices(ServiceRegistry &services);

// Rebuilds the home choice whenever one of the stores it reads changes.
void watchHomeInputs(ServiceRegistry &services, QuivoraApp &app);

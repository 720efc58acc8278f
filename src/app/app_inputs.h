#pragma once

#include "app/quivora_app.h"

class AppDatabase;

// The root's inputs as far as the stores that exist today can answer them:
// "archer exists" from the `archers` table (false without it), nobody signed in,
// guest mode from the "guest_mode" setting and the lock from "app_lock_enabled".
// The archer, account, guest-mode and lock stores take these over as they land.
QuivoraAppInputs appInputsFromDatabase(AppDatabase &database);

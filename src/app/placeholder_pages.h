#pragma once

#include "widgets/placeholder_page.h"

// The root page of shell section `index` (0 Home ... 4 Profile).
QWidget *makeSectionPlaceholder(int index);
// The onboarding gate shown while there is no archer or nobody signed in or a guest.
QWidget *makeOnboardingPlaceholder();

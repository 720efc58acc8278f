#pragma once

#include "widgets/placeholder_page.h"

class ServiceRegistry;

// The root page of shell section `index` (0 Home ... 4 Profile).
QWidget *makeSectionPlaceholder(int index);
// The coaching root until its hub is here: the section placeholder with the terms
// screen and the practice routines of the active archer.
QWidget *makeCoachingPlaceholder(const ServiceRegistry &registry);
// The onboarding gate shown while there is no archer or nobody signed in or a guest.
QWidget *makeOnboardingPlaceholder();

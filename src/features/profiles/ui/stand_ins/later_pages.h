#pragma once

#include "features/profiles/profile_rules.h"

class QWidget;
class ServiceRegistry;

// Pages of screens that land later, each a named stand-in the profile screens
// open until then. The gear list lists the active archer's bows and opens them.
QWidget *makeGearScreen(ServiceRegistry &services);
QWidget *makeClubDirectoryScreen(ServiceRegistry &services);
QWidget *makeFeedbackScreen();
void showClubDetails(QWidget *context, const profiles::ClubEntry &club);

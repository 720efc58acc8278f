#pragma once

#include "ballistics/arrow_build.h"
#include "features/profiles/profile_rules.h"

#include <functional>
#include <optional>

class QWidget;
class ServiceRegistry;

// Pages of screens that land later, each a named stand-in the profile screens
// open until then. The gear list lists the active archer's bows and opens them.
QWidget *makeGearScreen(ServiceRegistry &services);
QWidget *makeClubDirectoryScreen(ServiceRegistry &services);
QWidget *makeFeedbackScreen(ServiceRegistry &services);
// Pushes the walkthrough as a full page on the outermost navigation stack.
void showWalkthrough(QWidget *context, ServiceRegistry &services);
// Pushes the arrow builder for `build`; `done` gets the build it hands back, if any.
void openArrowBuilder(QWidget *context, const ArrowBuild &build,
                      std::function<void(const std::optional<ArrowBuild> &)> done);
// The full entry's details sheet, found in the loaded directory by id.
void showClubDetails(QWidget *context, ServiceRegistry &services, const profiles::ClubEntry &club);

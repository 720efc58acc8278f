#pragma once

#include "ballistics/arrow_build.h"
#include "features/profiles/profile_rules.h"

#include <functional>
#include <optional>

class QWidget;
class ServiceRegistry;

// Pages of screens that land later, each a named stand-in the profile screens
// open until then.
QWidget *makeClubDirectoryScreen(ServiceRegistry &services);
QWidget *makeFeedbackScreen(ServiceRegistry &services);
// Pushes the walkthrough as a full page on the outermost navigation stack.
void showWalkthrough(QWidget *context, ServiceRegistry &services);
// Pushes the arrow builder in return mode, starting from `build`; "Use these numbers"
// hands the finished build to `done` and closes the builder.
void openArrowBuilder(QWidget *context, ServiceRegistry &services, const ArrowBuild &build,
                      std::function<void(const std::optional<ArrowBuild> &)> done);
// The full entry's details sheet, found in the loaded directory by id.
void showClubDetails(QWidget *context, ServiceRegistry &services, const profiles::ClubEntry &club);

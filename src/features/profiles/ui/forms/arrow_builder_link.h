#pragma once

#include "ballistics/arrow_build.h"

#include <functional>
#include <optional>

class QWidget;
class ServiceRegistry;

// Whether the builder can open from `context` where the user reaches it: not from a
// form in a sheet over a dialog, since the builder's page would sit behind that dialog.
bool canOpenArrowBuilder(const QWidget *context);

// Pushes the arrow builder in return mode, starting from `parts`; "Use these numbers"
// hands the parts as the builder holds them to `done` and closes the builder.
void openArrowBuilder(QWidget *context, ServiceRegistry &services, const ArrowParts &parts,
                      std::function<void(const std::optional<ArrowParts> &)> done);

#pragma once

#include "ballistics/arrow_build.h"

#include <functional>
#include <optional>

class QWidget;
class ServiceRegistry;

// Pushes the arrow builder in return mode, starting from `build`; "Use these numbers"
// hands the finished build to `done` and closes the builder.
void openArrowBuilder(QWidget *context, ServiceRegistry &services, const ArrowBuild &build,
                      std::function<void(const std::optional<ArrowBuild> &)> done);

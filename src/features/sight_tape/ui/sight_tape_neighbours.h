#pragma once

#include "features/sight_tape/ballistics_panel.h"
#include "features/sight_tape/sight_tape_controller.h"

#include <functional>
#include <memory>

class CatalogData;
class QWidget;
class ServiceRegistry;
struct SightTapeNeighbours;

// The weather lookup the screen uses (none where the program has no weather service).
std::unique_ptr<TapeAirSource> makeTapeAirSource();
// Fills every empty entry with the program's own page, sheet or dialog.
void fillDefaultNeighbours(SightTapeNeighbours &neighbours, ServiceRegistry &services);
// The gear tip card for a screen that needs a bow and an arrow; none when the archer has both.
QWidget *makeGearNeededCard(ServiceRegistry &services, bool needsBow, bool needsArrow);
// The marks table under "Marks".
QWidget *makeTapeTable(const std::vector<TapeMark> &tape, const TrajectoryEngine &engine,
                       const SightTapeController &controller, const CatalogData &catalog);
// The ballistics tools panel; `keep` hears every change of its inputs.
QWidget *makeBallisticsTools(const TrajectoryEngine &engine, bool metric, double maxDistance,
                             const BallisticsInputs &inputs, std::function<void(const BallisticsInputs &)> keep);
// The text of one marks table row: title and trailing speed.
PanelRow tapeTableRow(const TapeMark &mark, const TrajectoryEngine &engine, const QString &unitLabel, bool metric,
                      const SightGeometry &geometry, const std::optional<SightScale> &scale, double zeroMark,
                      double wheelFactor);

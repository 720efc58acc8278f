/*
 * Builds the calculator and printing pages and hooks the arrow builder into the shared page table.
 * A factory passes the services on only where its screen takes them. Registration looks the table
 * up in the service registry, so the table has to be there first.
 */
#include "features/tools/ui/tool_pages.h"

#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "features/tools/ui/calculators/arrow_energy_screen.h"
#include "features/tools/ui/calculators/equipment_cost_screen.h"
#include "features/tools/ui/calculators/handicap_screen.h"
#include "features/tools/ui/calculators/spine_selector_screen.h"
#include "features/tools/ui/calculators/wind_weather_screen.h"
#include "features/tools/ui/printing/printable_sheets_screen.h"
#include "support/service_registry.h"
#include "widgets/page_builders.h"

QWidget *makeArrowEnergyPage(ServiceRegistry &services)
{
    return new ArrowEnergyScreen(services);
}

QWidget *makeSpineSelectorPage(ServiceRegistry &services, const std::optional<BowProfile> &bow)
{
    return new SpineSelectorScreen(services, bow);
}

QWidget *makeWindWeatherPage(ServiceRegistry &)
{
    return new WindWeatherScreen;
}

QWidget *makeArrowBuildPage(ServiceRegistry &services, const std::optional<ArrowProfile> &arrow,
                            const std::optional<ArrowParts> &parts, bool returnBuild)
{
    return new ArrowBuildScreen(services, arrow, parts, returnBuild);
}

QWidget *makeHandicapPage()
{
    return new HandicapScreen;
}

QWidget *makePrintableSheetsPage(ServiceRegistry &)
{
    return new PrintableSheetsScreen;
}

QWidget *makeEquipmentCostPage(ServiceRegistry &services)
{
    return new EquipmentCostScreen(services);
}

void registerToolPages(ServiceRegistry &services)
{
    PageBuilders *table = services.find<PageBuilders>();
    // Without a page table nothing is registered and the call ends quietly.
    if (!table)
        return;
    // The stored builder outlives this call and keeps the registry's address, so the registry must
    // live as long as the table's entry can be called.
    ServiceRegistry *registry = &services;
    table->arrowBuildScreen = [registry](std::optional<ArrowProfile> arrow) {
        // This route supplies no parts and leaves the return flag off.
        return makeArrowBuildPage(*registry, arrow, std::nullopt, false);
    };
}

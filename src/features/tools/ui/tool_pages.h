#pragma once

#include "ballistics/arrow_build.h"
#include "data/models/arrow_profile.h"
#include "data/models/bow_profile.h"

#include <optional>

class QWidget;
class ServiceRegistry;

// The calculator and printing pages of the Tools section, each a new parentless page.
QWidget *makeArrowEnergyPage(ServiceRegistry &services);
QWidget *makeSpineSelectorPage(ServiceRegistry &services, const std::optional<BowProfile> &bow);
QWidget *makeWindWeatherPage(ServiceRegistry &services);
QWidget *makeArrowBuildPage(ServiceRegistry &services, const std::optional<ArrowProfile> &arrow,
                            const std::optional<ArrowParts> &parts, bool returnBuild);
QWidget *makeHandicapPage();
QWidget *makePrintableSheetsPage(ServiceRegistry &services);
QWidget *makeEquipmentCostPage(ServiceRegistry &services);

// Fills the page table's entries that these pages provide (the gear list's arrow builder).
void registerToolPages(ServiceRegistry &services);

/*
 * Supplies the surroundings a SightTapeController needs to run without a screen. SetUp() opens a
 * database in a temporary folder, points the InputMemory singleton at it and fills the catalog;
 * make() then builds the controller on top. Time moves only when a test advances a manual
 * scheduler, weather answers wait until a test calls them, and messages pile up in a vector.
 */
#pragma once

#include "common/test_support.h"
#include "data/app_database.h"
#include "data/catalog/catalog_data.h"
#include "data/input_memory.h"
#include "features/sight_tape/sight_tape_controller.h"
#include "frame/manual_scheduler.h"

#include <gtest/gtest.h>

#include <memory>

// Answers the weather lookups by hand.
class FakeAirSource final : public TapeAirSource
{
public:
    // Callbacks stay in call order, so pending[n] answers request n, and nothing is removed after
    // an answer.
    void fetchAir(std::function<void(std::optional<TapeAir>)> done) override { pending.push_back(std::move(done)); }
    std::vector<std::function<void(std::optional<TapeAir>)>> pending;
};

// A controller over a fresh database, a hand-driven clock, the built-in catalog with
// two test sights, a style held here and a recording message bar.
class SightTapeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = AppDatabase::openFile(dir.file(QStringLiteral("quivora.db")));
        InputMemory::instance().setScheduler(&memoryTimers);
        InputMemory::instance().init(database.get());
        CatalogSight slider;
        slider.brand = QStringLiteral("Test");
        slider.model = QStringLiteral("Slide");
        slider.zeroMark = 1;
        slider.markPitch = 0.1;
        slider.markDivisions = 10;
        slider.tapeWidthIn = 0.6;
        slider.dial = false;
        CatalogSight zero = slider;
        zero.model = QStringLiteral("Zero");
        zero.zeroMark = 0;
        catalog.sights = {slider, zero};
    }
    void TearDown() override
    {
        // The controller goes first because it uses InputMemory, which then has to let go of a
        // database and scheduler that die with the fixture.
        controller.reset();
        InputMemory::instance().init(nullptr);
        InputMemory::instance().setScheduler(nullptr);
    }

    SightTapeController &make()
    {
        // The lambdas read style and gear at each call, so a test may change either after this.
        controller = std::make_unique<SightTapeController>(SightTapeController::Services{
            scheduler, InputMemory::instance(), catalog, [this] { return style; },
            [this](const TapeStyle &s) {
                // The style is stored before the controller is told, so it reads the new one.
                // During a first construction the pointer is still null, hence the check.
                style = s;
                ++styleWrites;
                if (controller)
                    controller->styleChanged();
            },
            [this] { return gear; }, [] { return QList<CustomComponent>(); }, &air,
            [this](const TapeMessage &m) { messages.push_back(m); }});
        return *controller;
    }
    void settle() { scheduler.advance(SightTapeController::liveDelayMs); }

    static GearItem sightRow(qint64 id, const QString &brand, const QString &model, std::optional<qint64> bowId = {})
    {
        GearItem g;
        g.id = id;
        g.bowId = bowId;
        g.category = QStringLiteral("Sight");
        g.brand = brand;
        g.model = model;
        return g;
    }
    static BowProfile bowWith(qint64 id, double speed, double radius = 32, double peep = 4.25)
    {
        BowProfile bow;
        bow.id = id;
        bow.name = QStringLiteral("Club bow #2");
        bow.arrowSpeedFps = speed;
        bow.sightRadiusIn = radius;
        bow.peepHeightIn = peep;
        bow.drawLengthIn = 28.5;
        bow.drawWeightLbs = 60;
        return bow;
    }

    // Members are destroyed from the bottom up: the controller before what it refers to, the
    // database before its folder.
    TempDataDir dir;
    std::unique_ptr<AppDatabase> database;
    ManualScheduler scheduler;
    ManualScheduler memoryTimers;
    CatalogData catalog;
    TapeStyle style;
    int styleWrites = 0;
    QList<GearItem> gear;
    FakeAirSource air;
    std::vector<TapeMessage> messages;
    std::unique_ptr<SightTapeController> controller;
};

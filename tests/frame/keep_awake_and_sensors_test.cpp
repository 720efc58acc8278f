/*
 * Drives the screen wake lock, the device sensors and the density altitude formula with fakes in
 * place of hardware. KeepAwake and DeviceSensors are singletons shared by the whole process, so a
 * test that swaps in a fake has to take it out again before the fake dies. Sensor readings are
 * pushed by hand through the stream that the fake source handed out last, and sensor time passes
 * when a test advances the manual scheduler, so nothing here really waits.
 */
#include "ballistics/atmosphere.h"
#include "frame/manual_scheduler.h"
#include "platform/dbus_screen_saver_inhibitor.h"
#include "platform/keep_awake.h"
#include "sensors/device_sensors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Keeps the calls in order, so a test can see a repeated inhibit or an early release as well as a
// missing one.
class RecordingInhibitor final : public ScreenSaverInhibitor
{
public:
    void inhibit() override { calls.push_back("inhibit"); }
    void release() override { calls.push_back("release"); }
    std::vector<std::string> calls;
};

TEST(KeepAwake, TheDisplaySleepsOnlyWhenTheLastScreenCloses)
{
    RecordingInhibitor inhibitor;
    KeepAwake::instance().setInhibitor(&inhibitor);
    {
        // The first request makes the one inhibit call; the second raises the count to 2 without
        // another, so the list still holds a single entry once upper is gone.
        KeepAwakeMixin lower;
        {
            KeepAwakeMixin upper; // pushed above the first
            EXPECT_EQ(KeepAwake::instance().requesters(), 2);
        }
        EXPECT_EQ(inhibitor.calls, std::vector<std::string>{"inhibit"}); // still awake
    }
    EXPECT_EQ(inhibitor.calls, (std::vector<std::string>{"inhibit", "release"}));
    keepScreenOn(false); // an unmatched release changes nothing
    EXPECT_EQ(KeepAwake::instance().requesters(), 0);
    EXPECT_EQ(inhibitor.calls.size(), 2u);
    // The inhibitor is a local, so the singleton must drop its pointer before the test returns.
    KeepAwake::instance().setInhibitor(nullptr);

    // Without an idle inhibitor on the session bus, the system layer does nothing visible.
    DBusScreenSaverInhibitor system;
    system.inhibit();
    system.release();
}

class FakeSensors final : public SensorSource
{
public:
    std::unique_ptr<SensorStream> accelerometer() override { return open(lastAccelerometer); }
    std::unique_ptr<SensorStream> barometer() override { return open(lastBarometer); }
    SensorStream *lastAccelerometer = nullptr;
    SensorStream *lastBarometer = nullptr;

private:
    // Hands ownership to the caller and keeps a plain pointer through the reference argument. That
    // pointer is valid only while the stream is kept alive, and a later open replaces it.
    static std::unique_ptr<SensorStream> open(SensorStream *&last)
    {
        auto stream = std::make_unique<SensorStream>();
        last = stream.get();
        return stream;
    }
};

// The answer of a pressure read that has answered.
std::optional<std::optional<double>> answered(std::optional<double> pressure)
{
    // The outer optional says whether the callback ran, the inner one whether it brought a
    // pressure. So answered(std::nullopt) is not equal to a result that was never set.
    return std::make_optional(pressure);
}

class DeviceSensorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sensors().setSource(&source);
        sensors().setScheduler(&scheduler);
    }
    // DeviceSensors outlives the fixture that holds source and scheduler, so both pointers have to
    // be cleared here.
    void TearDown() override
    {
        sensors().setSource(nullptr);
        sensors().setScheduler(nullptr);
    }
    static DeviceSensors &sensors() { return DeviceSensors::instance(); }

    // Starts a pressure read, feeds `readings` and then `end` (timeout, finish, error).
    std::optional<std::optional<double>> readPressure(const std::vector<double> &readings, const char *end)
    {
        std::optional<std::optional<double>> result;
        sensors().pressureHpa([&](std::optional<double> p) { result = p; });
        for (double r : readings) {
            scheduler.advance(100);
            source.lastBarometer->deliver({r});
        }
        // Any end other than finish or error means time-out. That branch moves the clock by the
        // whole limit, on top of the 100 ms spent per reading, and does not touch the stream
        // pointer.
        if (std::string(end) == "finish")
            source.lastBarometer->finish();
        else if (std::string(end) == "error")
            source.lastBarometer->fail(QStringLiteral("sensor lost"));
        else
            scheduler.advance(DeviceSensors::pressureTimeoutMs);
        return result;
    }

    FakeSensors source;
    ManualScheduler scheduler;
};

TEST_F(DeviceSensorsTest, LevelReadingsFollowTheAccelerometer)
{
    struct Case
    {
        double x, y, z;
        LevelOrientation orientation;
        double pitch, roll;
    };
    const double g = 9.81;
    // x, y and z are the gravity vector in the device's axes. With x and z equal, gravity lies
    // halfway between the two axes, hence the 45 degrees.
    const Case cases[] = {
        {0, 0, g, LevelOrientation::flat, 0, 0},       // lying still on its back
        {0, g, 0, LevelOrientation::upright, 0, 0},    // standing on its bottom edge
        {g, 0, g, LevelOrientation::flat, 0, 45},      // tilted right while flat
        {g, g, 0, LevelOrientation::upright, 0, 45},   // tilted right while upright
        {0, g, g, LevelOrientation::flat, 45, 0},
        {0, 0, -g, LevelOrientation::upright, -90, 0},
    };
    for (const Case &c : cases) {
        const LevelReading level = DeviceSensors::levelFrom(c.x, c.y, c.z, c.orientation);
        EXPECT_NEAR(level.pitch, c.pitch, 1e-9);
        EXPECT_NEAR(level.roll, c.roll, 1e-9);
    }

    auto stream = sensors().level(LevelOrientation::flat);
    std::vector<double> rolls;
    QString failure;
    QObject::connect(stream.get(), &LevelStream::reading, [&](const LevelReading &l) { rolls.push_back(l.roll); });
    QObject::connect(stream.get(), &LevelStream::error, [&](const QString &e) { failure = e; });
    source.lastAccelerometer->deliver({0, 0, g});
    source.lastAccelerometer->deliver({g, 0, g});
    source.lastAccelerometer->fail(QStringLiteral("no accelerometer"));
    // The failure must reach the error signal without adding a third roll. Stopping here on a
    // wrong size also guards the index below.
    ASSERT_EQ(rolls.size(), 2u);
    EXPECT_NEAR(rolls[1], 45, 1e-9);
    EXPECT_EQ(failure, QStringLiteral("no accelerometer"));
}

TEST_F(DeviceSensorsTest, StationPressureIsTheMeanOfFiveReadingsWithinThreeSeconds)
{
    // 5010 / 5 = 1002. Whole numbers keep the comparison of doubles exact.
    EXPECT_EQ(readPressure({1000, 1001, 1002, 1003, 1004}, "timeout"), answered(1002));
    EXPECT_EQ(readPressure({1000, 1001, 1002, 1003}, "timeout"), answered(std::nullopt)); // not the mean of four
    // A stream that ends by itself gives the mean of what it had, (990 + 992) / 2 = 991, unlike a
    // time-out with too few readings. An error discards the 990 already read.
    EXPECT_EQ(readPressure({990, 992}, "finish"), answered(991));
    EXPECT_EQ(readPressure({}, "finish"), answered(std::nullopt));
    EXPECT_EQ(readPressure({990}, "error"), answered(std::nullopt));

    // A desktop without a barometer answers nothing, later.
    sensors().setSource(nullptr);
    std::optional<std::optional<double>> result;
    // The answer must not come from inside the call itself; advancing the scheduler by 0 ms is
    // enough to deliver it.
    sensors().pressureHpa([&](std::optional<double> p) { result = p; });
    EXPECT_FALSE(result);
    scheduler.advance(0);
    EXPECT_EQ(result, answered(std::nullopt));
}

TEST(Atmosphere, DensityAltitudeFromStationValues)
{
    // Standard sea-level air is density altitude 0.
    EXPECT_NEAR(DeviceSensors::densityAltitudeFt(1013.25, 15), 0, 1.0);
    // Warmer and thinner air reads higher; humid air is lighter than dry air.
    const double hotHigh = DeviceSensors::densityAltitudeFt(850, 30);
    // 850 / 1013.25 times 288.15 / 303.15 gives about 0.797 of standard sea-level density, which
    // the standard atmosphere has at some 7536 ft.
    EXPECT_NEAR(hotHigh, 7536, 5);
    EXPECT_GT(Atmosphere::densityAltitudeFtFromStation(0.8, 850, 30), hotHigh);
    EXPECT_EQ(Atmosphere::densityAltitudeFtFromStation(0.0, 850, 30), hotHigh);
    // Zero pressure and absolute zero (-273.15 °C) have no density altitude. The result is NaN,
    // which needs isnan because NaN equals nothing, itself included.
    EXPECT_TRUE(std::isnan(DeviceSensors::densityAltitudeFt(0, 15)));
    EXPECT_TRUE(std::isnan(DeviceSensors::densityAltitudeFt(1000, -273.15)));
}

} // namespace

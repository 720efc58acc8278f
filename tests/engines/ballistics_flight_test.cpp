/*
 * Checks the flight model itself: the drag inputs, the integrators, the aim solver and the answers
 * built on them, such as tapes, pin heights and downrange points. Drag-free flights are compared
 * with the closed-form parabola, and flights with drag with a halved step or with the second
 * integration scheme. The test access class reaches the internal flights, which work in metres,
 * metres per second and radians, while the public calls return inches and fps. The final tests
 * cover refusal: bad input must raise a BallisticsError of the right kind, and absurd input must
 * still finish quickly.
 */
#include "common/test_support.h"
#include "ballistics/ballistics_error.h"
#include "ballistics/ballistics_units.h"
#include "ballistics/fletching_drag.h"
#include "ballistics/trajectory_engine.h"
#include "ballistics_test_access.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using Access = TrajectoryEngineTestAccess;
constexpr double g = 9.80665;
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(BallisticsFlight, AirDensityFollowsStandardAtmosphereAndNeverNaN)
{
    // The temperature ratio is held at 0.02 or more, which is 5.763 K, and the pressure follows
    // from the same floor. Altitudes beyond that point, infinities and NaN all end at this one
    // density.
    const double coldest = 1013.25 * std::pow(0.02, 5.25578774055217) * 100 / (287.0578986618055 * 5.763);
    struct Case { double ft; double expected; };
    const Case cases[] = {
        {0, 1.2249785586527613},
        {44330.76923076923 / 0.3048, coldest}, // ISA temperature exactly 0 K
        {1e6, coldest},
        {kNaN, coldest},
        {inf, coldest},
        {-inf, coldest},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(TrajectoryEngine::airDensity(c.ft), c.expected, 1e-15) << c.ft;
    EXPECT_LT(TrajectoryEngine::airDensity(5000), TrajectoryEngine::airDensity(0));
    EXPECT_GT(TrajectoryEngine::airDensity(-2000), TrajectoryEngine::airDensity(0));
}

TEST(BallisticsFlight, DragFactorAndIndexFromTheFields)
{
    const TrajectoryEngine e = typicalEngine();
    const double r = 0.246 * 0.0254 / 2;
    const double area = M_PI * r * r;
    // The factor is density x Cd x area / (2 x mass), with grains converted to kilograms. For this
    // arrow it is about 0.00145 per metre, and multiplied by the speed squared it gives the
    // deceleration.
    EXPECT_NEAR(Access::dragFactor(e), 1.2249785586527613 * 2.0 * area / (2 * 400 * 6.479891e-5), 1e-15);
    EXPECT_NEAR(e.dragIndex(), 2.0 * area / 9e-7, 1e-9);
    EXPECT_EQ(Access::dragFactor(e.copyWith({.dragCoefficient = 0})), 0);
}

TEST(BallisticsFlight, CopyWithReplacesOnlyTheGivenFields)
{
    // C++ requires designated initialisers in the order the fields are declared, which is why
    // density altitude precedes launch speed.
    const TrajectoryEngine e = typicalEngine().copyWith({.densityAltitudeFt = 3000, .launchSpeedFps = 300});
    EXPECT_EQ(e.densityAltitudeFt(), 3000);
    EXPECT_EQ(e.launchSpeedFps(), 300);
    EXPECT_EQ(e.dragCoefficient(), 2.0);
    EXPECT_EQ(e.arrowGrains(), 400);
    EXPECT_EQ(e.arrowDiameterIn(), 0.246);
    EXPECT_EQ(e.sightRadiusIn(), 32);
    EXPECT_EQ(e.peepHeightIn(), 4.5);
}

// Without drag the flight is the closed-form parabola.
TEST(BallisticsFlight, VacuumFlightMatchesTheParabola)
{
    const TrajectoryEngine e = typicalEngine().copyWith({.dragCoefficient = 0});
    const double v = 280 * 0.3048;
    const double d = 100 * 0.9144;
    for (double angle : {0.0, 0.03, 0.1, 0.3}) {
        const PlanarArrival end = Access::flyTo(e, d, angle);
        const double c = std::cos(angle);
        // This is the height of the parabola when it crosses the target distance. It is negative
        // for the level launch, since heights count upwards from the launch point.
        const double y = d * std::tan(angle) - g * d * d / (2 * v * v * c * c);
        EXPECT_NEAR(end.heightM, y, 1e-4) << angle;
        // Without drag the speed depends only on the height gained or lost, whatever the launch
        // angle.
        EXPECT_NEAR(end.speedMs, std::sqrt(v * v - 2 * g * y), 1e-3) << angle;

        const Flight f = Access::integrate(e, angle, 0, d);
        EXPECT_TRUE(f.reached);
        EXPECT_NEAR(f.heightM, y, 1e-4) << angle;
        // The horizontal speed stays constant in a vacuum, so the time is simply the distance
        // divided by it.
        EXPECT_NEAR(f.timeS, d / (v * c), 1e-9) << angle;
    }
    // Level zero angle of a vacuum flight: sin(2 theta) = g d / v^2.
    EXPECT_NEAR(e.launchAngleFor(d), std::asin(g * d / (v * v)) / 2, 1e-7);
    // Downrange drop of a level vacuum launch: g t^2 / 2.
    const double t = d / v;
    // 100 yd takes about 1.07 s at 280 fps, a drop of 5.63 m or some 222 in. The sign is positive
    // because dropIn counts downwards.
    EXPECT_NEAR(e.downrange(false, 100).dropIn, g * t * t / 2 / 0.0254, 1e-3);
    EXPECT_NEAR(e.downrange(false, 100).timeS, t, 1e-9);
}

// The fixed step is converged: halving it moves a 60 yd drop by less than 0.01 in.
TEST(BallisticsFlight, HalvingTheStepChangesA60YardDropByLessThanAHundredthOfAnInch)
{
    // The second engine is slow, thick and draggy, so the check does not rest on an easy flight
    // alone.
    for (const TrajectoryEngine &e : {typicalEngine(), TrajectoryEngine(180, 500, 0.35, 5000, 3.0, 32, 4.5)}) {
        const double k = Access::dragFactor(e);
        const double v = e.launchSpeedFps() * 0.3048;
        const FlightIntegrator full(k, v, 0.002), half(k, v, 0.001);
        const double d = 60 * 0.9144;
        const double angle = e.launchAngleFor(d);
        // Both a level launch and the angle that hits the distance are tried.
        for (double a : {0.0, angle}) {
            const double inches = (full.flyTo(d, a).heightM - half.flyTo(d, a).heightM) / 0.0254;
            EXPECT_LT(std::abs(inches), 0.01) << a;
        }
        // A tolerance of 0 demands the identical number, which ties the 0.002 s step used here to
        // the engine's own flights. If the engine's step changes, this test has to change with it.
        EXPECT_NEAR(full.flyTo(d, 0).heightM, Access::flyTo(e, d, 0).heightM, 0);
        // The level launch of the downrange answers steps Euler velocities, a
        // first-order scheme: its 60 yd drop moves about 0.02 in with a halved step.
        const double levelInches = (full.level(d).heightM - half.level(d).heightM) / 0.0254;
        EXPECT_LT(std::abs(levelInches), 0.03);
    }
}

// The downrange answers step a level launch with their own simpler scheme; it
// must describe the same arrow as the Runge-Kutta flights that aim and sight.
TEST(BallisticsFlight, LevelLaunchAgreesWithTheRungeKuttaFlights)
{
    for (const TrajectoryEngine &e : {typicalEngine(), TrajectoryEngine(180, 500, 0.35, 5000, 3.0, 32, 4.5)}) {
        for (double yards : {20.0, 60.0, 100.0}) {
            const double d = yards * 0.9144;
            const DownrangePoint level = e.downrange(false, yards);
            const PlanarArrival planar = Access::flyTo(e, d, 0);
            // Drop counts downwards and height upwards, hence the minus sign. The tolerance of 0.2
            // in allows for the coarser scheme.
            EXPECT_NEAR(level.dropIn, -planar.heightM / 0.0254, 0.2) << yards;
            EXPECT_NEAR(level.speedFps, planar.speedMs / 0.3048, 0.01) << yards;
            EXPECT_NEAR(level.timeS, Access::integrate(e, 0, 0, d).timeS, 1e-4) << yards;
        }
    }
}

// Peak of a vacuum flight above the line of sight to (X, Y): the parabola's
// point where its slope equals the sight line's, or 0 when the path never rises
// above that line.
TEST(BallisticsFlight, PeakAboveTheLineOfSightFollowsTheParabola)
{
    const double v = 280 * 0.3048;
    const FlightIntegrator vacuum(0, v);
    for (double angle : {0.05, 0.2}) {
        for (double x : {40.0, 80.0}) {
            for (double y : {-3.0, 0.0, 4.0}) {
                const double c = std::cos(angle);
                // The gap to the sight line is largest where both slopes agree. For 0.05 rad and a
                // level line that is about 37.1 m out, 0.93 m up. Towards (40, 4) the line is
                // steeper than the launch, so the position clamps to 0 and the peak is 0.
                const double xs = std::clamp((std::tan(angle) - y / x) * v * v * c * c / g, 0.0, x);
                const double ys = xs * std::tan(angle) - g * xs * xs / (2 * v * v * c * c);
                const double len = std::hypot(x, y);
                // The cross product divided by the line's length is the distance at right angles
                // to the sight line, not the vertical one.
                const double peak = std::max(0.0, (x * ys - y * xs) / len);
                const Flight f = vacuum.integrate(angle, 0, x, x, y);
                EXPECT_NEAR(f.peakM, peak, 1e-5) << angle << " " << x << " " << y;
                // With practically no peak its position means nothing, so it is not compared.
                if (peak > 1e-3) {
                    EXPECT_NEAR(f.peakAlongM, (xs * x + ys * y) / len, 0.1) << angle << " " << x << " " << y;
                }
            }
        }
    }
}

TEST(BallisticsFlight, TapeKeepsOrderAndDuplicatesAndZeroesAtTheZeroDistance)
{
    const TrajectoryEngine e = typicalEngine();
    // Unsorted distances and a duplicate, so any sorting or merging inside tape would show.
    const std::vector<TapeMark> marks = e.tape({40, 20, 60, 20, 30}, false, 20);
    ASSERT_EQ(marks.size(), 5u);
    const double expectedDistances[] = {40, 20, 60, 20, 30};
    for (size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(marks[i].distance, expectedDistances[i]);
    // A mark is the travel away from the zero distance, so at that distance it must be exactly 0,
    // both times it occurs.
    EXPECT_EQ(marks[1].markIn, 0);
    EXPECT_EQ(marks[3].markIn, 0);
    EXPECT_GT(marks[4].markIn, 0);
    EXPECT_GT(marks[0].markIn, marks[4].markIn);
    EXPECT_GT(marks[2].markIn, marks[0].markIn);
    // Metric tape: the same distances in metres are the yard distances x 0.9144.
    const std::vector<TapeMark> metric = e.tape({60 * 0.9144}, true, 20 * 0.9144);
    EXPECT_NEAR(metric[0].markIn, marks[2].markIn, 1e-6);
    EXPECT_TRUE(e.tape({}, false, 20).empty());
}

TEST(BallisticsFlight, PinHeightFollowsTheSightLineGeometry)
{
    const TrajectoryEngine e = typicalEngine();
    const double d = 50 * 0.9144;
    // Peep height and sight radius are converted to metres so that they match the distance, and
    // the result is converted back to inches.
    const double p = 4.5 * 0.0254, r = 32 * 0.0254;
    // The sight line runs from the peep down to the target, an angle of atan(p / d), and the arrow
    // has to leave at the launch angle above it. Over the sight radius the pin therefore lies r x
    // tan of the sum below the peep.
    const double expected = (p - r * std::tan(e.launchAngleFor(d) + std::atan(p / d))) / 0.0254;
    EXPECT_DOUBLE_EQ(e.pinHeightIn(d), expected);
}

TEST(BallisticsFlight, DownrangeAtZeroOrBelowIsTheLaunchState)
{
    const TrajectoryEngine e = typicalEngine();
    // Zero and negative distances are not errors here, unlike for tapes and pins. They return the
    // arrow as it leaves the bow, with no drop and no time.
    for (double d : {0.0, -5.0}) {
        const DownrangePoint p = e.downrange(false, d);
        EXPECT_EQ(p.dropIn, 0);
        EXPECT_EQ(p.speedFps, 280);
        EXPECT_EQ(p.timeS, 0);
        EXPECT_DOUBLE_EQ(p.energyFtLb, 400 * 280.0 * 280 / 450240);
        EXPECT_DOUBLE_EQ(p.momentum, 400 * 280.0 / 225218);
    }
    const DownrangePoint far = e.downrange(true, 50);
    EXPECT_GT(far.dropIn, 0);
    EXPECT_LT(far.speedFps, 280);
    EXPECT_DOUBLE_EQ(far.energyFtLb, TrajectoryEngine::kineticEnergyFtLb(400, far.speedFps));
    EXPECT_DOUBLE_EQ(far.momentum, TrajectoryEngine::momentum(400, far.speedFps));
}

TEST(BallisticsFlight, LaunchAngleBeyondReachIsOutOfRange)
{
    const TrajectoryEngine e = typicalEngine();
    try {
        // Even without drag 280 fps carries no farther than about 743 m, so 5000 m must be
        // refused.
        e.launchAngleFor(5000);
        ADD_FAILURE() << "no error";
    } catch (const BallisticsError &error) {
        EXPECT_EQ(error.kind(), BallisticsFailure::outOfRange);
    }
    // Distance 0 is allowed and gives an angle of practically 0, whereas a negative distance is an
    // error.
    const double zero = e.launchAngleFor(0);
    EXPECT_GE(zero, 0);
    EXPECT_LT(zero, 1e-6);
}

TEST(BallisticsFlight, AimSolverAndStalledFlight)
{
    // aimAt reports an unreachable point as NaN instead of throwing. Shot straight up without
    // drag, this arrow would rise only about 371 m, so 500 m is out of reach.
    const TrajectoryEngine e = typicalEngine();
    // Far above any reachable height: NaN.
    EXPECT_TRUE(std::isnan(Access::aimAt(e, 30, 500)));
    // A reachable point is hit within 2 cm.
    const double angle = Access::aimAt(e, 40, 2);
    ASSERT_FALSE(std::isnan(angle));
    EXPECT_NEAR(Access::integrate(e, angle, 0, 40).heightM, 2, 0.02);
    // A very slow arrow into a strong headwind stalls before the target.
    const TrajectoryEngine slow = TrajectoryEngine(2, 400, 0.246, 0, 2.0, 32, 4.5);
    // 2 fps is 0.61 m/s, at which 50 m would take more than 80 s. The flight ends early and must
    // say so through reached, as its other values do not describe an arrival.
    const Flight stalled = Access::integrate(slow, 0, 0, 50);
    EXPECT_FALSE(stalled.reached);
}

TEST(BallisticsFlight, FletchingTable)
{
    // The order of the table matters as well as its size, since the first and last entries are
    // checked by position.
    const auto &table = fletchingDragCoefficients();
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(table.front().description, "3 x 2 in low profile");
    EXPECT_EQ(table.back().description, "Bare / small target vanes");
    struct Case { const char *description; std::optional<double> cd; };
    const Case cases[] = {
        {"3 x 2 in low profile", 1.7}, {"4 x 2 in low profile", 1.85}, {"3 x 3 in vanes", 2.0},
        {"4 x 3 in vanes", 2.2}, {"3 x 4 in vanes / feathers", 2.4}, {"3 x 2 in + fixed broadhead", 2.1},
        {"Bare / small target vanes", 1.5}, {"3 x 3 in Vanes", std::nullopt}, {"", std::nullopt},
    };
    // The lookup needs the exact text: "Vanes" with a capital letter finds nothing. Callers choose
    // their own fallback, such as 2.0 below.
    for (const Case &c : cases)
        EXPECT_EQ(fletchingDragCoefficient(QString::fromUtf8(c.description)), c.cd) << c.description;
    EXPECT_EQ(fletchingDragCoefficient("unknown").value_or(2.0), 2.0);
}

TEST(BallisticsFlight, NonsenseInputsFailWithAKind)
{
    const TrajectoryEngine ok = typicalEngine();
    // The engine is built inside each case's call, so a failure counts whether it comes from
    // construction or from the method.
    auto engine = [](double fps, double gr, double dia, double da, double cd, double sr, double peep) {
        return TrajectoryEngine(fps, gr, dia, da, cd, sr, peep);
    };
    struct Case { const char *what; std::function<void()> call; BallisticsFailure kind; };
    // NaN and infinity share the kind notANumber, even for a speed or a distance. Zero and
    // negative values get the kind named after the quantity. Drag is the exception: only a
    // negative value is refused, because zero means flight in a vacuum.
    const Case cases[] = {
        {"zero speed", [&] { engine(0, 400, 0.246, 0, 2, 32, 4.5).tape({30}, false, 20); },
         BallisticsFailure::speedNotPositive},
        {"negative weight", [&] { engine(280, -1, 0.246, 0, 2, 32, 4.5).downrange(false, 30); },
         BallisticsFailure::weightNotPositive},
        {"zero diameter", [&] { engine(280, 400, 0, 0, 2, 32, 4.5).speedAtFps(30); },
         BallisticsFailure::diameterNotPositive},
        {"negative drag", [&] { engine(280, 400, 0.246, 0, -1, 32, 4.5).launchAngleFor(30); },
         BallisticsFailure::dragNegative},
        {"NaN density altitude", [&] { engine(280, 400, 0.246, kNaN, 2, 32, 4.5).launchAngleFor(30); },
         BallisticsFailure::notANumber},
        {"infinite speed", [&] { engine(inf, 400, 0.246, 0, 2, 32, 4.5).windDriftIn(false, 10, 30); },
         BallisticsFailure::notANumber},
        {"zero sight radius", [&] { engine(280, 400, 0.246, 0, 2, 0, 4.5).pinHeightIn(30); },
         BallisticsFailure::sightNotPositive},
        {"negative peep", [&] { engine(280, 400, 0.246, 0, 2, 32, -1).tape({30}, false, 20); },
         BallisticsFailure::sightNotPositive},
        {"zero pin distance", [&] { ok.pinHeightIn(0); }, BallisticsFailure::distanceNotPositive},
        {"negative tape distance", [&] { ok.tape({30, -10}, false, 20); }, BallisticsFailure::distanceNotPositive},
        {"zero tape zero", [&] { ok.tape({30}, false, 0); }, BallisticsFailure::distanceNotPositive},
        {"NaN downrange", [&] { ok.downrange(false, kNaN); }, BallisticsFailure::notANumber},
        {"negative angle distance", [&] { ok.launchAngleFor(-1); }, BallisticsFailure::distanceNotPositive},
        {"NaN wind", [&] { ok.solveShot(false, ok, 0, 30, 3, kNaN); }, BallisticsFailure::notANumber},
        {"infinite clock", [&] { ok.solveShot(false, ok, 0, 30, inf, 5); }, BallisticsFailure::notANumber},
        {"NaN angle", [&] { ok.shootForDistance(false, kNaN, 30); }, BallisticsFailure::notANumber},
        {"NaN drift distance", [&] { ok.windDriftIn(false, 10, kNaN); }, BallisticsFailure::notANumber},
        {"zero sighted distance", [&] { ok.impactVsAimIn(30, 0); }, BallisticsFailure::distanceNotPositive},
        {"zero pin", [&] { ok.fixedPinGaps(false, {20, 0}); }, BallisticsFailure::distanceNotPositive},
        {"no marks", [&] { ok.calibrateFromMarks({}, false, 20); }, BallisticsFailure::noMarks},
        {"mark at 0", [&] { ok.calibrateFromMarks({{0, 1}}, false, 20); }, BallisticsFailure::distanceNotPositive},
        {"NaN travel", [&] { ok.calibrateDrag(false, 60, kNaN, 20); }, BallisticsFailure::notANumber},
        {"zero far speed", [&] { ok.calibrateFromDownrangeSpeeds(false, 60, 0, 1, 280); },
         BallisticsFailure::speedNotPositive},
        {"zero flight time", [&] { ok.calibrateFromChronoFlightTimes(false, 60, 0.7, 20, 0); },
         BallisticsFailure::timeNotPositive},
        {"NaN flight time", [&] { ok.launchSpeedFromFlightTime(false, 20, kNaN); }, BallisticsFailure::notANumber},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            // Reaching this line means that nothing was thrown, so the case has to be failed
            // explicitly.
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const BallisticsError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what;
        }
    }
}

// Absurd but positive values (a 5 inch shaft of 1 grain) make every flight end
// by its time cap: a tape still comes back quickly.
TEST(BallisticsFlight, AbsurdArrowIsBoundedInTime)
{
    // The drag factor here is about 240 per metre, so the arrow loses most of its speed within the
    // first centimetre.
    const TrajectoryEngine absurd(280, 1, 5, 0, 2.0, 32, 4.5);
    QElapsedTimer timer;
    timer.start();
    // The feather-light, broad arrow reaches neither distance: refused, quickly.
    EXPECT_THROW(absurd.tape({30, 60}, false, 20), BallisticsError);
    const double k = Access::dragFactor(absurd);
    // A launch at 1 m/s towards 1000 m cannot arrive, so only the time cap ends the loop. The step
    // count may not exceed the cap divided by the default step.
    const PlanarArrival end = FlightIntegrator(k, 1).flyTo(1000, 0);
    EXPECT_LE(end.steps, int(FlightIntegrator::maxFlightTimeS / FlightIntegrator::defaultStepS));
    // The limit is in milliseconds and covers both the refused tape and the capped flight.
    EXPECT_LT(timer.elapsed(), 2000);
}

} // namespace

// The app tour left showing costs nothing once its badge has bobbed a few times, and
// the badge shows whole.

#include "features/onboarding/ui/page_slider.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "platform/accessibility_settings.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/paint_count.h"
#include "ui/ui_test_support.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <gtest/gtest.h>

#include <QAnimationDriver>

namespace steady_tour {

// Animation time moved by hand: Qt's animations advance only when the test steps.
class SteppedAnimations final : public QAnimationDriver
{
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }
    // Since the animations started running, as Qt's own driver counts.
    qint64 elapsed() const override { return _ms - _startedAt; }
    void start() override
    {
        _startedAt = _ms;
        QAnimationDriver::start();
    }
    // Moves the animations `ms` on and delivers what they painted.
    void step(int ms)
    {
        _ms += ms;
        advanceAnimation();
        QApplication::processEvents();
    }

private:
    qint64 _ms = 0;
    qint64 _startedAt = 0;
};

HeroBadge *shownBadge(QWidget *tour)
{
    for (HeroBadge *badge : tour->findChildren<HeroBadge *>())
        if (badge->isVisible())
            return badge;
    return nullptr;
}

// Pages 2 to 6 shown for minutes: the badge bobs a few times, then rests and paints
// no more; each badge shows whole in its row, shadow included.
TEST(SteadyTour, ABadgeLeftShowingRestsAndShowsWhole)
{
    AccessibilitySettings::instance().setReducedMotion(false);
    ProfileServices services;
    services.registry.add(std::make_unique<PageBuilders>());
    // The badges' clock, moved with the timers that pace their frames.
    FakeClock clock;
    services.registry.addExternal<Clock>(clock);
    auto *home = new QWidget;
    NavigationStack root(home);
    root.resize(1280, 800);
    root.show();
    SteppedAnimations animations;
    const auto step = [&](int ms) {
        clock.advanceMs(ms);
        services.timers.advance(ms);
        animations.step(ms);
    };
    WalkthroughScreen *tour = WalkthroughScreen::show(home, services.registry);
    ASSERT_NE(tour, nullptr);
    constexpr int frameMs = 40;
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        tour->goTo(page);
        for (int ms = 0; tour->slider()->animating() && ms < 5000; ms += frameMs)
            step(frameMs);
        ASSERT_FALSE(tour->slider()->animating());
        HeroBadge *badge = shownBadge(tour);
        ASSERT_NE(badge, nullptr);
        EXPECT_TRUE(badge->moving()) << "the badge does not bob when it shows";
        EXPECT_TRUE(badge->parentWidget()->rect().contains(badge->geometry()))
            << "the badge is cut: " << badge->geometry().height() << " high in a row of "
            << badge->parentWidget()->height();
        const int bobbingMs = 2 * HeroBadge::bobsPerShow * HeroBadge::cycleMs;
        for (int ms = 0; ms <= bobbingMs; ms += frameMs)
            step(frameMs);
        PaintCount count(badge);
        for (int ms = 0; ms < 60'000; ms += frameMs)
            step(frameMs);
        EXPECT_FALSE(badge->moving()) << "still bobbing a minute later";
        EXPECT_EQ(count.paints, 0) << "painted while nothing changed";
        EXPECT_DOUBLE_EQ(badge->t(), 0.0) << "the badge rests off its place";
    }
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        QApplication::processEvents();
        tour->grab().save(testArtifactDir()
                          + QStringLiteral("/steady_tour_badge_%1.png").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    tour->skipButton()->click();
    step(frameMs);
}

} // namespace steady_tour

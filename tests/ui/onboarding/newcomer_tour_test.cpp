// The preview tour: the experiment's arm, when the tour shows, its slides, its
// funnel events and how it is left.

#include "features/onboarding/preview_tour.h"
#include "features/onboarding/ui/page_slider.h"
#include "features/onboarding/ui/preview_tour_screen.h"
#include "platform/accessibility_settings.h"
#include "ui/profiles/profiles_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace {

// Follows the preview tour from the choice of arm to the ways out of it. The first test works on
// the settings alone, through PreviewTour's static calls; the others show a PreviewTourScreen,
// press its buttons and compare the funnel's log, the stored settings and the count of done
// callbacks. Leaving stores preview_tour_done, which is the setting that keeps shouldShow() false
// afterwards. Reduced motion is a process-wide switch, so the test that turns it on has to turn it
// off again.
std::optional<QString> stored(ProfileServices &services, const char *key)
{
    return services.database->getSetting(QString::fromLatin1(key));
}

// Flattens each event to one line, its name followed by key=value pairs, for example "tour_skipped
// how=skipped slide=0". The pairs keep the order in which props iterates, so expected strings must
// put how before slide.
QStringList eventsOf(const FakeFunnel &funnel)
{
    QStringList out;
    for (const auto &[event, props] : funnel.events) {
        QString line = event;
        for (auto it = props.begin(); it != props.end(); ++it)
            line += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value().toVariant().toString();
        out << line;
    }
    return out;
}

} // namespace

TEST(NewcomerTour, ArmsAndWhenTheTourShows)
{
    // The arm follows from the device id alone, so the same id gives the same arm each time; an
    // empty id falls back to "control".
    EXPECT_EQ(PreviewTour::armFor(QString()), QStringLiteral("control"));
    EXPECT_EQ(PreviewTour::armFor(QStringLiteral("abc")), QStringLiteral("guest"));
    EXPECT_EQ(PreviewTour::armFor(QStringLiteral("0")), QStringLiteral("tour"));

    // No database: "control", nothing anywhere.
    EXPECT_EQ(PreviewTour::arm(nullptr, QStringLiteral("0")), QStringLiteral("control"));
    EXPECT_FALSE(PreviewTour::shouldShow(nullptr, QStringLiteral("0")));

    struct Case
    {
        std::optional<QString> arm;
        std::optional<QString> done;
        std::optional<QString> deviceId;
        QString expectedArm;
        bool shows;
    };
    // A stored arm that is valid wins over the id: "tour" with the id "abc" stays "tour", although
    // armFor("abc") is "guest". Only the tour arm shows the tour, and a done value of "1" stops
    // it.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("control"), false}, // no id: control, stored
        {QStringLiteral("Tour"), std::nullopt, QStringLiteral("0"), QStringLiteral("tour"), true}, // wrong case recomputed
        {QStringLiteral("tour"), std::nullopt, QStringLiteral("abc"), QStringLiteral("tour"), true},
        {QStringLiteral("tour"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("tour"), false},
        {QStringLiteral("control"), std::nullopt, QStringLiteral("0"), QStringLiteral("control"), false},
        {QStringLiteral("guest"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("guest"), false},
    };
    for (const Case &c : cases) {
        ProfileServices services;
        if (c.arm)
            services.database->setSetting(QStringLiteral("preview_tour_arm"), *c.arm);
        if (c.done)
            services.database->setSetting(QStringLiteral("preview_tour_done"), *c.done);
        // shouldShow() runs first, on settings where the arm may be absent or malformed, so it has
        // to settle the arm by itself. arm() must then agree with it.
        EXPECT_EQ(PreviewTour::shouldShow(services.database.get(), c.deviceId), c.shows) << c.arm.value_or("-").toStdString();
        EXPECT_EQ(PreviewTour::arm(services.database.get(), c.deviceId), c.expectedArm);
        // The arm is written back even for the "control" fallback, so an id that turns up later
        // does not move the user to another arm.
        EXPECT_EQ(stored(services, "preview_tour_arm"), c.expectedArm);
    }
}

TEST(NewcomerTour, SlidesEventsAndLeaving)
{
    ProfileServices services;
    // With animations off, focus values jump to their end, which lets the checks below compare
    // them exactly without waiting.
    AccessibilitySettings::instance().setReducedMotion(true);
    int done = 0;
    PreviewTourScreen tour(services.registry, [&done] { ++done; });
    tour.resize(1280, 800);
    tour.show();
    QApplication::processEvents();
    // Showing the screen is enough to log the start and the first slide.
    EXPECT_EQ(eventsOf(services.funnel), (QStringList{"tour_started", "tour_slide_viewed slide=0"}));
    EXPECT_DOUBLE_EQ(tour.slideView(0)->focus(), 1.0); // animations off: at once in full

    for (int slide = 0; slide < 5; ++slide) {
        EXPECT_EQ(tour.slide(), slide);
        // Checks all five slides at each step, so a slide that stays active after it was left is
        // caught as well.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(tour.slideView(i)->active(), i == slide);
        // Saves a picture of the slide in both themes to look at; nothing is compared with them.
        for (const bool dark : {false, true}) {
            applyTheme(dark);
            QApplication::processEvents();
            tour.grab().save(testArtifactDir() + QStringLiteral("/newcomer_tour_slide%1_%2.png")
                                                     .arg(slide)
                                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
        applyTheme(false);
        // Four clicks lead from slide 0 to slide 4. The last slide gets none here, because there
        // the same button finishes the tour.
        if (slide < 4)
            tour.mainButton()->click();
    }
    EXPECT_FALSE(tour.skipButton()->isVisible());
    EXPECT_EQ(tour.mainButton()->text(), QStringLiteral("Create my free account"));
    EXPECT_EQ(tour.footLine()->text(), QStringLiteral("Free with ads, no card needed."));
    // A slide left behind drops its spotlight at once.
    EXPECT_DOUBLE_EQ(tour.slideView(2)->focus(), 0.0);

    // The second click stands for a double click. The tour is already finished, so it must not
    // call back or log a second time.
    tour.mainButton()->click();
    tour.mainButton()->click();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(eventsOf(services.funnel).last(), QStringLiteral("tour_completed how=finished slide=4"));
    EXPECT_EQ(services.funnel.count(QStringLiteral("tour_completed")), 1);
    EXPECT_EQ(stored(services, "preview_tour_done"), QStringLiteral("1"));
    AccessibilitySettings::instance().setReducedMotion(false);
}

TEST(NewcomerTour, SkipTwiceIsOneLeaveAndSignInSaysWhere)
{
    ProfileServices services;
    int done = 0;
    // Created after services and held by the pointer, so the screen is destroyed before the
    // registry it was given.
    auto tour = std::make_unique<PreviewTourScreen>(services.registry, [&done] { ++done; });
    tour->show();
    tour->skipButton()->click();
    tour->skipButton()->click();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(services.funnel.count(QStringLiteral("tour_skipped")), 1);
    EXPECT_EQ(eventsOf(services.funnel).last(), QStringLiteral("tour_skipped how=skipped slide=0"));

    // New services give an empty funnel and no stored done value, so the whole log can be
    // compared.
    ProfileServices again;
    PreviewTourScreen signIn(again.registry, [] {});
    signIn.show();
    // Jumps without animation straight to slide 2. Slide 1 is never viewed and gets no event, so
    // the log goes from slide=0 to slide=2.
    signIn.slider()->slideTo(2, false);
    signIn.signInButton()->click();
    EXPECT_EQ(eventsOf(again.funnel),
              (QStringList{"tour_started", "tour_slide_viewed slide=0", "tour_slide_viewed slide=2",
                           "tour_skipped how=sign_in slide=2"}));
    // Leaving by sign-in counts as done, just like finishing, though the funnel logs it as
    // tour_skipped.
    EXPECT_EQ(stored(again, "preview_tour_done"), QStringLiteral("1"));
}

// The archer's place on Home once its lookup has ended without a position: the radius
// line says so and offers to look again, the list says it is not filtered, and a
// lookup with no network ends within its time-out.

#include "common/loopback_http_server.h"
#include "common/stepped_time.h"
#include "common/test_support.h"
#include "events/home/home_test_support.h"
#include "features/events/event_source.h"
#include "features/events/geocoder.h"
#include "features/home/events_column.h"
#include "features/home/home_place.h"
#include "features/home/ui/home_screen.h"
#include "support/http_client.h"
#include "support/sync_trigger.h"
#include "ui/ui_test_support.h"
#include "widgets/form_controls.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// Far outside a 250-mile circle around Columbus, so an event placed here drops out of the list as
// soon as the archer's own position is known.
const LatLon losAngeles{34.05, -118.24};

// Runs a real HomeScreen over a HomeWorld whose place lookups wait in a list until the test ends
// them, either with noAnswer() or with world.places.answerAll(). That lets a test look at the page
// while a lookup is still open.
class FinishHomePlace : public ::testing::Test
{
protected:
    // The body runs after the members are built, so syncs already exists here although it is
    // declared after world. The registry has to hold it before show() hands the registry to the
    // screen.
    FinishHomePlace() : theme(false) { world.registry.addExternal<SyncTrigger>(syncs); }

    // Call it after the archer, events and cached places are in world, so the page opens on them.
    void show()
    {
        screen = std::make_unique<HomeScreen>(world.registry);
        screen->resize(1280, 800);
        screen->show();
        settle();
    }
    // Handling one event can post another, such as a relayout after a rebuild, so a single pass
    // could leave the page half updated.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // A missing or hidden label gives an empty string, so comparing with a real text also checks
    // that the label is on show.
    QString label(const QString &name) const
    {
        QLabel *found = visibleChild<QLabel>(screen.get(), name);
        return found ? found->text() : QString();
    }
    // The text sits in a QLabel inside the SectionNote, not in the note itself, hence the second
    // search.
    QString note(const QString &name) const
    {
        auto *found = visibleChild<SectionNote>(screen.get(), name);
        QLabel *text = found ? found->findChild<QLabel *>() : nullptr;
        return text ? text->text() : QString();
    }
    // findChildren also returns hidden rows, so these are skipped. The order is that of the widget
    // tree, and the tests compare it as the order of the list.
    QStringList eventTitles() const
    {
        QStringList titles;
        for (auto *row : screen->findChildren<profiles::CardRow *>(QStringLiteral("eventRow")))
            if (row->isVisible())
                titles << row->titleLabel()->text();
        return titles;
    }
    // Every lookup waiting ends as one that got no answer (no network, a time-out).
    void noAnswer()
    {
        // The exchange empties the waiting list before the callbacks run, so one that starts a new
        // lookup adds to the fresh list and not to the one being walked. The false means that no
        // answer came, which leads to noAnswer and not to notFound.
        for (auto &[place, done] : std::exchange(world.places.waiting, {}))
            done(std::nullopt, false);
        settle();
    }
    // Rebuilds the screen three times: light, dark, then light again to leave the theme as it was.
    // Widget pointers taken before the call may be stale after it, so look them up again.
    void shots(const QString &name)
    {
        for (const bool dark : {false, true}) {
            theme.apply(dark);
            screen->rebuild();
            settle();
            // The events column's radius line and list in view.
            if (auto *list = screen->findChild<QScrollArea *>(QStringLiteral("homeList")))
                if (QWidget *line = visibleChild<QWidget>(screen.get(), QStringLiteral("radiusLine")))
                    list->ensureWidgetVisible(line, 0, 300);
            // The 300-pixel margin asked for above brings rows under the radius line into view
            // too; the scroll has to take effect before the picture is taken.
            settle();
            saveHomeShot(screen.get(), name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
        }
        theme.apply(false);
        screen->rebuild();
        settle();
    }

    ScopedAppTheme theme;
    HomeWorld world;
    CountingSync syncs;
    // Declared last and so destroyed first, while the registry, the sync counter and the theme it
    // works with are still alive.
    std::unique_ptr<HomeScreen> screen;
};

// Takes one lookup through lookingUp, noAnswer, lookingUp again and found, checking the line, the
// note, the button and the list on the way.
TEST_F(FinishHomePlace, AnUnfoundPlaceSaysSoOffersARetryAndListsUnfiltered)
{
    world.addArcher(QStringLiteral("Robin"), QStringLiteral("Compound"), QStringLiteral("80202"), 250);
    world.putEvents({HomeWorld::event(QStringLiteral("Columbus 3D"), QDate(2026, 3, 5)),
                     HomeWorld::event(QStringLiteral("Coast Classic"), QDate(2026, 3, 7), std::nullopt,
                                      QStringLiteral("Los Angeles, CA"))});
    // With both towns' positions known beforehand, the archer's own place is the one thing missing
    // for a distance.
    world.cachePlace(QStringLiteral("Columbus, OH"), columbus);
    world.cachePlace(QStringLiteral("Los Angeles, CA"), losAngeles);
    show();
    EXPECT_EQ(screen->place().state(), PlaceState::lookingUp);
    EXPECT_EQ(label(QStringLiteral("radiusLine")), QString::fromUtf8("Finding \"80202\"…"));
    // No retry while a lookup is still running; it appears once that lookup has ended without a
    // position.
    EXPECT_EQ(visibleChild<QPushButton>(screen.get(), QStringLiteral("retryPlace")), nullptr);

    // No network: the lookup ends without an answer.
    noAnswer();
    EXPECT_EQ(screen->place().state(), PlaceState::noAnswer);
    EXPECT_EQ(label(QStringLiteral("radiusLine")),
              QStringLiteral("Couldn't find \"80202\": the place lookup got no answer. Check your connection."));
    EXPECT_EQ(note(QStringLiteral("unfilteredNote")),
              QStringLiteral("Not filtered by distance: events from everywhere are listed."));
    // Los Angeles is listed too: without a home position there is nothing to measure from, so the
    // radius of 250 is not applied.
    EXPECT_EQ(eventTitles(), (QStringList{QStringLiteral("Columbus 3D"), QStringLiteral("Coast Classic")}));
    QPushButton *retry = visibleChild<QPushButton>(screen.get(), QStringLiteral("retryPlace"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());
    shots(QStringLiteral("finish_home_place_not_found"));

    // Retry asks the service again; this time it knows the place.
    retry = visibleChild<QPushButton>(screen.get(), QStringLiteral("retryPlace"));
    // Looked up again because shots() rebuilt the screen, and the earlier pointer may belong to a
    // button that is gone.
    ASSERT_NE(retry, nullptr);
    retry->click();
    settle();
    // One request from opening the page and one from the click. The three rebuilds in shots()
    // added none.
    EXPECT_EQ(world.places.asked.count(QStringLiteral("80202")), 2);
    EXPECT_EQ(screen->place().state(), PlaceState::lookingUp);
    EXPECT_EQ(label(QStringLiteral("radiusLine")), QString::fromUtf8("Finding \"80202\"…"));
    // Added after the click but before the answer, so the waiting second lookup finds it. Placing
    // 80202 at Columbus puts Columbus 3D inside the radius and Coast Classic outside.
    world.places.known.insert(QStringLiteral("80202"), columbus);
    world.places.answerAll();
    settle();
    EXPECT_EQ(screen->place().state(), PlaceState::found);
    EXPECT_EQ(label(QStringLiteral("radiusLine")), QStringLiteral("Within 250 mi of 80202"));
    EXPECT_EQ(visibleChild<SectionNote>(screen.get(), QStringLiteral("unfilteredNote")), nullptr);
    EXPECT_EQ(eventTitles(), QStringList{QStringLiteral("Columbus 3D")}) << "the far event is no longer listed";
}

TEST_F(FinishHomePlace, APlaceTheServiceDoesNotKnowSaysSoToo)
{
    world.addArcher(QStringLiteral("Robin"), QStringLiteral("Compound"), QStringLiteral("Nowhere Town"), 100);
    show();
    // Nothing was added to the known places, so this is an answer without a position. The state is
    // notFound, and the text points to the profile instead of the connection.
    world.places.answerAll(); // answered: no such place
    settle();
    EXPECT_EQ(screen->place().state(), PlaceState::notFound);
    EXPECT_EQ(label(QStringLiteral("radiusLine")),
              QStringLiteral("Couldn't find \"Nowhere Town\". Check the location on your profile."));
    EXPECT_NE(visibleChild<QPushButton>(screen.get(), QStringLiteral("retryPlace")), nullptr);
}

// Checks the wording and the retry rule as plain functions, without a screen, one row per
// PlaceState.
TEST(FinishHomeListing, RadiusLineAndNotesByLookupState)
{
    struct Case
    {
        PlaceState state;
        std::optional<LatLon> home;
        QString location;
        QString line;
        bool retry;
    };
    const std::vector<Case> cases{
        {PlaceState::lookingUp, std::nullopt, QStringLiteral("80202"), QString::fromUtf8("Finding \"80202\"…"), false},
        {PlaceState::noAnswer, std::nullopt, QStringLiteral("80202"),
         QStringLiteral("Couldn't find \"80202\": the place lookup got no answer. Check your connection."), true},
        {PlaceState::notFound, std::nullopt, QStringLiteral("80202"),
         QStringLiteral("Couldn't find \"80202\". Check the location on your profile."), true},
        {PlaceState::none, std::nullopt, QStringLiteral(" "),
         QStringLiteral("Set a location on your profile to filter events by distance."), false},
        {PlaceState::found, columbus, QStringLiteral("80202"), QStringLiteral("Within 250 mi of 80202"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(home::radiusLine(250, c.home, c.location, c.state), c.line);
        EXPECT_EQ(home::offersPlaceRetry(250, c.home, c.location, c.state), c.retry) << c.line.toStdString();
        // Even the noAnswer and notFound rows, which offer a retry at 250, must not do so at 0.
        EXPECT_FALSE(home::offersPlaceRetry(0, c.home, c.location, c.state)) << "radius 0 filters nothing";
    }
    // Without a chosen day the note speaks of everything upcoming; with one it names that day.
    EXPECT_EQ(home::nothingShownNote(250, std::nullopt, true), QStringLiteral("Nothing upcoming."));
    EXPECT_EQ(home::nothingShownNote(250, QDate(2026, 3, 5), true), QStringLiteral("Nothing on Thu, Mar 5."));
}

// The real place service on a loopback server that takes the request and never
// answers: the lookup still ends, at its time-out, as one that got no answer.
TEST(FinishHomePlaceTimeOut, ALookupWithNoAnswerEndsAtItsTimeOut)
{
    // Time moves only when the test advances it, so the time-out of eight seconds costs no real
    // waiting. The loopback traffic is still real, hence the waitUntil calls.
    SteppedTime time;
    LoopbackHttpServer postal;
    postal.hold();
    HttpClient http(&time);
    EventEnvironment environment;
    environment.clock = &time.clock;
    environment.http = &http;
    environment.geocoderTimeoutMs = 8000;
    environment.sites.set(QStringLiteral("postal"), postal.baseUrl());
    // Put in place before the geocoder is built. The clock and client it points to are declared
    // earlier and so outlive it.
    ScopedEventEnvironment scope(environment);

    std::unique_ptr<AppDatabase> db = AppDatabase::openFile(QStringLiteral(":memory:"));
    Geocoder geocoder;
    EventRepository events(*db, EventRepository::Collaborators{nullptr, nullptr, &geocoder, nullptr, {}}, time.clock);
    events.load();
    HomePlace place;
    int redraws = 0;
    place.resolve(events, QStringLiteral("80202"), [&redraws] { ++redraws; });
    EXPECT_EQ(place.state(), PlaceState::lookingUp);
    // Time is stepped only after the request has reached the server, so the steps below count
    // against a lookup that is really under way.
    ASSERT_TRUE(waitUntil([&] { return postal.requests().size() == 1; }));
    EXPECT_EQ(postal.requests().first(), QStringLiteral("/us/80202"));

    // One millisecond short of the 8000 set above, so the lookup must still be open; the next step
    // of 1 reaches the limit exactly.
    time.advance(7999);
    QCoreApplication::processEvents();
    EXPECT_EQ(place.state(), PlaceState::lookingUp);
    time.advance(1);
    ASSERT_TRUE(waitUntil([&] { return place.state() != PlaceState::lookingUp; }));
    EXPECT_EQ(place.state(), PlaceState::noAnswer);
    EXPECT_EQ(redraws, 1);
    // The spaces are deliberate: the place is matched without regard to blanks around it.
    EXPECT_TRUE(events.placeUnanswered(QStringLiteral(" 80202 ")));
    EXPECT_EQ(home::radiusLine(250, place.home(), QStringLiteral("80202"), place.state()),
              QStringLiteral("Couldn't find \"80202\": the place lookup got no answer. Check your connection."));
    // The ended lookup leaves no timer behind.
    EXPECT_EQ(time.pending(), 0u);

    // A retry asks again; the service now answers.
    postal.release();
    // Forgets the first request, so the list checked at the end shows what the retry alone sent.
    postal.clearRequests();
    // The coordinates come as JSON strings, not numbers, and must still arrive as 39.75 and
    // -104.99.
    postal.route(QStringLiteral("/us/80202"), QByteArray(R"({"places":[{"latitude":"39.75","longitude":"-104.99"}]})"));
    place.retry(events, [&redraws] { ++redraws; });
    ASSERT_TRUE(waitUntil([&] { return place.state() != PlaceState::lookingUp; }));
    EXPECT_EQ(place.state(), PlaceState::found);
    EXPECT_EQ(place.home(), (LatLon{39.75, -104.99}));
    // A successful answer also clears the mark that the earlier time-out left on this place.
    EXPECT_FALSE(events.placeUnanswered(QStringLiteral("80202")));
    EXPECT_EQ(postal.requests(), QStringList{QStringLiteral("/us/80202")});
}

} // namespace

// The window-free rules of the Home section and the event sheet, case by case.

#include "events/home/home_test_support.h"
#include "features/events/event_sheet_texts.h"
#include "features/home/achievement_lists.h"
#include "features/home/calendar_month.h"
#include "features/home/dashboard_rules.h"
#include "features/home/events_column.h"
#include "features/home/home_place.h"

#include <gtest/gtest.h>

namespace {

// One row of the month table: a date inside the month, the empty cells before the 1st, and the
// number of days. The date need not be the 1st, which lets the rows check that the grid finds its
// own month start.
struct MonthCase
{
    QDate month;
    int blanks;
    int days;
};

// Builds a grid per row with no events or reminders, so only the shape of the month counts. The
// blanks are the weekdays from Sunday up to the 1st.
TEST(HearthCalendar, MonthGridsStartOnSunday)
{
    // January 2026 starts on a Thursday, so Sunday to Wednesday stay empty: 4 blanks. February and
    // March 2026 both start on a Sunday and have none, August starts on a Saturday and has the
    // largest offset, 6. February 2024 covers the leap day.
    const MonthCase cases[] = {
        {QDate(2026, 1, 15), 4, 31},
        {QDate(2026, 2, 1), 0, 28},
        {QDate(2026, 3, 31), 0, 31},
        {QDate(2024, 2, 10), 4, 29},
        {QDate(2026, 8, 1), 6, 31},
    };
    for (const MonthCase &c : cases) {
        // The second and third arguments are the selected day and today. No day is selected, and
        // today is the same for each row, so neither can move the blanks.
        const CalendarMonth grid = CalendarMonth::build(c.month, std::nullopt, QDate(2026, 3, 1), {}, {}, {});
        // The ISO date is added to the failure text because the loop runs the same check for each
        // row and the numbers alone would not tell which month failed.
        EXPECT_EQ(grid.leadingBlanks, c.blanks) << c.month.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(grid.dayCount(), c.days) << c.month.toString(Qt::ISODate).toStdString();
        // The dates passed in fall on the 15th, the 31st and the 10th too, so this holds only if
        // the build goes back to the 1st.
        EXPECT_EQ(grid.first.day(), 1);
    }
}

// Both steps give the 1st of the neighbouring month whatever day goes in. This matters for January
// 31: adding a month to the day itself would land on the end of February, while the expected
// result is February 1.
TEST(HearthCalendar, MonthsStepAcrossTheYear)
{
    EXPECT_EQ(CalendarMonth::previousMonth(QDate(2026, 1, 1)), QDate(2025, 12, 1));
    EXPECT_EQ(CalendarMonth::nextMonth(QDate(2025, 12, 20)), QDate(2026, 1, 1));
    EXPECT_EQ(CalendarMonth::nextMonth(QDate(2026, 1, 31)), QDate(2026, 2, 1));
}

// Runs the calendar on real stores with one event inside the radius, one inside it and marked, and
// one far beyond it. A marked day shows its mark in place of the dot, and a day whose single event
// is too far counts as having no events.
TEST(HearthCalendar, MarkedDaysHaveNoDotAndFarDaysNone)
{
    HomeWorld world;
    world.addArcher();
    // The archer's own location and the places of the events need cached coordinates, since the
    // distance filter works on coordinates and not on text. "Columbus, OH" is the place a test
    // event gets when none is given.
    world.cachePlace(QStringLiteral("43215"), columbus);
    world.cachePlace(QStringLiteral("Columbus, OH"), columbus);
    world.cachePlace(QStringLiteral("Sacramento, CA"), LatLon{38.58, -121.49});
    const ArcheryEvent near = HomeWorld::event(QStringLiteral("Near"), QDate(2026, 3, 5));
    const ArcheryEvent marked = HomeWorld::event(QStringLiteral("Marked"), QDate(2026, 3, 7));
    const ArcheryEvent far = HomeWorld::event(QStringLiteral("Far"), QDate(2026, 3, 9), std::nullopt,
                                              QStringLiteral("Sacramento, CA"));
    world.putEvents({near, marked, far});
    // Index 1 is the marked event because the list comes in date order: March 5, 7, 9. The 7 is
    // the number of reminder days.
    world.events->mark(world.events->events().at(1), 7);
    // The reminder falls on the marked day on purpose, so that the 7th carries a mark and a
    // reminder together and still shows no dot.
    world.addReminder(QStringLiteral("Wax string"), 30, QDate(2026, 3, 7));

    // The fields are filled by position: the two stores, home, radius in miles, location text,
    // whether a lookup is running, the selected day, and today. Changing their order in the struct
    // changes the meaning of this line.
    const EventsColumnInput in{*world.events, *world.reminders, columbus, 250, QStringLiteral("43215"), false,
                               QDate(2026, 3, 5), world.today()};
    const CalendarMonth grid = home::calendar(in, QDate(2026, 3, 1));
    // The days count from 0, so the 5th is at index 4, the 7th at 6 and the 9th at 8.
    const CalendarDay &fifth = grid.days[4];
    EXPECT_TRUE(fifth.showsDot());
    EXPECT_TRUE(fifth.selected);
    const CalendarDay &seventh = grid.days[6];
    EXPECT_TRUE(seventh.marked);
    EXPECT_TRUE(seventh.hasReminder);
    EXPECT_FALSE(seventh.showsDot());
    EXPECT_FALSE(grid.days[8].hasEvents) << "an event beyond the radius leaves no dot";
    // The test world's clock stands on March 1, 2026, and many expected dates and weekdays in
    // these tests depend on that.
    EXPECT_TRUE(grid.days[0].today);
}

// Shows the order of the choices: radius 0 wins over everything, then a known home gives the
// distance line. Without a home the text depends on the location, which counts as not set when it
// holds only spaces.
TEST(HearthListing, RadiusLineForms)
{
    EXPECT_EQ(home::radiusLine(0, columbus, QStringLiteral("43215")), QStringLiteral("All events, everywhere"));
    EXPECT_EQ(home::radiusLine(250, std::nullopt, QStringLiteral("43215")), QString::fromUtf8("Finding \"43215\"…"));
    EXPECT_EQ(home::radiusLine(250, std::nullopt, QStringLiteral("  ")),
              QStringLiteral("Set a location on your profile to filter events by distance."));
    EXPECT_EQ(home::radiusLine(250, columbus, QStringLiteral("43215")), QStringLiteral("Within 250 mi of 43215"));
}

// The first argument is the time of the last refresh. Without one the note asks for a refresh;
// with one it reports an empty result.
TEST(HearthListing, NotesBeforeAndAfterRefresh)
{
    EXPECT_TRUE(home::noEventsNote(std::nullopt, {}).startsWith(QStringLiteral("Tap Refresh to load this season's")));
    const QDateTime done(QDate(2026, 3, 1), QTime(9, 0));
    EXPECT_EQ(home::noEventsNote(done, {}), QStringLiteral("No events found."));
    // Each failure is a source name with its reason. The names are joined into the note, while
    // "timeout" and "404" stay out of the text.
    EXPECT_EQ(home::noEventsNote(done, {{QStringLiteral("ASA"), QStringLiteral("timeout")},
                                        {QStringLiteral("IBO"), QStringLiteral("404")}}),
              QStringLiteral("No events found -- ASA, IBO could not be read."));
    // The wording depends on the selected day: without one the advice is to widen the radius, with
    // one the note names that day.
    EXPECT_EQ(home::nothingShownNote(250, std::nullopt),
              QStringLiteral("Nothing upcoming within 250 miles -- widen the radius on your profile."));
    EXPECT_EQ(home::nothingShownNote(250, QDate(2026, 3, 5)), QStringLiteral("Nothing on Thu, Mar 5 within range."));
}

// Holds one world for the listing tests: an archer, a near place and a far one, both already in
// the cache. No lookup is needed for events at these places, so a test decides through input()
// alone whether home is known.
class HearthShown : public ::testing::Test
{
protected:
    HearthShown()
    {
        world.addArcher();
        world.cachePlace(QStringLiteral("Columbus, OH"), columbus);
        world.cachePlace(QStringLiteral("Boise, ID"), LatLon{43.62, -116.20});
    }
    // The defaults describe the usual case: no day selected, 250 miles, home known, no lookup
    // running. A test passes only what it changes, and since the arguments go by position it must
    // also repeat those before it.
    EventsColumnInput input(std::optional<QDate> day = std::nullopt, int radius = 250,
                            std::optional<LatLon> home = columbus, bool resolving = false) const
    {
        return {*world.events, *world.reminders, home, radius, QStringLiteral("43215"), resolving, day, world.today()};
    }
    HomeWorld world;
};

// Without a selected day the list is cut to the next four events; with one, the cut does not
// apply. The six events on April 4 are more than four, so a cut in the wrong branch would show up
// here.
TEST_F(HearthShown, FirstFourNearUpcomingOrAllOfADay)
{
    QList<ArcheryEvent> list;
    // Ten events on ten following days, March 10 to 19, so date order alone decides that "Near 0"
    // to "Near 3" are shown.
    for (int i = 0; i < 10; ++i)
        list << HomeWorld::event(QStringLiteral("Near %1").arg(i), QDate(2026, 3, 10 + i));
    for (int i = 0; i < 6; ++i)
        list << HomeWorld::event(QStringLiteral("Day %1").arg(i), QDate(2026, 4, 4));
    world.putEvents(list);
    const QList<ArcheryEvent> upcoming = home::shownEvents(input());
    ASSERT_EQ(upcoming.size(), 4);
    EXPECT_EQ(upcoming.first().title, QStringLiteral("Near 0"));
    EXPECT_EQ(upcoming.last().title, QStringLiteral("Near 3"));
    EXPECT_EQ(home::shownEvents(input(QDate(2026, 4, 4))).size(), 6);
}

// The distance filter has to run before any limit on the number of events. All 250 far events come
// earlier than the near one, so taking the first 200 and filtering afterwards would give an empty
// list.
TEST_F(HearthShown, NearEventsAfterTheFirstTwoHundredStillShow)
{
    QList<ArcheryEvent> list;
    // i / 3 puts three events on each day, from March 2 up to 83 days later, May 24. The number is
    // padded to three digits and each event gets its own source text, which keeps the 250 entries
    // distinct.
    for (int i = 0; i < 250; ++i)
        list << HomeWorld::event(QStringLiteral("Far %1").arg(i, 3, 10, QLatin1Char('0')), QDate(2026, 3, 2).addDays(i / 3),
                                 std::nullopt, QStringLiteral("Boise, ID"), QStringLiteral("src%1").arg(i));
    list << HomeWorld::event(QStringLiteral("Local shoot"), QDate(2026, 12, 1));
    world.putEvents(list);
    const QList<ArcheryEvent> shown = home::shownEvents(input());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().title, QStringLiteral("Local shoot"));
}

// An event with no known coordinates is dropped only while filtering is possible. With radius 0 or
// without a home nothing can be measured, and both events stay.
TEST_F(HearthShown, RadiusZeroAndEmptyLocationFilterNothing)
{
    // "Somewhere" is never put in the cache, so this event has no distance at all, unlike the
    // Boise one, whose distance is known and too large.
    world.putEvents({HomeWorld::event(QStringLiteral("Far"), QDate(2026, 3, 5), std::nullopt, QStringLiteral("Boise, ID")),
                     HomeWorld::event(QStringLiteral("Unplaced"), QDate(2026, 3, 6), std::nullopt, QStringLiteral("Somewhere"))});
    EXPECT_EQ(home::shownEvents(input(std::nullopt, 0)).size(), 2);
    EXPECT_EQ(home::shownEvents(input(std::nullopt, 250, std::nullopt)).size(), 2);
    EXPECT_EQ(home::shownEvents(input()).size(), 0) << "far and unplaced events stay out while home is known";
}

// Walks through the four forms of the listing in the order a user can meet them: a note while the
// store is empty, loading during a refresh, then the list, or the finding form while home is
// looked up.
TEST_F(HearthShown, ListingFormsFollowTheStore)
{
    EXPECT_EQ(home::listing(input()), Listing::note);
    // The hold has to be set before refresh(), as it keeps the answer back until finish(). Without
    // it the loading state could be over before it is checked.
    world.feed.hold = true;
    world.events->refresh();
    EXPECT_EQ(home::listing(input()), Listing::loading);
    world.feed.outcomes = {{QStringLiteral("asa"), QStringLiteral("ASA"),
                            {HomeWorld::event(QStringLiteral("Open"), QDate(2026, 3, 5))}, std::nullopt}};
    world.feed.finish();
    EXPECT_EQ(home::listing(input()), Listing::list);
    EXPECT_EQ(home::listing(input(std::nullopt, 250, std::nullopt, true)), Listing::finding);
    // A running lookup matters only when distance does: with radius 0 the list is shown at once
    // instead of the finding form.
    EXPECT_EQ(home::listing(input(std::nullopt, 0, std::nullopt, true)), Listing::list);
}

// An event belongs to every day from its start to its end, both included, so selecting either
// March 5 or March 6 finds it.
TEST_F(HearthShown, TwoDayEventOnBothDaysWithItsEnd)
{
    world.putEvents({HomeWorld::event(QStringLiteral("Two days"), QDate(2026, 3, 5), QDate(2026, 3, 6))});
    EXPECT_EQ(home::shownEvents(input(QDate(2026, 3, 5))).size(), 1);
    EXPECT_EQ(home::shownEvents(input(QDate(2026, 3, 6))).size(), 1);
    const QString subtitle = home::eventSubtitle(*world.events, world.events->events().first(), columbus);
    // The distance is 0 because the event's cached place and home have the same coordinates. The
    // last part gives the end date of an event that runs longer than a day.
    EXPECT_EQ(subtitle, QStringLiteral("ASA · Columbus, OH · 0 mi · through Mar 6"));
}

// Fixes the edges of the reminder window and the wording of the countdown. For an event on March
// 11 with 7 reminder days the window opens on March 4, and the opening day itself counts.
TEST(HearthYourEvents, ReminderWindowAndCountdown)
{
    const QDate today(2026, 3, 1);
    const ArcheryEvent inTen = HomeWorld::event(QStringLiteral("Ten"), today.addDays(10));
    EXPECT_FALSE(home::reminderDue(inTen, 7, today));
    // March 3 is 8 days before the event, one day too early; March 4, in the next check, is
    // exactly 7.
    EXPECT_FALSE(home::reminderDue(inTen, 7, today.addDays(2)));
    EXPECT_TRUE(home::reminderDue(inTen, 7, today.addDays(3)));
    // Started yesterday and ends tomorrow. The start has passed, so the text must come from the
    // end date and not from a negative number of days.
    const ArcheryEvent now = HomeWorld::event(QStringLiteral("Now"), today.addDays(-1), today.addDays(1));
    EXPECT_EQ(home::markedWhen(now, today), QStringLiteral("Happening now"));
    EXPECT_EQ(home::markedWhen(inTen, today), QStringLiteral("In 10 days · Wed, Mar 11"));
    EXPECT_EQ(home::markedWhen(HomeWorld::event(QStringLiteral("T"), today), today), QStringLiteral("Today"));
    EXPECT_EQ(home::markedSubtitle(HomeWorld::event(QStringLiteral("T"), today.addDays(1)), today),
              QStringLiteral("Tomorrow · Columbus, OH"));
}

// A marked event keeps its card while it runs, even after its start. It ends on March 2, so it is
// there on March 1 and gone on March 3, two days later on the test clock.
TEST(HearthYourEvents, MarkedEventLeavesAfterItsEnd)
{
    HomeWorld world;
    world.putEvents({HomeWorld::event(QStringLiteral("Now"), QDate(2026, 2, 28), QDate(2026, 3, 2))});
    world.events->mark(world.events->events().first(), 7);
    EXPECT_EQ(home::markedCards(*world.events, world.today()).size(), 1);
    world.clock.advanceDays(2);
    EXPECT_TRUE(home::markedCards(*world.events, world.clock.now().date()).isEmpty());
}

// Covers the texts of one reminder that is still to come and one that is overdue. The bow's name
// is added only when it is given; an empty name leaves no trailing separator.
TEST(HearthYourEvents, ReminderTexts)
{
    HomeWorld world;
    const MaintenanceReminder soon = world.addReminder(QStringLiteral("Wax string"), 30, QDate(2026, 3, 11));
    const MaintenanceReminder late = world.addReminder(QStringLiteral("Check cams"), 60, QDate(2026, 2, 20));
    EXPECT_EQ(home::reminderCardSubtitle(soon, world.today(), {}), QStringLiteral("Due Wed, Mar 11"));
    EXPECT_EQ(home::reminderCardSubtitle(late, world.today(), QStringLiteral("Indoor bow")),
              QStringLiteral("Overdue · was due Fri, Feb 20 · Indoor bow"));
    EXPECT_EQ(home::maintenanceSubtitle(soon, {}), QStringLiteral("Maintenance · every 30 days"));
    EXPECT_EQ(home::markDoneMessage(soon), QStringLiteral("Marked \"Wax string\" done. Next one is due in 30 days."));
    // Due in 10 days: in "Your events" (14) and among the rows under the calendar (45).
    EXPECT_EQ(world.reminders->upcoming(14).size(), 2);
    // Without a selected day both reminders are listed, the overdue one included. With March 11
    // selected only the one due on that date remains.
    EXPECT_EQ(home::maintenanceRows(*world.reminders, std::nullopt).size(), 2);
    EXPECT_EQ(home::maintenanceRows(*world.reminders, QDate(2026, 3, 11)).size(), 1);
}

TEST(HearthDashboard, BowSubtitles)
{
    BowProfile bow;
    bow.name = QStringLiteral("Indoor bow");
    EXPECT_EQ(home::bowSubtitle(bow, std::nullopt), QString());
    bow.drawWeightLbs = 59.6;
    bow.drawLengthIn = 28.26;
    bow.arrowSpeedFps = 285.2;
    ArrowProfile arrow;
    arrow.name = QStringLiteral("Practice arrows");
    EXPECT_EQ(home::bowSubtitle(bow, arrow), QStringLiteral("60 lb · 28.3 in draw · 285 fps · arrow: Practice arrows"));
    // A value that is not a number is treated like a missing one, so the weight disappears instead
    // of being printed.
    bow.drawWeightLbs = std::nan("");
    EXPECT_EQ(home::bowSubtitle(bow, std::nullopt), QStringLiteral("28.3 in draw · 285 fps"));
}

TEST(HearthDashboard, SpecFallsBackAndTakesOnlyThisBowsGear)
{
    BowProfile bow;
    bow.id = 7;
    bow.name = QStringLiteral("Plain");
    GearItem mine;
    mine.bowId = 7;
    mine.category = QStringLiteral("sight");
    GearItem loose;
    loose.category = QStringLiteral("stabilizer");
    const BowSpec spec = home::specFor(bow, {mine, loose});
    EXPECT_DOUBLE_EQ(spec.ataIn, 31);
    EXPECT_DOUBLE_EQ(spec.braceIn, 6.5);
    EXPECT_FALSE(spec.showMeasurements);
    // The expected count comes from the same conversion applied to the bow's own item alone. The
    // loose item has no bowId and must not add to it.
    EXPECT_EQ(spec.accessories.size(), AccessorySpec::fromGearList({mine}).size());
}

// The format chooses the label and the unit of the subtitle: the 3D round names its scoring system
// and counts targets, the "wa18" round counts ends.
TEST(HearthDashboard, RoundLinesAndScores)
{
    ShootRound ibo;
    ibo.name = QStringLiteral("Club 3D");
    ibo.format = QStringLiteral("3d");
    ibo.scoringSystem = QStringLiteral("ibo");
    ibo.targetCount = 20;
    ibo.startedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
    EXPECT_EQ(home::roundSubtitle(ibo, std::nullopt), QStringLiteral("Mar 5 · IBO · 20 targets"));
    // The copy keeps scoringSystem "ibo", so the different label proves that the format takes
    // precedence over it.
    ShootRound wa = ibo;
    wa.format = QStringLiteral("wa18");
    RoundArcher shot;
    for (int end = 0; end < 20; ++end)
        for (int arrow = 0; arrow < 3; ++arrow)
            shot.ends[end][arrow] = ArrowShot{9, false, std::nullopt, std::nullopt};
    wa.archers = {shot};
    EXPECT_EQ(home::roundSubtitle(wa, std::nullopt), QStringLiteral("Mar 5 · WA 18 m (40 cm) · 20 ends"));

    RoundArcher partner;
    partner.profileId = 2;
    partner.scores = {{0, 10}};
    RoundArcher me;
    me.profileId = 1;
    me.scores = {{0, 8}, {1, 11}};
    // The partner stands first on purpose. Taking simply the first shooter would give 10 for
    // archer 1, while the right total is 8 + 11 = 19.
    ibo.archers = {partner, me};
    EXPECT_EQ(home::roundScore(ibo, 1), 19);
    EXPECT_EQ(home::roundScore(ibo, 5), 10) << "no entry of the archer: the first shooter's";

    // Six rounds are one more than the limit, so the cut to five is visible.
    QList<ShootRound> six(6, ibo);
    EXPECT_EQ(home::recentRounds(six).size(), 5);
    EXPECT_EQ(home::streakTooltip(0), QStringLiteral("Achievements"));
    EXPECT_EQ(home::streakTooltip(12), QStringLiteral("12-day streak -- Achievements"));
}

// One countdown row, with days counted from a common start date. An empty endOffset means an event
// without an end date, and a negative todayOffset is a day before the start.
struct CountdownCase
{
    int startOffset;
    std::optional<int> endOffset;
    int todayOffset;
    const char *text;
};

// The first day reads "Today" even for a longer event; "Happening now" starts on the second day
// and lasts through the last. With the end at 2, the event covers March 10 to 12 and is finished
// on March 13.
TEST(HearthSheet, CountdownsOfOneAndThreeDayEvents)
{
    const QDate start(2026, 3, 10);
    const CountdownCase cases[] = {
        {0, std::nullopt, 0, "Today"},        {0, std::nullopt, 1, "Finished"},     {0, 2, 0, "Today"},
        {0, 2, 1, "Happening now"},           {0, 2, 2, "Happening now"},           {0, 2, 3, "Finished"},
        {0, std::nullopt, -1, "Tomorrow"},    {0, std::nullopt, -2, "In 2 days"},   {0, 2, -12, "In 12 days"},
    };
    for (const CountdownCase &c : cases) {
        // The end offset is turned into a date only when there is one, since reading an empty
        // optional would be undefined behaviour.
        const ArcheryEvent event = HomeWorld::event(QStringLiteral("E"), start.addDays(c.startOffset),
                                                    c.endOffset ? std::optional<QDate>(start.addDays(*c.endOffset))
                                                                : std::nullopt);
        EXPECT_EQ(eventsheet::countdown(event, start.addDays(c.todayOffset)), QString::fromUtf8(c.text))
            << c.todayOffset << " " << c.text;
    }
}

// An end equal to the start prints as a single date, and a range prints the year once, at its end.
// The chip adds the reminder only when one is set, with "day" in the singular for 1.
TEST(HearthSheet, DatesChipAndOptions)
{
    const ArcheryEvent sameDay = HomeWorld::event(QStringLiteral("E"), QDate(2025, 6, 7), QDate(2025, 6, 7));
    EXPECT_EQ(eventsheet::when(sameDay), QStringLiteral("Sat, Jun 7, 2025"));
    const ArcheryEvent twoDays = HomeWorld::event(QStringLiteral("E"), QDate(2025, 6, 6), QDate(2025, 6, 7));
    EXPECT_EQ(eventsheet::when(twoDays), QString::fromUtf8("Fri, Jun 6 – Sat, Jun 7, 2025"));
    const ArcheryEvent later = HomeWorld::event(QStringLiteral("E"), QDate(2025, 6, 19));
    EXPECT_EQ(eventsheet::chip(later, QDate(2025, 6, 7), 1), QStringLiteral("In 12 days · reminder 1 day before"));
    EXPECT_EQ(eventsheet::chip(later, QDate(2025, 6, 7), 14), QStringLiteral("In 12 days · reminder 14 days before"));
    EXPECT_EQ(eventsheet::chip(later, QDate(2025, 6, 7), std::nullopt), QStringLiteral("In 12 days"));
    EXPECT_EQ(eventsheet::reminderOption(1), QStringLiteral("The day before"));
    EXPECT_EQ(eventsheet::reminderOption(30), QStringLiteral("30 days before"));
}

// Covers what the sheet shows when details are thin. A registration link alone does not count as
// content, so stored details win over such an answer; with nothing stored, that answer is still
// used.
TEST(HearthSheet, DetailsAndLinks)
{
    ArcheryEvent event = HomeWorld::event(QStringLiteral("E"), QDate(2025, 6, 7));
    EXPECT_EQ(eventsheet::unavailableText(event), QStringLiteral("Event details unavailable."));
    event.url = QStringLiteral("https://example.org/e");
    EXPECT_EQ(eventsheet::unavailableText(event),
              QStringLiteral("Event details unavailable -- open the event page for the full details."));
    EventDetails registrationOnly;
    registrationOnly.registrationUrl = QStringLiteral("https://example.org/sign-up");
    EXPECT_FALSE(eventsheet::hasContent(registrationOnly));
    EventDetails stored;
    stored.organizer = QStringLiteral("Club");
    EXPECT_EQ(eventsheet::shownDetails(stored, registrationOnly), stored);
    EXPECT_EQ(eventsheet::shownDetails(std::nullopt, registrationOnly), registrationOnly);

    EXPECT_TRUE(eventsheet::webPage(QStringLiteral("https://example.org/page")));
    EXPECT_TRUE(eventsheet::webPage(QStringLiteral(" http://example.org ")));
    // Accepted are the web schemes with a host. The rejected texts cover other schemes, a path and
    // an address without a scheme, a scheme with nothing after it, and an empty text.
    for (const char *bad : {"file:///etc/passwd", "javascript:alert(1)", "ms-settings:privacy", "/relative/page",
                            "example.org/page", "mailto:a@b.c", "https://", ""})
        EXPECT_FALSE(eventsheet::webPage(QString::fromLatin1(bad))) << bad;
}

// Every achievement must land in exactly one of the two lists, which is why their sizes are added
// up to 12. The streak lines below check the singular and the text for no streak.
TEST(HearthAchievements, ListsAndStreakLines)
{
    AchievementStats stats;
    // The practice date and the 600 arrows share this moment, so the achievements they earn have
    // equal times and the order must come from the tie rule.
    const QDateTime first(QDate(2026, 3, 1), QTime(9, 0));
    stats.practiceDates = {first};
    stats.cumulativeArrows = {{first, 600}};
    const AchievementLists lists = AchievementLists::from(stats);
    EXPECT_EQ(lists.earned.size() + lists.notYet.size(), 12);
    ASSERT_GE(lists.earned.size(), 2);
    // Earned at one moment: catalog order.
    const QList<Achievement> &catalog = achievements();
    // Gives an id's index in the catalog. An id that is not found gives the catalog's size, so it
    // sorts behind all known ones.
    const auto position = [&](const QString &id) {
        return std::find_if(catalog.begin(), catalog.end(), [&](const Achievement &a) { return a.id == id; }) - catalog.begin();
    };
    EXPECT_LT(position(lists.earned[0].achievement.id), position(lists.earned[1].achievement.id));
    EXPECT_EQ(AchievementLists::streakLine(0), QStringLiteral("Score a round or log a practice session to start one."));
    EXPECT_EQ(AchievementLists::streakLine(1), QStringLiteral("Longest streak: 1 day."));
    EXPECT_EQ(AchievementLists::streakLine(2), QStringLiteral("Longest streak: 2 days."));
}

// Follows one HomePlace through a repeated request, a change of location and a blank one. The last
// location asked for is the one that counts, whichever answers come in.
TEST(HearthHomePlace, LooksUpOnceAndDropsStaleAnswers)
{
    HomeWorld world;
    HomePlace place;
    int redraws = 0;
    const auto redraw = [&redraws] { ++redraws; };
    place.resolve(*world.events, QStringLiteral("43215"), redraw);
    EXPECT_TRUE(place.resolving());
    place.resolve(*world.events, QStringLiteral("43215"), redraw);
    // The second request for the same text joins the running lookup, so the geocoder is asked only
    // once.
    EXPECT_EQ(world.places.asked.size(), 1);
    // The location changes before the answer: the old answer is dropped.
    place.resolve(*world.events, QStringLiteral("62701"), redraw);
    // Both places are made known before the answers go out. The old location therefore gets a
    // valid answer too, and only its being out of date can keep it from becoming home.
    world.places.known.insert(QStringLiteral("43215"), columbus);
    world.places.known.insert(QStringLiteral("62701"), LatLon{39.80, -89.64});
    world.places.answerAll();
    EXPECT_FALSE(place.resolving());
    ASSERT_TRUE(place.home());
    EXPECT_DOUBLE_EQ(place.home()->first, 39.80);
    // Two answers arrive but only the current one redraws. The count is taken before the blank
    // location below, so that step cannot affect it.
    EXPECT_EQ(redraws, 1);
    // An empty location: nothing to find.
    place.resolve(*world.events, QStringLiteral(" "), redraw);
    EXPECT_FALSE(place.resolving());
    EXPECT_FALSE(place.home());
}

// The lookup has to end even when its answer cannot be processed; otherwise resolving() would stay
// true and the page would go on showing the finding form.
TEST(HearthHomePlace, AStoreFailureEndsTheLookupWithoutAHome)
{
    HomeWorld world;
    HomePlace place;
    place.resolve(*world.events, QStringLiteral("43215"), [] {});
    // The table is dropped after the lookup has started and before the answer comes, so the
    // failure happens while the answer is being handled.
    world.db->db().execute(QStringLiteral("DROP TABLE geocache"));
    world.places.known.insert(QStringLiteral("43215"), columbus);
    world.places.answerAll();
    EXPECT_FALSE(place.resolving());
    EXPECT_FALSE(place.home());
}

} // namespace

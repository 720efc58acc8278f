// The event sheet over the event store: marks, reminders, details, sharing and links.

#include "events/home/home_test_support.h"
#include "features/events/event_share.h"
#include "features/events/event_sheet_texts.h"
#include "features/events/ui/event_sheet.h"
#include "ui/ui_test_support.h"
#include "widgets/adaptive_sheet.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Opens the sheet over a window and a world of test doubles for details, links and sharing. The
// label, button and message helpers search the sheet opened last, so open() has to come first.
class HearthEventSheet : public ::testing::Test
{
protected:
    HearthEventSheet() : theme(false)
    {
        window.resize(1280, 800);
        window.show();
        ArcheryEvent e = HomeWorld::event(QStringLiteral("Buckeye 3D Classic"), QDate(2026, 3, 13), QDate(2026, 3, 15));
        e.url = QStringLiteral("https://example.org/buckeye");
        world.putEvents({e});
        // Read back from the store, so the tests work with the stored copy and not with the one
        // built above.
        event = world.events->events().first();
    }
    // The pointer clears itself when a test has already deleted the sheet, so nothing is deleted
    // twice. Doing it here takes the sheet down before the window, world and theme it uses.
    ~HearthEventSheet() override
    {
        if (sheet)
            delete sheet;
    }

    // Keeps the outer sheet in the member for the helpers and returns the event content inside it.
    // An earlier sheet is not closed by this.
    EventSheet *open(const ArcheryEvent &which)
    {
        sheet = showEventSheet(&window, world.registry, which);
        settle();
        return sheet->findChild<EventSheet *>();
    }
    // Handling one event can post others, such as the layout after a rebuild, so a single pass may
    // not be enough.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // An empty result means either no such label or one without text; where the difference
    // matters, the tests also look for the widget.
    QString label(const QString &name) const
    {
        // The newest build's label (an older one may wait for its deletion).
        const QList<QLabel *> labels = sheet->findChildren<QLabel *>(name);
        return labels.isEmpty() ? QString() : labels.last()->text();
    }
    // Gives nullptr when no button has that text, which the tests use to check that an action
    // isn't offered.
    QAbstractButton *button(const QString &text) const { return buttonText(sheet, text); }
    QString message() const
    {
        // The newest bar: an earlier one may still be fading out.
        const QList<QLabel *> bars = sheet->findChildren<QLabel *>(QStringLiteral("messageBar"));
        return bars.isEmpty() ? QString() : bars.last()->text();
    }
    // Settles after each theme change so the sheet has taken it up before the picture is made, and
    // ends in the light theme.
    void shots(const QString &name)
    {
        saveHomeShot(sheet, name + QStringLiteral("_light"));
        theme.apply(true);
        settle();
        saveHomeShot(sheet, name + QStringLiteral("_dark"));
        theme.apply(false);
        settle();
    }

    ScopedAppTheme theme;
    HomeWorld world;
    QWidget window;
    QPointer<AdaptiveSheet> sheet;
    ArcheryEvent event;
};

// Follows one open sheet from unmarked to marked and back. The details request stays open until
// the test answers it, which is what lets the loading state be seen first.
TEST_F(HearthEventSheet, MarkRemindAndUnmark)
{
    open(event);
    EXPECT_EQ(label(QStringLiteral("eventWhen")), QString::fromUtf8("ASA · Fri, Mar 13 – Sun, Mar 15, 2026"));
    // 13 March less 12 days is 1 March 2026, the world's current day; that is also why the shoot
    // in the next test reads "Today".
    EXPECT_EQ(label(QStringLiteral("eventChipText")), QStringLiteral("In 12 days"));
    EXPECT_EQ(label(QStringLiteral("eventDetailsLoading")).isEmpty(), true);
    ASSERT_NE(sheet->findChild<QWidget *>(QStringLiteral("eventDetailsLoading")), nullptr);
    // An answer without any details counts as unavailable. The text points to the event page
    // because this event has a link.
    world.details.answer({});
    settle();
    EXPECT_EQ(label(QStringLiteral("eventDetailsUnavailable")),
              QStringLiteral("Event details unavailable -- open the event page for the full details."));
    shots(QStringLiteral("hearth_sheet_unmarked_nodetails"));

    button(QStringLiteral("I'm going"))->click();
    settle();
    ASSERT_TRUE(world.events->isMarked(event));
    // Seven days is what a new mark starts with; nothing was chosen yet.
    EXPECT_EQ(world.events->markFor(event)->reminderDays, 7);
    EXPECT_EQ(label(QStringLiteral("eventChipText")), QStringLiteral("In 12 days · reminder 7 days before"));
    EXPECT_EQ(button(QStringLiteral("I'm going")), nullptr);

    // Dismissed: no change.
    {
        // Set up before the click, because the dialog may run its own event loop and the click not
        // return until it is closed.
        OnModal dismiss([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
        button(QStringLiteral("Reminder"))->click();
        ASSERT_TRUE(waitUntil([&] { return dismiss.done; }));
        settle();
        EXPECT_EQ(world.events->markFor(event)->reminderDays, 7);
    }
    {
        OnModal pick([](QWidget *dialog) {
            // The option is found by its object name, which is the same as the text expected on
            // the chip.
            auto *option = dialog->findChild<QPushButton *>(QStringLiteral("14 days before"));
            ASSERT_NE(option, nullptr);
            option->click();
        });
        button(QStringLiteral("Reminder"))->click();
        ASSERT_TRUE(waitUntil([&] { return pick.done; }));
        settle();
    }
    EXPECT_EQ(world.events->markFor(event)->reminderDays, 14);
    EXPECT_EQ(label(QStringLiteral("eventChipText")), QStringLiteral("In 12 days · reminder 14 days before"));

    // Details stored into the mark while the sheet is open appear.
    EventDetails details;
    details.description = QStringLiteral("Forty targets over two ranges.");
    details.organizer = QStringLiteral("Buckeye Bowmen");
    details.contact = QStringLiteral("info@buckeye.example");
    details.registrationUrl = QStringLiteral("https://example.org/register");
    // Fetches through the store and not through the sheet, so the details can only appear if the
    // sheet follows changes to the mark.
    world.events->fetchDetails(event, {});
    world.details.answer(details);
    settle();
    ASSERT_NE(sheet->findChild<QWidget *>(QStringLiteral("eventDetails")), nullptr);
    ASSERT_NE(button(QStringLiteral("Registration")), nullptr);
    shots(QStringLiteral("hearth_sheet_marked_details"));

    button(QStringLiteral("Unmark"))->click();
    settle();
    EXPECT_FALSE(world.events->isMarked(event));
    EXPECT_NE(button(QStringLiteral("I'm going")), nullptr);
    EXPECT_EQ(label(QStringLiteral("eventChipText")), QStringLiteral("In 12 days"));
}

// An event without a link gets no page button and the shorter text. A registration link alone
// doesn't count as details, so its button isn't shown either.
TEST_F(HearthEventSheet, NoUrlNoEventPageAndRegistrationAloneIsUnavailable)
{
    ArcheryEvent plain = HomeWorld::event(QStringLiteral("Club shoot"), QDate(2026, 3, 1));
    world.putEvents({plain});
    open(world.events->events().first());
    EXPECT_EQ(button(QStringLiteral("Event page")), nullptr);
    EXPECT_EQ(label(QStringLiteral("eventChipText")), QStringLiteral("Today"));
    EventDetails registrationOnly;
    registrationOnly.registrationUrl = QStringLiteral("https://example.org/register");
    world.details.answer(registrationOnly);
    settle();
    EXPECT_EQ(label(QStringLiteral("eventDetailsUnavailable")), QStringLiteral("Event details unavailable."));
    EXPECT_EQ(button(QStringLiteral("Registration")), nullptr);
    shots(QStringLiteral("hearth_sheet_marked_nodetails_plain"));
}

// The button appears for any link, but a click passes only web addresses on to the opener; a file
// address ends in a message.
TEST_F(HearthEventSheet, LinksOpenOnlyWebPages)
{
    ArcheryEvent odd = event;
    // Without the id, the changed copy is stored as an event of its own and doesn't pass for the
    // one it was copied from.
    odd.id.reset();
    odd.title = QStringLiteral("Odd link");
    odd.url = QStringLiteral("file:///etc/passwd");
    world.putEvents({odd});
    // Looks the event up by title, since its place in the store's list isn't assumed.
    for (const ArcheryEvent &stored : world.events->events())
        if (stored.title == odd.title)
            open(stored);
    ASSERT_NE(button(QStringLiteral("Event page")), nullptr);
    button(QStringLiteral("Event page"))->click();
    EXPECT_TRUE(world.opener.opened.isEmpty());
    EXPECT_EQ(message(), QString::fromLatin1(eventsheet::openFailedText));
    // Closed by hand, as the member holds only one sheet and the next open() would otherwise lose
    // track of this one.
    delete sheet;

    open(event);
    ASSERT_NE(button(QStringLiteral("Event page")), nullptr);
    button(QStringLiteral("Event page"))->click();
    ASSERT_EQ(world.opener.opened.size(), 1);
    EXPECT_EQ(world.opener.opened.first(), QUrl(QStringLiteral("https://example.org/buckeye")));

    // From here on the opener refuses everything. Each action has to name its own failure, and
    // since message() reads the newest bar, an action that stayed silent would show the text
    // before it.
    world.opener.failing = true;
    button(QStringLiteral("Google Calendar"))->click();
    EXPECT_EQ(message(), QStringLiteral("Couldn't open Google Calendar. Check that a web browser is set up on this device."));
    button(QStringLiteral("Invite by email"))->click();
    EXPECT_EQ(message(), QStringLiteral("No email app is set up on this device, so the invite couldn't be started."));
    button(QStringLiteral("Event page"))->click();
    EXPECT_EQ(message(), QStringLiteral("Couldn't open that page. Check that a web browser is set up on this device."));
}

// Covers two separate failures: the share sheet refusing the invite, and the calendar file not
// being written at all.
TEST_F(HearthEventSheet, CalendarFileAndShareFailuresAreSaid)
{
    open(event);
    settle();
    ASSERT_NE(button(QStringLiteral("Share .ics")), nullptr);
    world.share.failing = true;
    button(QStringLiteral("Share .ics"))->click();
    EXPECT_EQ(message(), QStringLiteral("Couldn't share the invite."));

    // The calendar file's place cannot be made: a file stands where the program's cache
    // folder belongs.
    QTemporaryDir blocked;
    QString calendarMessage;
    QString shareMessage;
    {
        // Has to be set before the cache path is asked for, because that path is derived from it.
        const ScopedVariable cacheHome("XDG_CACHE_HOME", blocked.path().toUtf8());
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        // Only the parent folder is made. The cache path itself becomes a plain file, so no folder
        // can be created there or below it.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(cache).path()));
        QFile standIn(cache);
        ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
        standIn.close();
        button(QStringLiteral("Add to my calendar (.ics)"))->click();
        // Both messages are read while the folder is still blocked and compared once the variable
        // is restored.
        calendarMessage = message();
        // Sharing works again, so the message that follows can only come from the file.
        world.share.failing = false;
        button(QStringLiteral("Share .ics"))->click();
        shareMessage = message();
    }
    EXPECT_EQ(calendarMessage, QStringLiteral("Couldn't create the calendar file."));
    EXPECT_EQ(shareMessage, QStringLiteral("Couldn't create the calendar file."));
}

} // namespace

// After a refresh that found nothing, Home names the sources that could not be read
// in the order their failures were recorded, not sorted.

#include "events/home/home_test_support.h"
#include "features/home/ui/home_screen.h"
#include "ui/ui_test_support.h"
#include "widgets/form_controls.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

EventFeed::Outcome mendFailed(const QString &id, const QString &name, const QString &error)
{
    return {id, name, {}, error};
}

} // namespace

TEST(MendFailedSources, HomeListsThemInRecordedOrder)
{
    ScopedAppTheme theme(false);
    HomeWorld world;
    world.addArcher();
    struct Case
    {
        QList<EventFeed::Outcome> outcomes;
        QStringList names;
        QString note;
    };
    const std::vector<Case> cases{
        {{mendFailed("wa", "World Archery", "timeout"), mendFailed("asa", "ASA", "404"),
          {QStringLiteral("ibo"), QStringLiteral("IBO"), {}, std::nullopt}, mendFailed("nfaa", "NFAA", "bad JSON")},
         {"World Archery", "ASA", "NFAA"},
         "No events found -- World Archery, ASA, NFAA could not be read."},
        // A name met twice keeps its first place and takes the later text.
        {{mendFailed("tribe:b.example", "Club shoots", "first"), mendFailed("usa", "USA Archery", "503"),
          mendFailed("tribe:a.example", "Club shoots", "second")},
         {"Club shoots", "USA Archery"},
         "No events found -- Club shoots, USA Archery could not be read."},
    };
    for (const Case &c : cases) {
        world.feed.outcomes = c.outcomes;
        world.events->refresh();
        EXPECT_EQ(world.events->sourceErrors().keys(), c.names);
        HomeScreen screen(world.registry);
        screen.resize(1280, 800);
        screen.show();
        QApplication::processEvents();
        auto *note = visibleChild<SectionNote>(&screen, QStringLiteral("eventsNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->findChild<QLabel *>()->text(), c.note);
    }
    EXPECT_EQ(world.events->sourceErrors().value(QStringLiteral("Club shoots")), QStringLiteral("second"));

    // Tall enough to show the note under the calendar.
    HomeScreen screen(world.registry);
    screen.resize(1280, 1100);
    screen.show();
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        screen.rebuild();
        QApplication::processEvents();
        saveHomeShot(&screen, dark ? QStringLiteral("mend_failed_sources_dark") : QStringLiteral("mend_failed_sources_light"));
    }
}

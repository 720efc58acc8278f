// The achievements page over the eight stores.

#include "events/home/home_test_support.h"
#include "data/practice/achievements.h"
#include "features/home/ui/achievements_screen.h"
#include "ui/ui_test_support.h"
#include "widgets/form_controls.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Builds the page over a world of test stores. Call show() before the reading helpers, as they
// search the page it creates; stores can be filled before or after that.
class HearthAchievementsScreen : public ::testing::Test
{
protected:
    HearthAchievementsScreen() : theme(false) {}

    // Replaces an earlier page, and handles pending events so that the page is laid out before
    // anything is read from it.
    AchievementsScreen *show()
    {
        screen = std::make_unique<AchievementsScreen>(world.registry);
        screen->resize(900, 1100);
        screen->show();
        QApplication::processEvents();
        return screen.get();
    }
    // Takes the last match, so that the newer label wins if one from an earlier build is still a
    // child of the page. No match gives an empty string.
    QString text(const QString &name) const
    {
        const QList<QLabel *> labels = screen->findChildren<QLabel *>(name);
        return labels.isEmpty() ? QString() : labels.last()->text();
    }
    // Lists the titles inside one card in the order they appear, which the order checks below
    // depend on.
    QStringList titles(const QString &card) const
    {
        QStringList out;
        const QList<QWidget *> boxes = screen->findChildren<QWidget *>(card);
        if (QWidget *box = boxes.isEmpty() ? nullptr : boxes.last())
            for (QLabel *label : box->findChildren<QLabel *>(QStringLiteral("achievementTitle")))
                out << label->text();
        return out;
    }
    // Hidden headers are left out, so this gives nothing until the page has been shown.
    QStringList headers() const
    {
        QStringList out;
        for (SectionHeader *header : screen->findChildren<SectionHeader *>())
            if (header->isVisible())
                out << header->title();
        return out;
    }
    // Rebuilds after each theme change so that the content is made anew in those colours, and
    // leaves the page light. Widget pointers taken before this call may no longer be valid.
    void shots(const QString &name)
    {
        saveHomeShot(screen.get(), name + QStringLiteral("_light"));
        theme.apply(true);
        QApplication::processEvents();
        screen->rebuild();
        saveHomeShot(screen.get(), name + QStringLiteral("_dark"));
        theme.apply(false);
        screen->rebuild();
    }
    // Needs an active archer, so addArcher() has to come first. The session lasts one hour from
    // the given time.
    void practice(const QDateTime &at, int arrows)
    {
        PracticeSessionEntry entry;
        entry.archerId = *world.archers().active()->id;
        entry.startedAt = at;
        entry.endedAt = at.addSecs(3600);
        entry.totalArrows = arrows;
        world.stores.practice->add(entry);
    }
    // Creates a round for the active archer and ends it at once without any scores; ending it is
    // enough to earn "First round".
    qint64 finishedRound()
    {
        NewRound round;
        round.name = QStringLiteral("Club 3D");
        round.scoringSystem = QStringLiteral("ibo");
        round.targetCount = 1;
        round.shooters = {{QStringLiteral("Robin"), world.archers().active()->id}};
        const ShootRound created = world.stores.rounds->createRound(round);
        world.stores.rounds->endRound(created.id);
        return created.id;
    }

    // Theme and world are declared before the page so that they outlive it.
    ScopedAppTheme theme;
    HomeWorld world;
    std::unique_ptr<AchievementsScreen> screen;
};

// Without an archer the page shows only the hint, with no section headers at all.
TEST_F(HearthAchievementsScreen, NoArcher)
{
    show();
    EXPECT_EQ(text(QStringLiteral("noArcher")), QStringLiteral("Set up an archer profile first."));
    EXPECT_TRUE(headers().isEmpty());
}

// Nothing is earned, so the "not yet" card must list the entire catalog in its own order.
TEST_F(HearthAchievementsScreen, NewArcherEarnsNothing)
{
    world.addArcher();
    show();
    EXPECT_EQ(text(QStringLiteral("streakTitle")), QStringLiteral("No active streak"));
    EXPECT_EQ(text(QStringLiteral("streakLine")), QStringLiteral("Score a round or log a practice session to start one."));
    EXPECT_EQ(headers(), (QStringList{QStringLiteral("Earned (0/12)"), QStringLiteral("Not yet")}));
    ASSERT_NE(visibleChild<SectionNote>(screen.get()), nullptr);
    QStringList catalog;
    for (const Achievement &a : achievements())
        catalog << a.title;
    EXPECT_EQ(titles(QStringLiteral("notYetCard")), catalog);
    shots(QStringLiteral("hearth_achievements_new"));
}

// One session of 600 arrows earns two achievements at the same moment, so only catalog order can
// put "First practice session" first. Being three days old, the session counts for the longest
// streak but not for an active one.
TEST_F(HearthAchievementsScreen, SameMomentInCatalogOrderAndANewRoundOnTop)
{
    world.addArcher();
    practice(world.clock.now().addDays(-3), 600);
    show();
    const QStringList earned = titles(QStringLiteral("earnedCard"));
    ASSERT_EQ(earned.size(), 2);
    EXPECT_EQ(earned.first(), QStringLiteral("First practice session"));
    EXPECT_EQ(text(QStringLiteral("streakTitle")), QStringLiteral("No active streak"));
    EXPECT_EQ(text(QStringLiteral("streakLine")), QStringLiteral("Longest streak: 1 day."));

    // The page isn't shown or rebuilt by hand here: it has to follow the store itself. The newer
    // achievement goes above the two older ones, and today's round starts a streak of one day.
    finishedRound();
    QApplication::processEvents();
    const QStringList after = titles(QStringLiteral("earnedCard"));
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.first(), QStringLiteral("First round"));
    EXPECT_EQ(text(QStringLiteral("streakTitle")), QStringLiteral("1-day streak"));
    shots(QStringLiteral("hearth_achievements_earned"));
}

} // namespace

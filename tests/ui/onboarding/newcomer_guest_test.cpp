// Guest mode: the choice and its settings, the watched stores, the banner, its
// one-time question and the account page.

#include "app/quivora_app.h"
#include "data/event_repository.h"
#include "features/onboarding/guest_mode.h"
#include "features/onboarding/ui/guest_banner.h"
#include "ui/profiles/profiles_test_support.h"
#include "widgets/navigation_stack.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Checks guest mode from its stored settings up to the banner on screen. Most of the tests get
// their GuestMode through addGuestMode(), then drive it by its own calls, by changes in the stores
// given to watch(), or by the account's changed signal. What happened is read back from the
// settings, the count of changed signals and the funnel's events. The banner tests add real
// widgets, and because the question opens on a later turn of the event loop, they must run that
// loop before they look.
std::optional<QString> setting(ProfileServices &services, const char *key)
{
    return services.database->getSetting(QString::fromLatin1(key));
}

// The account goes in before guest mode, which reacts to the account's changed signal. The
// returned reference points into the registry, so it is good only while services lives.
GuestMode &addGuestMode(ProfileServices &services)
{
    services.withAccount();
    services.withGuestMode();
    return services.registry.get<GuestMode>();
}

// Counts the changed signals sent while act runs. One sent later, from a queued call, is missed
// because the counter is already disconnected by then.
int changes(GuestMode &guest, const std::function<void()> &act)
{
    int count = 0;
    QObject::connect(&guest, &GuestMode::changed, &guest, [&count] { ++count; });
    act();
    // The lambda holds count by reference, so it has to go before the function returns, or the
    // next signal would write to a dead local. The null slot matches all connections of this
    // signal that have guest as receiver; other receivers keep theirs.
    QObject::disconnect(&guest, &GuestMode::changed, &guest, nullptr);
    return count;
}

ArcheryEvent sampleEvent()
{
    ArcheryEvent event;
    event.source = QStringLiteral("test");
    event.series = QStringLiteral("Series");
    event.title = QStringLiteral("Spring 3D shoot");
    event.startDate = QDateTime(QDate(2027, 4, 10), QTime(9, 0));
    return event;
}

// Both events go straight to the widget with sendEvent, so its handlers have run by the time
// click() returns and the caller can check the result at once. The release names the left button
// as the cause but reports no button held, as a real release does.
void click(QWidget *widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

TEST(NewcomerGuestMode, LoadReadsTheStoredChoice)
{
    struct Case
    {
        std::optional<QString> mode;
        bool guest;
        bool decided;
    };
    // Only "1" makes a guest, while any stored value counts as a decision. So "true" gives guest
    // false but decided true, and only an absent setting leaves the choice open.
    const std::vector<Case> cases{{std::nullopt, false, false},
                                  {QStringLiteral("1"), true, true},
                                  {QStringLiteral("0"), false, true},
                                  {QStringLiteral("true"), false, true}};
    for (const Case &c : cases) {
        // New services for each row, so the absent case cannot see a value stored by another row.
        ProfileServices services;
        if (c.mode)
            services.database->setSetting(QStringLiteral("guest_mode"), *c.mode);
        const auto guest = GuestMode::load(*services.database, nullptr);
        EXPECT_EQ(guest->guest(), c.guest) << c.mode.value_or(QStringLiteral("absent")).toStdString();
        EXPECT_EQ(guest->decided(), c.decided);
    }

    // A guest without a start time gets one, written, and read back at the next launch.
    ProfileServices services;
    services.database->setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
    const auto first = GuestMode::load(*services.database, nullptr);
    ASSERT_TRUE(first->startedAt());
    const std::optional<QString> written = setting(services, "guest_started_at");
    ASSERT_TRUE(written);
    // The Z marks UTC and the dot a fraction of a second. Without the fraction the equality below
    // would fail: a start at 12:00:05.250 would be read back as 12:00:05.000.
    EXPECT_TRUE(written->endsWith(QLatin1Char('Z')));
    EXPECT_TRUE(written->contains(QLatin1Char('.')));
    const auto second = GuestMode::load(*services.database, nullptr);
    EXPECT_EQ(second->startedAt(), first->startedAt());
    // The second load finds a start time and leaves the stored text as it was, so the start does
    // not move with each launch.
    EXPECT_EQ(setting(services, "guest_started_at"), written);
}

TEST(NewcomerGuestMode, StartChooseAccountAndPrompted)
{
    ProfileServices services;
    GuestMode &guest = addGuestMode(services);
    // The first start() has three effects, checked in turn: one changed signal, "1" in the setting
    // and one funnel event.
    EXPECT_EQ(changes(guest, [&] { guest.start(); }), 1);
    EXPECT_EQ(setting(services, "guest_mode"), QStringLiteral("1"));
    EXPECT_EQ(services.funnel.count(QStringLiteral("guest_started")), 1);
    EXPECT_TRUE(guest.active());

    // Start on a guest: no write, no event, no notice.
    services.database->setSetting(QStringLiteral("guest_mode"), QStringLiteral("marker"));
    EXPECT_EQ(changes(guest, [&] { guest.start(); }), 0);
    // The marker is a value guest mode does not write itself. It survives only if start() left the
    // setting alone, since a needless write would have put "1" back.
    EXPECT_EQ(setting(services, "guest_mode"), QStringLiteral("marker"));
    EXPECT_EQ(services.funnel.count(QStringLiteral("guest_started")), 1);

    // Asked once: stored, logged, never again.
    EXPECT_EQ(changes(guest, [&] { guest.markPrompted(); }), 1);
    EXPECT_EQ(changes(guest, [&] { guest.markPrompted(); }), 0);
    EXPECT_EQ(setting(services, "guest_prompted"), QStringLiteral("1"));
    EXPECT_EQ(services.funnel.count(QStringLiteral("guest_prompt_shown")), 1);

    EXPECT_EQ(changes(guest, [&] { guest.chooseAccount(); }), 1);
    EXPECT_FALSE(guest.active());
    EXPECT_EQ(setting(services, "guest_mode"), QStringLiteral("0"));
    // Not a guest: writes "0" all the same, silently.
    services.database->setSetting(QStringLiteral("guest_mode"), QStringLiteral("marker"));
    EXPECT_EQ(changes(guest, [&] { guest.chooseAccount(); }), 0);
    // The marker is what proves this write: the first chooseAccount() had already stored "0", so
    // without it a skipped write would look the same.
    EXPECT_EQ(setting(services, "guest_mode"), QStringLiteral("0"));
}

TEST(NewcomerGuestMode, OnlyTheGuestsOwnChangesRaiseThePrompt)
{
    ProfileServices services;
    GuestMode &guest = addGuestMode(services);
    EventRepository events(*services.database);
    events.load();
    // Only these two stores are handed over. The archer store is left out on purpose, which the
    // save further down relies on.
    guest.watch({&services.profiles(), &events});

    // Not a guest yet: a change does nothing.
    services.profiles().load();
    EXPECT_FALSE(guest.promptPending());
    guest.start();

    // Signed in: nothing either.
    services.account.signedInNow = true;
    services.profiles().load();
    EXPECT_FALSE(guest.promptPending());
    services.account.signedInNow = false;

    // The archer store is not watched; the event store counts only when its marks change.
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer.style = QStringLiteral("Compound");
    services.archers().save(archer);
    // Reloading the event store with the same marks, here none, is no change by the guest, unlike
    // a reload of the profile store, which does count.
    events.load();
    EXPECT_FALSE(guest.promptPending());
    EXPECT_FALSE(guest.promptDue());

    EXPECT_EQ(changes(guest, [&] { events.mark(sampleEvent()); }), 1);
    EXPECT_TRUE(guest.promptDue());
    // The prompt is already pending after the mark, so a further change has nothing to announce.
    EXPECT_EQ(changes(guest, [&] { services.profiles().load(); }), 0);

    // Once asked, later changes never set it again.
    guest.markPrompted();
    services.profiles().load();
    EXPECT_FALSE(guest.promptDue());
}

TEST(NewcomerGuestMode, SigningInEndsGuestModeForGood)
{
    ProfileServices services;
    GuestMode &guest = addGuestMode(services);
    guest.start();
    services.account.signedInNow = true;
    emit services.account.changed();
    EXPECT_FALSE(guest.guest());
    // The stored "0" makes the end last beyond this run: load() reads it as decided and not a
    // guest.
    EXPECT_EQ(setting(services, "guest_mode"), QStringLiteral("0"));
    services.account.signedInNow = false;
    // Signing out sends the same signal with nobody signed in, and that must not bring the guest
    // back.
    emit services.account.changed();
    EXPECT_FALSE(guest.active());
    // Archers exist, nobody signed in, no guest: the start-up gate.
    EXPECT_EQ(chooseHome(true, false, guest.active()), HomePage::Onboarding);
}

TEST(NewcomerGuestBanner, AsksOnceAfterTheFrameAndOpensTheAccountPage)
{
    ProfileServices services;
    GuestMode &guest = addGuestMode(services);
    guest.watch({&services.profiles()});
    guest.start();
    // As in the shell: the banner first in a column.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *banner = new GuestBanner(services.registry);
    column->addWidget(banner);
    column->addStretch();
    // Declared after services, so it is destroyed first, while the registry given to the banner
    // still exists.
    NavigationStack root(page);
    root.resize(900, 600);
    root.show();
    // Lets the layout run and the window appear; before that the banner's height would say
    // nothing.
    QApplication::processEvents();
    EXPECT_GT(banner->height(), 0);
    EXPECT_FALSE(banner->findChildren<QLabel *>().isEmpty());
    EXPECT_EQ(banner->findChildren<QLabel *>().first()->text(), QString::fromLatin1(GuestBanner::text));

    // The first change of the guest's data: asked after the frame, and once only.
    services.profiles().load();
    // Still null straight after the change: the banner does not open the question inside the
    // store's own signal. waitUntil() below gives it the turns it needs.
    EXPECT_EQ(banner->question(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return banner->question() != nullptr; }));
    // Stored as soon as the question is up, before any button is pressed, so closing the program
    // without an answer still counts as asked.
    EXPECT_EQ(setting(services, "guest_prompted"), QStringLiteral("1"));
    EXPECT_EQ(banner->question()->windowTitle(), QStringLiteral("Keep what you just made"));
    QPushButton *notNow = nullptr;
    for (QPushButton *button : banner->question()->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Not now"))
            notNow = button;
    // An assert and not an expect, because the next line would otherwise click through a null
    // pointer when no button has this text.
    ASSERT_NE(notNow, nullptr);
    notNow->click();
    QApplication::processEvents();
    services.profiles().load();
    QApplication::processEvents();
    // A closed question may be gone or merely hidden, and both are accepted. "Not now" leaves
    // guest mode on, so the banner itself must still be visible.
    EXPECT_TRUE(!banner->question() || !banner->question()->isVisible());
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(services.funnel.count(QStringLiteral("guest_prompt_shown")), 1);

    // A tap opens the account page; signing in closes it and the banner goes.
    click(banner);
    EXPECT_EQ(services.funnel.count(QStringLiteral("guest_account_opened")), 1);
    // Depth 2 is the page with the banner plus the account page on top of it.
    ASSERT_EQ(root.depth(), 2);
    EXPECT_EQ(root.top()->objectName(), QStringLiteral("AccountPage"));
    services.account.signedInNow = true;
    emit services.account.changed();
    ASSERT_TRUE(waitUntil([&] { return root.depth() == 1; }));
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(setting(services, "guest_mode"), QStringLiteral("0"));
}

TEST(NewcomerGuestBanner, PromptedBeforeNeverAsksAndTheBannerStays)
{
    ProfileServices services;
    // Both settings are stored before the GuestMode exists, so it starts out as a guest who was
    // asked in an earlier run, without start() or markPrompted().
    services.database->setSetting(QStringLiteral("guest_prompted"), QStringLiteral("1"));
    services.database->setSetting(QStringLiteral("guest_mode"), QStringLiteral("1"));
    GuestMode &guest = addGuestMode(services);
    guest.watch({&services.profiles()});
    auto *banner = new GuestBanner(services.registry);
    NavigationStack root(banner);
    root.show();
    services.profiles().load();
    // Two rounds of events give a wrongly queued question the chance to open. Without them the
    // null check would pass too early to mean anything.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(banner->question(), nullptr);
    // asked() stays false although guest_prompted is "1": it speaks for this banner, not for the
    // stored setting.
    EXPECT_FALSE(banner->asked());
    EXPECT_TRUE(banner->isVisible());
}

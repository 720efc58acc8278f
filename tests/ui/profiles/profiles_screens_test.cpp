// Gates, the account card, the forms and the Profile page, with their screenshots.

#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/bow/bow_detail_screen.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/profiles/ui/forms/gear_form.h"
#include "features/profiles/ui/gates/onboarding_screen.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/profiles/ui/profiles_screen.h"
#include "ui/profiles/profiles_test_support.h"
#include "widgets/expandable_section.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// isVisibleTo() asks whether a widget would show if `root` were shown, so this also works on
// screens that were not shown. Labels come first, then buttons, and hidden ones are left out. Only
// descendants are searched: if `root` is itself a label, its text is missing.
QStringList texts(QWidget *root)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root))
            out << label->text();
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->isVisibleTo(root))
            out << button->text();
    return out;
}

// Matches the whole text of one label or button, not a part of it, so callers must give the full
// sentence with its punctuation.
bool shows(QWidget *root, const QString &text)
{
    // Replaced views go at the next turn of the event loop; new ones show then.
    QApplication::processEvents();
    // processEvents() alone does not carry out deleteLater(), so those deletions are flushed here.
    // Otherwise the labels of a replaced view could still be found and a check for absent text
    // would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts(root).contains(text);
}

// Use the returned copy, not the values built here: it carries the id that gear rows refer to.
ArcherProfile addArcher(ProfileServices &services, const QString &name)
{
    ArcherProfile archer;
    archer.name = name;
    archer.style = QStringLiteral("Recurve (Olympic)");
    archer.location = QStringLiteral("Austin, TX");
    return services.archers().save(archer);
}

} // namespace

// The fake lookup holds its question in `pending` until the test answers it, so the gate can be
// examined while it is still checking. The first answer is offline, the second, after Retry,
// online.
TEST(ProfilesGates, SignedOutAccountGateFollowsTheLookup)
{
    ProfileServices services;
    services.database->setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("control"));
    OnboardingScreen screen(services.registry);
    screen.resize(480, 760);
    screen.show();
    AccountGate *gate = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (gate = screen.findChild<AccountGate *>()) != nullptr; }));
    EXPECT_TRUE(gate->checking());
    // One question must be waiting before answer() is called, and opening the gate must have asked
    // it just once.
    ASSERT_EQ(services.lookup.pending.size(), 1u);
    services.lookup.answer(false);
    EXPECT_FALSE(gate->online());
    EXPECT_TRUE(shows(gate, QStringLiteral("No internet connection")));
    EXPECT_EQ(services.funnel.count(QStringLiteral("account_screen_offline")), 1);
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        QApplication::processEvents();
        screen.grab().save(testArtifactDir() + (dark ? "/profiles_gate_offline_dark.png" : "/profiles_gate_offline_light.png"));
    }
    // Each Retry checks again and logs again.
    gate->findChild<QPushButton *>()->click();
    EXPECT_TRUE(gate->checking());
    services.lookup.answer(true);
    EXPECT_TRUE(gate->online());
    EXPECT_TRUE(shows(gate, QStringLiteral("Welcome to Quivora")));
    EXPECT_EQ(services.funnel.count(QStringLiteral("account_screen_viewed")), 1);
    // The viewed event has to be the last one logged here, and it carries the arm that was stored
    // before the screen opened.
    EXPECT_EQ(services.funnel.events.last().second.value(QStringLiteral("arm")).toString(), QStringLiteral("control"));
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        QApplication::processEvents();
        screen.grab().save(testArtifactDir() + (dark ? "/profiles_gate_online_dark.png" : "/profiles_gate_online_light.png"));
    }
    // The theme belongs to the application rather than to this screen, so it is put back to light
    // for the tests that follow.
    applyTheme(false);
}

// The same arm is tried with and without a stored guest_mode. A stored "0" counts as a decision
// already made and outranks the arm.
TEST(ProfilesGates, UndecidedGuestArmStartsGuestModeButADecidedOneShowsTheAccountGate)
{
    for (const bool decided : {false, true}) {
        // Built anew in each pass, so the settings and the guest state of the first case cannot
        // reach the second.
        ProfileServices services;
        services.withGuestMode();
        services.database->setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("guest"));
        if (decided)
            services.database->setSetting(QStringLiteral("guest_mode"), QStringLiteral("0"));
        OnboardingScreen screen(services.registry);
        screen.show();
        // Waits for either gate, so that the wrong one fails the checks below at once instead of
        // running into the timeout. The streamed value tells which pass failed.
        ASSERT_TRUE(waitUntil([&] {
            return screen.findChild<ProfileGate *>() || screen.findChild<AccountGate *>();
        })) << decided;
        EXPECT_EQ(screen.findChild<ProfileGate *>() != nullptr, !decided);
        EXPECT_EQ(screen.findChild<AccountGate *>() != nullptr, decided);
    }
}

// Walks one AfterSignIn through waiting, slow, retried, failed and first profile. Time comes from
// the fake timers and sync state from the fake service, so nothing here waits on a real clock.
TEST(ProfilesGates, WaitForTheFirstSyncWithSlowRetryAndFailure)
{
    ProfileServices services;
    services.withAccount();
    // Set before the screen is built, because the AfterSignIn view is looked up right after show()
    // without a wait.
    services.account.signedInNow = true;
    OnboardingScreen screen(services.registry);
    screen.resize(480, 760);
    screen.show();
    auto *after = screen.findChild<AfterSignIn *>();
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(shows(after, QStringLiteral("Syncing your profile and gear.")));
    EXPECT_FALSE(shows(after, QStringLiteral("Try again")));
    QApplication::processEvents();
    screen.grab().save(testArtifactDir() + "/profiles_gate_waiting_light.png");

    // Pins the limit to the millisecond: 29999 is still normal, and one more makes 30000, which is
    // slow.
    services.timers.advance(29999);
    EXPECT_FALSE(after->slow());
    services.timers.advance(1);
    EXPECT_TRUE(after->slow());
    QApplication::processEvents();
    EXPECT_TRUE(shows(after, QStringLiteral("This is taking longer than usual. The server is probably still putting its boots on.")));
    EXPECT_TRUE(shows(after, QStringLiteral("Try again")));
    // The picture is taken of a GettingReady built directly, with empty callbacks, so it does not
    // disturb the state of `after`.
    screenshotBoth(QStringLiteral("gate_slow"), [&] { return new GettingReady(false, true, [] {}, [] {}, [] {}); });

    // Retrying drops the slow state, asks for one more sync and starts the waiting period again.
    // The old timer has to go, or it could report slowness too early in the new period.
    after->retry();
    EXPECT_FALSE(after->slow());
    EXPECT_EQ(services.sync.syncs, 1);
    EXPECT_EQ(services.timers.timers.size(), 1u); // replaced, not doubled
    QApplication::processEvents();
    EXPECT_FALSE(shows(after, QStringLiteral("Try again")));

    // A sync that has finished while `archers` is still false counts as a failure. The fake's
    // fields do not notify by themselves, so changed() has to be emitted after they are set.
    services.sync.finished = true;
    emit services.sync.changed();
    QApplication::processEvents();
    EXPECT_TRUE(shows(after, QStringLiteral("We couldn't load your account")));
    EXPECT_TRUE(after->findChildren<QProgressBar *>().isEmpty());
    screenshotBoth(QStringLiteral("gate_failed"), [&] { return new GettingReady(true, false, [] {}, [] {}, [] {}); });

    // Now the sync is finished and `archers` is true, but no archer is stored locally, so the
    // failure view gives way to the form for the first profile.
    services.sync.archers = true;
    emit services.sync.changed();
    QApplication::processEvents();
    EXPECT_NE(after->findChild<ProfileGate *>(), nullptr);
    screenshotBoth(QStringLiteral("gate_first_profile"), [&] { return new ProfileGate(services.registry, false); });
}

// With no sync to wait for, the profile form must come up at once. It must also outlive the slow
// limit and a redraw, because the user may already be typing in it.
TEST(ProfilesGates, SignedInWithoutASyncServiceGoesStraightToTheFirstProfileAndKeepsIt)
{
    ProfileServices services;
    services.registry.addExternal<AccountLink>(services.account);
    services.account.signedInNow = true;
    OnboardingScreen screen(services.registry);
    screen.show();
    auto *after = screen.findChild<AfterSignIn *>();
    ASSERT_NE(after, nullptr);
    auto *gate = after->findChild<ProfileGate *>();
    ASSERT_NE(gate, nullptr);
    // The typed name marks this form: one built anew would not have it.
    gate->form()->findChild<QLineEdit *>()->setText(QStringLiteral("Robin"));
    // Passes the whole slow period and then forces a redraw, the two events that could swap the
    // form for a waiting view.
    services.timers.advance(AfterSignIn::slowMs);
    after->redraw();
    QApplication::processEvents();
    // Compares pointers, so an identical-looking replacement would fail as well.
    EXPECT_EQ(after->findChild<ProfileGate *>(), gate);
    EXPECT_EQ(gate->form()->findChild<QLineEdit *>()->text(), QStringLiteral("Robin"));
    EXPECT_FALSE(shows(after, QStringLiteral("Getting your account ready…")));
}

// Four sign-up attempts run in order: a weak password, a known address, a lost connection and a
// success. A second card then starts from what the first one stored.
TEST(ProfilesAccountCard, TransitionsWithAFakeAccount)
{
    ProfileServices services;
    services.withAccount();
    {
        // The inner scope destroys this card before the next one is built, so the pending state
        // can reach the second card only through what was stored.
        AccountCard card(services.registry);
        EXPECT_EQ(card.mode(), AccountCard::Mode::home);
        screenshotBoth(QStringLiteral("account_home"), [&] { return new AccountCard(services.registry); }, {480, 260});
        card.setMode(AccountCard::Mode::signUp);
        // The surrounding spaces are deliberate: the address handed to the account further down
        // has to arrive without them.
        card.emailEdit()->setText(QStringLiteral(" robin@example.com "));
        // Eight lowercase letters make just one kind of character, so the form refuses them and
        // stays in sign-up mode. Changing the last one to a digit, as in "abcdefg1", makes two
        // kinds and passes.
        card.passwordEdit()->setText(QStringLiteral("abcdefgh"));
        card.submitSignUp();
        EXPECT_EQ(card.errorText(), QStringLiteral("Mix at least two of: lowercase, uppercase, numbers, symbols."));
        EXPECT_EQ(card.mode(), AccountCard::Mode::signUp);

        card.passwordEdit()->setText(QStringLiteral("abcdefg1"));
        // A set failure is used up by one call: the last submit below succeeds although nothing
        // resets it.
        services.account.nextFailure = AccountFailure{AccountFailure::Kind::Auth, QStringLiteral("User already registered")};
        card.submitSignUp();
        EXPECT_EQ(card.mode(), AccountCard::Mode::signUp);
        // An account refusal is turned into a message about the address already being in use, and
        // the card is free for another try.
        EXPECT_TRUE(card.errorText()->contains(QStringLiteral("already")));
        EXPECT_FALSE(card.busy());
        for (const bool dark : {false, true}) {
            applyTheme(dark);
            card.resize(480, 420);
            card.grab().save(testArtifactDir() + (dark ? "/profiles_account_signup_dark.png" : "/profiles_account_signup_light.png"));
        }
        applyTheme(false);

        // For other failures the raw text, here "socket closed", is not shown; the user gets a
        // general message instead.
        services.account.nextFailure = AccountFailure{AccountFailure::Kind::Other, QStringLiteral("socket closed")};
        card.submitSignUp();
        EXPECT_EQ(card.errorText(), QStringLiteral("Something went wrong. Check your connection and try again."));

        card.submitSignUp();
        EXPECT_EQ(card.mode(), AccountCard::Mode::pending);
        EXPECT_EQ(services.account.lastEmail, QStringLiteral("robin@example.com"));
    }
    // The pending code survives a restart of the card.
    AccountCard reopened(services.registry);
    EXPECT_EQ(reopened.mode(), AccountCard::Mode::pending);
    EXPECT_EQ(reopened.emailEdit()->text(), QStringLiteral("robin@example.com"));
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        reopened.resize(480, 320);
        reopened.grab().save(testArtifactDir() + (dark ? "/profiles_account_pending_dark.png" : "/profiles_account_pending_light.png"));
    }
    applyTheme(false);

    // Google cancel is silent; a verified code clears the pending address.
    services.account.nextFailure = AccountFailure{AccountFailure::Kind::GoogleCancelled, QString()};
    // Starts the sign-in through _run(), which takes the done callback's result and settles both
    // the error text and the busy state. A cancel has to release the card just as a failure does,
    // only without a message.
    reopened._run([&](AccountLink::Done done) { services.account.signInWithGoogle(done); });
    EXPECT_EQ(reopened.errorText(), std::nullopt);
    EXPECT_FALSE(reopened.busy());
    reopened.codeEdit()->setText(QStringLiteral("123456"));
    reopened.verifyCode();
    EXPECT_EQ(services.database->getSetting(QStringLiteral("pending_confirmation_email")), QString());

    // The cards built for the screenshot read the account when they are created, so the signed-in
    // state has to be set first.
    services.account.signedInNow = true;
    services.account.userEmail = QStringLiteral("robin@example.com");
    screenshotBoth(QStringLiteral("account_signed_in"), [&] { return new AccountCard(services.registry); }, {480, 200});
}

TEST(ProfilesArcherForm, PresetRadiusSkipAndLocationRefresh)
{
    ProfileServices services;
    ArcherFormOptions fresh;
    // A fixed opening time makes the avatar offered to a new profile repeatable, so it can be
    // compared with a constant.
    fresh.openedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 347));
    EXPECT_EQ(ArcherForm(services.registry, fresh).avatar(), QStringLiteral("preset:7"));

    // First run: "Skip for now" with an e-mail as the suggested name stores "Archer".
    ArcherFormOptions firstRun;
    // An e-mail address would make a poor display name, so skipping must not store the suggestion.
    firstRun.firstRun = true;
    firstRun.suggestedName = QStringLiteral("robin@example.com");
    ArcherForm skip(services.registry, firstRun);
    EXPECT_FALSE(skip.moreSection()->isExpanded());
    skip.skipButton()->click();
    ASSERT_EQ(services.archers().archers().size(), 1);
    EXPECT_EQ(services.archers().archers().first().name, QStringLiteral("Archer"));

    // A stored radius of 75 survives a save without touching the picker.
    ArcherProfile archer = services.archers().archers().first();
    archer.eventRadiusMiles = 75;
    archer.location = QStringLiteral("Austin, TX");
    archer.style = QStringLiteral("Barebow");
    archer = services.archers().save(archer);
    ArcherFormOptions edit;
    edit.archer = archer;
    edit.allowDelete = true;
    ArcherForm form(services.registry, edit);
    EXPECT_EQ(form.actions()->saveButton()->text(), QStringLiteral("Save"));
    EXPECT_NE(form.actions()->deleteButton(), nullptr);
    form._save();
    EXPECT_EQ(services.archers().archers().first().eventRadiusMiles, 75);

    screenshotBoth(QStringLiteral("archer_form_new"), [&] { return new ArcherForm(services.registry, fresh); }, {480, 1100});
    screenshotBoth(QStringLiteral("archer_form_edit"), [&] { return new ArcherForm(services.registry, edit); }, {480, 1100});
    screenshotBoth(QStringLiteral("archer_form_first_run"), [&] { return new ArcherForm(services.registry, firstRun); }, {480, 600});
}

// Checks three ways a save could lose data: limits that refuse too much, a catalog fill that
// overwrites what was typed, and fields the test does not touch that would be dropped.
TEST(ProfilesBowForm, LimitsClickValueCatalogFillAndCarriedColours)
{
    ProfileServices services;
    BowProfile stored;
    stored.name = QStringLiteral("Target");
    // The colours, photo and limb finish are not edited below, so they can reach the saved bow
    // only by being carried over from this one.
    stored.stringColors = {0xFFFF0000, 0xFF000000};
    stored.photo = QStringLiteral("/photos/bow.jpg");
    stored.limbFinish = QStringLiteral("Realtree");
    stored.costUsd = 899.99;
    stored = services.profiles().saveBow(stored);

    BowForm form(services.registry, stored);
    struct Case
    {
        const char *weight;
        bool passes;
    };
    // The limit includes 150 itself and refuses 150.5. Blank passes because the draw weight is
    // optional.
    for (const Case c : {Case{"150", true}, Case{"150.5", false}, Case{"", true}}) {
        form.field(QStringLiteral("Draw weight"))->setText(QString::fromUtf8(c.weight));
        EXPECT_EQ(form.field(QStringLiteral("Draw weight"))->validate(), c.passes) << c.weight;
    }
    form.field(QStringLiteral("Draw weight"))->setText(QStringLiteral("60"));
    // Typed before the catalog bow is applied, so that its 342 meets a field that is already
    // filled.
    form.field(QStringLiteral("Arrow speed"))->setText(QStringLiteral("280"));

    CatalogBow entry;
    entry.brand = QStringLiteral("Hoyt");
    entry.model = QStringLiteral("Carbon RX-8");
    entry.year = 2024;
    entry.ataIn = 31;
    entry.speedFps = 342;
    // Filling from the catalog writes only where the user left a gap: the name and the 280 stay,
    // while the blank axle-to-axle field gets 31 with two decimals. The model text joins model and
    // year.
    form.applyCatalogBow(entry);
    EXPECT_EQ(form.nameField()->text(), QStringLiteral("Target"));
    EXPECT_EQ(form.modelField()->text(), QStringLiteral("Carbon RX-8 (2024)"));
    EXPECT_EQ(form.field(QStringLiteral("Axle to axle"))->text(), QStringLiteral("31.00"));
    EXPECT_EQ(form.field(QStringLiteral("Arrow speed"))->text(), QStringLiteral("280"));

    BowProfile saved;
    QObject::connect(&form, &BowForm::saved, [&](const BowProfile &bow) { saved = bow; });
    // The signal is emitted during this call, so `saved` is filled when the checks below run.
    form._save();
    // A click value left blank has to stay unset; a default stored here would look like something
    // the user had entered.
    EXPECT_EQ(saved.clickValueIn, std::nullopt);
    EXPECT_EQ(saved.stringColors, stored.stringColors);
    EXPECT_EQ(saved.photo, stored.photo);
    EXPECT_EQ(saved.limbFinish, stored.limbFinish);
    // The bow remembers which catalog entry was applied, even though some of that entry's values
    // gave way to the user's own.
    EXPECT_EQ(saved.catalogId, entry.id());

    screenshotBoth(QStringLiteral("bow_form"), [&] { return new BowForm(services.registry, stored); }, {520, 900});
}

TEST(ProfilesArrowForm, EstimateProblemsShaftAndSpine)
{
    ProfileServices services;
    ArrowForm form(services.registry, std::nullopt);
    form.field(QStringLiteral("GPI"))->setText(QStringLiteral("8.5"));
    form.field(QStringLiteral("Length"))->setText(QStringLiteral("28"));
    // 8.5 × 28 gives 238 for the shaft, and the assumed point adds 100; the rest of the 384 covers
    // further parts of the estimate.
    EXPECT_EQ(form._estimatedWeight(), 384.0);
    // Asking for the estimate writes the assumed values into the blank fields, unlike a plain
    // save, which leaves a blank point blank.
    form._estimate();
    EXPECT_EQ(form.field(QStringLiteral("Point"))->text(), QStringLiteral("100"));
    EXPECT_EQ(form.field(QStringLiteral("Finished arrow weight"))->text(), QStringLiteral("384"));

    // Blank name and diameter.
    form._save();
    EXPECT_EQ(form.problem()->message(), QStringLiteral("Still needed: a name and the diameter."));
    form.nameField()->setText(QStringLiteral("X"));
    form.field(QStringLiteral("Diameter"))->setText(QStringLiteral("0.246"));
    // Name and diameter are present now, so the form no longer lists missing fields. A length of
    // 45 is out of range, which brings the other message.
    form.field(QStringLiteral("Length"))->setText(QStringLiteral("45"));
    form._save();
    EXPECT_EQ(form.problem()->message(), QStringLiteral("Check the highlighted fields."));
    screenshotBoth(QStringLiteral("arrow_form_problem"), [&] {
        auto *shown = new ArrowForm(services.registry, std::nullopt);
        shown->_save();
        return shown;
    }, {560, 1000});

    CatalogArrow shaft;
    shaft.brand = QStringLiteral("Easton");
    shaft.model = QStringLiteral("X10");
    shaft.diameterIn = 0.2;
    // Pairs of spine and grains per inch: a stiffer shaft, with the lower number, weighs more.
    shaft.gpiBySpine = {{300, 9.5}, {340, 8.8}, {400, 7.9}};
    ArrowForm named(services.registry, std::nullopt);
    // Without a given spine the form takes 300, the first in the table, and builds the name from
    // model and spine. GPI and diameter follow from that choice.
    named._applyShaft(shaft, std::nullopt);
    EXPECT_EQ(named.spine(), 300);
    EXPECT_EQ(named.nameField()->text(), QStringLiteral("X10 300"));
    EXPECT_EQ(named.field(QStringLiteral("GPI"))->text(), QStringLiteral("9.5"));
    EXPECT_EQ(named.field(QStringLiteral("Diameter"))->text(), QStringLiteral("0.200"));
    // Another spine updates the GPI, because that value came from the shaft, but the name is no
    // longer blank and is left as it stands, so it still reads "X10 300".
    named._applyShaft(shaft, 340);
    EXPECT_EQ(named.field(QStringLiteral("GPI"))->text(), QStringLiteral("8.8"));
    EXPECT_EQ(named.nameField()->text(), QStringLiteral("X10 300"));
    // A spine belongs to a particular shaft, so choosing another brand clears it. The GPI stays,
    // since it is a plain number the user can keep or change.
    named.setBrand(QStringLiteral("Gold Tip"));
    EXPECT_EQ(named.spine(), std::nullopt);
    EXPECT_EQ(named.field(QStringLiteral("GPI"))->text(), QStringLiteral("8.8"));
}

TEST(ProfilesGearForm, UnitsOtherIconAndPartnerForm)
{
    ProfileServices services;
    const ArcherProfile archer = addArcher(services, QStringLiteral("Robin"));
    GearForm form(services.registry, archer, std::nullopt, std::nullopt);
    // 2.50 oz is about 70.9 g and shows as 71. Going back, 71 g is about 2.504 oz and shows as
    // 2.50, so switching units there and back does not alter the text.
    form.weightField()->setText(QStringLiteral("2.50"));
    form.setGrams(true);
    EXPECT_EQ(form.weightField()->text(), QStringLiteral("71"));
    form.setGrams(false);
    EXPECT_EQ(form.weightField()->text(), QStringLiteral("2.50"));
    form.setCategory(QStringLiteral("Other"));
    // The form is in ounces again at this point. A negative weight is stored as zero rather than
    // refused, and the category "Other" brings the box icon.
    form.weightField()->setText(QStringLiteral("-3"));
    form._save();
    ASSERT_EQ(services.archers().gear().size(), 1);
    EXPECT_EQ(services.archers().gear().first().icon, QStringLiteral("box"));
    EXPECT_EQ(services.archers().gear().first().weightOz, 0.0);

    GearForm empty(services.registry, archer, std::nullopt, std::nullopt);
    // Catalog weights come in grams but are shown in the form's current unit: 85 g is about 2.998
    // oz, shown as 3.0. The form does not switch to grams because of it.
    empty.applyCatalogGrams(85);
    EXPECT_EQ(empty.weightField()->text(), QStringLiteral("3.0"));
    EXPECT_FALSE(empty.grams());

    screenshotBoth(QStringLiteral("gear_form_other"), [&] {
        auto *shown = new GearForm(services.registry, archer, std::nullopt, std::nullopt);
        shown->setCategory(QStringLiteral("Other"));
        return shown;
    }, {520, 600});
    screenshotBoth(QStringLiteral("partner_form"), [&] { return new FriendForm(services.registry, archer, std::nullopt); },
                   {480, 420});
}

// Takes the page from no archer to one and then two. Sections appear with the first archer, and
// their titles name the active archer only once there is more than one.
TEST(ProfilesScreen, ArcherListSuffixesAndData)
{
    ProfileServices services;
    services.withAccount();
    const auto titles = [](ProfilesScreen &screen) {
        QStringList out;
        for (SectionHeader *header : screen.list()->findChildren<SectionHeader *>())
            out << header->title();
        return out;
    };
    {
        // The scope ends this page before more data is added, so the next one is built from the
        // new state and not refreshed.
        ProfilesScreen screen(services.registry);
        EXPECT_FALSE(titles(screen).contains(QStringLiteral("Gear")));
        EXPECT_EQ(screen.list()->findChildren<SectionNote *>().size(), 1);
    }
    screenshotBoth(QStringLiteral("page_none"), [&] { return new ProfilesScreen(services.registry); }, {480, 900});

    addArcher(services, QStringLiteral("Robin"));
    {
        ProfilesScreen screen(services.registry);
        EXPECT_TRUE(titles(screen).contains(QStringLiteral("Gear")));
        // The page is not shown here; shows() still finds the text because it tests visibility
        // relative to the list. Zero takes the plural form, while the single bow further down
        // takes the singular.
        EXPECT_TRUE(shows(screen.list(), QStringLiteral("0 bows · 0 arrows")));
    }
    screenshotBoth(QStringLiteral("page_one"), [&] { return new ProfilesScreen(services.registry); }, {480, 1100});

    addArcher(services, QStringLiteral("Sam"));
    BowProfile bow;
    bow.name = QStringLiteral("Hunter");
    services.profiles().saveBow(bow);
    for (const char *name : {"A", "B"}) {
        ArrowProfile arrow;
        arrow.name = QString::fromUtf8(name);
        services.profiles().saveArrow(arrow);
    }
    ProfilesScreen screen(services.registry);
    screen.resize(480, 1200);
    // Robin was added first and is still the active archer, so the suffix carries that name
    // although Sam exists too.
    EXPECT_TRUE(titles(screen).contains(QStringLiteral("Gear · Robin")));
    EXPECT_TRUE(titles(screen).contains(QStringLiteral("Shooting partners · Robin")));
    EXPECT_TRUE(shows(screen.list(), QStringLiteral("1 bow · 2 arrows")));
    EXPECT_EQ(screen.list()->findChildren<SectionNote *>().size(), 2); // clubs and partners, no archer note

    // Tapping the other archer only makes it active.
    auto tiles = screen.list()->findChildren<profiles::CardRow *>(QStringLiteral("archerTile"));
    // Asserted before tiles[1] is read, since a shorter list would be indexed past its end.
    ASSERT_EQ(tiles.size(), 2);
    tiles[1]->click();
    EXPECT_EQ(services.archers().active()->name, QStringLiteral("Sam"));

    // The Data section has a third row only while signed in.
    screen.rebuild();
    // Looked up again after each rebuild(), because a pointer taken before it may belong to a
    // section that has been replaced.
    auto *data = screen.list()->findChild<CollapsibleSection *>(QStringLiteral("dataSection"));
    EXPECT_EQ(data->body()->findChildren<profiles::CardRow *>().size(), 2);
    services.account.signedInNow = true;
    screen.rebuild();
    data = screen.list()->findChild<CollapsibleSection *>(QStringLiteral("dataSection"));
    EXPECT_EQ(data->body()->findChildren<profiles::CardRow *>().size(), 3);
    screenshotBoth(QStringLiteral("page_two"), [&] { return new ProfilesScreen(services.registry); }, {480, 1200});
}

// A store change while the user fills in the sign-up form leaves the form, its text
// and the focus as they were.
TEST(MentorProfileAccountCard, RebuildKeepsTheFormBeingFilledIn)
{
    ProfileServices services;
    services.withAccount();
    addArcher(services, QStringLiteral("Robin"));
    ProfilesScreen screen(services.registry);
    screen.resize(480, 1000);
    screen.show();
    // A widget reports focus only inside the active window, so without this the hasFocus() check
    // below would fail whatever the card does.
    QApplication::setActiveWindow(&screen);
    // QPointer turns null when the card is destroyed, so the later ASSERT reports a deleted card
    // instead of reading freed memory.
    QPointer<AccountCard> card = screen.list()->findChild<AccountCard *>();
    ASSERT_TRUE(card);
    card->setMode(AccountCard::Mode::signUp);
    card->emailEdit()->setText(QStringLiteral("half.typed@exa"));
    card->emailEdit()->setFocus();
    QApplication::processEvents();

    // Emitted by hand with no data changed; the signal alone is what makes the page rebuild.
    emit services.archers().changed();
    QApplication::processEvents();
    // Deferred deletions are carried out between two rounds of events. Without this a card marked
    // for deletion would still be alive at the checks and the test would pass wrongly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_TRUE(card);
    EXPECT_EQ(screen.list()->findChild<AccountCard *>(), card.data());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->mode(), AccountCard::Mode::signUp);
    EXPECT_EQ(card->emailEdit()->text(), QStringLiteral("half.typed@exa"));
    EXPECT_TRUE(card->emailEdit()->hasFocus());

    // Signing in redraws the card and rebuilds the page: the card shows the account.
    services.account.signedInNow = true;
    services.account.userEmail = QStringLiteral("robin@example.com");
    emit services.account.changed();
    ASSERT_TRUE(waitUntil([&] {
        // isVisible() is needed as well as the text, because a label holding the address could
        // exist while it is hidden.
        for (QLabel *label : card->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == QStringLiteral("robin@example.com"))
                return true;
        return false;
    }));
}

TEST(ProfilesBowPage, ColourRowsSaveAtOnceAndQuickChangesKeepEachOther)
{
    ProfileServices services;
    const ArcherProfile archer = addArcher(services, QStringLiteral("Robin"));
    BowProfile bow;
    bow.name = QStringLiteral("Hunter");
    bow = services.profiles().saveBow(bow);
    // The sight is tied to both the archer and the bow, and it is the only weighed item, so the
    // page's estimate is exactly its 6 oz.
    GearItem sight;
    sight.archerId = *archer.id;
    sight.bowId = bow.id;
    sight.category = QStringLiteral("Sight");
    sight.weightOz = 6;
    services.archers().saveGear(sight);

    BowDetailScreen page(services.registry, *bow.id);
    page.resize(520, 1400);
    page.show();
    EXPECT_TRUE(shows(page.body(), QStringLiteral("~6.0 oz estimated rig weight")));
    // Finds a colour strip by its object name and a swatch by its tooltip. The strip has to exist,
    // as it is used unchecked. The cast on the last return gives both returns the same type, which
    // a lambda with a deduced return type requires.
    const auto swatch = [&](const QString &row, const QString &name) {
        QWidget *strip = page.body()->findChild<QWidget *>(row);
        for (QToolButton *button : strip->findChildren<QToolButton *>())
            if (button->toolTip() == name)
                return button;
        return static_cast<QToolButton *>(nullptr);
    };
    // Two taps before the page rebuilds: the second starts from the stored bow.
    swatch(QStringLiteral("String colour 1"), QStringLiteral("Red"))->click();
    swatch(QStringLiteral("Cable colour"), QStringLiteral("Black"))->click();
    // Read straight after the clicks, with no event handled in between: the colours are stored by
    // the tap itself and not by a later save.
    const BowProfile stored = *services.profiles().bowById(bow.id);
    // If the second tap had started from the page's older copy, it would have written an empty
    // list over this colour. The values are 64-bit because 0xFFC8262B does not fit a signed 32-bit
    // integer.
    EXPECT_EQ(stored.stringColors, QList<qint64>({0xFFC8262B}));
    EXPECT_EQ(stored.cableColor, 0xFF1B1B1D);
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Lay out the rebuilt body before grabbing it.
        QApplication::processEvents();
        page.grab().save(testArtifactDir() + (dark ? "/profiles_bow_page_dark.png" : "/profiles_bow_page_light.png"));
    }
    applyTheme(false);
}

#include "bow3d/bow_mesh_builder.h"
#include "features/profiles/ui/bow/measurement_guide_screen.h"

#include <QImage>
#include <QPainter>

// Covers the guide's plain functions without a screen: how values are written, which entries are
// refused, what is modelled for missing values, and where the overlay line lands in pixels.
TEST(ProfilesMeasurementGuide, ValueTextsLimitsAndOverlayLines)
{
    using namespace profiles;
    BowProfile bow;
    bow.drawLengthIn = 28.5;
    bow.sightRadiusIn = 32;
    bow.braceHeightIn = 7;
    // Rows give the draw length one decimal and the sight radius two; the entry field uses three,
    // so brace height 7 becomes "7.000".
    EXPECT_EQ(dimValueText(bow, Dim::drawLength), QStringLiteral("28.5 in"));
    EXPECT_EQ(dimValueText(bow, Dim::sightRadius), QStringLiteral("32.00 in"));
    EXPECT_EQ(dimValueText(bow, Dim::peepHeight), QStringLiteral("tap to set"));
    EXPECT_EQ(dimValueText(bow, Dim::ata), QStringLiteral("tap to set"));
    EXPECT_EQ(dimEntryText(bow, Dim::brace), QStringLiteral("7.000"));
    EXPECT_EQ(dimShortName(Dim::sightRadius), QStringLiteral("Sight radius"));

    // The limits themselves are accepted: 80 passes and 80.01 does not, 0.1 passes and 0.09 does
    // not. An empty entry is refused here, although the bow form lets a blank draw weight through.
    const std::pair<Dim, const char *> accepted[] = {{Dim::sightRadius, "80"}, {Dim::peepHeight, "0.1"}};
    const std::pair<Dim, const char *> refused[] = {{Dim::sightRadius, "80.01"}, {Dim::peepHeight, "0.09"}, {Dim::brace, ""}};
    for (const auto &[dim, text] : accepted)
        EXPECT_EQ(measuredValueProblem(dim, QString::fromUtf8(text)), std::nullopt) << text;
    for (const auto &[dim, text] : refused)
        EXPECT_NE(measuredValueProblem(dim, QString::fromUtf8(text)), std::nullopt) << text;

    // Missing sight measurements are modelled at 7 and 4.5 in; the rows still read "tap to set".
    BowProfile bare;
    const BowSpec spec = guideSpec(bare, {});
    EXPECT_EQ(spec.sightRadiusIn, 7);
    EXPECT_EQ(spec.peepHeightIn, 4.5);
    EXPECT_EQ(spec.ataIn, 31);
    const std::shared_ptr<const BowMesh> mesh = buildBowMesh(spec);

    const auto [from, to] = overlayEnds(Dim::drawLength, spec, *mesh, 28.5);
    // The line is 1.75 in shorter than the draw length: 28.5 − 1.75 = 26.75. These numbers are
    // exact in binary, so comparing for equality works.
    EXPECT_EQ(to.z - from.z, 26.75);
    // Zero stands for an unknown draw length. The line then ends at a fixed 27 instead of at 0 −
    // 1.75, which would put it behind its start.
    EXPECT_EQ(overlayEnds(Dim::drawLength, spec, *mesh, 0).second.z, 27);
    const auto [top, bottom] = overlayEnds(Dim::ata, spec, *mesh, 0);
    EXPECT_EQ(top.x, 3.2);
    // The axle-to-axle line spans exactly the spec's 31 in, so the overlay and the modelled bow
    // agree on the size even when the bow has no value of its own.
    EXPECT_EQ(top.y - bottom.y, 31);

    // Through a fake projection (x, y) -> (10 + 10 y, 10 + 10 z) the draw-length line runs
    // from (10, 10) to (10, 277.5), with dots at both ends.
    QImage canvas(40, 300, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The painter lives in its own scope so that painting has ended before the pixels are
        // read.
        QPainter painter(&canvas);
        paintMeasurement(painter, Dim::drawLength, Qt::red, spec, *mesh, 28.5,
                         [](const Vec3 &p) { return QPointF(10 + 10 * p.y, 10 + 10 * p.z); });
    }
    // Row 150 stands for z = 14, well inside the line. Row 277 lies just before the end at 277.5,
    // and row 290 is 12.5 pixels past it, beyond the reach of the end dot.
    EXPECT_EQ(canvas.pixelColor(10, 150), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(10, 277), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(10, 290), QColor(Qt::white));
    QImage untouched = QImage(40, 40, QImage::Format_ARGB32);
    untouched.fill(Qt::white);
    {
        QPainter painter(&untouched);
        // With no measurement selected nothing may be drawn. The projection sends every point to
        // (5, 5), so any stroke or dot would colour the pixel that is checked.
        paintMeasurement(painter, std::nullopt, Qt::red, spec, *mesh, 28.5, [](const Vec3 &) { return QPointF(5, 5); });
    }
    EXPECT_EQ(untouched.pixelColor(5, 5), QColor(Qt::white));
}

// A first tap on a row only selects it and moves the line; a tap on the row already selected opens
// the entry. The test goes through both and follows the new value into the store.
TEST(ProfilesMeasurementGuide, SelectingMovesTheLineAndSavesTheEntry)
{
    ProfileServices services;
    BowProfile bow;
    bow.name = QStringLiteral("Hunter");
    bow.drawLengthIn = 28.5;
    bow = services.profiles().saveBow(bow);
    MeasurementGuideScreen guide(services.registry, *bow.id);
    guide.resize(520, 1100);
    guide.show();
    EXPECT_EQ(guide.selected(), std::nullopt);
    EXPECT_TRUE(shows(guide.body(), QStringLiteral("Hunter. Pick a measurement below to see where it's taken on the model.")));
    // Tapping a different row moves the selection without opening an entry, so only the second row
    // counts afterwards.
    guide.tapRow(profiles::Dim::brace);
    guide.tapRow(profiles::Dim::drawLength);
    EXPECT_EQ(guide.selected(), profiles::Dim::drawLength);
    EXPECT_TRUE(shows(guide.body(), QStringLiteral("Hunter. Tap Draw length again below to enter it.")));
    EXPECT_TRUE(shows(guide.body(), QStringLiteral("Draw length: 28.5 in")));
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        // The page is rebuilt under the new theme, and the old body is deleted before the grab, so
        // the picture holds only the current one.
        guide.rebuild();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        guide.grab().save(testArtifactDir() + (dark ? "/profiles_measurement_guide_dark.png" : "/profiles_measurement_guide_light.png"));
    }
    applyTheme(false);

    // A second tap on the selected row opens the entry once the tap is over; "Save" writes the value.
    guide.tapRow(profiles::Dim::drawLength);
    // Queued to run inside the entry's own event loop, which a blocking dialog would otherwise
    // keep from the test. It waits for a modal that already has its number field, not for just any
    // modal.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(waitUntil([] {
            QWidget *modal = QApplication::activeModalWidget();
            return modal && modal->findChild<NumberField *>();
        }));
        QWidget *dialog = QApplication::activeModalWidget();
        auto *field = dialog->findChild<NumberField *>();
        // The entry starts from the stored 28.5, written with three decimals, while the row shows
        // "28.5 in".
        EXPECT_EQ(field->text(), QStringLiteral("28.500"));
        field->setText(QStringLiteral("29"));
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Save"))
                button->click();
    });
    // The wait does more than check: it runs the event loop in which the tap's follow-up and the
    // queued lambda get their turn.
    EXPECT_TRUE(waitUntil([&] { return services.profiles().bowById(bow.id)->drawLengthIn == 29; }));
}

TEST(ProfilesForms, AFailedWriteKeepsTheFormAndItsEntries)
{
    ProfileServices services;
    ArcherFormOptions firstRun;
    firstRun.firstRun = true;
    ArcherForm archer(services.registry, firstRun);
    BowForm bow(services.registry, std::nullopt);
    bool closed = false;
    QObject::connect(&bow, &BowForm::saved, [&closed] { closed = true; });
    // Dropped only after both forms are built, so opening them works and the write itself is what
    // fails.
    services.database->db().execute(QStringLiteral("DROP TABLE archers"));
    services.database->db().execute(QStringLiteral("DROP TABLE bows"));

    archer.nameField()->setText(QStringLiteral("Robin"));
    archer.setStyleValue(QStringLiteral("Compound"));
    archer._save();
    // The form has to leave its saving state and enable the button again, or the user could not
    // try a second time with the entries that were kept.
    EXPECT_FALSE(archer.saving());
    EXPECT_TRUE(archer.actions()->saveButton()->isEnabled());
    EXPECT_EQ(archer.problem()->message(), QStringLiteral("Couldn't save the profile. Try again."));
    EXPECT_EQ(archer.nameField()->text(), QStringLiteral("Robin"));

    bow.nameField()->setText(QStringLiteral("Hunter"));
    bow._save();
    // saved() must stay silent on failure: whoever listens takes it as a stored bow and may close
    // the form, losing what was typed.
    EXPECT_FALSE(closed);
    EXPECT_EQ(bow.problem()->message(), QStringLiteral("Couldn't save. Try again."));
    EXPECT_EQ(bow.nameField()->text(), QStringLiteral("Hunter"));
}

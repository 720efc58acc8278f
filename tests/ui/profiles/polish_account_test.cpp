// The code typed to its sixth digit verifies by itself: a click meant for Verify
// that comes a moment later presses nothing on the signed-in card, a second
// verification never starts, and the keys go on to the first profile's name.
// The active archer's card is told apart from the focus ring.

#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/gates/onboarding_screen.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/profiles/ui/profiles_screen.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/expandable_section.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/focus_ring.h"
#include "widgets/required_text_field.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {

// An account whose code check signs in at once, as the backend answers a good code.
class VerifyingAccount : public FakeAccount
{
public:
    // The signed-in state and the address are set before changed() goes out, so whoever listens
    // finds the account already signed in. The caller's own answer comes last.
    void verifyCode(const QString &, const QString &, Done done) override
    {
        ++verifications;
        signedInNow = true;
        userEmail = QStringLiteral("robin@example.com");
        emit changed();
        finish(done);
    }
    // Goes up on each call, including one that comes when the account is already signed in. That
    // is how a second verification would show.
    int verifications = 0;
};

// The events go to the given field and not to whatever has the focus, so the release of the last
// digit still goes there if the keys have moved on by then. Takes decimal digits only, as other
// characters have no digit value to build a key from.
void typeDigits(QWidget *field, const QString &digits)
{
    for (const QChar digit : digits) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
        QApplication::sendEvent(field, &release);
    }
}

// A click the way the window system delivers it: at a point of the window, to
// whatever is under the pointer at that moment.
void clickWindowAt(QWidget *window, QPoint at)
{
    // The events are sent to the native window, which exists once the widget has been shown, and
    // Qt finds the widget under the point itself. Sent straight to a button, they would reach it
    // whatever lay over it.
    QWindow *handle = window->windowHandle();
    const QPointF global = window->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    // Lets the effects of the press take place before the release, as they would between the two
    // halves of a real click.
    QApplication::processEvents();
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
    QApplication::processEvents();
}

// Waits for the window to be active, because a widget's hasFocus() is false until its window is.
void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
}

void saveArcher(ProfileServices &services, const QString &name)
{
    ArcherProfile archer;
    archer.name = name;
    archer.style = QStringLiteral("Recurve (Olympic)");
    services.archers().save(archer);
}

} // namespace

// Follows one sign-in through three stages: the sixth digit verifies, a click just after does
// nothing, and later clicks at the same point work again. The last stage matters because a card
// that stayed deaf would pass the first two.
TEST(PolishAccountVerify, ALateClickOnVerifyPressesNothingOnTheSignedInCard)
{
    ProfileServices services;
    VerifyingAccount account;
    // Has to be registered before the screen is built, so that the screen's account card works
    // with this account.
    services.registry.addExternal<AccountLink>(account);
    saveArcher(services, QStringLiteral("Robin"));
    ProfilesScreen screen(services.registry);
    screen.resize(480, 900);
    showActive(screen);
    auto *card = screen.findChild<AccountCard *>();
    ASSERT_NE(card, nullptr);
    card->emailEdit()->setText(QStringLiteral("robin@example.com"));
    // Goes straight to the stage where a code is awaited, without asking for one to be sent.
    card->setMode(AccountCard::Mode::pending);
    QApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return card->codeEdit()->hasFocus(); }));

    typeDigits(card->codeEdit(), QStringLiteral("123456"));
    // Needs no wait: the account above signs in within the verifyCode() call that the sixth digit
    // sets off.
    ASSERT_TRUE(account.signedIn());
    ASSERT_TRUE(waitUntil([&] { return FocusLanding::isControl(QApplication::focusWidget()); }));
    // The click meant for Verify lands on what the signed-in card shows there.
    QAbstractButton *signOut = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QAbstractButton *b : card->findChildren<QAbstractButton *>())
            if (b->text() == QLatin1String("Sign out") && b->isVisible())
                signOut = b;
        return signOut != nullptr;
    }));
    // Worked out once, in the screen's coordinates, and used for both the late click and the later
    // ones, so that they differ in time and not in place.
    const QPoint lateClickAt = signOut->mapTo(&screen, signOut->rect().center());
    clickWindowAt(&screen, lateClickAt);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the late click opened a dialog";
    // Asks for a verification directly, past any button. The count has to stay at 1, so the card
    // itself must turn the request down.
    card->verifyCode();
    EXPECT_EQ(account.verifications, 1);
    screen.grab().save(testArtifactDir() + QStringLiteral("/polish_account_verified_light.png"));

    // A moment later the card answers clicks again: a click there then opens the question.
    EXPECT_TRUE(waitUntil([&] {
        // Clicks again on each try until a dialog is up. Once one is open no further click is
        // sent, so it isn't pressed by accident.
        if (!QApplication::activeModalWidget())
            clickWindowAt(&screen, lateClickAt);
        return QApplication::activeModalWidget() != nullptr;
    })) << "the card never answered a click again";
    QWidget *asked = QApplication::activeModalWidget();
    if (auto *dialog = qobject_cast<QDialog *>(asked))
        dialog->reject();
    QApplication::processEvents();
}

TEST(PolishAccountVerify, TheFirstProfilesNameTakesTheKeysOnceTheCodeIsAccepted)
{
    ProfileServices services;
    VerifyingAccount account;
    services.registry.addExternal<AccountLink>(account);
    services.database->setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("control"));
    OnboardingScreen screen(services.registry);
    screen.resize(480, 760);
    showActive(screen);
    // The screen asks for a host lookup when it opens. The test waits for that request and answers
    // it with true before it looks for the account card.
    ASSERT_TRUE(waitUntil([&] { return !services.lookup.pending.empty(); }));
    services.lookup.answer(true);
    AccountCard *card = screen.findChild<AccountCard *>();
    ASSERT_NE(card, nullptr);
    card->emailEdit()->setText(QStringLiteral("robin@example.com"));
    card->setMode(AccountCard::Mode::pending);
    ASSERT_TRUE(waitUntil([&] { return card->codeEdit()->hasFocus(); }));

    typeDigits(card->codeEdit(), QStringLiteral("123456"));
    ProfileGate *gate = nullptr;
    // The gate may appear only some time after the sign-in, so each try searches afresh and keeps
    // what it found for the lines below.
    ASSERT_TRUE(waitUntil([&] { return (gate = screen.findChild<ProfileGate *>()) && gate->isVisible(); }));
    QWidget *name = gate->form()->nameField()->editor();
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == name; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_R, Qt::ShiftModifier, QStringLiteral("R"));
    // Sent to whatever holds the keys and not to the name field, so the text check below proves
    // where typing really goes. The screen stands in when nothing has the focus, as an event needs
    // a receiver.
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &screen, &press);
    EXPECT_EQ(qobject_cast<QLineEdit *>(name)->text(), QStringLiteral("R"));
    screen.grab().save(testArtifactDir() + QStringLiteral("/polish_first_profile_focus_light.png"));
}

// The active card is filled, with no outline of the ring's colour; the ring around
// it when it has the keys is the only such line.
TEST(PolishActiveCard, TheActiveArchersCardIsFilledNotOutlinedLikeTheFocusRing)
{
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        ProfileServices services;
        services.withAccount();
        saveArcher(services, QStringLiteral("Robin"));
        saveArcher(services, QStringLiteral("Sam"));
        FocusRing ring;
        ProfilesScreen screen(services.registry);
        screen.resize(480, 1100);
        showActive(screen);
        QApplication::processEvents();
        profiles::CardRow *active = nullptr;
        profiles::CardRow *other = nullptr;
        // Sorts the tiles by their "active" property into the two pointers. With two archers saved
        // and one of them active, both get filled.
        for (profiles::CardRow *tile : screen.findChildren<profiles::CardRow *>(QStringLiteral("archerTile")))
            (tile->property("active").toBool() ? active : other) = tile;
        ASSERT_TRUE(active && other);

        const QColor ringColour = FocusRing::ringColor(QApplication::palette());
        const QImage activeShot = active->grab().toImage();
        const QImage otherShot = other->grab().toImage();
        // One pixel below the middle of the top edge is where an outline would run. The other
        // point lies 8 pixels in from the right edge at half height, to compare the two cards'
        // fill.
        const QPoint edge(activeShot.width() / 2, 1);
        const QPoint inside(activeShot.width() - 8, activeShot.height() / 2);
        EXPECT_FALSE(near(activeShot.pixelColor(edge), ringColour, 24)) << "dark " << dark;
        // The tolerance is narrow here because the two fills have to differ, even slightly. Above
        // it is wide, so that a blended shade of the ring's colour also counts as an outline.
        EXPECT_FALSE(near(activeShot.pixelColor(inside), otherShot.pixelColor(inside), 4)) << "dark " << dark;
        for (QLabel *label : active->findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("Shooting as")) {
                // The filled card puts its text on another background, so the label's contrast is
                // measured there, in both themes.
                EXPECT_GE(probeWidget(label, QPoint(1, 1)).contrast(), 3.0) << "dark " << dark;
            }
        }

        // Focused only after the pictures above were taken, so the ring can't be mistaken for an
        // outline of the card.
        active->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(waitUntil([&] { return FocusRing::isShownAround(active); }));
        QApplication::processEvents();
        // Reaches 8 pixels past the card on each side, so that the ring around it is in the
        // picture.
        const QRect around = QRect(active->mapTo(&screen, QPoint(0, 0)), active->size()).adjusted(-8, -8, 8, 8);
        screen.grab(around).save(testArtifactDir()
                                 + QStringLiteral("/polish_active_card_focused_%1.png").arg(dark ? "dark" : "light"));
    }
}

// Choosing "Dark" by keys builds the page anew in the new theme: the keys stay on
// "Dark", not on whatever followed the old list.
TEST(PolishPageFocus, AThemeSwitchLeavesTheKeysOnTheChosenTheme)
{
    ProfileServices services;
    services.withAccount();
    saveArcher(services, QStringLiteral("Robin"));
    ProfilesScreen screen(services.registry);
    screen.resize(480, 1600);
    showActive(screen);
    const auto themeButton = [&screen](const QString &text) -> QPushButton * {
        for (CollapsibleSection *section : screen.findChildren<CollapsibleSection *>())
            for (QPushButton *button : section->findChildren<QPushButton *>())
                if (button->text() == text) {
                    // A button in a collapsed section isn't visible and could not take the focus,
                    // so its section is opened first.
                    section->setExpanded(true);
                    return button;
                }
        return nullptr;
    };
    // Turns null when the old page and its button are destroyed, which the wait below uses as the
    // sign that the page was rebuilt.
    QPointer<QPushButton> dark = themeButton(QStringLiteral("Dark"));
    ASSERT_NE(dark, nullptr);
    QApplication::processEvents();
    dark->setFocus(Qt::TabFocusReason);
    pressKey(dark, Qt::Key_Space);
    ASSERT_EQ(services.registry.get<ThemeSettings>().mode(), ThemeMode::dark);
    QWidget *focus = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        focus = QApplication::focusWidget();
        const auto *button = qobject_cast<QPushButton *>(focus);
        // The old button also reads "Dark", so its text alone would not do. With that button gone,
        // a match has to be the one in the new page.
        return !dark && button && button->text() == QLatin1String("Dark") && button->isVisible();
    })) << (focus ? focus->metaObject()->className() : "nothing");
    EXPECT_TRUE(FocusLanding::isControl(QApplication::focusWidget()));
}

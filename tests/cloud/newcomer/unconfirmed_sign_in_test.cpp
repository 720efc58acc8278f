// A sign-up left waiting for its code in an earlier run: signing in says to tap
// "Resend code" on the sign-up screen, and that screen offers it for the address, on
// to the code entry and a finished sign-up against the stand-in backend.

#include "cloud/program_account_support.h"
#include "data/app_database.h"
#include "features/profiles/ui/account/account_card.h"
#include "support/service_registry.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QString waitingEmail = QStringLiteral("robin@example.com");
const QString waitingPassword = QStringLiteral("Archery-123");

// The card's visible button with this text, or none.
QPushButton *cardButton(QWidget *card, const QString &text)
{
    for (QPushButton *button : card->findChildren<QPushButton *>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

bool clickCardButton(QWidget *card, const QString &text)
{
    QApplication::processEvents();
    QPushButton *button = cardButton(card, text);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    QApplication::processEvents();
    return true;
}

} // namespace

TEST(LastUnconfirmedSignIn, TheSignUpScreenOffersTheResendTheMessageNames)
{
    DevBackend backend;
    {
        // The earlier run: signed up, quit before the code came.
        ProgramAccount earlier(backend);
        ASSERT_FALSE(earlier.run([&](auto done) { earlier.link.signUp(waitingEmail, waitingPassword, done); }));
    }
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database = AppDatabase::openFile(dir.filePath(QStringLiteral("quivora.db")));
    database->setSetting(QStringLiteral("pending_confirmation_email"), waitingEmail);
    forgetEarlierCodeRequest(*database); // as every start does
    ProgramAccount account(backend);
    ServiceRegistry registry;
    registry.addExternal(*database);
    registry.addExternal<AccountLink>(account.link);
    ScopedAppTheme theme(false);
    AccountCard card(registry);
    card.resize(440, 560);
    card.show();
    ASSERT_EQ(card.mode(), AccountCard::Mode::home);

    ASSERT_TRUE(clickCardButton(&card, QStringLiteral("Sign in with email")));
    card.emailEdit()->setText(waitingEmail);
    card.passwordEdit()->setText(waitingPassword);
    ASSERT_TRUE(clickCardButton(&card, QStringLiteral("Sign in")));
    ASSERT_TRUE(waitUntil([&] { return !card.busy(); }));
    ASSERT_EQ(card.errorText(), QStringLiteral("This email hasn't been confirmed yet. Tap \"Resend code\" on the "
                                               "sign-up screen, then enter the 6-digit code we email you."));

    ASSERT_TRUE(clickCardButton(&card, QStringLiteral("New here? Create an account")));
    ASSERT_EQ(card.mode(), AccountCard::Mode::signUp);
    ASSERT_NE(cardButton(&card, QStringLiteral("Resend code")), nullptr);
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        QApplication::processEvents();
        card.grab().save(testArtifactDir() + QStringLiteral("/last_sign_up_resend_%1.png")
                                                 .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    theme.apply(false);
    // Offered for the address that waits, not for another one typed.
    card.emailEdit()->setText(QStringLiteral("someone.else@example.com"));
    EXPECT_EQ(cardButton(&card, QStringLiteral("Resend code")), nullptr);
    card.emailEdit()->setText(QStringLiteral(" Robin@Example.com "));

    ASSERT_TRUE(clickCardButton(&card, QStringLiteral("Resend code")));
    ASSERT_TRUE(waitUntil([&] { return !card.busy(); }));
    EXPECT_EQ(card.errorText(), std::nullopt) << card.errorText()->toStdString();
    ASSERT_EQ(card.mode(), AccountCard::Mode::pending);
    EXPECT_EQ(card.doneText(), QStringLiteral("We sent a new code to Robin@Example.com."));
    EXPECT_EQ(database->getSetting(QStringLiteral("pending_confirmation_email")), QStringLiteral("Robin@Example.com"));

    const QString code = backend.lastCode(waitingEmail);
    card.codeEdit()->setText(code);
    emit card.codeEdit()->textEdited(code);
    ASSERT_TRUE(waitUntil([&] { return account.link.signedIn(); }));
    // The accepted code forgets the waiting sign-up once its answer is handled, which may
    // come a turn after the link reports the sign-in.
    EXPECT_TRUE(waitUntil([&] {
        return database->getSetting(QStringLiteral("pending_confirmation_email")).value_or(QString()).isEmpty();
    })) << database->getSetting(QStringLiteral("pending_confirmation_email")).value_or(QString()).toStdString();
}

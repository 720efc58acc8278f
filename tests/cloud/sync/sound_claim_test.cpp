// The rows of an account go to that account only. A change of A that its sign-out
// could not send is kept for A while B's data is on the computer and reaches A at A's
// next sign-in, whatever B answers; B's account never holds a row of A. Only rows made
// while nobody was signed in are offered to B, by a question that names both accounts
// and whose default button adds nothing.

#include "sync_test_support.h"

#include "cloud/kept_changes.h"
#include "data/local_stamps.h"
#include "features/profiles/ui/account/account_card.h"
#include "ui/kit/kit_test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/keyboard/desktop_keys.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace sound_claim {

const QString accountA = QStringLiteral("a@example.test");
const QString accountB = QStringLiteral("b@example.test");

QDateTime claimStart()
{
    return QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
}

// The row `uuid` of `table` as the backend holds it (empty when it holds none).
QJsonObject remoteRow(DevBackend &backend, const QString &table, const QString &uuid)
{
    for (const QJsonValue &row : backend.rows(table))
        if (row.toObject().value(QStringLiteral("uuid")).toString() == uuid)
            return row.toObject();
    return {};
}

TEST(SoundClaimOwnRows, AChangeOfTheFirstAccountReachesItWhateverTheNextOneAnswers)
{
    struct Case
    {
        const char *name;
        bool editAfterSignOut; // else the edit is made signed in and the sign-out cannot send it
        bool madeSignedOut;    // an arrow made while nobody is signed in waits too
        bool add;              // B's answer
    };
    const Case cases[] = {
        {"unsent edit, B adds the signed-out arrow", false, true, true},
        {"unsent edit, B keeps the signed-out arrow in the backup", false, true, false},
        {"unsent edit only: no question", false, false, false},
        {"edit of A's archer made signed out: no question", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DevBackend backend;
        ASSERT_TRUE(backend.isRunning());
        SyncDevice other(backend, claimStart());
        other.signUp(backend, accountB);
        const QString userB = other.userId();
        awaitResult(other.remote.client->signOut());

        SyncDevice device(backend, claimStart());
        int asked = 0;
        SyncService::SignedOutChanges question;
        device.sync.setAskToKeepUnsent(answerKeepUnsent(asked, c.add, &question));
        device.signUp(backend, accountA);
        const QString userA = device.userId();
        const qint64 archer = device.addArcher(QStringLiteral("Robin"));
        const QString archerUuid = device.uuidOf(QStringLiteral("archers"), archer);
        device.run();
        ASSERT_EQ(remoteRow(backend, QStringLiteral("archers"), archerUuid).value(QStringLiteral("name")).toString(),
                  QStringLiteral("Robin"));

        if (c.editAfterSignOut) {
            awaitResult(device.auth.signOut());
            device.edit(QStringLiteral("archers"), archer, QStringLiteral("name"), QStringLiteral("Robin Hood"));
        } else {
            // The backend is out of reach for the whole sign-out: the edit stays here.
            device.edit(QStringLiteral("archers"), archer, QStringLiteral("name"), QStringLiteral("Robin Hood"));
            backend.dropNext(QStringLiteral("/*"), 1000);
            QFuture<void> signingOut = device.auth.signOut();
            // Retries wait on the device's timers, the run's last ones past the sign-out.
            ASSERT_TRUE(waitUntil([&] {
                if (device.scheduler.active() > 0)
                    device.scheduler.advance(1000);
                return signingOut.isFinished() && !device.sync.running();
            }));
            backend.clearFaults();
            ASSERT_TRUE(device.sync.signOutNotice().value_or(QString()).contains(accountA));
        }
        ASSERT_FALSE(device.auth.signedIn());
        ASSERT_EQ(remoteRow(backend, QStringLiteral("archers"), archerUuid).value(QStringLiteral("name")).toString(),
                  QStringLiteral("Robin"));

        QString looseUuid;
        if (c.madeSignedOut) {
            device.tick();
            looseUuid = AppDatabase::newUuid();
            device.db().insert(QStringLiteral("arrows"),
                               {{QStringLiteral("name"), QStringLiteral("Made signed out")},
                                {QStringLiteral("uuid"), looseUuid},
                                {QStringLiteral("created_at"), device.now()},
                                {QStringLiteral("updated_at"), LocalStamps::next(device.db(), device.now())}});
        }

        device.signIn(accountB);
        ASSERT_FALSE(device.sync.running());
        EXPECT_EQ(asked, c.madeSignedOut ? 1 : 0) << "only the row made signed out is offered";
        if (c.madeSignedOut) {
            EXPECT_EQ(question.previousAccount, accountA);
            EXPECT_EQ(question.nextAccount, accountB);
        }
        // B holds nothing of A, here or on the backend, and B's runs go through.
        EXPECT_EQ(device.count(QStringLiteral("archers"), QStringLiteral("uuid = '%1'").arg(archerUuid)), 0);
        for (const QJsonValue &row : backend.rows(QStringLiteral("archers")))
            EXPECT_NE(row.toObject().value(QStringLiteral("user_id")).toString(), userB);
        device.tick(1000);
        device.run();
        EXPECT_NE(device.sync.lastMessage().value_or(QString()), QString::fromUtf8(SyncService::tableErrorMessage));
        const QJsonObject loose = remoteRow(backend, QStringLiteral("arrows"), looseUuid);
        if (c.madeSignedOut && c.add) {
            EXPECT_EQ(loose.value(QStringLiteral("user_id")).toString(), userB) << "the signed-out arrow joins B";
        } else {
            EXPECT_TRUE(loose.isEmpty());
        }
        awaitResult(device.auth.signOut());
        EXPECT_FALSE(device.sync.signOutNotice()) << "B's sign-out has nothing of A to send";

        // A's next sign-in sends the edit.
        device.signIn(accountA);
        ASSERT_FALSE(device.sync.running());
        const QJsonObject robin = remoteRow(backend, QStringLiteral("archers"), archerUuid);
        EXPECT_EQ(robin.value(QStringLiteral("name")).toString(), QStringLiteral("Robin Hood"));
        EXPECT_EQ(robin.value(QStringLiteral("user_id")).toString(), userA);
        EXPECT_EQ(device.value(QStringLiteral("archers"), QStringLiteral("name"), archerUuid).toString(),
                  QStringLiteral("Robin Hood"));
        EXPECT_FALSE(device.sync.lastMessage());
        EXPECT_FALSE(device.database->getSetting(KeptChanges::settingFor(userA))) << "nothing left to send";
        if (c.madeSignedOut) {
            EXPECT_EQ(device.count(QStringLiteral("arrows"), QStringLiteral("uuid = '%1'").arg(looseUuid)), 0)
                << "the signed-out arrow is not A's";
        }
    }
}

// The question names the account that owns the data and the one signing in, and Enter
// answers with its default button, which adds nothing.
TEST(SoundClaimQuestion, NamesBothAccountsAndEnterAddsNothing)
{
    DesktopKeys keys;
    for (const bool dark : {false, true}) {
        auto host = kitHost(dark, new QWidget, QSize(560, 420));
        std::optional<bool> answer;
        QDialog *dialog =
            askKeepUnsentChanges(host.get(), 2, accountA, accountB, [&answer](bool add) { answer = add; });
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(waitUntil([dialog] { return dialog->isVisible() && QApplication::focusWidget(); }));
        QString text;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            text += label->text();
        EXPECT_TRUE(text.contains(accountA)) << text.toStdString();
        EXPECT_TRUE(text.contains(accountB)) << text.toStdString();
        kitShot(dialog, QStringLiteral("sound_claim_question"), dark);

        auto *keep = dialog->findChild<QPushButton *>(QStringLiteral("confirmCancel"));
        ASSERT_TRUE(keep);
        EXPECT_EQ(keep->text(), QStringLiteral("Keep them in the backup"));
        EXPECT_TRUE(keep->isDefault());
        pressKey(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&answer] { return answer.has_value(); }));
        EXPECT_FALSE(*answer) << "Enter added the changes";
    }
}

} // namespace sound_claim

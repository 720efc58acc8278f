// A row made while signed out goes where its parent goes. A partner or a piece of gear
// made for the previous account's archer is kept for that account and reaches it at
// its next sign-in, whatever the next account answers; only rows the next account can
// take are asked about, and no row goes up without a link it cannot be without. A
// pulled row that cannot be stored is reported once. Keeping the rows in the backup is
// a finished sync that says where the backup is; old backups do not pile up, and a
// sign-out that leaves nothing behind says nothing.

#include "sync_test_support.h"

#include "cloud/kept_changes.h"
#include "data/local_stamps.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/sync_service_link.h"
#include "features/profiles/ui/account/account_card.h"
#include "support/error_log.h"
#include "ui/kit/kit_test_support.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace firm_signed_out_rows {

const QString accountA = QStringLiteral("a@example.test");
const QString accountB = QStringLiteral("b@example.test");
const QString password = QStringLiteral("archery-123");

QDateTime start()
{
    return QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
}

// A row made on `device` now, with a fresh uuid (returned).
QString addRow(SyncDevice &device, const QString &table, SqlRow row)
{
    device.tick();
    const QString uuid = AppDatabase::newUuid();
    row.insert(QStringLiteral("uuid"), uuid);
    row.insert(QStringLiteral("created_at"), device.now());
    row.insert(QStringLiteral("updated_at"), LocalStamps::next(device.db(), device.now()));
    device.db().insert(table, row);
    return uuid;
}

QJsonObject remoteRow(DevBackend &backend, const QString &table, const QString &uuid)
{
    for (const QJsonValue &row : backend.rows(table))
        if (row.toObject().value(QStringLiteral("uuid")).toString() == uuid)
            return row.toObject();
    return {};
}

// Every row the stand-in holds of `table` names its archer.
void expectEveryRowNamesItsArcher(DevBackend &backend, const QString &table)
{
    for (const QJsonValue &value : backend.rows(table)) {
        const QJsonObject row = value.toObject();
        EXPECT_FALSE(row.value(QStringLiteral("archer_uuid")).toString().isEmpty())
            << table.toStdString() << " row " << row.value(QStringLiteral("uuid")).toString().toStdString()
            << " went up without its archer";
    }
}

// Whether the live row `uuid` of `table` hangs under a live archer on `device`: what the
// profile screens show.
bool shownUnderItsArcher(SyncDevice &device, const QString &table, const QString &uuid)
{
    return device.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 r JOIN archers a ON a.id = r.archer_id "
                                      "WHERE r.uuid = ? AND r.deleted_at IS NULL AND a.deleted_at IS NULL")
                           .arg(table),
                       {uuid})
               .toInt()
           == 1;
}

SqlRow tapeOn(const QString &bowUuid, SyncDevice &device)
{
    return {{QStringLiteral("bow_id"), device.value(QStringLiteral("bows"), QStringLiteral("id"), bowUuid)},
            {QStringLiteral("name"), QStringLiteral("Tape")},
            {QStringLiteral("density_altitude_ft"), 0.0},
            {QStringLiteral("arrow_speed_fps"), 280.0},
            {QStringLiteral("drag_coefficient"), 0.0},
            {QStringLiteral("unit"), QStringLiteral("yards")},
            {QStringLiteral("marks_json"), QStringLiteral("[]")}};
}

// A value of a stored row, as text that a failure prints readably.
std::string text(const QJsonObject &row, const char *column)
{
    return row.value(QLatin1String(column)).toString().toStdString();
}

QString dataLine(SyncService &sync)
{
    SyncServiceLink link(sync);
    return profiles::syncStatusText({link.running(), link.lastProblem(), link.status()});
}

QStringList backups(SyncDevice &device, const QString &kind)
{
    return QDir(device.dir.path()).entryList({QStringLiteral("quivora.db.%1-*.bak").arg(kind)}, QDir::Files);
}

enum class Answer { add, keep, enter };

TEST(FirmSignedOutRows, RowsUnderThePreviousAccountsArcherStayItsWhateverTheNextAnswers)
{
    struct Case
    {
        const char *name;
        Answer answer;
    };
    const Case cases[] = {
        {"Add to this account", Answer::add},
        {"Keep them in the backup", Answer::keep},
        {"Enter", Answer::enter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DevBackend backend;
        ASSERT_TRUE(backend.isRunning());
        // B's other computer, signed in all along.
        SyncDevice other(backend, start());
        other.signUp(backend, accountB);
        const QString userB = other.userId();

        SyncDevice device(backend, start());
        auto host = kitHost(false, new QWidget, QSize(560, 420));
        QPointer<QDialog> question;
        int asked = 0;
        device.sync.setAskToKeepUnsent([&](const SyncService::SignedOutChanges &changes) {
            asked = changes.rows;
            auto promise = std::make_shared<QPromise<bool>>();
            promise->start();
            question = askKeepUnsentChanges(host.get(), changes.rows, changes.previousAccount, changes.nextAccount,
                                            [promise](bool add) {
                                                promise->addResult(add);
                                                promise->finish();
                                            });
            return promise->future();
        });
        device.signUp(backend, accountA);
        const QString userA = device.userId();
        const qint64 archer = device.addArcher(QStringLiteral("Robin"));
        const QString archerUuid = device.uuidOf(QStringLiteral("archers"), archer);
        device.run();
        ASSERT_EQ(text(remoteRow(backend, QStringLiteral("archers"), archerUuid), "user_id"), userA.toStdString());
        awaitResult(device.auth.signOut());

        // Signed out, shooting as A's archer: a partner, a release and a bow with its
        // sight tape for it; and an arrow set and a bow with its tape of no archer's.
        const QString partner = addRow(device, QStringLiteral("roster_friends"),
                                       {{QStringLiteral("archer_id"), archer}, {QStringLiteral("name"), QStringLiteral("Marian")}});
        const QString gear = addRow(device, QStringLiteral("gear"),
                                    {{QStringLiteral("archer_id"), archer},
                                     {QStringLiteral("category"), QStringLiteral("release")},
                                     {QStringLiteral("brand"), QStringLiteral("Hinge")}});
        const QString bowOfA = addRow(device, QStringLiteral("bows"),
                                      {{QStringLiteral("archer_id"), archer}, {QStringLiteral("name"), QStringLiteral("Hunter")}});
        const QString tapeOfA = addRow(device, QStringLiteral("sight_tapes"), tapeOn(bowOfA, device));
        const QString loose =
            addRow(device, QStringLiteral("arrows"), {{QStringLiteral("name"), QStringLiteral("Made signed out")}});
        const QString freeBow = addRow(device, QStringLiteral("bows"), {{QStringLiteral("name"), QStringLiteral("Loaner")}});
        const QString freeTape = addRow(device, QStringLiteral("sight_tapes"), tapeOn(freeBow, device));

        awaitResult(device.remote.client->signInWithPassword(accountB, password));
        ASSERT_TRUE(waitUntil([&] { return question && question->isVisible() && QApplication::focusWidget(); }))
            << "no question";
        EXPECT_EQ(asked, 3) << "only the arrow set and the free bow with its tape are B's to take";
        if (c.answer == Answer::add)
            question->findChild<QPushButton *>(QStringLiteral("confirmAction"))->click();
        else if (c.answer == Answer::keep)
            question->findChild<QPushButton *>(QStringLiteral("confirmCancel"))->click();
        else
            pressKey(QApplication::focusWidget(), Qt::Key_Return);
        device.settle();
        ASSERT_FALSE(device.sync.running());
        const bool added = c.answer == Answer::add;

        // Nothing of A's archer went up as B, nor without its archer.
        EXPECT_TRUE(remoteRow(backend, QStringLiteral("roster_friends"), partner).isEmpty());
        EXPECT_TRUE(remoteRow(backend, QStringLiteral("gear"), gear).isEmpty());
        EXPECT_TRUE(remoteRow(backend, QStringLiteral("bows"), bowOfA).isEmpty());
        EXPECT_TRUE(remoteRow(backend, QStringLiteral("sight_tapes"), tapeOfA).isEmpty());
        expectEveryRowNamesItsArcher(backend, QStringLiteral("roster_friends"));
        expectEveryRowNamesItsArcher(backend, QStringLiteral("gear"));
        for (const QJsonValue &tape : backend.rows(QStringLiteral("sight_tapes")))
            EXPECT_EQ(text(tape.toObject(), "bow_uuid"), freeBow.toStdString());
        for (const QString &uuid : {loose, freeBow, freeTape}) {
            const QString table = uuid == loose ? QStringLiteral("arrows")
                                  : uuid == freeBow ? QStringLiteral("bows")
                                                    : QStringLiteral("sight_tapes");
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(text(remoteRow(backend, table, uuid), "user_id"), added ? userB.toStdString() : std::string());
            EXPECT_EQ(device.count(table, QStringLiteral("uuid = '%1'").arg(uuid)), added ? 1 : 0);
        }

        // The run went through; a kept row is a finished sync that names the backup.
        EXPECT_FALSE(device.sync.lastMessage()) << device.sync.lastMessage().value_or(QString()).toStdString();
        const QString line = dataLine(device.sync);
        EXPECT_TRUE(line.startsWith(QStringLiteral("Synced 2026-"))) << line.toStdString();
        if (!added) {
            const QStringList copies = backups(device, QStringLiteral("account-switch"));
            ASSERT_EQ(copies.size(), 1);
            EXPECT_TRUE(line.contains(QDir::toNativeSeparators(device.dir.file(copies.first())))) << line.toStdString();
        }

        // B's other computer syncs clean, and again.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            other.tick(1000);
            other.run();
            EXPECT_FALSE(other.sync.lastMessage()) << other.sync.lastMessage().value_or(QString()).toStdString();
        }
        EXPECT_EQ(other.count(QStringLiteral("roster_friends")), 0);
        EXPECT_EQ(other.count(QStringLiteral("arrows"), QStringLiteral("uuid = '%1'").arg(loose)), added ? 1 : 0);
        EXPECT_EQ(other.count(QStringLiteral("sight_tapes"),
                              QStringLiteral("bow_id IN (SELECT id FROM bows WHERE uuid = '%1')").arg(freeBow)),
                  added ? 1 : 0);

        // A's next sign-in brings the partner and the release to A, under A's archer.
        awaitResult(device.auth.signOut());
        EXPECT_FALSE(device.sync.signOutNotice());
        asked = 0;
        device.signIn(accountA);
        ASSERT_FALSE(device.sync.running());
        EXPECT_EQ(asked, 0) << "A was asked about nothing";
        for (const auto &[table, uuid] : {std::pair{QStringLiteral("roster_friends"), partner},
                                          std::pair{QStringLiteral("gear"), gear}}) {
            SCOPED_TRACE(table.toStdString());
            const QJsonObject up = remoteRow(backend, table, uuid);
            EXPECT_EQ(text(up, "user_id"), userA.toStdString());
            EXPECT_EQ(text(up, "archer_uuid"), archerUuid.toStdString());
            EXPECT_TRUE(shownUnderItsArcher(device, table, uuid)) << "lost from view";
        }
        EXPECT_EQ(text(remoteRow(backend, QStringLiteral("bows"), bowOfA), "archer_uuid"), archerUuid.toStdString());
        EXPECT_EQ(text(remoteRow(backend, QStringLiteral("sight_tapes"), tapeOfA), "bow_uuid"), bowOfA.toStdString());
        EXPECT_EQ(device.count(QStringLiteral("sight_tapes"),
                               QStringLiteral("uuid = '%1' AND bow_id IN (SELECT id FROM bows WHERE uuid = '%2')")
                                   .arg(tapeOfA, bowOfA)),
                  1);
        EXPECT_FALSE(device.database->getSetting(KeptChanges::settingFor(userA))) << "nothing left to send";
        for (const QString &uuid : {loose, freeBow})
            EXPECT_EQ(device.count(uuid == loose ? QStringLiteral("arrows") : QStringLiteral("bows"),
                                   QStringLiteral("uuid = '%1'").arg(uuid)),
                      0)
                << "not A's";
        EXPECT_FALSE(device.sync.lastMessage());
    }
}

// A row that names no archer (sent so by an older version) cannot be stored: the run
// that meets it says so once, stores the rest, and later runs are clean.
TEST(FirmSignedOutRows, APulledRowWithoutItsRequiredLinkIsReportedOnce)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    SyncDevice first(backend, start());
    first.signUp(backend, accountB);
    const qint64 archer = first.addArcher(QStringLiteral("Robin"));
    const QString archerUuid = first.uuidOf(QStringLiteral("archers"), archer);
    first.run();

    SyncDevice second(backend, start());
    second.signIn(accountB);
    ASSERT_FALSE(second.sync.lastMessage());

    // What an older version sent: a partner and a release with no archer, and a good partner.
    const QString stamp = SyncService::toRemoteTime(first.now() + 10);
    const auto row = [&](const QString &name, const QJsonValue &archerLink) {
        return QJsonObject{{QStringLiteral("uuid"), AppDatabase::newUuid()},
                           {QStringLiteral("user_id"), first.userId()},
                           {QStringLiteral("archer_uuid"), archerLink},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("created_at"), first.now()},
                           {QStringLiteral("updated_at"), stamp},
                           {QStringLiteral("deleted_at"), QJsonValue(QJsonValue::Null)}};
    };
    const QJsonObject good = row(QStringLiteral("Marian"), archerUuid);
    awaitResult(first.remote.client->from(QStringLiteral("roster_friends"))
                    .upsert(QJsonArray{row(QStringLiteral("Orphan"), QJsonValue(QJsonValue::Null)), good},
                            QStringLiteral("uuid"), false));
    QJsonObject orphanGear{{QStringLiteral("uuid"), AppDatabase::newUuid()},
                           {QStringLiteral("user_id"), first.userId()},
                           {QStringLiteral("archer_uuid"), QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("bow_uuid"), QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("category"), QStringLiteral("release")},
                           {QStringLiteral("created_at"), first.now()},
                           {QStringLiteral("updated_at"), stamp},
                           {QStringLiteral("deleted_at"), QJsonValue(QJsonValue::Null)}};
    awaitResult(first.remote.client->from(QStringLiteral("gear")).upsert(QJsonArray{orphanGear}, QStringLiteral("uuid"), false));

    second.tick(1000);
    second.run();
    const QString reported = QString::fromUtf8(SyncService::unstorableManyMessage).arg(2);
    EXPECT_EQ(second.sync.lastMessage().value_or(QString()).toStdString(), reported.toStdString());
    EXPECT_EQ(dataLine(second.sync).toStdString(), reported.toStdString()) << "the Data row shows what happened";
    EXPECT_TRUE(shownUnderItsArcher(second, QStringLiteral("roster_friends"), good.value(QStringLiteral("uuid")).toString()));
    EXPECT_EQ(second.count(QStringLiteral("roster_friends")), 1);
    EXPECT_EQ(second.count(QStringLiteral("gear")), 0);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        second.tick(1000);
        second.run();
        EXPECT_FALSE(second.sync.lastMessage()) << second.sync.lastMessage().value_or(QString()).toStdString();
    }
}

// A partner whose archer went from under it (as an account switch of an older version
// left it) stays here: it never goes up without its archer, and the rest goes up.
TEST(FirmSignedOutRows, ALocalRowWhoseArcherIsGoneIsNotSent)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    SyncDevice device(backend, start());
    device.signUp(backend, accountA);
    const qint64 archer = device.addArcher(QStringLiteral("Robin"));
    device.db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    const QString stray = addRow(device, QStringLiteral("roster_friends"),
                                 {{QStringLiteral("archer_id"), archer + 100}, {QStringLiteral("name"), QStringLiteral("Stray")}});
    device.db().execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    const QString partner = addRow(device, QStringLiteral("roster_friends"),
                                   {{QStringLiteral("archer_id"), archer}, {QStringLiteral("name"), QStringLiteral("Marian")}});
    device.tick(1000);
    device.run();
    EXPECT_FALSE(device.sync.lastMessage()) << device.sync.lastMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(remoteRow(backend, QStringLiteral("roster_friends"), stray).isEmpty());
    EXPECT_EQ(text(remoteRow(backend, QStringLiteral("roster_friends"), partner), "archer_uuid"),
              device.uuidOf(QStringLiteral("archers"), archer).toStdString());
    expectEveryRowNamesItsArcher(backend, QStringLiteral("roster_friends"));
    EXPECT_EQ(device.count(QStringLiteral("roster_friends"), QStringLiteral("uuid = '%1'").arg(stray)), 1)
        << "kept on this computer";
}

// Every copy is the whole database: the newest few of a kind stay, and so does the one
// the status names.
TEST(FirmBackupCopies, OnlyTheNewestFewStayBesideTheOneTheStatusNames)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    SyncDevice other(backend, start());
    other.signUp(backend, accountB);
    SyncDevice device(backend, start());
    int asked = 0;
    const bool keep = false;
    device.sync.setAskToKeepUnsent(answerKeepUnsent(asked, keep));
    device.signUp(backend, accountA);
    device.addArcher(QStringLiteral("Robin"));
    device.run();
    awaitResult(device.auth.signOut());
    addRow(device, QStringLiteral("arrows"), {{QStringLiteral("name"), QStringLiteral("Made signed out")}});
    device.signIn(accountB);
    ASSERT_EQ(asked, 1);
    const QStringList first = backups(device, QStringLiteral("account-switch"));
    ASSERT_EQ(first.size(), 1);
    const QString named = device.dir.file(first.first());
    ASSERT_TRUE(device.sync.status().contains(QDir::toNativeSeparators(named)));

    for (int i = 0; i < 5; ++i) {
        device.tick(1000);
        device.sync._backupLocalData(QStringLiteral("account-switch"));
        device.sync._backupLocalData(QStringLiteral("sign-out"));
    }
    const QStringList switches = backups(device, QStringLiteral("account-switch"));
    EXPECT_EQ(switches.size(), SyncService::keptBackups + 1);
    EXPECT_TRUE(switches.contains(first.first())) << "the backup the status names went";
    EXPECT_EQ(backups(device, QStringLiteral("sign-out")).size(), SyncService::keptBackups);

    // Once the status no longer names it, it goes with the next copy.
    awaitResult(device.auth.signOut());
    device.tick(1000);
    device.sync._backupLocalData(QStringLiteral("account-switch"));
    const QStringList after = backups(device, QStringLiteral("account-switch"));
    EXPECT_EQ(after.size(), SyncService::keptBackups);
    EXPECT_FALSE(after.contains(first.first()));
}

// A sign-out whose run sent everything says nothing, whatever else went wrong in it.
TEST(FirmCleanSignOut, NothingUnsentMeansNoNoticeAndNoCopy)
{
    enum class Trouble { pullFails, pullTooSlow };
    for (const Trouble trouble : {Trouble::pullFails, Trouble::pullTooSlow}) {
        SCOPED_TRACE(trouble == Trouble::pullFails ? "a pull fails" : "a pull outlasts the wait");
        DevBackend backend;
        ASSERT_TRUE(backend.isRunning());
        SyncDevice device(backend, start());
        device.signUp(backend, accountA);
        device.addArcher(QStringLiteral("Robin"));
        device.run();
        // A run sends what is older than its clock's millisecond: the next one takes the rest.
        device.tick(1000);
        device.run();
        ASSERT_FALSE(device.sync.lastMessage());

        if (trouble == Trouble::pullFails)
            backend.failNext(QStringLiteral("/rest/v1/bows"), 1000, 500);
        else
            backend.holdNext(QStringLiteral("/rest/v1/bows"), 1);
        device.sync.requestSync();
        QFuture<void> signingOut = device.auth.signOut();
        ASSERT_TRUE(waitUntil([&] {
            if (device.scheduler.active() > 0)
                device.scheduler.advance(1000);
            return signingOut.isFinished();
        }));
        backend.clearFaults();
        backend.releaseHeld();
        ASSERT_TRUE(waitUntil([&] {
            if (device.scheduler.active() > 0)
                device.scheduler.advance(1000);
            return !device.sync.running() && device.scheduler.active() == 0;
        }));
        EXPECT_FALSE(device.auth.signedIn());
        EXPECT_FALSE(device.sync.signOutNotice()) << device.sync.signOutNotice().value_or(QString()).toStdString();
        EXPECT_TRUE(backups(device, QStringLiteral("sign-out")).isEmpty());
    }
}

} // namespace firm_signed_out_rows

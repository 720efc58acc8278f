// Work belongs to the session it began in. A sync run, a coach call and a pass of
// picture uploads that began signed in as one account stop when that session ends:
// whatever the stand-in answers afterwards (a refusal in passing that asks for a
// retry, a chunk that leaves more to send, a picture that leaves more to upload),
// nothing of the first account goes out with the next account's token and no row of
// it is stored under the next account. Each order of events is made certain by
// holding the stand-in's reply until the switch is done, and runs several times.

#include "cloud/coaching_client.h"
#include "cloud/history_pictures.h"
#include "data/form_check_repository.h"

#include "cloud/hosted/hosted_test_support.h"
#include "cloud/sync/sync_test_support.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace sound_session_work {

const QString nextAccount = QStringLiteral("birch.next@example.test");
const QString password = QStringLiteral("archery-123");
constexpr int rounds = 3;

// What happens between the held reply's arrival and its release.
enum class Switch {
    // Signed out, then into the next account; then the reply comes.
    nextSignsInFirst,
    // Signed out; the reply comes; the next account signs in while the retry waits.
    nextSignsInDuringTheWait,
    // Signed out, and nobody signs in again.
    staysSignedOut,
};

// Keeps nothing held for the next case, whatever fails.
struct ReleaseAtEnd
{
    DevBackend &backend;
    ~ReleaseAtEnd()
    {
        backend.releaseHeld();
        backend.clearFaults();
    }
};

QString entryPath(const QJsonObject &entry)
{
    return entry.value(QStringLiteral("path")).toString();
}

QString entryUser(const QJsonObject &entry)
{
    return entry.value(QStringLiteral("user")).toString();
}

// ---------------------------------------------------------------- sync

// A sync run's case: its table, how many rows wait to be sent, and where its reply
// is held.
struct SyncCase
{
    const char *what;
    const char *table;
    int rows;
    // The attempt whose reply is held (1: the first push), and with which failure
    // (0: none: the chunk goes through and the next one is due).
    int heldAttempt;
    int heldStatus;
    Switch turn;
};

const SyncCase syncCases[] = {
    {"a retry after a refusal answered after the next sign-in", "archers", 3, 1, 503, Switch::nextSignsInFirst},
    {"a retry due while the next account signs in", "bows", 3, 1, 503, Switch::nextSignsInDuringTheWait},
    {"a second retry after the next sign-in", "archers", 3, 2, 503, Switch::nextSignsInFirst},
    {"a keyed table's retry after the next sign-in", "event_marks", 3, 1, 502, Switch::nextSignsInFirst},
    {"a retry while signed out", "archers", 3, 1, 503, Switch::staysSignedOut},
    {"the next chunk after the next sign-in", "archers", SyncService::pushChunk + 20, 1, 0, Switch::nextSignsInFirst},
    {"the next chunk while signed out", "bows", SyncService::pushChunk + 20, 1, 0, Switch::staysSignedOut},
};

class SoundSessionWorkSync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        device.sync.setAskToKeepUnsent(answerKeepUnsent(asked, keep));
        device.signUp(backend, nextAccount);
        nextId = device.userId();
        awaitResult(device.remote.client->signOut());
    }

    // `count` rows of `table` made on this device and not sent yet.
    void addRows(const QString &table, int count)
    {
        device.tick();
        device.db().transaction([&] {
            for (int i = 0; i < count; ++i) {
                const QString key = table == QLatin1String("event_marks") ? QStringLiteral("event-%1").arg(i)
                                                                          : AppDatabase::newUuid();
                if (table == QLatin1String("event_marks"))
                    device.db().insert(table, {{QStringLiteral("key"), key},
                                               {QStringLiteral("marked_at"), device.now()},
                                               {QStringLiteral("updated_at"), device.now()}});
                else
                    device.db().insert(table, {{QStringLiteral("name"), QStringLiteral("Row %1").arg(i)},
                                               {QStringLiteral("created_at"), device.now()},
                                               {QStringLiteral("uuid"), key},
                                               {QStringLiteral("updated_at"), device.now()}});
            }
        });
        device.tick();
    }

    int pushesOf(const QString &table)
    {
        return backend.countRequests([&](const QJsonObject &entry) {
            return entry.value(QStringLiteral("method")).toString() == QLatin1String("POST")
                   && entryPath(entry) == QStringLiteral("/rest/v1/") + table;
        });
    }

    // Runs the event loop, letting the run's waits pass, until `done` holds.
    bool driveUntil(const std::function<bool()> &done)
    {
        return waitUntil(
            [&] {
                if (!done() && device.scheduler.active() > 0)
                    device.scheduler.advance(2000);
                return done();
            },
            waitLimitMs, kSyncPostedGenerations);
    }

    void run(const SyncCase &c, int round);

    DevBackend backend;
    SyncDevice device{backend, QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc())};
    QString nextId;
    int asked = 0;
    const bool keep = false;
};

void SoundSessionWorkSync::run(const SyncCase &c, int round)
{
    ReleaseAtEnd release{backend};
    const QString table = QString::fromLatin1(c.table);
    device.signUp(backend, QStringLiteral("ash.%1.%2@example.test").arg(round).arg(int(&c - syncCases)));
    const QString firstId = device.userId();
    addRows(table, c.rows);

    const QString path = QStringLiteral("/rest/v1/") + table;
    backend.clearLog();
    if (c.heldAttempt > 1)
        backend.failNext(path, c.heldAttempt - 1, c.heldStatus);
    backend.holdNext(path, 1, c.heldStatus);
    QFuture<void> running = device.sync.syncNow();
    ASSERT_TRUE(driveUntil([&] { return pushesOf(table) == c.heldAttempt; })) << "the held push never came";

    backend.clearLog();
    awaitResult(device.remote.client->signOut());
    if (c.turn == Switch::nextSignsInDuringTheWait) {
        backend.releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return device.scheduler.active() > 0; })) << "no retry waits";
    }
    if (c.turn != Switch::staysSignedOut)
        awaitResult(device.remote.client->signInWithPassword(nextAccount, password));
    backend.releaseHeld();
    ASSERT_TRUE(driveUntil([&] { return running.isFinished() && !device.sync.running() && device.scheduler.active() == 0; }));

    // Nothing of the first account went out after its sign-out: no rows, no pages asked for.
    for (const QJsonValue &value : backend.log()) {
        const QJsonObject entry = value.toObject();
        if (!entryPath(entry).startsWith(QLatin1String("/rest/v1/")))
            continue;
        EXPECT_NE(entry.value(QStringLiteral("method")).toString(), QStringLiteral("POST"))
            << "sent after the sign-out: " << entryPath(entry).toStdString() << " as " << entryUser(entry).toStdString();
        EXPECT_NE(entry.value(QStringLiteral("query")).toObject().value(QStringLiteral("user_id")).toString(),
                  QStringLiteral("eq.") + firstId)
            << "asked for after the sign-out: " << entryPath(entry).toStdString();
    }
    // Its rows keep their owner; the next account holds none.
    const QString keyColumn = table == QLatin1String("event_marks") ? QStringLiteral("key") : QStringLiteral("uuid");
    for (const QJsonValue &value : backend.rows(table)) {
        const QJsonObject row = value.toObject();
        EXPECT_NE(row.value(QStringLiteral("user_id")).toString(), nextId)
            << "stored under the next account: " << row.value(keyColumn).toString().toStdString();
    }

    if (device.remote.client->session())
        awaitResult(device.remote.client->signOut());
}

TEST_F(SoundSessionWorkSync, ARunStopsWhenItsSessionEndsAndSendsNothingAsTheNextAccount)
{
    for (int round = 0; round < rounds; ++round) {
        for (const SyncCase &c : syncCases) {
            SCOPED_TRACE(QStringLiteral("run %1: %2").arg(round + 1).arg(QString::fromLatin1(c.what)).toStdString());
            run(c, round);
        }
    }
}

// ---------------------------------------------------------------- coach and pictures

class SoundSessionWorkHosted : public ::testing::Test
{
protected:
    SoundSessionWorkHosted() : hosted(backend)
    {
        hosted.device.signUp(backend, nextAccount);
        nextId = hosted.device.userId();
        awaitResult(hosted.client().signOut());
        hosted.device.signUp(backend, firstAccount);
        firstId = hosted.device.userId();
    }

    // Signs out, and into the next account unless the case stays signed out.
    void switchAccounts(Switch turn)
    {
        awaitResult(hosted.client().signOut());
        if (turn != Switch::staysSignedOut)
            awaitResult(hosted.client().signInWithPassword(nextAccount, password));
    }
    void backToTheFirstAccount()
    {
        if (hosted.client().session())
            awaitResult(hosted.client().signOut());
        awaitResult(hosted.client().signInWithPassword(firstAccount, password));
    }
    int requestsOf(const QString &pathStart, const QString &user = {})
    {
        return backend.countRequests([&](const QJsonObject &entry) {
            return entryPath(entry).startsWith(pathStart) && (user.isEmpty() || entryUser(entry) == user);
        });
    }

    const QString firstAccount = QStringLiteral("ash.first@example.test");
    DevBackend backend;
    HostedDevice hosted;
    QString firstId;
    QString nextId;
};

// The coach's answer after a refusal in passing: the retry is not sent once the session
// that asked is over, and the caller hears that it is signed out, never the next
// account's answer.
TEST_F(SoundSessionWorkHosted, ACoachCallEndsWithItsSessionAndNeverTakesTheNextAccountsAnswer)
{
    const QString coach = QStringLiteral("/functions/v1/ai-coaching");
    const Switch turns[] = {Switch::nextSignsInFirst, Switch::nextSignsInDuringTheWait, Switch::staysSignedOut};
    for (int round = 0; round < rounds; ++round) {
        for (const Switch turn : turns) {
            SCOPED_TRACE(QStringLiteral("run %1, turn %2").arg(round + 1).arg(int(turn)).toStdString());
            ReleaseAtEnd release{backend};
            backend.clearLog();
            backend.holdNext(coach, 1, round % 2 ? 500 : 503);
            QFuture<QString> call = invokeCoaching(QJsonObject{{QStringLiteral("turns"), QJsonArray()}}, 50,
                                                   CoachingLine{&hosted.client(), nullptr, &hosted.timers});
            ASSERT_TRUE(waitUntil([&] { return requestsOf(coach) == 1; }));
            if (turn == Switch::nextSignsInDuringTheWait) {
                awaitResult(hosted.client().signOut());
                backend.releaseHeld();
                ASSERT_TRUE(waitUntil([&] { return !waitsBesidesItsTimers(hosted) && hosted.timers.active() > 0; }))
                    << "no retry waits";
                awaitResult(hosted.client().signInWithPassword(nextAccount, password));
            } else {
                switchAccounts(turn);
                backend.releaseHeld();
            }
            std::optional<CoachingFailure> failure;
            try {
                const QString answer = driveUntilDone(call, hosted, 2000);
                ADD_FAILURE() << "the first account's call took an answer: " << answer.toStdString();
            } catch (const CoachingException &e) {
                failure = e.failure();
            }
            EXPECT_EQ(failure, CoachingFailure::signedOut);
            EXPECT_EQ(requestsOf(coach), 1) << "the retry went out after the session ended";
            EXPECT_EQ(requestsOf(coach, nextId), 0);
            EXPECT_EQ(hosted.timers.active(), 0u);
            backToTheFirstAccount();
        }
    }
}

// A pass of picture uploads stops with its session: the pictures after the one whose
// upload was held are not sent, neither into the next account nor without a session.
TEST_F(SoundSessionWorkHosted, APictureUploadPassStopsWithItsSession)
{
    TempDataDir dir;
    const QString support = dir.file(QStringLiteral("support"));
    QDir().mkpath(QDir(support).filePath(QStringLiteral("thumbs")));
    FakeClock clock;
    std::unique_ptr<AppDatabase> db = AppDatabase::openFile(QStringLiteral(":memory:"));
    FormCheckRepository forms(*db, clock);
    const qint64 archer =
        db->db().insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("A")}, {QStringLiteral("created_at"), 0}});
    AuthService auth(hosted.client());
    constexpr int pictureCount = 4;

    const QString bucket = QStringLiteral("/storage/v1/object/history-pictures/");
    const Switch turns[] = {Switch::nextSignsInFirst, Switch::staysSignedOut};
    for (int round = 0; round < rounds; ++round) {
        for (const Switch turn : turns) {
            SCOPED_TRACE(QStringLiteral("run %1, turn %2").arg(round + 1).arg(int(turn)).toStdString());
            ReleaseAtEnd release{backend};
            // Fresh pictures each run, so that each pass has all of them to upload.
            QStringList names;
            for (int i = 0; i < pictureCount; ++i) {
                const QString path = QDir(support).filePath(QStringLiteral("thumbs/%1_%2_%3.jpg").arg(round).arg(int(turn)).arg(i));
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("jpeg-bytes");
                file.close();
                FormCheckEntry entry;
                entry.archerId = archer;
                entry.recordedAt = clock.now();
                entry.thumbnailPath = path;
                names.append(HistoryPictures::formName(*forms.add(entry).uuid));
            }
            HistoryPictures::Options options;
            options.client = &hosted.client();
            options.timers = &hosted.timers;
            options.folder = QDir(support).filePath(QStringLiteral("history_pictures_%1_%2").arg(round).arg(int(turn)));
            options.supportRoot = support;
            HistoryPictures pictures(options);
            pictures.attach(auth, forms);

            // Held at a different picture each run.
            const int held = (round + int(turn)) % pictureCount;
            const QString heldPath = bucket + firstId + QLatin1Char('/') + names.at(held);
            backend.clearLog();
            backend.holdNext(heldPath, 1);
            QFuture<void> pass = pictures.syncPending();
            ASSERT_TRUE(waitUntil([&] { return requestsOf(heldPath) == 1; }));
            switchAccounts(turn);
            backend.releaseHeld();
            awaitResult(pass);

            EXPECT_EQ(requestsOf(bucket), held + 1) << "uploads went on after the session ended";
            EXPECT_EQ(requestsOf(bucket, nextId), 0);
            pictures.detach();
            backToTheFirstAccount();
            // The forms of this run are uploaded; the next run brings its own.
            for (const FormCheckEntry &entry : forms.all())
                forms.remove(*entry.id);
        }
    }
}

} // namespace sound_session_work

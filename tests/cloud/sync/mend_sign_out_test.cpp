// Sign-out sends what is pending and leaves above the push watermarks exactly what
// did not go up: an edit made while the sign-out's run waits for the backend is sent
// after the next sign-in of its user, also when another account signed in between.

#include "sync_test_support.h"

#include "data/archer_repository.h"
#include "data/local_stamps.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

QDateTime mendSignOutStart()
{
    return QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
}

struct SignOutWorld
{
    SignOutWorld()
    {
        other.signUp(backend, QStringLiteral("b@example.test"));
        awaitResult(other.remote.client->signOut());
        device.signUp(backend, QStringLiteral("a@example.test"));
        device.sync.setAskToKeepUnsent(answerKeepUnsent(asked, keep));
    }

    // The name of the archer `uuid` as the backend holds it.
    std::string remoteName(const QString &uuid)
    {
        for (const QJsonValue &row : backend.rows(QStringLiteral("archers")))
            if (row.toObject().value(QStringLiteral("uuid")).toString() == uuid)
                return row.toObject().value(QStringLiteral("name")).toString().toStdString();
        return {};
    }
    int uploadsOf(const QString &table)
    {
        return backend.countRequests([&](const QJsonObject &entry) {
            return entry.value(QStringLiteral("method")).toString() == QLatin1String("POST")
                   && entry.value(QStringLiteral("path")).toString() == QStringLiteral("/rest/v1/") + table;
        });
    }

    DevBackend backend;
    SyncDevice device{backend, mendSignOutStart()};
    SyncDevice other{backend, mendSignOutStart()};
    int asked = 0;
    const bool keep = false;
};

TEST(MendSignOutSync, AnEditMadeWhileSignOutWaitsIsNeverTakenForSent)
{
    struct Case
    {
        const char *name;
        bool sameUserReturns;
    };
    const std::vector<Case> cases{{"the same user signs in again", true}, {"another account signs in", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SignOutWorld world;
        ASSERT_TRUE(world.backend.isRunning());
        SyncDevice &device = world.device;
        ArcherRepository archers(*device.database, device.clock);
        archers.load();
        ArcherProfile robin;
        robin.name = QStringLiteral("Robin");
        robin.style = QStringLiteral("Recurve");
        const QString uuid = device.uuidOf(QStringLiteral("archers"), archers.save(robin).id.value());
        device.run();
        ASSERT_EQ(world.remoteName(uuid), "Robin");

        // A bow not sent yet, whose upload answers late.
        device.tick();
        device.db().insert(QStringLiteral("bows"), {{QStringLiteral("name"), QStringLiteral("Hunting rig")},
                                                    {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                    {QStringLiteral("created_at"), device.now()},
                                                    {QStringLiteral("updated_at"),
                                                     LocalStamps::next(device.db(), device.now())}});
        world.backend.delayNext(QStringLiteral("/rest/v1/bows"), 1, 1500);
        const int archerUploads = world.uploadsOf(QStringLiteral("archers"));
        QFuture<void> signingOut = device.auth.signOut();
        ASSERT_TRUE(waitUntil([&] { return world.uploadsOf(QStringLiteral("bows")) > 0; }));
        ASSERT_EQ(world.uploadsOf(QStringLiteral("archers")), archerUploads + 1);

        // The archers went up already; the rename is made while the bows wait.
        device.tick();
        archers.load();
        ArcherProfile renamed = archers.active().value();
        renamed.name = QStringLiteral("Robin Hood");
        archers.save(renamed);
        awaitResult(signingOut);
        ASSERT_FALSE(device.auth.signedIn());
        EXPECT_FALSE(device.sync.lastMessage());

        if (c.sameUserReturns) {
            device.signIn(QStringLiteral("a@example.test"));
            EXPECT_EQ(world.remoteName(uuid), "Robin Hood");
            EXPECT_EQ(device.value(QStringLiteral("archers"), QStringLiteral("name"), uuid).toString().toStdString(),
                      "Robin Hood");
            EXPECT_EQ(world.asked, 0);
        } else {
            // Only the rename waits: the bow went up at sign-out and is no one else's.
            // The rename is A's: B is not asked about it, and A's next sign-in sends it.
            device.signIn(QStringLiteral("b@example.test"));
            EXPECT_EQ(world.asked, 0);
            EXPECT_EQ(device.count(QStringLiteral("archers"), QStringLiteral("uuid = '%1'").arg(uuid)), 0);
            awaitResult(device.auth.signOut());
            device.signIn(QStringLiteral("a@example.test"));
            EXPECT_EQ(world.remoteName(uuid), "Robin Hood");
        }
    }
}

} // namespace

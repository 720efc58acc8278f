// What a sign-out leaves behind is said where the user lands: a sign-out that could
// not send every change (the backend unreachable, or its wait over) says on the
// welcome page how much was not sent, where it is kept and that the next sign-in
// sends it, which that sign-in then does. After an account's deletion, the welcome
// page and the backend agree with the delete dialog: its email cannot come back.

#include "cloud/program_account_support.h"
#include "sync/sync_test_support.h"

#include "data/local_stamps.h"
#include "features/profiles/sync_service_link.h"
#include "features/profiles/ui/gates/onboarding_screen.h"
#include "support/service_registry.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

namespace steady_sign_out_notice {

const QString account = QStringLiteral("wren@example.test");
const QString password = QStringLiteral("archery-123");

class FixedLookup final : public HostLookup
{
public:
    explicit FixedLookup(bool online) : _online(online) {}
    void lookup(const QString &, std::function<void(bool)> done) override { done(_online); }

private:
    bool _online;
};

// The welcome page (or the offline page) of a signed-out start.
struct Gate
{
    Gate(ServiceRegistry &registry, bool online) : lookup(online), gate(registry, lookup, QStringLiteral("control"))
    {
        gate.resize(520, 760);
        gate.show();
    }
    QLabel *notice() const
    {
        auto *label = gate.findChild<QLabel *>(QStringLiteral("unsentAtSignOutNotice"));
        return label && label->isVisible() ? label : nullptr;
    }

    FixedLookup lookup;
    AccountGate gate;
};

// The sign-out backups next to the database file.
QStringList signOutBackups(const SyncDevice &device)
{
    QDir folder = QFileInfo(device.database->db().path()).dir();
    QStringList found;
    for (const QString &name : folder.entryList({QStringLiteral("*.sign-out-*.bak")}, QDir::Files))
        found << folder.filePath(name);
    return found;
}

TEST(SteadySignOutNotice, TheWelcomePageSaysWhatASignOutCouldNotSendAndTheNextSignInSendsIt)
{
    struct Case
    {
        const char *what;
        bool unreachable; // else the backend holds the sync's first request past the sign-out's wait
        const char *shot;
    };
    const Case cases[] = {
        {"backend unreachable", true, "unreachable"},
        {"sign-out wait over", false, "wait_over"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DevBackend backend;
        ASSERT_TRUE(backend.isRunning());
        SyncDevice device(backend);
        device.signUp(backend, account);
        ASSERT_TRUE(device.auth.signedIn());

        // Two changes not sent yet.
        QStringList bows;
        for (const char *name : {"Hunting rig", "Target recurve"}) {
            device.tick();
            bows << AppDatabase::newUuid();
            device.db().insert(QStringLiteral("bows"), {{QStringLiteral("name"), QString::fromLatin1(name)},
                                                        {QStringLiteral("uuid"), bows.last()},
                                                        {QStringLiteral("created_at"), device.now()},
                                                        {QStringLiteral("updated_at"),
                                                         LocalStamps::next(device.db(), device.now())}});
        }
        if (c.unreachable)
            backend.dropNext(QStringLiteral("/*"), 1000);
        else
            backend.holdNext(QStringLiteral("/rest/v1/archers"), 1);
        QFuture<void> signingOut = device.auth.signOut();
        if (!c.unreachable) {
            ASSERT_TRUE(waitUntil([&] {
                return backend.countRequests([](const QJsonObject &entry) {
                           return entry.value(QStringLiteral("path")).toString() == QLatin1String("/rest/v1/archers");
                       }) > 0;
            }));
            device.scheduler.advance(SyncService::signOutWaitMs);
        }
        // Retries of the unreachable backend wait on the device's timers.
        ASSERT_TRUE(waitUntil([&] {
            if (!signingOut.isFinished() && device.scheduler.active() > 0)
                device.scheduler.advance(1000);
            return signingOut.isFinished();
        }));
        ASSERT_FALSE(device.auth.signedIn());
        backend.clearFaults();
        backend.releaseHeld();

        const QStringList backups = signOutBackups(device);
        ASSERT_EQ(backups.size(), 1);
        SqlConnection copy(backups.first());
        EXPECT_EQ(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM bows")).toInt(), 2) << "the backup holds the changes";

        AuthAccountLink link(device.auth, *device.database);
        SyncServiceLink sync(device.sync);
        ServiceRegistry registry;
        registry.addExternal(*device.database);
        registry.addExternal<AccountLink>(link);
        registry.addExternal<SyncLink>(sync);
        const QString expected = QStringLiteral("2 changes made on this computer could not be sent before signing out. "
                                                "They stay on this computer, with a copy in the backup %1, and are "
                                                "sent the next time you sign in as %2.")
                                     .arg(QDir::toNativeSeparators(backups.first()), account);
        for (const bool online : {true, false}) {
            SCOPED_TRACE(online ? "welcome page" : "offline page");
            Gate shown(registry, online);
            if (!waitUntil([&] { return shown.notice() != nullptr; })) {
                ADD_FAILURE() << "no notice of what the sign-out could not send";
                continue;
            }
            EXPECT_EQ(shown.notice()->accessibleName(), expected);
            EXPECT_LE(shown.notice()->minimumSizeHint().width(), 480) << "the path does not break inside the page";
            if (!online)
                continue;
            ScopedAppTheme theme(false);
            for (const bool dark : {false, true}) {
                theme.apply(dark);
                QApplication::processEvents();
                shown.gate.grab().save(testArtifactDir()
                                       + QStringLiteral("/steady_sign_out_notice_%1_%2.png")
                                             .arg(QString::fromLatin1(c.shot), dark ? QStringLiteral("dark")
                                                                                    : QStringLiteral("light")));
            }
        }

        // A new run of the program still says it.
        {
            SyncService nextRun(*device.database, device.auth, device.clock, &device.scheduler);
            EXPECT_EQ(nextRun.signOutNotice().value_or(QString()), expected);
        }

        // The next sign-in sends the changes, and the notice goes.
        device.signIn(account);
        // On a busy machine the sign-in's run may still wait for a retry's timer.
        device.run();
        QStringList stored;
        for (const QJsonValue &row : backend.rows(QStringLiteral("bows")))
            stored << row.toObject().value(QStringLiteral("uuid")).toString();
        for (const QString &bow : bows)
            EXPECT_TRUE(stored.contains(bow)) << "not sent at the next sign-in";
        EXPECT_FALSE(device.sync.signOutNotice().has_value());
        EXPECT_EQ(device.database->getSetting(QLatin1String(SyncService::signOutNoticeSetting)).value_or(QString()),
                  QString());
    }
}

// The delete dialog says this email and device cannot create a new account: after a
// deletion the backend refuses that email a new account, and the notice on the other
// computer does not tell the user to create one.
TEST(SteadySignOutNotice, AfterADeletionTheEmailCannotComeBackAndTheNoticeSaysSo)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    {
        ProgramAccount deleting(backend);
        deleting.device.signUp(backend, account);
        ASSERT_FALSE(deleting.run([&](auto done) { deleting.link.deleteAccount(done); }));
        ASSERT_FALSE(deleting.link.signedIn());
    }
    ProgramAccount fresh(backend);
    const std::optional<AccountFailure> refused = fresh.run([&](auto done) { fresh.link.signUp(account, password, done); });
    ASSERT_TRUE(refused.has_value()) << "the deleted account's email made a new account";
    EXPECT_TRUE(refused->message.contains(QLatin1String("can't create a new account"))) << refused->message.toStdString();

    const QString notice = QString::fromUtf8(AccountLink::accountDeletedNotice);
    EXPECT_TRUE(notice.contains(QLatin1String("cannot create a new account"))) << notice.toStdString();
}

} // namespace steady_sign_out_notice

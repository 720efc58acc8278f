// Start-up over a keyring that never answers, dismisses its prompt or is not there:
// the window comes up at once, the sign-in and the device id last across restarts in
// the owner-only file, and the account card says where the sign-in is kept. A
// keyring that holds the session but errs on the next start is not taken for "signed
// out": the welcome page says the sign-in could not be read.

#include "cloud/auth_service.h"
#include "cloud/device_id.h"
#include "common/dev_backend.h"
#include "common/scripted_keyring.h"
#include "data/app_database.h"
#include "features/profiles/ui/account/account_card.h"
#include "platform/keychain_secure_storage.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>

namespace {

using Behaviour = ScriptedKeyring::Behaviour;

const QString keyringEmail = QStringLiteral("robin@example.com");
const QString keyringPassword = QStringLiteral("arrows-and-bows-42");

// When the main window first shows: how long after its making, and how many requests
// the keyring had been asked by then (`asked` counts them).
class FirstWindowShow final : public QObject
{
public:
    explicit FirstWindowShow(const int &asked) : _asked(asked)
    {
        _clock.start();
        qApp->installEventFilter(this);
    }
    ~FirstWindowShow() override { qApp->removeEventFilter(this); }
    std::optional<qint64> afterMs() const { return _afterMs; }
    std::optional<int> askedBefore() const { return _askedBefore; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!_afterMs && event->type() == QEvent::Show && qobject_cast<MainWindow *>(watched)) {
            _afterMs = _clock.elapsed();
            _askedBefore = _asked;
        }
        return false;
    }

private:
    const int &_asked;
    QElapsedTimer _clock;
    std::optional<qint64> _afterMs;
    std::optional<int> _askedBefore;
};

// The program over `entries` as its keyring, behaving as `behaviour`, with the
// preview arm fixed so the signed-out start opens on the welcome page.
RunningProgram::Setup keyringSetup(const QString &dataDir, QHash<QString, QString> &entries, Behaviour behaviour,
                                   int *asked = nullptr)
{
    RunningProgram::Setup setup;
    setup.dataDir = dataDir;
    setup.keyring = [&entries, behaviour, asked] {
        return std::make_unique<KeychainSecureStorage>(std::make_unique<ScriptedKeyring>(entries, behaviour, asked));
    };
    setup.seed = [](AppDatabase &database) {
        database.setSetting(QStringLiteral("preview_tour_arm"), QStringLiteral("control"));
    };
    setup.afterStart = [](ServiceRegistry &registry) { registry.add<HostLookup>(std::make_unique<OnlineLookup>()); };
    return setup;
}

void signUpByService(RunningProgram &program, DevBackend &backend)
{
    AuthService &auth = program.registry().get<AuthService>();
    awaitResult(auth.signUp(keyringEmail, keyringPassword));
    awaitResult(auth.verifySignupCode(keyringEmail, backend.lastCode(keyringEmail)));
    ASSERT_TRUE(auth.signedIn());
}

void snapKeyringScreen(QWidget *widget, const QString &name)
{
    ScopedAppTheme theme(false);
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        QApplication::processEvents();
        widget->grab().save(testArtifactDir()
                            + QStringLiteral("/%1_%2.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
}

// What lasts across the restarts of one test: the stand-in the program is pointed
// at, its data folder and its keyring's entries.
struct Restarts
{
    DevBackend backend;
    ScopedVariable url{"QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8()};
    ScopedVariable key{"QUIVORA_BACKEND_KEY", backend.key().toUtf8()};
    TempDataDir data;
    QHash<QString, QString> entries;
};

struct AbsentKeyringStart
{
    const char *name;
    Behaviour behaviour;
    const char *notice;
};

class MendKeyringStart : public ::testing::TestWithParam<AbsentKeyringStart>
{
};

TEST_P(MendKeyringStart, TheWindowShowsAtOnceAndTheSignInAndDeviceIdLastAcrossARestart)
{
    const AbsentKeyringStart c = GetParam();
    Restarts runs;
    ASSERT_TRUE(runs.backend.isRunning());
    DevBackend &backend = runs.backend;
    QHash<QString, QString> &entries = runs.entries;
    const QString data = runs.data.path();
    std::optional<QString> deviceId;

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "restart");
        int asked = 0;
        const FirstWindowShow shown(asked);
        RunningProgram program(keyringSetup(data, entries, c.behaviour, &asked));
        ASSERT_TRUE(shown.afterMs());
        RecordProperty(start == 0 ? "window_ms_first" : "window_ms_restart", int(*shown.afterMs()));
        // At once: the window waits for one keyring request at most (a silent one runs
        // out after KeychainSecureStorage::answerLimit), whatever else the machine does.
        EXPECT_LE(*shown.askedBefore(), 1) << "the window waited for the keyring again and again";
        if (start == 0) {
            ASSERT_NO_FATAL_FAILURE(signUpByService(program, backend));
            deviceId = DeviceId::get();
            ASSERT_TRUE(deviceId);
        } else {
            EXPECT_TRUE(program.registry().get<AuthService>().signedIn());
            EXPECT_EQ(DeviceId::get(), deviceId);

            AccountCard card(program.registry());
            card.resize(480, card.sizeHint().height());
            card.show();
            QApplication::processEvents();
            const QLabel *notice = card.findChild<QLabel *>(QStringLiteral("signInFileNotice"));
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->text(), QString::fromUtf8(c.notice));
            snapKeyringScreen(&card, QStringLiteral("mend_keyring_card_%1").arg(QString::fromLatin1(c.name)));
        }
        EXPECT_LE(asked, 1) << "the keyring was asked again (another prompt)";
    }
    EXPECT_TRUE(entries.isEmpty());
}

constexpr const char *silentNotice =
    "The system keyring didn't answer, so for now your sign-in is kept in a file only you can read.";

INSTANTIATE_TEST_SUITE_P(
    Mend, MendKeyringStart,
    ::testing::Values(AbsentKeyringStart{"silent", Behaviour::silent, silentNotice},
                      AbsentKeyringStart{"dismisses", Behaviour::dismisses, silentNotice},
                      AbsentKeyringStart{"unreachable", Behaviour::unreachable,
                                         "No system keyring was found, so your sign-in is kept in a file only you "
                                         "can read."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MendKeyringStartUnreadable, AKeptSessionTheKeyringCannotGiveIsNamedOnTheWelcomePageAndNotLost)
{
    Restarts runs;
    ASSERT_TRUE(runs.backend.isRunning());
    DevBackend &backend = runs.backend;
    QHash<QString, QString> &entries = runs.entries;
    const QString data = runs.data.path();
    {
        RunningProgram program(keyringSetup(data, entries, Behaviour::answers));
        ASSERT_NO_FATAL_FAILURE(signUpByService(program, backend));
    }
    ASSERT_TRUE(entries.contains(QStringLiteral("backend_session")));
    {
        RunningProgram program(keyringSetup(data, entries, Behaviour::unreachable));
        EXPECT_FALSE(program.registry().get<AuthService>().signedIn());
        const QLabel *line = nullptr;
        waitUntil([&] {
            line = program.window().findChild<QLabel *>(QStringLiteral("unreadableSignInNotice"));
            return line && line->isVisible();
        });
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), QStringLiteral("Your sign-in couldn't be read from the system keyring."));
        snapKeyringScreen(&program.window(), QStringLiteral("mend_keyring_welcome_unreadable"));
    }
    {
        RunningProgram program(keyringSetup(data, entries, Behaviour::answers));
        EXPECT_TRUE(program.registry().get<AuthService>().signedIn()) << "the kept session was lost";
        EXPECT_EQ(program.window().findChild<QLabel *>(QStringLiteral("unreadableSignInNotice")), nullptr);
    }
}

// With no keyring at all and nothing ever kept, the welcome page has no such line.
TEST(MendKeyringStartUnreadable, ANewUserWithoutAKeyringSeesNoUnreadableLine)
{
    QHash<QString, QString> entries;
    RunningProgram program(keyringSetup(QString(), entries, Behaviour::unreachable));
    ASSERT_NE(shown<AccountCard>(&program.window()), nullptr);
    EXPECT_EQ(program.window().findChild<QLabel *>(QStringLiteral("unreadableSignInNotice")), nullptr);
}

} // namespace

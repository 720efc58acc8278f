// The keyring as start-up meets it: one that never answers, dismisses its prompt, is
// not there or refuses, and the sign-in storage over it, which keeps what it can in
// the owner-only file and tells an unreadable entry from a missing one.

#include "common/scripted_keyring.h"
#include "common/test_support.h"
#include "platform/keychain_secure_storage.h"
#include "platform/keyring_with_file_fallback.h"
#include "platform/memory_secure_storage.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include <functional>

namespace {

using namespace std::chrono_literals;
using Behaviour = ScriptedKeyring::Behaviour;

const QString sessionKey = QStringLiteral("session");

// Holds the answer of its one request until the test gives it.
class HeldKeyring final : public KeyringService
{
public:
    // Answers nothing by itself: the callback is parked in held, and a second start would replace
    // the one parked before.
    void start(Request, const QString &, const QString &, Done done) override { held = std::move(done); }
    Done held;
};

struct AbsentKeyringCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char *name;
    Behaviour behaviour;
    bool notAnswered; // SecureStorageNotAnswered rather than only SecureStorageUnavailable
};

class MendKeyringWait : public ::testing::TestWithParam<AbsentKeyringCase>
{
};

TEST_P(MendKeyringWait, AnAbsentKeyringIsAskedOnceWithinItsLimitAndThenNeverAgainInTheRun)
{
    const AbsentKeyringCase c = GetParam();
    QHash<QString, QString> entries{{sessionKey, QStringLiteral("token-1")}};
    int asked = 0;
    // The storage owns the scripted keyring, so the test counts the requests through the pointer
    // to asked.
    KeychainSecureStorage storage(std::make_unique<ScriptedKeyring>(entries, c.behaviour, &asked), 300ms);

    // Runs a request that must fail and checks which exception it fails with. The narrower
    // SecureStorageNotAnswered is caught first; behind SecureStorageUnavailable its handler would
    // not be reached.
    const auto expectAbsent = [&](const std::function<void()> &request) {
        try {
            request();
            ADD_FAILURE() << "the request went through";
        } catch (const SecureStorageNotAnswered &) {
            EXPECT_TRUE(c.notAnswered);
        } catch (const SecureStorageUnavailable &) {
            EXPECT_FALSE(c.notAnswered);
        }
    };
    QElapsedTimer clock;
    clock.start();
    expectAbsent([&] { storage.read(sessionKey); });
    // The wait is limited to 300 ms; the wider bound leaves room for a slow machine.
    EXPECT_LT(clock.elapsed(), 1500);
    expectAbsent([&] { storage.write(sessionKey, QStringLiteral("token-2")); });
    expectAbsent([&] { storage.remove(sessionKey); });
    expectAbsent([&] { storage.read(sessionKey); });
    EXPECT_LT(clock.elapsed(), 1500) << "later requests waited again";
    // The first failure is remembered for the life of the storage: the write, the remove and the
    // second read fail without reaching the keyring, so token-1 is still there below.
    EXPECT_EQ(asked, 1) << "the keyring was asked (and its prompt shown) again";
    EXPECT_EQ(entries.value(sessionKey), QStringLiteral("token-1"));
}

INSTANTIATE_TEST_SUITE_P(Mend, MendKeyringWait,
                         ::testing::Values(AbsentKeyringCase{"silent", Behaviour::silent, true},
                                           AbsentKeyringCase{"dismisses", Behaviour::dismisses, true},
                                           AbsentKeyringCase{"unreachable", Behaviour::unreachable, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MendKeyringWaitAnswers, AWorkingKeyringKeepsEntriesAndARefusalIsAnErrorForThatRequestOnly)
{
    QHash<QString, QString> entries;
    KeychainSecureStorage working(std::make_unique<ScriptedKeyring>(entries, Behaviour::answers), 300ms);
    // A missing entry is an empty optional, not an exception.
    EXPECT_EQ(working.read(sessionKey), std::nullopt);
    working.write(sessionKey, QStringLiteral("token-1"));
    EXPECT_EQ(working.read(sessionKey), QStringLiteral("token-1"));
    working.remove(sessionKey);
    working.remove(sessionKey); // nothing to delete is no error
    EXPECT_TRUE(entries.isEmpty());

    int asked = 0;
    KeychainSecureStorage refusing(std::make_unique<ScriptedKeyring>(entries, Behaviour::refuses, &asked), 300ms);
    // Two attempts tell a refusal from an absence: an absent keyring would be asked once, while a
    // refusing one is asked for both writes, so asked ends at 2.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            refusing.write(sessionKey, QStringLiteral("token-1"));
            ADD_FAILURE() << "a refused write went through";
        } catch (const SecureStorageUnavailable &) {
            ADD_FAILURE() << "a refusal taken for a missing keyring";
        } catch (const SecureStorageError &) {
        }
    }
    EXPECT_EQ(asked, 2);
}

TEST(MendKeyringWaitAnswers, AnAnswerAfterTheLimitGoesNowhere)
{
    auto keyring = std::make_unique<HeldKeyring>();
    // Taken before the move, because the storage owns the keyring afterwards. The pointer is good
    // until the inner block ends and the storage goes.
    HeldKeyring *held = keyring.get();
    {
        KeychainSecureStorage storage(std::move(keyring), 50ms);
        EXPECT_THROW(storage.read(sessionKey), SecureStorageNotAnswered);
        ASSERT_TRUE(held->held);
        // The read that passed this callback has already thrown, so the late call must not reach
        // back into it. The next read still fails: a late answer does not bring the keyring back
        // for this storage.
        held->held({KeyringService::Outcome::done, QStringLiteral("late")}); // the wait is over
        EXPECT_THROW(storage.read(sessionKey), SecureStorageNotAnswered);
    }
}

// Each run() plays one start of the app: a new storage object over the same keyring and the same
// file path. What one run leaves for the next has to pass through those two.
class MendSignInStorage : public ::testing::Test
{
protected:
    QString file() const { return dir.file(QStringLiteral("config/sign-in.json")); }
    KeyringWithFileFallback run() const { return KeyringWithFileFallback(keyring, file()); }

    TempDataDir dir;
    // mutable because run() is const yet hands the keyring on as something that can be changed.
    mutable MemorySecureStorage keyring;
};

TEST_F(MendSignInStorage, AnEntryInAKeyringThatCannotBeReadIsUnreadableNeverMissing)
{
    run().write(sessionKey, QStringLiteral("token-1"));
    keyring.makeUnavailable(); // the keyring errs on the next start

    KeyringWithFileFallback storage = run();
    // The token is in the keyring but cannot be fetched. An empty answer would look like never
    // having signed in, so the read has to throw.
    EXPECT_THROW(storage.read(sessionKey), SecureStorageError);
    EXPECT_TRUE(storage.keptInFile());
    EXPECT_EQ(storage.read(QStringLiteral("never_written")), std::nullopt) << "a key the keyring never held is missing";

    // Signed in again in that run: the file keeps it, and it is read back the run after.
    storage.write(sessionKey, QStringLiteral("token-2"));
    // The keyring is still unavailable here, so token-2 has to come from the file.
    EXPECT_EQ(run().read(sessionKey), QStringLiteral("token-2"));
}

TEST_F(MendSignInStorage, WhatTheFileKeptWhileTheKeyringWasAwayWinsWhenItComesBack)
{
    run().write(sessionKey, QStringLiteral("token-1"));
    run().write(QStringLiteral("device"), QStringLiteral("id-1"));
    keyring.makeUnavailable();
    {
        KeyringWithFileFallback away = run();
        // Both changes are made while the keyring still holds token-1 and id-1. The removal has to
        // be remembered as well, or id-1 would reappear together with the keyring.
        away.write(sessionKey, QStringLiteral("token-2")); // a new sign-in
        away.remove(QStringLiteral("device"));             // a removal the keyring has not seen
        EXPECT_EQ(away.read(QStringLiteral("device")), std::nullopt);
    }
    keyring.makeUnavailable(false);

    KeyringWithFileFallback back = run();
    // What was changed while the keyring was away wins over its older values: token-2 replaces
    // token-1 in it and device is deleted. Once that is handed over, the file itself is gone.
    EXPECT_EQ(back.read(sessionKey), QStringLiteral("token-2"));
    EXPECT_EQ(back.read(QStringLiteral("device")), std::nullopt);
    EXPECT_EQ(keyring.entries().value(sessionKey), QStringLiteral("token-2"));
    EXPECT_FALSE(keyring.entries().contains(QStringLiteral("device")));
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(MendSignInStorage, AKeyringThatRefusesAReadStillLetsTheFilesCopyCount)
{
    keyring.makeUnavailable();
    run().write(sessionKey, QStringLiteral("token-1"));
    keyring.makeUnavailable(false);
    keyring.failOn(MemorySecureStorage::Operation::Read); // locked this time
    // The keyring is there again but its read fails. The copy written while it was away is
    // returned instead of an error.
    EXPECT_EQ(run().read(sessionKey), QStringLiteral("token-1"));
}

TEST_F(MendSignInStorage, AKeyringThatDoesNotAnswerKeepsTheRunInTheFileAndSaysWhy)
{
    QHash<QString, QString> entries;
    // Two starts, each with a fresh KeychainSecureStorage, so the second has to find out anew that
    // the keyring is silent. Only the first writes; the second must read token-1 back from the
    // file.
    for (int start = 0; start < 2; ++start) {
        KeychainSecureStorage silent(std::make_unique<ScriptedKeyring>(entries, Behaviour::silent), 50ms);
        // storage works on top of silent, so silent is declared first and destroyed last.
        KeyringWithFileFallback storage(silent, file());
        if (start == 0)
            storage.write(sessionKey, QStringLiteral("token-1"));
        EXPECT_EQ(storage.read(sessionKey), QStringLiteral("token-1"));
        EXPECT_TRUE(storage.keptInFile());
        EXPECT_TRUE(storage.keyringSilent());
    }
    keyring.makeUnavailable();
    KeyringWithFileFallback missing = run();
    missing.read(sessionKey);
    EXPECT_TRUE(missing.keptInFile());
    // A missing keyring also keeps the run in the file; keyringSilent is what tells it from one
    // that is there but does not answer.
    EXPECT_FALSE(missing.keyringSilent());
}

} // namespace

/*
 * Tests email accounts from sign-up to deletion, and the home page that follows from them. Each
 * test makes a DevBackend and one Installation on it, drives AuthService through awaitResult() or
 * a failure check, and compares the service's state with what the backend recorded. DeviceId keeps
 * its storage and cached id for the whole process, so Installation sets them up and clears them
 * again, and a test holds one installation at a time.
 */
#include "app/app_inputs.h"
#include "app/quivora_app.h"
#include "cloud/auth_service.h"
#include "cloud/device_id.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/onboarding/guest_mode.h"
#include "settings/app_lock_settings.h"
#include "support/service_registry.h"

#include "cloud/cloud_test_support.h"

#include <gtest/gtest.h>

namespace {

const QString password = QStringLiteral("Archery-123");

// One installation: a client on the stand-in, its device id in the same secure
// storage, and the auth service.
struct Installation
{
    explicit Installation(DevBackend &backend) : device(backend), auth(*device.client)
    {
        // The cached id is dropped along with the change of storage, or this installation could go
        // on with the id of an earlier one.
        DeviceId::setStorage(&device.storage);
        DeviceId::resetCache();
    }
    ~Installation()
    {
        // The storage belongs to `device`, which is destroyed after this body, so DeviceId has to
        // let go of it first.
        DeviceId::setStorage(nullptr);
        DeviceId::resetCache();
    }

    void signUp(DevBackend &backend, const QString &email)
    {
        // signUp() alone leaves the user signed out; verifying the mailed code is what signs in.
        awaitResult(auth.signUp(email, password));
        awaitResult(auth.verifySignupCode(email, backend.lastCode(email)));
    }

    // Must stay before `auth`: members are built in this order, and `auth` takes the client of
    // `device`.
    TestDevice device;
    AuthService auth;
};

bool hasPath(const QJsonValue &entry, const char *path)
{
    return entry.toObject().value(QStringLiteral("path")).toString() == QLatin1String(path);
}

QJsonObject lastBlockCheck(DevBackend &backend)
{
    const QJsonArray calls = backend.records(QStringLiteral("rpc"));
    // With no call recorded this gives an empty object, so a comparison with an expected value
    // fails instead of last() being called on an empty array.
    return calls.isEmpty() ? QJsonObject() : calls.last().toObject().value(QStringLiteral("params")).toObject();
}

} // namespace

TEST(AccessEmail, SignUpWithTheMailedCodeThenSignOutAndBackIn)
{
    DevBackend backend;
    Installation one(backend);
    ChangeCounter changes(&one.auth);
    // Mixed case on purpose: the block check gets it unchanged, while the outbox and the signed-in
    // user have it in lower case.
    const QString email = QStringLiteral("Robin@Example.com");

    awaitResult(one.auth.signUp(email, password));
    EXPECT_FALSE(one.auth.signedIn());
    // The check sees the address exactly as typed, and this device's id.
    EXPECT_EQ(lastBlockCheck(backend).value(QStringLiteral("p_email")).toString(), email);
    EXPECT_EQ(lastBlockCheck(backend).value(QStringLiteral("p_device_id")).toString(), DeviceId::get().value());

    EXPECT_FALSE(failureOf<AuthError>(one.auth.verifySignupCode(email, QStringLiteral("000000"))).message().isEmpty());
    awaitResult(one.auth.resendConfirmation(email));
    const QJsonArray mails = backend.outbox(email.toLower());
    // One mail from the sign-up and one from the resend; the wrong code in between sent none.
    ASSERT_EQ(mails.size(), 2);
    awaitResult(one.auth.verifySignupCode(email, backend.lastCode(email.toLower())));
    EXPECT_TRUE(one.auth.signedIn());
    EXPECT_EQ(one.auth.user()->email, email.toLower());
    // Only the verification counts as a change: the sign-up, the wrong code and the resend left
    // the count at 0.
    EXPECT_EQ(changes.count(), 1);

    awaitResult(one.auth.signOut());
    EXPECT_FALSE(one.auth.signedIn());
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(failureOf<AuthError>(one.auth.signIn(email, QStringLiteral("Wrong-password-1"))).message(),
              QStringLiteral("Invalid login credentials"));
    awaitResult(one.auth.signIn(email, password));
    EXPECT_TRUE(one.auth.signedIn());

    awaitResult(one.auth.sendPasswordReset(email));
    EXPECT_EQ(backend.outbox(email.toLower()).last().toObject().value(QStringLiteral("kind")).toString(),
              QStringLiteral("recovery"));
}

TEST(AccessEmail, BlockedSignUpCallsOnlyTheCheckAndALockedKeychainSendsNoDeviceId)
{
    DevBackend backend;
    Installation one(backend);
    const QString blocked = QStringLiteral("barred@example.com");
    backend.block(blocked);

    // Emptied so that the single entry below proves the refusal came from the check, with no
    // sign-up request after it.
    backend.clearLog();
    EXPECT_EQ(failureOf<AuthError>(one.auth.signUp(blocked, password)).message(),
              QStringLiteral("This device or email can't create a new account. If you think that's a mistake, "
                             "email support@quivora.app and we'll look into it."));
    const QJsonArray log = backend.log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(hasPath(log.at(0), "/rest/v1/rpc/is_registration_blocked"));

    // This device is barred: any address is refused.
    backend.block(DeviceId::get().value());
    // This address was never blocked, so the refusal can only come from the device id.
    EXPECT_THROW(awaitResult(one.auth.signUp(QStringLiteral("fresh@example.com"), password)), AuthError);

    // Secure storage refuses: no id, so the check goes out with an empty one.
    one.device.storage.failOn(MemorySecureStorage::Operation::Read);
    // Writing fails too, so a newly made id cannot be stored in place of the unreadable one.
    one.device.storage.failOn(MemorySecureStorage::Operation::Write);
    // Without this the id cached earlier could still be sent, and the failing storage would never
    // be asked.
    DeviceId::resetCache();
    // Goes through although the device is still barred, since the check has no id to match.
    awaitResult(one.auth.signUp(QStringLiteral("fresh@example.com"), password));
    // Compared as a QJsonValue, so a request that left the field out would not pass; toString()
    // would hide the difference.
    EXPECT_EQ(lastBlockCheck(backend).value(QStringLiteral("p_device_id")), QJsonValue(QString()));
}

TEST(AccessEmail, DeletingTheAccountMapsRefusalsAndOnSuccessRemovesTheUsersRows)
{
    DevBackend backend;
    Installation one(backend);

    backend.clearLog();
    awaitResult(one.auth.deleteAccount()); // signed out: nothing to delete
    EXPECT_EQ(backend.log().size(), 0);

    one.signUp(backend, QStringLiteral("kim@example.com"));
    const QString userId = one.auth.user()->id;
    // A row owned by the user, there to show later that deleting the account takes its data along.
    awaitResult(one.device.client->from(QStringLiteral("archers"))
                    .insert(QJsonObject{{QStringLiteral("uuid"), AppDatabase::newUuid()},
                                        {QStringLiteral("user_id"), userId},
                                        {QStringLiteral("name"), QStringLiteral("Kim")}}));
    ASSERT_EQ(backend.rows(QStringLiteral("archers")).size(), 1);

    const struct
    {
        int status;
        int count; // a 401 renews the token once and is sent again
        const char *message;
    } refusals[] = {{401, 2, AuthService::signInAgainMessage}, {500, 1, AuthService::deleteFailedMessage}};
    for (const auto &refusal : refusals) {
        // Sets up exactly as many failures as the call uses up: two for 401 (the first try and the
        // one after renewal), one for 500. None is left over for the next pass or for the deletion
        // that must succeed.
        backend.failNext(QStringLiteral("/functions/v1/delete-account"), refusal.count, refusal.status);
        EXPECT_EQ(failureOf<AuthError>(one.auth.deleteAccount()).message(), QString::fromUtf8(refusal.message))
            << refusal.status;
        // A refused deletion must not end the session, or the user could not try again.
        EXPECT_TRUE(one.auth.signedIn());
    }

    // Created after the refusals, so it counts only the change made by the successful deletion.
    ChangeCounter changes(&one.auth);
    awaitResult(one.auth.deleteAccount());
    EXPECT_FALSE(one.auth.signedIn());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(backend.rows(QStringLiteral("archers")).size(), 0);
    const QJsonArray deletions = backend.records(QStringLiteral("delete-account"));
    EXPECT_EQ(deletions.last().toObject().value(QStringLiteral("body")).toObject().value(QStringLiteral("device_id")),
              QJsonValue(DeviceId::get().value()));
    // The password is the right one, so the refusal shows that the account itself is gone.
    EXPECT_THROW(awaitResult(one.auth.signIn(QStringLiteral("kim@example.com"), password)), AuthError);
}

TEST(AccessEmail, HomeChoiceFollowsSignInAndSignOut)
{
    DevBackend backend;
    Installation one(backend);
    // Locals are destroyed in reverse order, so the app goes first, then the registry with its
    // repositories, and only then the database they were built on.
    TempDataDir dir;
    std::unique_ptr<AppDatabase> database = AppDatabase::openFile(dir.file(QStringLiteral("quivora.db")));
    ServiceRegistry registry;
    registry.addExternal(*database);
    auto &archers = registry.add(std::make_unique<ArcherRepository>(*database));
    archers.load();
    registry.add(std::make_unique<ProfileRepository>(*database, archers)).load();
    registry.add(std::make_unique<AppLockSettings>(*database)).load();
    registry.addExternal(one.auth);
    // Decided already: the onboarding page would otherwise start guest mode for a
    // device whose preview arm is "guest", and the arm follows the random device id.
    registry.add(GuestMode::load(*database, nullptr)).chooseAccount();
    database->db().insert(QStringLiteral("archers"), {{QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                      {QStringLiteral("name"), QStringLiteral("Robin")},
                                                      {QStringLiteral("created_at"), 1},
                                                      {QStringLiteral("updated_at"), 1}});
    // The row was inserted straight into the database, past the repository, so it has to be loaded
    // again.
    archers.load();

    QuivoraAppInputs inputs = appInputsFromServices(registry);
    inputs.splashMs = 0;
    QuivoraApp app(std::move(inputs));
    // Links the app to the registered services; from here on the test only signs in and out and
    // never tells the app.
    watchHomeInputs(registry, app);
    // An archer on the device is not enough to open the shell while nobody is signed in.
    EXPECT_EQ(app.home(), HomePage::Onboarding);

    one.signUp(backend, QStringLiteral("robin@example.com"));
    EXPECT_EQ(app.home(), HomePage::Shell);
    awaitResult(one.auth.signOut());
    EXPECT_EQ(app.home(), HomePage::Onboarding);
    // Signing in again to an existing account leads to the shell just as the first sign-up did.
    awaitResult(one.auth.signIn(QStringLiteral("robin@example.com"), password));
    EXPECT_EQ(app.home(), HomePage::Shell);
}

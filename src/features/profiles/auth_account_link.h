#pragma once

#include "cloud/backend_types.h"
#include "features/profiles/profile_links.h"

#include <QFuture>

class AppDatabase;
class AuthService;

// The account as the profile screens see it: a thin adapter over AuthService.
// Auth errors (the backend's refusals and the service's own messages) reach the
// screens as Kind::Auth; a cancelled Google sign-in as Kind::GoogleCancelled;
// anything else (no connection, a time-out, an unreadable reply) as Kind::Other
// with a fixed sentence.
class AuthAccountLink final : public AccountLink
{
    Q_OBJECT
public:
    // Without settings the notice of a sign-in the backend ended lasts for this run only.
    explicit AuthAccountLink(AuthService &auth, QObject *parent = nullptr);
    AuthAccountLink(AuthService &auth, AppDatabase &settings, QObject *parent = nullptr);

    // The setting that keeps why the backend ended the sign-in: "ended",
    // "account_deleted", or empty.
    static constexpr const char *signedOutSetting = "signed_out_by_backend";

    bool signedIn() const override;
    QString email() const override;
    QString displayName() const override;
    bool earlierSignInUnreadable() const override;
    bool signedOutByBackend() const override;
    bool accountDeletedByBackend() const override;
    void dismissSignedOutNotice() override;

    void signIn(const QString &email, const QString &password, Done done) override;
    void signUp(const QString &email, const QString &password, Done done) override;
    void verifyCode(const QString &email, const QString &code, Done done) override;
    void resendCode(const QString &email, Done done) override;
    void sendPasswordReset(const QString &email, Done done) override;
    // The browser sign-in; cancelGoogle ends its wait.
    void signInWithGoogle(Done done) override;
    void cancelGoogle() override;
    void signOut(Done done) override;
    void deleteAccount(Done done) override;

private:
    void finish(QFuture<void> operation, Done done);
    void noteAuthEvent(AuthEvent event);
    void setSignedOutCause(const QString &cause);

    AuthService &_auth;
    AppDatabase *_settings = nullptr;
    QString _signedOutCause;
};

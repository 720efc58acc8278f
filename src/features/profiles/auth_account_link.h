#pragma once

#include "features/profiles/profile_links.h"

class AuthService;
class BackendClient;

// The account as the profile screens see it, over the signed-in state of
// AuthService and the operations of its backend client. Backend refusals reach
// the screens as Kind::Auth with the backend's message; anything else (no
// connection, a time-out, an unreadable reply) as Kind::Other with a fixed sentence.
class AuthAccountLink final : public AccountLink
{
    Q_OBJECT
public:
    explicit AuthAccountLink(AuthService &auth, QObject *parent = nullptr);

    bool signedIn() const override;
    QString email() const override;
    QString displayName() const override;

    void signIn(const QString &email, const QString &password, Done done) override;
    // Checks first that neither the e-mail nor this device is barred from registering.
    void signUp(const QString &email, const QString &password, Done done) override;
    void verifyCode(const QString &email, const QString &code, Done done) override;
    void resendCode(const QString &email, Done done) override;
    void sendPasswordReset(const QString &email, Done done) override;
    // Not offered yet: always fails with Kind::Other.
    void signInWithGoogle(Done done) override;
    void cancelGoogle() override {}
    void signOut(Done done) override;
    // Asks the backend to delete the account and its data, then signs out.
    void deleteAccount(Done done) override;

private:
    BackendClient &client() const;

    AuthService &_auth;
};

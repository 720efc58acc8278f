#pragma once

#include "cloud/backend_types.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class BackendClient;
class LoopbackCallbackServer;
class TimerScheduler;
class UrlOpener;

// The user cancelled the Google sign-in while it waited for the browser. Not an
// auth error: the account card shows nothing for it.
class GoogleSignInCancelled : public std::runtime_error
{
public:
    GoogleSignInCancelled() : std::runtime_error("Google sign-in cancelled") {}
};

// The one place the program signs a user in and out of the hosted backend:
// e-mail sign-up with a one-time code, sign-in, password reset, sign-out,
// deletion of the account, and Google sign-in through the system browser with a
// loopback web server that receives the redirect.
//
// Operations complete asynchronously; failures are AuthError with the message the
// account card shows, unless noted. One `changed()` per auth event of the client
// (sign-in, sign-out, token refresh, user change).
class AuthService : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Opens the authorize address; the desktop's browser when none.
        UrlOpener *opener = nullptr;
        // Where the browser's redirect comes back to on 127.0.0.1.
        quint16 googlePort = 53682;
        // How long the browser step may take.
        int googleWaitMs = 300000;
        // Bounds the browser step; the real scheduler when none.
        TimerScheduler *scheduler = nullptr;
    };

    explicit AuthService(BackendClient &client, QObject *parent = nullptr);
    AuthService(BackendClient &client, Options options, QObject *parent = nullptr);
    ~AuthService() override;

    // True exactly when the client holds a session with a user.
    bool signedIn() const;
    std::optional<BackendUser> user() const;

    BackendClient &client() const { return _client; }

    // Checks the block list first (nothing else is called when blocked), then asks
    // the backend to register the address; it mails a one-time code.
    QFuture<void> signUp(const QString &email, const QString &password);
    // Whether the e-mail (as typed) or this device may not register; an empty reply is false.
    QFuture<bool> isBlocked(const QString &email);
    QFuture<void> verifySignupCode(const QString &email, const QString &code);
    QFuture<void> resendConfirmation(const QString &email);
    QFuture<void> sendPasswordReset(const QString &email);
    QFuture<void> signIn(const QString &email, const QString &password);
    // Runs the before-sign-out step (when set), whatever its outcome, then ends the session.
    QFuture<void> signOut();
    // A step every sign-out waits for first (the sync of unsent changes); its failure
    // does not stop the sign-out.
    void setBeforeSignOut(std::function<QFuture<void>()> step) { _beforeSignOut = std::move(step); }
    // Without a session nothing happens. Otherwise the backend deletes the account
    // and its data, and then the session ends. Function errors become AuthError.
    QFuture<void> deleteAccount();
    // Opens the Google sign-in in the browser and waits for its redirect.
    QFuture<void> signInWithGoogle();
    // Ends a waiting Google sign-in with GoogleSignInCancelled; otherwise nothing.
    void cancelGoogleSignIn();
    bool googleSignInWaiting() const { return _pendingGoogle != nullptr; }

    static QString blockedMessage();
    static constexpr const char *portTakenMessage =
        "Google sign-in can't start because another program is using the connection it needs. Close other copies "
        "of Quivora and try again, or sign in with your email instead.";
    static constexpr const char *timedOutMessage =
        "Google sign-in timed out waiting for your browser. Try again, or sign in with your email instead.";
    static constexpr const char *signInAgainMessage = "Please sign in again, then retry.";
    static constexpr const char *deleteFailedMessage =
        "Couldn't delete the account. Check your connection and try again.";

signals:
    void changed();
    // The event behind the last `changed()`.
    void authEvent(AuthEvent event);

private:
    struct GoogleWait;
    void finishGoogleWait(const std::shared_ptr<GoogleWait> &wait, std::exception_ptr error);
    void exchangeGoogleCallback(const std::shared_ptr<GoogleWait> &wait, const QString &target);

    BackendClient &_client;
    Options _options;
    std::unique_ptr<UrlOpener> _ownOpener;
    std::unique_ptr<TimerScheduler> _ownScheduler;
    // The Google sign-in waiting for its callback, or none.
    std::shared_ptr<GoogleWait> _pendingGoogle;
    std::function<QFuture<void>()> _beforeSignOut;
};

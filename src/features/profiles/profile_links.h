#pragma once

#include "features/profiles/profile_rules.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>

class TimerScheduler;

// The account services the profile screens call. Each is looked up in the
// service registry; a missing one reads as signed out, never synced, not logged.

// How an account operation failed.
struct AccountFailure
{
    enum class Kind { GoogleCancelled, Auth, Other };
    Kind kind = Kind::Other;
    QString message;
};

// The sign-in state and operations of the account. Operations finish through
// `done`, with a failure or nothing on success.
class AccountLink : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<AccountFailure> &)>;

    virtual bool signedIn() const = 0;
    virtual QString email() const = 0;
    // "full_name", else "name" of the user's metadata.
    virtual QString displayName() const = 0;
    // Signed out because the sign-in kept from an earlier run could not be read.
    virtual bool earlierSignInUnreadable() const { return false; }
    // Signed out because the backend ended this computer's sign-in; said until the
    // user signs in again or dismisses the notice, also in a later run.
    virtual bool signedOutByBackend() const { return false; }
    // ... and the backend said why: the account was deleted.
    virtual bool accountDeletedByBackend() const { return false; }
    virtual void dismissSignedOutNotice() {}
    static constexpr const char *signedOutByBackendNotice =
        "You were signed out on this computer because the server ended your sign-in. Sign in again to keep syncing.";
    static constexpr const char *accountDeletedNotice =
        "You were signed out on this computer because your account was deleted. Its email cannot create a new "
        "account. To sync again, sign in with another account.";

    virtual void signIn(const QString &email, const QString &password, Done done) = 0;
    virtual void signUp(const QString &email, const QString &password, Done done) = 0;
    virtual void verifyCode(const QString &email, const QString &code, Done done) = 0;
    virtual void resendCode(const QString &email, Done done) = 0;
    virtual void sendPasswordReset(const QString &email, Done done) = 0;
    virtual void signInWithGoogle(Done done) = 0;
    virtual void cancelGoogle() = 0;
    virtual void signOut(Done done) = 0;
    virtual void deleteAccount(Done done) = 0;

signals:
    void changed();
};

// The sync service as the profile screens see it.
class SyncLink : public QObject
{
    Q_OBJECT
public:
    virtual bool running() const = 0;
    virtual std::optional<QString> lastProblem() const = 0;
    virtual QString status() const = 0;
    // The first sync since sign-in has finished; whether it synced the archers table.
    virtual bool firstSyncFinished() const = 0;
    virtual bool archersSynced() const = 0;
    // What the last sign-out could not send, where it is kept and that the next
    // sign-in sends it; none once the user signed in again.
    virtual std::optional<QString> unsentAtSignOut() const { return std::nullopt; }
    virtual void sync() = 0;

signals:
    void changed();
};

// The event calendar's refresh, as the profile screens see it.
class EventsLink : public QObject
{
    Q_OBJECT
public:
    virtual bool refreshing() const = 0;
    virtual std::optional<QDateTime> lastRefresh() const = 0;
    virtual std::optional<QString> refreshError() const = 0;
    virtual void refresh() = 0;

signals:
    void changed();
};

// The loaded club directory.
class ClubsLink : public QObject
{
    Q_OBJECT
public:
    virtual std::vector<profiles::ClubEntry> clubs() const = 0;

signals:
    void changed();
};

// The analysis log's sharing setting ("Help improve the analyses").
class SharingLink : public QObject
{
    Q_OBJECT
public:
    virtual bool sharing() const = 0;
    virtual void setSharing(bool on) = 0;

signals:
    void changed();
};

// The usage funnel.
class FunnelSink
{
public:
    virtual ~FunnelSink() = default;
    virtual void log(const QString &event, const QJsonObject &properties = {}) = 0;
};

// The operating system's name lookup with a time limit: `done(true)` when the
// host resolved to at least one non-empty address in time.
class HostLookup
{
public:
    static constexpr int limitMs = 5000;
    virtual ~HostLookup() = default;
    virtual void lookup(const QString &host, std::function<void(bool online)> done) = 0;
};

// QHostInfo, cut off after five seconds by `timers`. Lookups still running when it goes
// answer no one: their time limits are cancelled and their answers find no receiver.
class SystemHostLookup final : public HostLookup
{
public:
    explicit SystemHostLookup(TimerScheduler &timers) : _timers(timers) {}
    ~SystemHostLookup() override;
    SystemHostLookup(const SystemHostLookup &) = delete;
    SystemHostLookup &operator=(const SystemHostLookup &) = delete;
    void lookup(const QString &host, std::function<void(bool online)> done) override;

private:
    TimerScheduler &_timers;
    QObject _receiver;
    std::set<quint64> _limits;
};

// The web host the account gate resolves: the build setting, else the backend address's host.
QString productWebHost();
// The privacy page opened from the About card.
QString privacyPageAddress();
// The support e-mail address of the feedback row.
QString supportEmailAddress();

#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class AccountLink;
class AppDatabase;
class Clock;
class FunnelSink;
class Repository;
class ServiceRegistry;

// Using the whole program without an account. The choice lives in the settings
// "guest_mode" ("1" guest, "0" account chosen, absent undecided), "guest_started_at"
// and "guest_prompted"; `load` reads them once and the instance keeps them in memory.
// Once the guest has changed any watched store, the banner asks once whether to
// make an account (`promptDue`).
class GuestMode : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *modeKey = "guest_mode";
    static constexpr const char *promptedKey = "guest_prompted";
    static constexpr const char *startedKey = "guest_started_at";

    // Never fails: unreadable settings leave the defaults (not a guest, not asked).
    static std::unique_ptr<GuestMode> load(AppDatabase &database, AccountLink *auth, FunnelSink *funnel = nullptr,
                                           const Clock *clock = nullptr);

    GuestMode(AppDatabase &database, AccountLink *auth, bool guest, std::optional<QDateTime> startedAt,
              FunnelSink *funnel = nullptr, const Clock *clock = nullptr, QObject *parent = nullptr);
    ~GuestMode() override;

    // The stores whose changes count as the guest's own data. The event store counts
    // only when its marks change: its schedule refreshes and place look-ups are not
    // the guest's doing. The gear store counts only when its stored gear is read
    // again, not when another archer becomes the active one.
    void watch(const std::vector<Repository *> &stores);

    bool guest() const { return _guest; }
    std::optional<QDateTime> startedAt() const { return _startedAt; }
    bool prompted() const { return _prompted; }
    bool promptPending() const { return _promptPending; }
    // A guest and nobody signed in.
    bool active() const;
    bool promptDue() const { return active() && _promptPending && !_prompted; }

    // Turns guest mode on; nothing at all for a guest.
    void start();
    // Whether "guest_mode" holds any value; false when it cannot be read.
    bool decided() const;
    // Turns guest mode off for good.
    void chooseAccount();
    // Records that the guest was asked, before the question shows.
    void markPrompted();

    // The instance registered in `registry`, or none.
    static GuestMode *maybeOf(const ServiceRegistry &registry);

signals:
    void changed();

private:
    void _save(const QString &value);
    void _onDataChanged();
    void _onAuthChanged();
    void writeQuietly(const char *key, const QString &value);

    AppDatabase &_database;
    QPointer<AccountLink> _auth;
    FunnelSink *_funnel;
    const Clock &_clock;
    bool _guest;
    std::optional<QDateTime> _startedAt;
    bool _promptPending = false;
    bool _prompted = false;
    QList<QPointer<Repository>> _watched;
    QList<QMetaObject::Connection> _watchConnections;
};

#pragma once

#include <QObject>

class AccountLink;
class AppDatabase;
class FunnelSink;

// Using the program without an account. The choice lives in the setting
// "guest_mode" ("1" on); any stored value means the user has chosen before.
class GuestMode : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *settingKey = "guest_mode";

    GuestMode(AppDatabase &db, AccountLink *account = nullptr, FunnelSink *funnel = nullptr, QObject *parent = nullptr);

    // The guest flag is set and nobody is signed in.
    bool active() const;
    bool decided() const;
    void start();
    // Leaves guest mode for the account.
    void leave();

signals:
    void changed();

private:
    bool flag() const;

    AppDatabase &_db;
    AccountLink *_account;
    FunnelSink *_funnel;
};

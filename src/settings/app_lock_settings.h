#pragma once

#include <QObject>

class AppDatabase;

// Whether the program is locked behind the device's own authentication. Switched
// on only by the settings row "app_lock_enabled" = "1"; there is no setter.
class AppLockSettings : public QObject
{
    Q_OBJECT
public:
    explicit AppLockSettings(AppDatabase &database, QObject *parent = nullptr);

    bool enabled() const { return _enabled; }
    void load();

signals:
    void changed();

private:
    AppDatabase &_database;
    bool _enabled = false;
};

/*
 * Reads the lock switch from the settings table; anything but "1" leaves it off.
 */
#include "settings/app_lock_settings.h"

#include "data/app_database.h"

AppLockSettings::AppLockSettings(AppDatabase &database, QObject *parent) : QObject(parent), _database(database) {}

void AppLockSettings::load()
{
    _enabled = _database.getSetting(QStringLiteral("app_lock_enabled")) == QStringLiteral("1");
    emit changed();
}

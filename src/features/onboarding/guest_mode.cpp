#include "features/onboarding/guest_mode.h"

#include "data/app_database.h"
#include "features/profiles/profile_links.h"
#include "support/error_log.h"

GuestMode::GuestMode(AppDatabase &db, AccountLink *account, FunnelSink *funnel, QObject *parent)
    : QObject(parent), _db(db), _account(account), _funnel(funnel)
{
    if (_account)
        connect(_account, &AccountLink::changed, this, &GuestMode::changed);
}

bool GuestMode::flag() const
{
    try {
        return _db.getSetting(QString::fromLatin1(settingKey)).value_or(QString()) == QLatin1String("1");
    } catch (const std::exception &) {
        return false;
    }
}

bool GuestMode::active() const
{
    return flag() && !(_account && _account->signedIn());
}

bool GuestMode::decided() const
{
    try {
        return _db.getSetting(QString::fromLatin1(settingKey)).has_value();
    } catch (const std::exception &) {
        return false;
    }
}

void GuestMode::start()
{
    try {
        _db.setSetting(QString::fromLatin1(settingKey), QStringLiteral("1"));
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Guest mode"), error);
    }
    if (_funnel)
        _funnel->log(QStringLiteral("guest_started"));
    emit changed();
}

void GuestMode::leave()
{
    try {
        _db.setSetting(QString::fromLatin1(settingKey), QStringLiteral("0"));
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Guest mode"), error);
    }
    emit changed();
}

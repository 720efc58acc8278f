#include "features/onboarding/preview_tour.h"

#include "data/app_database.h"

#include <QCryptographicHash>

namespace PreviewTour {

namespace {
const QString armKey = QStringLiteral("preview_tour_arm");
const QString doneKey = QStringLiteral("preview_tour_done");

bool validArm(const QString &value)
{
    return value == QLatin1String("tour") || value == QLatin1String("control") || value == QLatin1String("guest");
}
} // namespace

QString arm(AppDatabase *db, const std::optional<QString> &deviceId)
{
    if (!db)
        return QStringLiteral("control");
    try {
        const QString stored = db->getSetting(armKey).value_or(QString());
        if (validArm(stored))
            return stored;
        if (!deviceId || deviceId->isEmpty())
            return QStringLiteral("control");
        const QByteArray hash = QCryptographicHash::hash(deviceId->toUtf8(), QCryptographicHash::Sha256);
        static const char *const arms[] = {"tour", "control", "guest"};
        const QString chosen = QString::fromLatin1(arms[quint8(hash.at(0)) % 3]);
        db->setSetting(armKey, chosen);
        return chosen;
    } catch (const std::exception &) {
        return QStringLiteral("control");
    }
}

bool shouldShow(AppDatabase *db, const std::optional<QString> &deviceId)
{
    if (!db)
        return false;
    try {
        if (db->getSetting(doneKey).value_or(QString()) == QLatin1String("1"))
            return false;
        return arm(db, deviceId) == QLatin1String("tour");
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace PreviewTour

/*
 * Assigns an installation to an experiment arm and decides whether to show the tour. The arm is
 * computed once from the device id, then read back from the settings. Storage failures end in
 * "control" or no tour, so they never show it by mistake.
 */
#include "features/onboarding/preview_tour.h"

#include "data/app_database.h"

namespace PreviewTour {

namespace {
const QString armKey = QStringLiteral("preview_tour_arm");
const QString doneKey = QStringLiteral("preview_tour_done");

bool validArm(const std::optional<QString> &value)
{
    return value == QLatin1String("tour") || value == QLatin1String("control") || value == QLatin1String("guest");
}
} // namespace

QString armFor(const QString &deviceId)
{
    quint32 h = 0x811C9DC5u;
    // The product wraps at 32 bits. For "a" the hash is 0xE40C292C, which leaves 1 modulo 3, so
    // the arm is "control".
    for (const QChar unit : deviceId)
        h = (h ^ unit.unicode()) * 16777619u;
    static const char *const arms[] = {"tour", "control", "guest"};
    return QString::fromLatin1(arms[h % 3]);
}

QString arm(AppDatabase *db, const std::optional<QString> &deviceId)
{
    if (!db)
        return QStringLiteral("control");
    try {
        const std::optional<QString> stored = db->getSetting(armKey);
        if (validArm(stored))
            return *stored;
        // An invalid stored value is replaced here. A "control" stored for want of an id stays,
        // even if an id is known later.
        const QString chosen = deviceId ? armFor(*deviceId) : QStringLiteral("control");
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
    // Checked before the arm, since arm() may write a setting and a finished installation needs
    // none.
    try {
        if (db->getSetting(doneKey) == QStringLiteral("1"))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    return arm(db, deviceId) == QLatin1String("tour");
}

void markDone(AppDatabase *db)
{
    if (!db)
        return;
    try {
        db->setSetting(doneKey, QStringLiteral("1"));
    } catch (const std::exception &) {
        // Offered again at the next signed-out start.
    }
}

} // namespace PreviewTour

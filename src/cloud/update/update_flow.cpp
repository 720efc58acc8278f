/*
 * Picks a route for an update, carries it out through the installer, and keeps two facts: how long
 * the user has snoozed and whether a download is finished. Both are announced through changed().
 * run() first settles on a path from the platform and then acts on it. load() has to come before
 * snoozed() can know of a snooze from an earlier run.
 */
#include "cloud/update/update_flow.h"

#include "cloud/update/platform_update_installer.h"
#include "support/clock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <utility>

UpdateFlow::UpdateFlow(PlatformUpdateInstaller &installer, const Clock &clock, QString supportDirectory,
                       QObject *parent)
    : QObject(parent), _installer(installer), _clock(clock), _supportDirectory(std::move(supportDirectory))
{
}

QString UpdateFlow::filePath() const
{
    return _supportDirectory.isEmpty() ? QString() : QDir(_supportDirectory).filePath(QString::fromLatin1(fileName));
}

void UpdateFlow::load()
{
    // A second call neither reads nor notifies, so it cannot replace a newer snooze in memory with
    // the one on disk.
    if (std::exchange(_loaded, true))
        return;
    QFile file(filePath());
    if (!filePath().isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        const QJsonValue until = document.object().value(QStringLiteral("snoozedUntil"));
        // Text that is not a date clears the snooze, while a missing file or another JSON shape
        // leaves it as it was; changed() follows in each case.
        if (document.isObject() && until.isString()) {
            const QDateTime parsed = QDateTime::fromString(until.toString(), Qt::ISODateWithMs);
            _snoozedUntil = parsed.isValid() ? std::optional(parsed) : std::nullopt;
        }
    }
    emit changed();
}

bool UpdateFlow::snoozed() const
{
    // The end is exclusive: at the stored moment itself the snooze is over.
    return _snoozedUntil && _clock.now() < *_snoozedUntil;
}

void UpdateFlow::_snooze()
{
    _snoozedUntil = _clock.now().addSecs(snoozeSeconds);
    emit changed();
    if (filePath().isEmpty())
        return;
    // The new text replaces the old file only at commit(), so a failed write keeps the previous
    // file; the snooze in memory holds either way.
    QSaveFile file(filePath());
    if (file.open(QIODevice::WriteOnly)) {
        const QJsonObject json{{QStringLiteral("snoozedUntil"), _snoozedUntil->toString(Qt::ISODateWithMs)}};
        file.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

void UpdateFlow::start()
{
    run(QStringLiteral("windows"), true);
}

UpdatePath UpdateFlow::run(const QString &platform, bool interactive)
{
    if (_running)
        return UpdatePath::none;
    _running = true;
    // Resets the flag on each way out, exceptions included; left set, it would make later calls
    // answer `none`.
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{_running};

    // The fallback for platforms not named below, and for Android unless a download is waiting.
    UpdatePath path = UpdatePath::storeLink;
    if (platform == QLatin1String("ios")) {
        path = UpdatePath::storeSheet;
    } else if (platform == QLatin1String("android")) {
        const std::optional<StoreUpdateInfo> info = _installer.checkPlay();
        if (info && info->downloaded)
            path = UpdatePath::restartReady;
    }

    switch (path) {
    case UpdatePath::restartReady:
        markDownloaded();
        break;
    case UpdatePath::storeSheet:
        if (interactive && !_installer.showStoreSheet())
            _installer.openStoreLink(platform);
        break;
    case UpdatePath::storeLink:
        // A call that is not interactive opens nothing but still returns the path it chose.
        if (interactive)
            _installer.openStoreLink(platform);
        break;
    case UpdatePath::immediate:
        if (_installer.performImmediate() != UpdateResult::done)
            _installer.openStoreLink(platform);
        break;
    case UpdatePath::flexible:
        switch (_installer.startFlexible()) {
        case UpdateResult::cancelled:
            _snooze();
            break;
        case UpdateResult::failed:
            _installer.openStoreLink(platform);
            break;
        case UpdateResult::done:
            _flexibleStarted = true;
            // Drops the connection of an earlier start, so one report does not arrive twice.
            disconnect(_downloadSubscription);
            _downloadSubscription =
                connect(&_installer, &PlatformUpdateInstaller::downloaded, this, &UpdateFlow::markDownloaded);
            break;
        }
        break;
    case UpdatePath::none:
        break;
    }
    return path;
}

void UpdateFlow::markDownloaded()
{
    // Repeated reports notify once, since the flag is not reset here.
    if (std::exchange(_downloaded, true))
        return;
    emit changed();
}

void UpdateFlow::dispose()
{
    disconnect(_downloadSubscription);
}

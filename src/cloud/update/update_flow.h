#pragma once

#include "cloud/update/update_policy.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

class Clock;
class PlatformUpdateInstaller;

// The route an update takes, in declaration order: none, the phone store's
// immediate and flexible in-app updates, an update already downloaded that a
// restart finishes, the store's own sheet, and the store or download page opened
// in another application.
enum class UpdatePath { none, immediate, flexible, restartReady, storeSheet, storeLink };

// Carries out an update when the user asks for one, and remembers a snooze in
// "update_flow.json" in the application-support folder. One per update gate.
// Nothing here shows or logs anything.
class UpdateFlow : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *fileName = "update_flow.json";
    static constexpr qint64 snoozeSeconds = 7 * 24 * 3600;

    UpdateFlow(PlatformUpdateInstaller &installer, const Clock &clock, QString supportDirectory,
               QObject *parent = nullptr);

    // Reads the stored snooze once, then notifies. Failures are silent.
    void load();
    // True while a stored snooze lies in the future.
    bool snoozed() const;
    std::optional<QDateTime> snoozedUntil() const { return _snoozedUntil; }
    // An update is downloaded and only a restart is missing.
    bool downloaded() const { return _downloaded; }
    bool running() const { return _running; }

    // "Update" / "Update now": on this platform, the download page in the browser.
    void start();
    // Chooses the route for `platform` and carries it out; a call while one runs
    // does nothing and answers `none`.
    UpdatePath run(const QString &platform, bool interactive);
    // Finishes a downloaded in-store update; fails quietly here.
    void restart() {}
    // Resumes a store update on the platforms that have one; nothing here.
    void autoResume(UpdateNeed) {}
    // The store reports a finished download.
    void markDownloaded();
    void dispose();

signals:
    void changed();

private:
    void _snooze();
    QString filePath() const;

    PlatformUpdateInstaller &_installer;
    const Clock &_clock;
    QString _supportDirectory;
    std::optional<QDateTime> _snoozedUntil;
    bool _loaded = false;
    bool _downloaded = false;
    bool _running = false;
    bool _flexibleStarted = false;
    QMetaObject::Connection _downloadSubscription;
};

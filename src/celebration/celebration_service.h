#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;
class ArcherRepository;
class Clock;
class DrawCycleRepository;
class FormCheckRepository;
class PracticeSessionRepository;
class ProfileRepository;
class ProgramRepository;
class ShootRepository;
class TimerScheduler;
class TuningRepository;

// One celebration to show: a heading above the big title, a line below it, and a
// stock icon drawn in the badge. Each queued one is a distinct celebration.
struct Celebration
{
    QString title;
    QString subtitle;
    QString heading;
    QString icon;
    // Set by the service when queued, so equal texts queued twice stay two.
    quint64 serial = 0;

    bool operator==(const Celebration &) const = default;
};

// Notices the active archer's newly earned achievements and queues a celebration
// for each, shown one at a time by the celebration host. Features queue their own
// with `celebrate`. Checks run 700 ms after the last change of the watched stores,
// once ready: start-up gates the service until the first finished sync, so history
// that merely arrives from the backend is recorded as seen, not celebrated.
class CelebrationService : public QObject
{
    Q_OBJECT
public:
    static constexpr int checkDelayMs = 700;
    static constexpr qint64 freshHours = 36;
    static constexpr const char *seenKeyPrefix = "achievements_seen:";
    static constexpr const char *achievementHeading = "Achievement unlocked!";

    struct Stores
    {
        ArcherRepository &archers;
        DrawCycleRepository &draws;
        FormCheckRepository &forms;
        PracticeSessionRepository &practice;
        ProfileRepository &profiles;
        ProgramRepository &programs;
        ShootRepository &rounds;
        TuningRepository &tuning;
    };

    // Real timers when `timers` is none.
    CelebrationService(AppDatabase &db, Stores stores, const Clock &clock, TimerScheduler *timers = nullptr,
                       QObject *parent = nullptr);
    ~CelebrationService() override;

    std::optional<Celebration> current() const;
    int queued() const { return int(_queue.size()); }
    void celebrate(Celebration celebration);
    void dismiss();
    void refresh() { emit changed(); }
    void attach();
    void waitForSync();
    void syncStateChanged(bool firstSyncDone);
    bool ready() const { return _ready; }
    // One check now (normally run by the timer).
    void check();

signals:
    void changed();

private:
    void _schedule();
    QMap<QString, QDateTime> _earnedNow(qint64 archerId) const;
    void _recordEarnedSilently();
    QString seenKey(qint64 archerId) const;

    AppDatabase &_db;
    Stores _stores;
    const Clock &_clock;
    std::unique_ptr<TimerScheduler> _ownTimers;
    TimerScheduler *_timers;
    QList<Celebration> _queue;
    std::optional<quint64> _timer;
    quint64 _nextSerial = 1;
    bool _busy = false;
    bool _attached = false;
    bool _syncGated = false;
    bool _ready = true;
    QList<QMetaObject::Connection> _listeners;
};

#pragma once

#include "notifications/nudge_events.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class AppDatabase;
class ArcherRepository;
class DrawCycleRepository;
class FormCheckRepository;
class PracticeSessionRepository;
class ProfileRepository;
class ProgramRepository;
class ShootRepository;
class TuningRepository;

enum class NudgeType { practice, tuning, events, progress, tips };
enum class NudgeFrequency { light, normal, frequent };
enum class NudgeTime { morning, afternoon, evening };

struct NudgeSettings
{
    bool enabled = true;
    QList<NudgeType> types{NudgeType::practice, NudgeType::tuning, NudgeType::events, NudgeType::progress,
                           NudgeType::tips};
    NudgeFrequency frequency = NudgeFrequency::normal;
    NudgeTime time = NudgeTime::evening;

    bool operator==(const NudgeSettings &) const = default;
};

struct NudgeBow
{
    QString name;
    std::optional<QDateTime> lastTuned;
    bool hasPaperTune = false;
};

struct NudgeEvent
{
    QString id;
    QString title;
    QString location;
    QDateTime start;
    bool marked = false;
};

// The active archer's situation, condensed for nudges.
struct NudgeSnapshot
{
    QDateTime now;
    std::optional<QDateTime> lastActivity;
    int streak = 0;
    std::optional<QString> programTitle;
    std::optional<int> programDayNumber;
    std::optional<int> programDayCount;
    std::optional<QString> programDayTitle;
    QList<NudgeBow> bows;
    QList<NudgeEvent> events;
    std::optional<QString> nextAchievementTitle;
    std::optional<QString> nextAchievementDescription;
};

// The reminder service's notification facility, as far as the nudges ask it.
class NotificationLaunchSource
{
public:
    virtual ~NotificationLaunchSource() = default;
    // Whether a notification launched the program, and its payload (none when the
    // launch carried no response). Throws on failure.
    virtual bool launchedByNotification() = 0;
    virtual std::optional<QString> launchPayload() = 0;
};

// The stores the snapshot reads. `events` may be none until an event store exists.
struct NudgeStores
{
    const ArcherRepository &archers;
    const DrawCycleRepository &draws;
    const NudgeEvents *events;
    const FormCheckRepository &forms;
    const PracticeSessionRepository &practice;
    const ProfileRepository &profiles;
    const ProgramRepository &programs;
    const ShootRepository &rounds;
    const TuningRepository &tuning;
};

// The snapshot of the active archer at `now`, or none without one.
std::optional<NudgeSnapshot> buildNudgeSnapshot(const NudgeStores &stores, const QDateTime &now);

// Keeps the nudge settings and the latest snapshot, and holds the payload of a
// tapped nudge notification until the root routes it. Plans no notification.
class NudgeService : public QObject
{
    Q_OBJECT
public:
    static NudgeService &instance();

    static NudgeSettings loadSettings(AppDatabase &db);

    void attach(AppDatabase *db, NotificationLaunchSource *source, bool ready);
    void replan(const NudgeSnapshot &snapshot) { _snapshot = snapshot; }
    void checkLaunch();
    void handleTap(const std::optional<QString> &payload);
    // The root clears the payload after routing it, so the same tap routes again.
    void clearTapped() { setTapped(std::nullopt); }

    const NudgeSettings &settings() const { return _settings; }
    const std::optional<NudgeSnapshot> &snapshot() const { return _snapshot; }
    const std::optional<QString> &tapped() const { return _tapped; }
    bool ready() const { return _ready; }

signals:
    void changed();
    void tappedChanged();

private:
    void setTapped(const std::optional<QString> &payload);

    AppDatabase *_db = nullptr;
    NotificationLaunchSource *_source = nullptr;
    bool _ready = false;
    NudgeSettings _settings;
    std::optional<NudgeSnapshot> _snapshot;
    std::optional<QString> _tapped;
};

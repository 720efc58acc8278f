#pragma once

#include "data/event_repository.h"
#include "data/models/maintenance_reminder.h"
#include "notifications/nudge_service.h"
#include "platform/notifier.h"
#include "support/timer_scheduler.h"

#include <QList>
#include <QMap>

class AppDatabase;
class Clock;

// Shows reminders of marked events and of due practice and maintenance jobs as
// notifications: at every hand-over and once an hour, each item at most once a day
// (the days shown are kept in settings, so they hold across restarts).
class ReminderService final : public EventReminderSink
{
public:
    // Marked events, and practice and maintenance reminders.
    static NotificationChannel eventChannel();
    static NotificationChannel practiceChannel();
    static constexpr int checkIntervalMs = 3600 * 1000;

    ReminderService(Notifier &notifier, const Clock &clock, TimerScheduler &scheduler);
    ~ReminderService() override;

    // The process-wide service, set by start-up.
    static ReminderService *instance();
    static void setInstance(ReminderService *service);

    // Keeps the database, reads "notifications_enabled", sets up notifications (a tap
    // goes to the nudges) and attaches the nudge service.
    void init(AppDatabase *database);
    void sync(const QList<ArcheryEvent> &events, const QMap<QString, EventMark> &marks) override;
    void setMaintenance(const QList<MaintenanceReminder> &reminders);

    bool initialised() const { return _initialised; }
    bool enabled() const { return _enabled; }
    bool timerRunning() const { return _timer != 0; }

    // One check now.
    void showDue();
    // (FNV-1a 32 of the key's UTF-8 & 0x3FFFFFFF) * 4 + slot.
    static quint64 notificationId(const QString &key, int slot);
    static quint32 fnv1a32(const QByteArray &bytes);

private:
    void scheduleNext();
    bool alreadyShown(const QString &settingKey);
    void showOnce(const QString &settingKey, quint64 id, const QString &title, const QString &body,
                  const NotificationChannel &channel);

    // Desktop notifications never start the program.
    class DesktopLaunchSource final : public NotificationLaunchSource
    {
    public:
        bool launchedByNotification() override { return false; }
        std::optional<QString> launchPayload() override { return std::nullopt; }
    };

    DesktopLaunchSource _launchSource;
    Notifier &_notifier;
    const Clock &_clock;
    TimerScheduler &_scheduler;
    AppDatabase *_database = nullptr;
    TimerScheduler::Id _timer = 0;
    bool _initialised = false;
    bool _enabled = true;
    QList<ArcheryEvent> _events;
    QMap<QString, EventMark> _marks;
    QList<MaintenanceReminder> _maintenance;
};

class QWidget;

// Whether the operating system blocks this program's notifications. Desktops give
// no such answer, so it is false.
bool osNotificationsBlocked();
// After a mark: would tell the archer when reminders cannot be shown. With reminders
// enabled and notifications never blocked on a desktop, it shows nothing.
void warnIfRemindersBlocked(QWidget *context);


/*
 * Shows notifications for marked events and for maintenance that is due, at most once a day for
 * each. Each sync stores the lists it is given, shows what is due now and starts a chain of timers
 * that repeats the check. What was shown is recorded in the settings table under a key that holds
 * the day, so neither a repeated check nor a restart shows it twice. Nothing is shown until init
 * has run with a database and the notifier was set up.
 */
#include "features/events/reminder_service.h"

#include "data/app_database.h"
#include "platform/notifier.h"
#include "support/clock.h"

namespace {

ReminderService *&installed()
{
    static ReminderService *service = nullptr;
    return service;
}

} // namespace

// The three services are held by reference and must outlive this object; the destructor still uses
// the scheduler.
ReminderService::ReminderService(Notifier &notifier, const Clock &clock, TimerScheduler &scheduler)
    : _notifier(notifier), _clock(clock), _scheduler(scheduler)
{
}

ReminderService::~ReminderService()
{
    // The pending callback captures this, so it must not outlive the service.
    if (_timer)
        _scheduler.cancel(_timer);
    // Another service may have been installed meanwhile, and that one must stay.
    if (installed() == this)
        installed() = nullptr;
}

ReminderService *ReminderService::instance()
{
    return installed();
}

void ReminderService::setInstance(ReminderService *service)
{
    installed() = service;
}

quint32 ReminderService::fnv1a32(const QByteArray &bytes)
{
    quint32 hash = 2166136261u;
    for (const char c : bytes) {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which
        // would change the upper bits of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// Keeps 30 bits of the hash and leaves the two lowest bits to the slot: a hash of 5 with slot 2
// gives 5 * 4 + 2 = 22. The same key and slot give the same id in every run.
quint64 ReminderService::notificationId(const QString &key, int slot)
{
    return quint64(fnv1a32(key.toUtf8()) & 0x3FFFFFFFu) * 4 + quint64(slot);
}

void ReminderService::init(AppDatabase *database)
{
    _database = database;
    // Only a stored "0" turns reminders off; a missing setting or a missing database leaves them
    // on.
    _enabled = !database || database->getSetting(QStringLiteral("notifications_enabled")).value_or(QString()) != QLatin1String("0");
    Notifier::Registration registration;
    registration.appName = QStringLiteral("Quivora");
    registration.appUserModelId = QStringLiteral("Orvendal.Quivora");
    registration.activatorGuid = QStringLiteral("6F1C2A8E-4B7D-4E93-9A52-3D8C0B7E5F14");
    registration.onTap = [](const QString &payload) {
        NudgeService::instance().handleTap(payload.isEmpty() ? std::nullopt : std::optional<QString>(payload));
    };
    try {
        _initialised = _notifier.setUp(registration);
    } catch (const std::exception &) {
        // A failed set-up is not passed on: sync then keeps storing its lists but shows nothing
        // and starts no timer.
        _initialised = false;
    }
    NudgeService::instance().attach(database, &_launchSource, _initialised);
}

void ReminderService::sync(const QList<ArcheryEvent> &events, const QMap<QString, EventMark> &marks)
{
    _events = events;
    _marks = marks;
    if (!_initialised)
        return;
    // The old timer goes before the enabled check, so a sync while reminders are off also stops
    // the chain, and one while they are on never leaves two chains running.
    if (_timer) {
        _scheduler.cancel(_timer);
        _timer = 0;
    }
    if (!_enabled)
        return;
    showDue();
    scheduleNext();
}

void ReminderService::setMaintenance(const QList<MaintenanceReminder> &reminders)
{
    _maintenance = reminders;
    sync(_events, _marks);
}

void ReminderService::scheduleNext()
{
    _timer = _scheduler.schedule(checkIntervalMs, [this] {
        // This timer has fired, so its id is dropped before anything else could cancel it;
        // scheduleNext then stores the new one.
        _timer = 0;
        showDue();
        scheduleNext();
    });
}

// Only the presence of the key counts, not its value. It uses the database unchecked, so showDue
// returns early when there is none.
bool ReminderService::alreadyShown(const QString &settingKey)
{
    return _database->getSetting(settingKey).has_value();
}

NotificationChannel ReminderService::eventChannel()
{
    return {QStringLiteral("event_reminders"), QStringLiteral("Event reminders"),
            QStringLiteral("Upcoming tournaments and shoots you marked")};
}

NotificationChannel ReminderService::practiceChannel()
{
    return {QStringLiteral("practice_reminders"), QStringLiteral("Practice and maintenance reminders"),
            QStringLiteral("Practice routines and bow maintenance you set a reminder for")};
}

void ReminderService::showOnce(const QString &settingKey, quint64 id, const QString &title, const QString &body,
                               const NotificationChannel &channel)
{
    try {
        _notifier.show(id, title, body, channel);
        // Written only after show has returned, so a notification that failed is not recorded as
        // shown.
        _database->setSetting(settingKey, QStringLiteral("1"));
    } catch (const std::exception &) {
        // Tried again at the next check.
    }
}

void ReminderService::showDue()
{
    if (!_database)
        return;
    const QDate today = _clock.now().date();
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    for (const ArcheryEvent &event : _events) {
        const QString key = event.key();
        const auto mark = _marks.constFind(key);
        if (mark == _marks.constEnd())
            continue;
        const QDate day = event.startDate.date();
        // The window runs from reminderDays before the event up to its own day. For an event on 10
        // June with 3 days, the reminder comes on 7, 8, 9 and 10 June, once each.
        if (day < today || today < day.addDays(-mark->reminderDays))
            continue;
        const QString settingKey = QStringLiteral("reminded:") + key + QLatin1Char(':') + todayText;
        if (alreadyShown(settingKey))
            continue;
        const qint64 left = today.daysTo(day);
        QString body = left == 0 ? QStringLiteral("Today")
                                 : QStringLiteral("In %1 day%2").arg(left).arg(left == 1 ? QString() : QStringLiteral("s"));
        if (!event.location.isEmpty())
            body += QStringLiteral(" · ") + event.location;
        showOnce(settingKey, notificationId(key, int(left)), event.title, body, eventChannel());
    }
    for (const MaintenanceReminder &reminder : _maintenance) {
        const QDate due = reminder.nextDate.date();
        // An overdue reminder stays due until its date is moved on, and so comes back daily. One
        // without an id is left out, as its key is built from the id.
        if (due > today || !reminder.id)
            continue;
        const QString settingKey = QStringLiteral("reminded:maint:%1:").arg(*reminder.id) + todayText;
        if (alreadyShown(settingKey))
            continue;
        const QString title = (reminder.category == QLatin1String("practice") ? QStringLiteral("Practice") : QStringLiteral("Maintenance"))
                              + QStringLiteral(": ") + reminder.title;
        const QString body = due == today ? QStringLiteral("Due today")
                                          : QStringLiteral("Overdue since %1/%2").arg(due.month()).arg(due.day());
        showOnce(settingKey, notificationId(QStringLiteral("maint:%1").arg(*reminder.id), 2), title, body, practiceChannel());
    }
}

bool osNotificationsBlocked()
{
    return false;
}

void warnIfRemindersBlocked(QWidget *)
{
    // Only enabled reminders ask; a desktop never blocks them, so there is nothing to say.
    const ReminderService *service = ReminderService::instance();
    if (service && !service->enabled())
        return;
    (void)osNotificationsBlocked();
}

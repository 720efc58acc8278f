#pragma once

#include "data/models/maintenance_reminder.h"
#include "data/repository.h"

#include <QList>

#include <functional>

// The store of maintenance and practice reminders (table `reminders`), ordered by
// due date.
class ReminderRepository : public Repository
{
    Q_OBJECT
public:
    using LoadedHook = std::function<void(const QList<MaintenanceReminder> &)>;

    explicit ReminderRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    // Called with the list after every load, after the listeners were notified.
    void setOnLoaded(LoadedHook hook) { _onLoaded = std::move(hook); }

    const QList<MaintenanceReminder> &reminders() const { return _reminders; }
    // The live reminder as stored now; nothing when it is gone.
    std::optional<MaintenanceReminder> reminderById(qint64 reminderId) const;
    // Due before now + `days` days, overdue ones included, earliest first.
    QList<MaintenanceReminder> upcoming(int days) const;
    // Due on that local calendar day, in list order.
    QList<MaintenanceReminder> onDay(const QDate &day) const;
    QList<MaintenanceReminder> practiceItems() const;

    void load() override;
    void save(const MaintenanceReminder &reminder);
    // A form's edit (see RowEdit) put onto the reminder as stored now; throws
    // StoreError::Kind::Deleted when it is no longer live.
    void change(qint64 reminderId, const RowEdit &edit);
    void remove(qint64 reminderId);
    // Done now: the next date is local midnight of today plus `intervalDays` calendar days.
    void markDone(const MaintenanceReminder &reminder);

private:
    QList<MaintenanceReminder> _reminders;
    LoadedHook _onLoaded;
};

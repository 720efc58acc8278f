/*
 * Keeps the live reminders in memory, ordered by their next date, and answers date and category
 * queries from that list. Saves and edits go through `write`, whereas a removal soft-deletes and
 * then loads explicitly. Each load first notifies the listeners and then hands the list to the
 * loaded hook, if one is set. Marking a reminder done saves a copy with a new next date through
 * the same path.
 */
#include "data/reminder_repository.h"

#include <algorithm>

namespace {

const QString table = QStringLiteral("reminders");

void sortByDue(QList<MaintenanceReminder> &list)
{
    // Stable, so reminders due at the same moment keep their list order.
    std::stable_sort(list.begin(), list.end(), [](const MaintenanceReminder &a, const MaintenanceReminder &b) {
        return a.nextDate < b.nextDate;
    });
}

} // namespace

ReminderRepository::ReminderRepository(AppDatabase &db, const Clock &clock, QObject *parent)
    : Repository(db, clock, parent)
{
    watch({table});
}

std::optional<MaintenanceReminder> ReminderRepository::reminderById(qint64 reminderId) const
{
    const auto found = std::find_if(_reminders.cbegin(), _reminders.cend(),
                                    [reminderId](const MaintenanceReminder &r) { return r.id == reminderId; });
    if (found == _reminders.cend())
        return std::nullopt;
    return *found;
}

QList<MaintenanceReminder> ReminderRepository::upcoming(int days) const
{
    // The cast comes first because the product outgrows a 32-bit int from 25 days on (25 *
    // 86,400,000 = 2,160,000,000). Days count as 24 hours here, and a reminder due exactly at the
    // cutoff is left out.
    const QDateTime cutoff = clock().now().addMSecs(qint64(days) * 24 * 3600 * 1000);
    QList<MaintenanceReminder> due;
    for (const MaintenanceReminder &r : _reminders) {
        if (r.nextDate < cutoff)
            due.append(r);
    }
    sortByDue(due);
    return due;
}

QList<MaintenanceReminder> ReminderRepository::onDay(const QDate &day) const
{
    QList<MaintenanceReminder> onThatDay;
    for (const MaintenanceReminder &r : _reminders) {
        // The date is taken after conversion to local time: 23:30 UTC is already the next day at
        // UTC+1.
        if (r.nextDate.toLocalTime().date() == day)
            onThatDay.append(r);
    }
    return onThatDay;
}

QList<MaintenanceReminder> ReminderRepository::practiceItems() const
{
    QList<MaintenanceReminder> practice;
    for (const MaintenanceReminder &r : _reminders) {
        if (r.category == QLatin1String("practice"))
            practice.append(r);
    }
    sortByDue(practice);
    return practice;
}

void ReminderRepository::load()
{
    _reminders = readRows<MaintenanceReminder>(
        table, QStringLiteral("SELECT * FROM reminders WHERE deleted_at IS NULL ORDER BY next_date ASC"), {},
        &MaintenanceReminder::fromRow);
    notify();
    // Runs for reloads caused by other writers too. A hook that writes through this store would
    // trigger another load, and with it another call of the hook.
    if (_onLoaded)
        _onLoaded(_reminders);
}

void ReminderRepository::save(const MaintenanceReminder &reminder)
{
    write([&] {
        // Built inside the write, so a time that `toRow` takes from the clock is the held one.
        const SqlRow row = reminder.toRow(clock());
        if (reminder.id)
            updateMirrored(table, row, *reminder.id);
        else
            insertMirrored(table, row);
    });
}

void ReminderRepository::change(qint64 reminderId, const RowEdit &edit)
{
    write([&] { updateEdited<MaintenanceReminder>(table, reminderId, edit); });
}

void ReminderRepository::remove(qint64 reminderId)
{
    softDelete(table, reminderId);
    // `softDelete` only runs its transaction, so the list is refreshed here. Listeners are
    // notified even if the row was already gone.
    load();
}

void ReminderRepository::markDone(const MaintenanceReminder &reminder)
{
    const OneNow one(*this); // done at, and stamped with, the same moment
    // Done on 10 March at 18:45 with an interval of 30 days, the next date is 9 April at 00:00.
    const QDateTime now = clock().now();
    // Calendar days from the local midnight of the day of completion, so a change
    // of summer time in between still lands on midnight.
    const QDateTime next(now.date().addDays(reminder.intervalDays), QTime(0, 0));
    save(reminder.copyWith(now, next, clock()));
}

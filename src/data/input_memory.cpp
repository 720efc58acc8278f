/*
 * Keeps the text of input fields in a hash and copies changes to the settings table after a delay.
 * Reads are answered from `_values` alone; set() changes that hash at once and queues the field in
 * `_pending`, and write() later stores whatever text the hash holds by then. Until init() supplies
 * a database, values live in memory only. release() flushes the queue before it lets go of the
 * database.
 */
#include "data/input_memory.h"

#include "data/app_database.h"
#include "support/error_log.h"

#include <algorithm>

namespace {

const QString keyPrefix = QStringLiteral("input:");

} // namespace

InputMemory::InputMemory()
    : _ownScheduler(std::make_unique<QtTimerScheduler>()), _scheduler(_ownScheduler.get())
{
}

InputMemory &InputMemory::instance()
{
    static InputMemory memory;
    return memory;
}

void InputMemory::setScheduler(TimerScheduler *scheduler)
{
    // Timer ids belong to the scheduler that issued them, so they are cancelled there before the
    // pointer is switched.
    for (const auto &[field, id] : _pending) {
        if (id != noTimer)
            _scheduler->cancel(id);
    }
    _pending.clear();
    _scheduler = scheduler ? scheduler : _ownScheduler.get();
}

void InputMemory::init(AppDatabase *database)
{
    // A timer left running would write into the new database. Queued writes are dropped here,
    // which is why release() flushes first.
    for (const auto &[field, id] : _pending) {
        if (id != noTimer)
            _scheduler->cancel(id);
    }
    _pending.clear();
    _database = database;
    _values.clear();
    if (!_database)
        return;
    _database->db().forEachRow(QStringLiteral("SELECT key, value FROM settings WHERE key LIKE 'input:%'"), {},
                               [this](const QVariantList &row) {
                                   // The prefix is cut off, so "input:tape.peepHeight" is held as
                                   // "tape.peepHeight".
                                   _values.insert(row[0].toString().mid(keyPrefix.size()), row[1].toString());
                               });
}

std::optional<QString> InputMemory::get(const QString &field) const
{
    const auto it = _values.constFind(field);
    if (it == _values.constEnd())
        return std::nullopt;
    return *it;
}

QString InputMemory::initialText(const QString &field, const QString &fallback) const
{
    return get(field).value_or(fallback);
}

void InputMemory::set(const QString &field, const QString &text)
{
    const auto it = _values.constFind(field);
    if (it != _values.constEnd() && *it == text)
        return;
    _values.insert(field, text);
    if (!_database)
        return;
    // A field has at most one entry in the queue. Changes at 0 and 300 ms cancel the first timer
    // and lead to one write at 800 ms.
    const auto pending = std::find_if(_pending.begin(), _pending.end(), [&](const auto &p) { return p.first == field; });
    if (pending != _pending.end()) {
        if (pending->second != noTimer)
            _scheduler->cancel(pending->second);
        _pending.erase(pending);
    }
    const TimerScheduler::Id id = _scheduler->schedule(debounceMs, [this, field] {
        std::erase_if(_pending, [&](const auto &p) { return p.first == field; });
        if (!write(field))
            _pending.emplace_back(field, noTimer); // tried again by the next flush
    });
    _pending.emplace_back(field, id);
}

void InputMemory::flush()
{
    // The queue is moved out first, so that failed fields can be appended to `_pending` while the
    // loop walks the old list.
    const auto pending = std::exchange(_pending, {});
    for (const auto &[field, id] : pending) {
        if (id != noTimer)
            _scheduler->cancel(id);
        if (!write(field))
            _pending.emplace_back(field, noTimer);
    }
}

bool InputMemory::write(const QString &field)
{
    // Having nothing to write counts as success, otherwise the field would be queued again.
    const auto it = _values.constFind(field);
    if (!_database || it == _values.constEnd())
        return true;
    try {
        _database->setSetting(keyPrefix + field, *it);
        return true;
    } catch (const std::exception &error) {
        // The value stays remembered and pending: the next flush writes it again.
        ErrorLog::record(QStringLiteral("Remember input"), error);
        return false;
    }
}

std::optional<bool> InputMemory::getBool(const QString &field) const
{
    const std::optional<QString> text = get(field);
    // Text other than "1" and "0" reads like a field that was never set.
    if (text == QStringLiteral("1"))
        return true;
    if (text == QStringLiteral("0"))
        return false;
    return std::nullopt;
}

void InputMemory::setBool(const QString &field, bool flag)
{
    set(field, flag ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<double> InputMemory::getDouble(const QString &field) const
{
    const std::optional<QString> text = get(field);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Blanks around the number are accepted, but it must use a decimal point: " 28.5 " gives 28.5,
    // while "28,5" and empty text give no value.
    const double value = text->trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void InputMemory::release(const AppDatabase *database)
{
    if (!database || _database != database)
        return;
    flush();
    init(nullptr);
}

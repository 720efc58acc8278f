#pragma once

#include "support/timer_scheduler.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppDatabase;

// What the user last typed or chose in the fields of the tools, one `settings` row
// per field under "input:" + field key ("tape.peepHeight"). Writes are debounced
// per field (500 ms after the last change) and flushed when the application pauses
// or quits. A process-wide instance, reached directly.
class InputMemory
{
public:
    static constexpr int debounceMs = 500;

    static InputMemory &instance();

    // Remembers the database, forgets every value and loads the stored ones.
    void init(AppDatabase *database);
    // The owner of `database` lets go of it before it closes: pending values are written,
    // then nothing is kept. Another database stays.
    void release(const AppDatabase *database);

    std::optional<QString> get(const QString &field) const;
    void set(const QString &field, const QString &text);

    // The remembered text, else `fallback`: what a field shows when it opens.
    QString initialText(const QString &field, const QString &fallback = {}) const;

    std::optional<bool> getBool(const QString &field) const;
    void setBool(const QString &field, bool flag);
    std::optional<double> getDouble(const QString &field) const;

    // Enumerations are stored by name: `nameOf` gives a value's name.
    template<class E, class NameOf>
    std::optional<E> getEnum(const QString &field, const std::vector<E> &values, NameOf nameOf) const
    {
        const std::optional<QString> text = get(field);
        if (text) {
            for (const E &value : values) {
                if (nameOf(value) == *text)
                    return value;
            }
        }
        return std::nullopt;
    }
    template<class E, class NameOf>
    void setEnum(const QString &field, const E &value, NameOf nameOf)
    {
        set(field, nameOf(value));
    }

    // Writes every pending field at once, in the order the fields were changed; a field
    // whose write fails stays pending for the next flush.
    void flush();

    // Tests hand in a scheduler they drive; nullptr restores the real one.
    void setScheduler(TimerScheduler *scheduler);

private:
    InputMemory();
    // False when the database refused it.
    bool write(const QString &field);
    // The timer id of a pending field whose write failed: no timer, the next flush retries.
    static constexpr TimerScheduler::Id noTimer = 0;

    AppDatabase *_database = nullptr;
    QHash<QString, QString> _values;
    std::vector<std::pair<QString, TimerScheduler::Id>> _pending; // in order of scheduling
    std::unique_ptr<TimerScheduler> _ownScheduler;
    TimerScheduler *_scheduler;
};

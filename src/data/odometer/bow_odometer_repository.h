#pragma once

#include "data/repository.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class ArcherRepository;
class PracticeSessionRepository;
class ReminderRepository;
class ShootRepository;

// Arrows logged against a bow (table `bow_arrow_log`).
struct BowArrowEntry
{
    qint64 bowId = 0;
    int arrows = 0;
    QDateTime loggedAt;
    QString source; // "round", "practice" or "manual"
    std::optional<QString> sourceKey;
    QString note;
};

// A service job due every so many arrows (table `bow_service_items`).
struct BowServiceItem
{
    std::optional<qint64> id;
    qint64 bowId = 0;
    QString name;
    int intervalArrows = 0;
    int lastDoneArrows = 0;
    std::optional<QDateTime> lastDoneAt;
    bool alerted = false;
};

enum class ServiceStatus { ok, soon, due };

// Counts the arrows shot with each bow and writes a maintenance reminder when a
// service job falls due. Counting starts once the odometer is started; from then
// on every change of the archers, rounds or practice sessions asks for a counting
// pass. Passes run on the event loop, one at a time: a burst of changes gives one
// pass, and a change during a pass gives exactly one more.
class BowOdometerRepository : public Repository
{
    Q_OBJECT
public:
    static constexpr int lookBackHours = 12;

    BowOdometerRepository(AppDatabase &db, ArcherRepository &archers, PracticeSessionRepository &practice,
                          ReminderRepository &reminders, ShootRepository &rounds, const Clock &clock = Clock::system(),
                          QObject *parent = nullptr);
    ~BowOdometerRepository() override;

    // The default service items of a bow without any, in order.
    static const QList<QPair<QString, int>> &defaultItems();

    void load() override;
    void ensureStarted();
    // Counts new rounds and practice sessions now; a call during a pass asks for one
    // more pass instead. Failures reach the caller.
    void sync();

    const QList<BowArrowEntry> &log() const { return _log; }
    const QList<BowServiceItem> &items() const { return _items; }
    std::optional<QDateTime> startedAt() const { return _startedAt; }
    // How many counting passes have run (for the screen's diagnostics and tests).
    int passCount() const { return _passes; }

    int totalFor(qint64 bowId) const;
    int arrowsSince(const BowServiceItem &item) const;
    ServiceStatus statusOf(const BowServiceItem &item) const;
    QList<BowServiceItem> itemsFor(qint64 bowId) const;
    QList<BowArrowEntry> logFor(qint64 bowId) const;

    void ensureItems(qint64 bowId);
    void markServiced(const BowServiceItem &item);
    void saveItem(const BowServiceItem &item);
    // Gives the stored job `id` this name and interval and keeps what the counting
    // wrote meanwhile (its last service and its alert). Throws StoreError::Kind::Deleted
    // when the job is gone.
    void changeItem(qint64 id, const QString &name, int intervalArrows);
    void deleteItem(qint64 id);
    void setTotal(qint64 bowId, int total);
    void addManual(qint64 bowId, int arrows);

private:
    void _scheduleSync();
    void _runScheduled();
    void _loop();
    void _syncOnce();
    void _checkDue();
    void readItems();

    ArcherRepository &_archers;
    PracticeSessionRepository &_practice;
    ReminderRepository &_reminders;
    ShootRepository &_rounds;
    QList<BowArrowEntry> _log;
    QList<BowServiceItem> _items;
    std::optional<QDateTime> _startedAt;
    bool _running = false;
    bool _rerun = false;
    bool _queued = false;
    int _passes = 0;
    QList<QMetaObject::Connection> _listeners;
};

#pragma once
// Helpers shared by every test suite.

#include "common/sanitizer_slowdown.h"
#include "support/clock.h"
#include "support/sync_trigger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <limits>
#include <optional>

// A quiet NaN for the tests of inputs that are not numbers.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A sync trigger that counts the runs asked of it.
class CountingSync final : public SyncTrigger
{
public:
    void sync() override { ++runs; }
    int runs = 0;
};

// Sets an environment variable for the life of the object (the backend a program starts
// on, or where the system's folders are).
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QByteArray &value)
        : _name(name), _previous(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (_previous)
            qputenv(_name, *_previous);
        else
            qunsetenv(_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *_name;
    std::optional<QByteArray> _previous;
};

// A fresh temporary data folder per test, removed afterwards.
class TempDataDir
{
public:
    TempDataDir() { _dir.setAutoRemove(true); }
    QString path() const { return _dir.path(); }
    QString file(const QString &name) const { return QDir(_dir.path()).filePath(name); }
    bool isValid() const { return _dir.isValid(); }

private:
    QTemporaryDir _dir;
};

// A clock the test moves by hand.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(9, 30)))
        : _now(std::move(start)) {}
    QDateTime now() const override { return _now; }
    void set(const QDateTime &t) { _now = t; }
    void advanceMs(qint64 ms) { _now = _now.addMSecs(ms); }
    void advanceDays(int days) { _now = _now.addDays(days); }

private:
    QDateTime _now;
};

// Counts the notifications of a change-notifying service's `changed()` signal.
class ChangeCounter
{
public:
    template<class T>
    explicit ChangeCounter(T *source)
    {
        _connection = QObject::connect(source, &T::changed, [this] { ++_count; });
    }
    ~ChangeCounter() { QObject::disconnect(_connection); }
    ChangeCounter(const ChangeCounter &) = delete;
    ChangeCounter &operator=(const ChangeCounter &) = delete;

    int count() const { return _count; }
    void reset() { _count = 0; }

private:
    QMetaObject::Connection _connection;
    int _count = 0;
};

// How long a wait may last before it counts as hung: a limit that ends a test that
// would wait forever, far beyond what a machine busy with other work takes to bring a
// state about. A wait that holds returns as soon as it holds, so the limit costs a
// test nothing when things work; what a wait needs is asserted
// (`ASSERT_TRUE(waitUntil(...))`), never timed.
inline constexpr int waitLimitMs = 120'000 * sanitizerSlowdown;

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held.
// A short `timeoutMs` is for a look at what does NOT happen in that time (nothing was
// sent, the run still listens), never for a state that is to come. Between two looks
// the thread sleeps until an event comes (a reply, a timer, a posted call), so that a
// wait leaves the processor to the threads and the processes that bring the state
// about; a short tick wakes it for a state that comes without one.
// `postedGenerations` > 0: each turn first delivers that many rounds of what the round
// before posted, before it asks the platform for more (a long chain of posted hops
// then costs no poll of the platform between each two).
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = waitLimitMs, int postedGenerations = 0)
{
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        for (int generation = 0; generation < postedGenerations; ++generation)
            QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Folder for files a test leaves for a reviewer (screenshots, renders).
inline QString testArtifactDir()
{
    const QString dir = QStringLiteral(QUIVORA_TEST_ARTIFACTS);
    QDir().mkpath(dir);
    return dir;
}

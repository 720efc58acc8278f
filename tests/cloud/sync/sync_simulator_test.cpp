// Three devices of one user and the stand-in, clocks skewed by up to an hour,
// offline gaps, overlapping runs and random edits, deletes, restores, scores and
// event marks. After each convergence every device and the backend hold the same
// rows, and each row is the latest version anyone ever wrote (so nothing written
// is lost, nothing goes back to an older version, and nothing deleted comes back).
//
// QUIVORA_SYNC_SCENARIOS sets the number of seeded scenarios (default 4);
// QUIVORA_SYNC_SEED replays one seed alone.

#include "sync_test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// One version of a row: what it holds, its stamp, and whether it is deleted.
struct Version
{
    QString value;
    qint64 at = 0;
    bool deleted = false;
    bool operator==(const Version &other) const
    {
        return value == other.value && at == other.at && deleted == other.deleted;
    }
};
using Snapshot = std::map<QString, Version>;

class Simulation
{
public:
    Simulation(DevBackend &backend, quint32 seed, const QString &email) : _rng(seed)
    {
        const QDateTime start = QDateTime::currentDateTime();
        for (int i = 0; i < 3; ++i) {
            std::uniform_int_distribution<int> skew(-3600, 3600);
            _devices.push_back(std::make_unique<SyncDevice>(backend, start.addSecs(skew(_rng))));
        }
        _devices[0]->signUp(backend, email);
        for (int i = 1; i < 3; ++i)
            _devices[i]->signIn(email);
        // One round archer that every device scores under.
        SyncDevice &first = *_devices[0];
        stampNext(0);
        const qint64 round = first.db().insert(QStringLiteral("rounds"),
                                               {{QStringLiteral("name"), QStringLiteral("Sim")},
                                                {QStringLiteral("scoring_system"), QStringLiteral("asa")},
                                                {QStringLiteral("target_count"), 20},
                                                {QStringLiteral("started_at"), first.now()},
                                                {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                {QStringLiteral("updated_at"), first.now()}});
        _roundArcher = AppDatabase::newUuid();
        first.db().insert(QStringLiteral("round_archers"), {{QStringLiteral("round_id"), round},
                                                            {QStringLiteral("name"), QStringLiteral("Sim")},
                                                            {QStringLiteral("position"), 0},
                                                            {QStringLiteral("uuid"), _roundArcher},
                                                            {QStringLiteral("updated_at"), first.now()}});
        converge();
    }

    // A few random steps, then all devices online until nothing changes; returns
    // a description of the first difference, or nothing.
    std::optional<QString> scenario()
    {
        std::uniform_int_distribution<int> steps(3, 10);
        const int count = steps(_rng);
        for (int i = 0; i < count; ++i)
            step();
        converge();
        return check();
    }

private:
    // Each device stamps in its own residue class, so no two stamp one millisecond.
    void stampNext(int device)
    {
        std::uniform_int_distribution<int> gap(1, 40);
        SyncDevice &d = *_devices[device];
        d.tick(gap(_rng));
        while (((d.now() % 3) + 3) % 3 != device)
            d.tick(1);
    }

    void step()
    {
        std::uniform_int_distribution<int> pick(0, 2), op(0, 9);
        const int index = pick(_rng);
        SyncDevice &d = *_devices[index];
        const int what = op(_rng);
        if (what == 0) {
            _offline[index] = !_offline[index];
            return;
        }
        if (what == 1) {
            // Two devices sync at once.
            std::vector<QFuture<void>> runs;
            for (int i = 0; i < 3; ++i)
                if (!_offline[i])
                    runs.push_back(_devices[i]->sync.syncNow());
            for (QFuture<void> &run : runs)
                awaitResult(run, 60000);
            settleAll();
            return;
        }
        if (what == 2 && !_offline[index]) {
            d.run();
            return;
        }
        stampNext(index);
        remember(index);
        const QStringList archers = liveUuids(d, QStringLiteral("archers"), false);
        const QStringList deleted = liveUuids(d, QStringLiteral("archers"), true);
        std::uniform_int_distribution<int> points(0, 11), target(0, 5);
        if (what == 3 || archers.isEmpty()) {
            d.db().insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("a%1").arg(d.now())},
                                                      {QStringLiteral("created_at"), d.now()},
                                                      {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                      {QStringLiteral("updated_at"), d.now()}});
        } else if (what == 4 || what == 5) {
            const QString uuid = archers[std::uniform_int_distribution<int>(0, int(archers.size()) - 1)(_rng)];
            d.db().rawUpdate(QStringLiteral("UPDATE archers SET name = ?, updated_at = ? WHERE uuid = ?"),
                             {QStringLiteral("e%1").arg(d.now()), d.now(), uuid});
        } else if (what == 6) {
            const QString uuid = archers[std::uniform_int_distribution<int>(0, int(archers.size()) - 1)(_rng)];
            d.db().rawUpdate(QStringLiteral("UPDATE archers SET deleted_at = ?, updated_at = ? WHERE uuid = ?"),
                             {d.now(), d.now(), uuid});
        } else if (what == 7 && !deleted.isEmpty()) {
            const QString uuid = deleted[std::uniform_int_distribution<int>(0, int(deleted.size()) - 1)(_rng)];
            d.db().rawUpdate(QStringLiteral("UPDATE archers SET deleted_at = NULL, updated_at = ? WHERE uuid = ?"),
                             {d.now(), uuid});
        } else if (what == 8) {
            const QVariant ra = d.db().scalar(QStringLiteral("SELECT id FROM round_archers WHERE uuid = ?"), {_roundArcher});
            if (ra.isValid())
                d.db().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO round_scores (round_archer_id, target_index, points, "
                                                "updated_at, deleted_at) VALUES (?, ?, ?, ?, ?)"),
                                 {ra, target(_rng), points(_rng), d.now(), points(_rng) == 0 ? QVariant(d.now()) : QVariant()});
        } else {
            d.db().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO event_marks (key, marked_at, updated_at, deleted_at) "
                                            "VALUES (?, ?, ?, ?)"),
                             {QStringLiteral("event-%1").arg(target(_rng)), d.now(), d.now(),
                              points(_rng) < 4 ? QVariant(d.now()) : QVariant()});
        }
        remember(index);
    }

    static QStringList liveUuids(SyncDevice &d, const QString &table, bool deleted)
    {
        QStringList uuids;
        for (const SqlRow &row : d.db().rawQuery(QStringLiteral("SELECT uuid FROM %1 WHERE deleted_at IS %2 NULL ORDER BY id")
                                                     .arg(table, deleted ? QStringLiteral("NOT") : QString())))
            uuids.append(row.value(QStringLiteral("uuid")).toString());
        return uuids;
    }

    static Snapshot snapshot(SyncDevice &d)
    {
        Snapshot rows;
        for (const SqlRow &row : d.db().rawQuery(QStringLiteral("SELECT uuid, name, updated_at, deleted_at FROM archers")))
            rows[QStringLiteral("archer/") + row.value(QStringLiteral("uuid")).toString()] =
                Version{row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("updated_at")).toLongLong(),
                        !row.value(QStringLiteral("deleted_at")).isNull()};
        for (const SqlRow &row : d.db().rawQuery(QStringLiteral(
                 "SELECT s.target_index, s.points, s.updated_at, s.deleted_at, a.uuid FROM round_scores s "
                 "JOIN round_archers a ON a.id = s.round_archer_id")))
            rows[QStringLiteral("score/%1/%2").arg(row.value(QStringLiteral("uuid")).toString()).arg(row.value(QStringLiteral("target_index")).toInt())] =
                Version{row.value(QStringLiteral("points")).toString(), row.value(QStringLiteral("updated_at")).toLongLong(),
                        !row.value(QStringLiteral("deleted_at")).isNull()};
        for (const SqlRow &row : d.db().rawQuery(QStringLiteral("SELECT key, marked_at, updated_at, deleted_at FROM event_marks")))
            rows[QStringLiteral("mark/") + row.value(QStringLiteral("key")).toString()] =
                Version{row.value(QStringLiteral("marked_at")).toString(), row.value(QStringLiteral("updated_at")).toLongLong(),
                        !row.value(QStringLiteral("deleted_at")).isNull()};
        return rows;
    }

    // Keeps, per row, the newest version any device has held.
    void remember(int device)
    {
        for (const auto &[key, version] : snapshot(*_devices[device])) {
            auto it = _newest.find(key);
            if (it == _newest.end() || it->second.at < version.at)
                _newest[key] = version;
        }
    }

    void settleAll()
    {
        for (auto &device : _devices)
            device->settle();
    }

    void converge()
    {
        _offline = {false, false, false};
        for (int round = 0; round < 8; ++round) {
            std::vector<Snapshot> before;
            for (int i = 0; i < 3; ++i)
                before.push_back(snapshot(*_devices[i]));
            for (int i = 0; i < 3; ++i) {
                _devices[i]->tick(50);
                _devices[i]->run();
                remember(i);
            }
            bool same = true;
            for (int i = 0; i < 3; ++i)
                same = same && snapshot(*_devices[i]) == before[i];
            if (same)
                return;
        }
    }

    std::optional<QString> check()
    {
        const Snapshot first = snapshot(*_devices[0]);
        for (int i = 1; i < 3; ++i)
            if (snapshot(*_devices[i]) != first)
                return QStringLiteral("device %1 differs from device 0").arg(i);
        for (const auto &[key, version] : _newest) {
            auto it = first.find(key);
            if (it == first.end())
                return QStringLiteral("%1 is missing").arg(key);
            if (!(it->second == version))
                return QStringLiteral("%1 holds %2@%3 (deleted %4), newest was %5@%6 (deleted %7)")
                    .arg(key, it->second.value).arg(it->second.at).arg(it->second.deleted)
                    .arg(version.value).arg(version.at).arg(version.deleted);
        }
        return std::nullopt;
    }

    std::mt19937 _rng;
    std::vector<std::unique_ptr<SyncDevice>> _devices;
    std::array<bool, 3> _offline{false, false, false};
    std::map<QString, Version> _newest;
    QString _roundArcher;
};

TEST(SyncSimulator, SeededScenariosConverge)
{
    DevBackend backend;
    ASSERT_TRUE(backend.isRunning());
    const int fixedSeed = qEnvironmentVariableIntValue("QUIVORA_SYNC_SEED");
    // A world of three devices lives for a handful of scenarios (its seed drives them
    // all), then a new user starts afresh.
    constexpr int perWorld = 4;
    const int count = fixedSeed ? perWorld
                                : std::max(1, qEnvironmentVariableIsSet("QUIVORA_SYNC_SCENARIOS")
                                                  ? qEnvironmentVariableIntValue("QUIVORA_SYNC_SCENARIOS")
                                                  : 4);
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Simulation> world;
    quint32 seed = 0;
    for (int i = 0; i < count; ++i) {
        if (i % perWorld == 0) {
            seed = fixedSeed ? quint32(fixedSeed) : quint32(1000 + i);
            world = std::make_unique<Simulation>(backend, seed, QStringLiteral("sim%1@example.test").arg(seed));
        }
        const std::optional<QString> problem = world->scenario();
        ASSERT_FALSE(problem) << "seed " << seed << ", scenario " << (i % perWorld) << ": " << problem->toStdString()
                              << " (replay with QUIVORA_SYNC_SEED=" << seed << ")";
    }
    std::printf("[ sync simulator ] %d scenarios in %.1f s\n", count, timer.elapsed() / 1000.0);
}

} // namespace

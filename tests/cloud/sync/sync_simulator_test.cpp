// Three devices of one user and a backend, clocks skewed by up to an hour and
// stepped back or on (by ten minutes or an hour) between syncs, offline gaps,
// overlapping runs (with edits made while a run is under way) and random edits,
// deletes, restores, scores and event marks, edits right after pulling rows a
// faster device stamped, and deletes, undos and renames of a round with a shooter
// and scores. After each convergence every device and the backend hold the same
// rows, each row is the latest version anyone ever wrote (so nothing written is
// lost, nothing goes back to an older version, nothing deleted comes back, and no
// row is missed), and a live round holds nothing its own deletion deleted.
//
// The bulk runs against the in-process backend; a few seeds also run against the
// local stand-in and must end exactly as they do in process.
//
// QUIVORA_SYNC_SCENARIOS sets the number of scenarios (default 10,000; 1,000 in the
// sanitizer build); QUIVORA_SYNC_SEED replays one seed alone. QUIVORA_SYNC_SHARD
// ("index/count", from 0) runs every count-th world from index only: ctest runs the
// scenarios as several entries side by side, each with a part of its own.

#include "sync_test_support.h"

#include "common/sanitizer_slowdown.h"

#include "data/local_stamps.h"
#include "data/shoot_repository.h"

#include <QElapsedTimer>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

// Scenarios one world of three devices lives through before a new one starts.
constexpr int kScenariosPerWorld = 10;
// Every scenario in the normal build. The sanitizers run this code about ten times
// slower: there a tenth, so that its share of the sanitizer run fits the suite's limit.
constexpr int kDefaultScenarios = sanitizerSlowdown > 1 ? 1000 : 10000;
constexpr quint32 kFirstSeed = 1000;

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
// Rows by their key. Archers are keyed by their creation time (unique: each device
// stamps in its own residue class) and uuid; `canonical` drops the uuids, which
// differ from one run of a seed to the next.
using Snapshot = std::map<QString, Version>;

Snapshot canonical(const Snapshot &rows)
{
    Snapshot plain;
    for (const auto &[key, version] : rows) {
        QStringList parts = key.split(QLatin1Char('/'));
        if (parts.size() == 3)
            parts.removeAt(parts.first() == QLatin1String("archer") ? 2 : 1);
        plain[parts.join(QLatin1Char('/'))] = version;
    }
    return plain;
}

QString describe(const Snapshot &rows)
{
    QStringList lines;
    for (const auto &[key, version] : rows)
        lines.append(QStringLiteral("%1=%2@%3%4").arg(key, version.value).arg(version.at).arg(version.deleted ? "(x)" : ""));
    return lines.join(QLatin1Char(' '));
}

// The backend a world runs against: the stand-in or the in-process one.
struct WorldBackend
{
    DevBackend *standIn = nullptr;
    SyncMemoryBackend *memory = nullptr;

    std::unique_ptr<SyncDevice> device(const QDateTime &start) const
    {
        return standIn ? std::make_unique<SyncDevice>(*standIn, start) : std::make_unique<SyncDevice>(*memory, start);
    }
    QJsonArray rows(const QString &table) const { return standIn ? standIn->rows(table) : memory->rows(table); }
};

class Simulation
{
public:
    // `overlap`: the runs of several devices interleave (their order then depends
    // on the backend's threads, so worlds compared across backends run one device
    // at a time).
    Simulation(WorldBackend backend, quint32 seed, QDateTime start, bool overlap)
        : _backend(backend), _rng(seed), _overlap(overlap)
    {
        for (int i = 0; i < 3; ++i) {
            std::uniform_int_distribution<int> skew(-3600, 3600);
            _devices.push_back(backend.device(start.addSecs(skew(_rng))));
        }
        const QString email = QStringLiteral("sim%1@example.test").arg(seed);
        if (backend.standIn) {
            _devices[0]->signUp(*backend.standIn, email);
            for (int i = 1; i < 3; ++i)
                _devices[i]->signIn(email);
        } else {
            const BackendSession session = backend.memory->addUser(email);
            for (auto &device : _devices)
                device->signIn(session);
        }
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
        first.db().insert(QStringLiteral("round_archers"), {{QStringLiteral("round_id"), round},
                                                            {QStringLiteral("name"), QStringLiteral("Sim")},
                                                            {QStringLiteral("position"), 0},
                                                            {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                            {QStringLiteral("updated_at"), first.now()}});
        converge();
    }

    // A few random steps, then all devices online until nothing changes; returns
    // a description of the first difference, or nothing.
    std::optional<QString> scenario()
    {
        std::uniform_int_distribution<int> steps(2, 6);
        const int count = steps(_rng);
        for (int i = 0; i < count; ++i)
            step();
        if (!converge())
            return QStringLiteral("the devices did not converge");
        return check();
    }

    // What every device holds, without uuids (the same for every run of a seed).
    Snapshot result() { return canonical(snapshot(*_devices[0])); }
    Snapshot backendResult() { return canonical(backendSnapshot()); }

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
        std::uniform_int_distribution<int> pick(0, 2), op(0, 13);
        const int index = pick(_rng);
        const int what = op(_rng);
        if (what == 0) {
            _offline[index] = !_offline[index];
            return;
        }
        if (what == 11) {
            // The clock is set back or on between syncs.
            static constexpr qint64 steps[] = {-600000, 600000, -3600000, 3600000};
            _devices[index]->tick(steps[std::uniform_int_distribution<int>(0, 3)(_rng)]);
            return;
        }
        if (what == 12) {
            roundStep(index);
            return;
        }
        if (what == 13) {
            // An edit right after pulling what the other devices (some of them faster) stamped.
            if (!_offline[index])
                _devices[index]->run();
            edit(index, 5);
            return;
        }
        if (what == 1 || what == 2) {
            overlappingRuns();
            return;
        }
        if (what == 3) {
            if (!_offline[index])
                _devices[index]->run();
            return;
        }
        edit(index, what);
    }

    // The online devices sync at once; with `what == 2` one of them is edited
    // while its run is under way (its clock sometimes set back first) and asks
    // for another run.
    void overlappingRuns()
    {
        std::vector<int> online;
        for (int i = 0; i < 3; ++i)
            if (!_offline[i])
                online.push_back(i);
        if (online.empty())
            return;
        const int edited = online[std::uniform_int_distribution<size_t>(0, online.size() - 1)(_rng)];
        const int pumps = std::uniform_int_distribution<int>(0, 60)(_rng);
        const bool editDuring = std::uniform_int_distribution<int>(0, 1)(_rng) == 1;
        const int editKind = std::uniform_int_distribution<int>(4, 10)(_rng);
        if (!_overlap) {
            for (int i : online) {
                _devices[i]->run();
                if (editDuring && i == edited) {
                    edit(i, editKind);
                    _devices[i]->run();
                }
            }
            return;
        }
        std::vector<QFuture<void>> runs;
        for (int i : online)
            runs.push_back(_devices[i]->sync.syncNow());
        for (int i = 0; i < pumps; ++i)
            QCoreApplication::processEvents();
        if (editDuring) {
            // Now and then the clock is set back while the run is under way.
            if (std::uniform_int_distribution<int>(0, 3)(_rng) == 0)
                _devices[edited]->tick(-600000);
            edit(edited, editKind);
            _devices[edited]->sync.syncNow(); // queues one more run when one is going
        }
        for (QFuture<void> &run : runs)
            awaitResult(run);
        for (auto &device : _devices)
            device->settle();
    }

    // The stamp of a change on `device` to a row stamped `stored` (0: a new row), as
    // the stores make it, kept in the device's own residue class.
    qint64 stampFor(int device, qint64 stored)
    {
        SyncDevice &d = *_devices[device];
        qint64 stamp = LocalStamps::after(d.db(), d.now(), stored);
        while (((stamp % 3) + 3) % 3 != device)
            ++stamp;
        return stamp;
    }
    qint64 storedAt(int device, const QString &sql, const QVariantList &args)
    {
        const QVariant at = _devices[device]->db().scalar(sql, args);
        return at.isValid() && !at.isNull() ? at.toLongLong() : 0;
    }

    // Deletes the round, undoes this device's last delete of it, or renames it,
    // through the store the score screens use.
    void roundStep(int index)
    {
        SyncDevice &d = *_devices[index];
        stampNext(index);
        remember(index);
        ShootRepository rounds(*d.database, d.clock);
        rounds.load();
        const QVariant round = d.db().scalar(QStringLiteral("SELECT id FROM rounds LIMIT 1"));
        const bool live = d.db().scalar(QStringLiteral("SELECT deleted_at IS NULL FROM rounds LIMIT 1")).toBool();
        const int what = std::uniform_int_distribution<int>(0, 2)(_rng);
        if (what == 0 && live) {
            if (const std::optional<DeletedRounds> token = rounds.deleteRound(round.toLongLong())) {
                _undo[index] = *token;
                _roundDeletes.insert(token->deletedAt);
            }
        } else if (what == 1 && _undo[index]) {
            rounds.restoreRounds(*_undo[index]);
            _undo[index].reset();
        } else if (live) {
            RoundChanges rename;
            rename.name = QStringLiteral("r%1").arg(d.now());
            rounds.updateRound(round.toLongLong(), rename);
        }
        remember(index);
    }

    void edit(int index, int what)
    {
        SyncDevice &d = *_devices[index];
        stampNext(index);
        remember(index);
        const QStringList archers = uuids(d, QStringLiteral("archers"), false);
        const QStringList deleted = uuids(d, QStringLiteral("archers"), true);
        auto any = [this](const QStringList &list) {
            return list[std::uniform_int_distribution<int>(0, int(list.size()) - 1)(_rng)];
        };
        std::uniform_int_distribution<int> points(0, 11), target(0, 5);
        const QString archerAt = QStringLiteral("SELECT updated_at FROM archers WHERE uuid = ?");
        if (what == 4 || archers.isEmpty()) {
            d.db().insert(QStringLiteral("archers"), {{QStringLiteral("name"), QStringLiteral("a%1").arg(d.now())},
                                                      {QStringLiteral("created_at"), d.now()},
                                                      {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                      {QStringLiteral("updated_at"), stampFor(index, 0)}});
        } else if (what == 5 || what == 6) {
            const QString uuid = any(archers);
            d.db().rawUpdate(QStringLiteral("UPDATE archers SET name = ?, updated_at = ? WHERE uuid = ?"),
                             {QStringLiteral("e%1").arg(d.now()), stampFor(index, storedAt(index, archerAt, {uuid})), uuid});
        } else if (what == 7) {
            const QString uuid = any(archers);
            const qint64 stamp = stampFor(index, storedAt(index, archerAt, {uuid}));
            d.db().rawUpdate(QStringLiteral("UPDATE archers SET deleted_at = ?, updated_at = ? WHERE uuid = ?"),
                             {stamp, stamp, uuid});
        } else if (what == 8 && !deleted.isEmpty()) {
            const QString uuid = any(deleted);
            d.db().rawUpdate(QStringLiteral("UPDATE archers SET deleted_at = NULL, updated_at = ? WHERE uuid = ?"),
                             {stampFor(index, storedAt(index, archerAt, {uuid})), uuid});
        } else if (what == 9) {
            const QVariant ra = d.db().scalar(QStringLiteral("SELECT id FROM round_archers LIMIT 1"));
            const int at = target(_rng);
            const qint64 stamp = stampFor(index, storedAt(index, QStringLiteral("SELECT updated_at FROM round_scores "
                                                                                "WHERE round_archer_id = ? AND target_index = ?"),
                                                          {ra, at}));
            if (ra.isValid())
                d.db().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO round_scores (round_archer_id, target_index, points, "
                                                "updated_at, deleted_at) VALUES (?, ?, ?, ?, ?)"),
                                 {ra, at, points(_rng), stamp, points(_rng) == 0 ? QVariant(stamp) : QVariant()});
        } else {
            const QString key = QStringLiteral("event-%1").arg(target(_rng));
            const qint64 stamp =
                stampFor(index, storedAt(index, QStringLiteral("SELECT updated_at FROM event_marks WHERE key = ?"), {key}));
            d.db().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO event_marks (key, marked_at, updated_at, deleted_at) "
                                            "VALUES (?, ?, ?, ?)"),
                             {key, d.now(), stamp, points(_rng) < 4 ? QVariant(stamp) : QVariant()});
        }
        remember(index);
    }

    static QStringList uuids(SyncDevice &d, const QString &table, bool deleted)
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
        for (const SqlRow &row : d.db().rawQuery(QStringLiteral("SELECT uuid, created_at, name, updated_at, deleted_at FROM archers")))
            rows[QStringLiteral("archer/%1/%2").arg(row.value(QStringLiteral("created_at")).toLongLong()).arg(row.value(QStringLiteral("uuid")).toString())] =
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
        for (const char *table : {"rounds", "round_archers"})
            for (const SqlRow &row : d.db().rawQuery(QStringLiteral("SELECT uuid, name, updated_at, deleted_at FROM %1").arg(QLatin1String(table))))
                rows[QStringLiteral("%1/%2/0").arg(QLatin1String(table), row.value(QStringLiteral("uuid")).toString())] =
                    Version{row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("updated_at")).toLongLong(),
                            !row.value(QStringLiteral("deleted_at")).isNull()};
        return rows;
    }

    // The same rows as the backend holds them.
    Snapshot backendSnapshot()
    {
        auto at = [](const QJsonObject &row, const char *column) {
            return SyncService::fromRemoteTime(row.value(QLatin1String(column)));
        };
        auto text = [](const QJsonValue &value) {
            return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
        };
        Snapshot rows;
        for (const QJsonValue &value : _backend.rows(QStringLiteral("archers"))) {
            const QJsonObject row = value.toObject();
            rows[QStringLiteral("archer/%1/%2").arg(row.value(QStringLiteral("created_at")).toInteger()).arg(row.value(QStringLiteral("uuid")).toString())] =
                Version{row.value(QStringLiteral("name")).toString(), at(row, "updated_at").value_or(-1),
                        at(row, "deleted_at").has_value()};
        }
        for (const QJsonValue &value : _backend.rows(QStringLiteral("round_scores"))) {
            const QJsonObject row = value.toObject();
            rows[QStringLiteral("score/%1/%2").arg(row.value(QStringLiteral("round_archer_uuid")).toString()).arg(row.value(QStringLiteral("target_index")).toInt())] =
                Version{text(row.value(QStringLiteral("points"))), at(row, "updated_at").value_or(-1), at(row, "deleted_at").has_value()};
        }
        for (const QJsonValue &value : _backend.rows(QStringLiteral("event_marks"))) {
            const QJsonObject row = value.toObject();
            rows[QStringLiteral("mark/") + row.value(QStringLiteral("key")).toString()] =
                Version{text(row.value(QStringLiteral("marked_at"))), at(row, "updated_at").value_or(-1),
                        at(row, "deleted_at").has_value()};
        }
        for (const char *table : {"rounds", "round_archers"})
            for (const QJsonValue &value : _backend.rows(QLatin1String(table))) {
                const QJsonObject row = value.toObject();
                rows[QStringLiteral("%1/%2/0").arg(QLatin1String(table), row.value(QStringLiteral("uuid")).toString())] =
                    Version{row.value(QStringLiteral("name")).toString(), at(row, "updated_at").value_or(-1),
                            at(row, "deleted_at").has_value()};
            }
        return rows;
    }

    // Keeps, per row, the newest version any device has held.
    void remember(int device)
    {
        for (const auto &[key, version] : snapshot(*_devices[device])) {
            auto it = _newest.find(key);
            if (it == _newest.end() || it->second.at < version.at) {
                _newest[key] = version;
                _tied.erase(key);
            } else if (it->second.at == version.at && !(it->second == version)) {
                // Two versions of one stamp (stamps made from others' stamps, as a
                // cascade makes them): either may be the one that stays.
                _tied.insert(key);
            }
        }
    }

    bool converge()
    {
        _offline = {false, false, false};
        for (int round = 0; round < 8; ++round) {
            // Converged once a round of runs changes nothing anywhere (a push alone
            // changes only the backend).
            std::vector<Snapshot> before;
            for (int i = 0; i < 3; ++i)
                before.push_back(snapshot(*_devices[i]));
            const Snapshot remoteBefore = backendSnapshot();
            for (int i = 0; i < 3; ++i) {
                _devices[i]->tick(50);
                _devices[i]->run();
                remember(i);
            }
            bool same = backendSnapshot() == remoteBefore;
            for (int i = 0; i < 3; ++i)
                same = same && snapshot(*_devices[i]) == before[i];
            if (same)
                return true;
        }
        return false;
    }

    std::optional<QString> check()
    {
        const Snapshot first = snapshot(*_devices[0]);
        for (int i = 1; i < 3; ++i)
            if (snapshot(*_devices[i]) != first)
                return QStringLiteral("device %1 differs from device 0: %2 / %3 (backend: %4)")
                    .arg(i)
                    .arg(describe(snapshot(*_devices[i])), describe(first), describe(backendSnapshot()));
        const Snapshot remote = backendSnapshot();
        if (remote != first)
            return QStringLiteral("the backend differs from the devices: %1 / %2").arg(describe(remote), describe(first));
        for (const auto &[key, version] : _newest) {
            auto it = first.find(key);
            if (it == first.end())
                return QStringLiteral("%1 is missing").arg(key);
            if (_tied.count(key) ? it->second.at != version.at : !(it->second == version))
                return QStringLiteral("%1 holds %2@%3 (deleted %4), newest was %5@%6 (deleted %7)")
                    .arg(key, it->second.value).arg(it->second.at).arg(it->second.deleted)
                    .arg(version.value).arg(version.at).arg(version.deleted);
        }
        // A live round holds nothing that one of its own deletions deleted.
        for (int i = 0; i < 3; ++i) {
            SyncDevice &d = *_devices[i];
            if (!d.db().scalar(QStringLiteral("SELECT deleted_at IS NULL FROM rounds LIMIT 1")).toBool())
                continue;
            for (const SqlRow &row : d.db().rawQuery(QStringLiteral(
                     "SELECT a.deleted_at FROM round_archers a UNION ALL SELECT s.deleted_at FROM round_scores s")))
                if (!row.value(QStringLiteral("deleted_at")).isNull()
                    && _roundDeletes.count(row.value(QStringLiteral("deleted_at")).toLongLong()))
                    return QStringLiteral("device %1: the round is live, a row its deletion took is not (%2)")
                        .arg(i)
                        .arg(describe(snapshot(d)));
        }
        return std::nullopt;
    }

    WorldBackend _backend;
    std::mt19937 _rng;
    bool _overlap;
    std::vector<std::unique_ptr<SyncDevice>> _devices;
    std::array<bool, 3> _offline{false, false, false};
    std::map<QString, Version> _newest;
    std::set<QString> _tied;
    // Each device's last round delete it may still undo, and every round delete's stamp.
    std::array<std::optional<DeletedRounds>, 3> _undo;
    std::set<qint64> _roundDeletes;
};

// The first moment of every world: fixed, so that a seed replays exactly.
QDateTime worldStart()
{
    return QDateTime(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc());
}

// Runs one world of the in-process backend; the failure names the seed.
std::optional<QString> runWorld(quint32 seed, int scenarios)
{
    SyncMemoryBackend backend;
    Simulation world(WorldBackend{nullptr, &backend}, seed, worldStart(), true);
    for (int i = 0; i < scenarios; ++i)
        if (const std::optional<QString> problem = world.scenario())
            return QStringLiteral("seed %1, scenario %2: %3 (replay with QUIVORA_SYNC_SEED=%1)").arg(seed).arg(i).arg(*problem);
    return std::nullopt;
}

int scenarioCount()
{
    return qEnvironmentVariableIsSet("QUIVORA_SYNC_SCENARIOS")
               ? std::max(1, qEnvironmentVariableIntValue("QUIVORA_SYNC_SCENARIOS"))
               : kDefaultScenarios;
}

// The part of the worlds this process runs: every count-th world from index.
struct SyncShard
{
    int index = 0;
    int count = 1;
};

SyncShard syncShard()
{
    const QString shard = qEnvironmentVariable("QUIVORA_SYNC_SHARD");
    if (shard.isEmpty())
        return {};
    const int count = std::max(1, shard.section(QLatin1Char('/'), 1, 1).toInt());
    return {shard.section(QLatin1Char('/'), 0, 0).toInt(), count};
}

TEST(SyncSimulator, SeededScenariosConverge)
{
    const int fixedSeed = qEnvironmentVariableIntValue("QUIVORA_SYNC_SEED");
    if (fixedSeed) {
        const std::optional<QString> problem = runWorld(quint32(fixedSeed), kScenariosPerWorld);
        ASSERT_FALSE(problem) << problem->toStdString();
        return;
    }
    const int worlds = (scenarioCount() + kScenariosPerWorld - 1) / kScenariosPerWorld;
    const SyncShard shard = syncShard();
    ASSERT_TRUE(shard.index >= 0 && shard.index < shard.count) << "QUIVORA_SYNC_SHARD is index/count, index below count";
    QElapsedTimer timer;
    timer.start();
    int ran = 0;
    for (int w = shard.index; w < worlds; w += shard.count) {
        const std::optional<QString> problem = runWorld(kFirstSeed + quint32(w), kScenariosPerWorld);
        ASSERT_FALSE(problem) << problem->toStdString();
        ran += kScenariosPerWorld;
    }
    std::printf("[ sync simulator ] part %d/%d: %d scenarios in %.1f s\n", shard.index + 1, shard.count, ran,
                timer.elapsed() / 1000.0);
}

// The stand-in and the in-process backend apply the same rules: seeds run against
// both end with the same rows, scenario by scenario.
TEST(SyncSimulator, StandInGivesTheSameResults)
{
    for (const quint32 seed : {7u, 21u}) {
        DevBackend standIn;
        ASSERT_TRUE(standIn.isRunning());
        SyncMemoryBackend memory;
        Simulation real(WorldBackend{&standIn, nullptr}, seed, worldStart(), false);
        Simulation inProcess(WorldBackend{nullptr, &memory}, seed, worldStart(), false);
        for (int i = 0; i < 4; ++i) {
            const std::optional<QString> problem = real.scenario();
            ASSERT_FALSE(problem) << "seed " << seed << ", scenario " << i << ": " << problem->toStdString();
            ASSERT_FALSE(inProcess.scenario());
            const Snapshot expected = real.result();
            ASSERT_EQ(describe(inProcess.result()).toStdString(), describe(expected).toStdString())
                << "seed " << seed << ", scenario " << i;
            ASSERT_EQ(describe(inProcess.backendResult()).toStdString(), describe(real.backendResult()).toStdString());
        }
    }
}

// Runs of several devices interleave on the stand-in's threads too.
TEST(SyncSimulator, OverlappingRunsOnTheStandInConverge)
{
    DevBackend standIn;
    ASSERT_TRUE(standIn.isRunning());
    Simulation world(WorldBackend{&standIn, nullptr}, 99, worldStart(), true);
    for (int i = 0; i < 4; ++i) {
        const std::optional<QString> problem = world.scenario();
        ASSERT_FALSE(problem) << "scenario " << i << ": " << problem->toStdString();
    }
}

} // namespace

/*
 * Keeps the live rounds, each with its shooters and their scores, in a list sorted newest start
 * first, and writes every change to the database before touching that list. Reads go through one
 * routine that runs four queries and joins the rows in memory; it serves both a full load and a
 * refresh of a few rounds. A write runs in a transaction, then the affected rounds are read back,
 * put in their places and announced with a notification. A side index from shooter to round tells
 * score writes which round to refresh. Deleting only stamps rows with a time, and that shared
 * stamp is what lets a delete be undone later.
 */
#include "data/shoot_repository.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Above this many rounds a write reloads everything instead of refreshing rounds one by one.
constexpr int refreshLimit = 64;

// The id list of an "IN (%1)": one bound JSON array, so every list length shares one
// statement text (and one prepared statement).
const QString idList = QStringLiteral("SELECT value FROM json_each(?)");

// The ids 3 and 7 become "[3,7]", and an empty list becomes "[]", which yields no rows, so an IN
// over it matches nothing. Only numbers are joined, so no JSON escaping is needed.
QString jsonIds(const QList<qint64> &ids)
{
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(ids.at(i));
    }
    return text + QLatin1Char(']');
}

// The id list is bound first and the trailing values after it, so in the SQL the %1 has to stand
// before any other placeholder. Only the first column of each row is collected.
QList<qint64> selectIds(SqlConnection &db, const QList<qint64> &ids, const QString &sql, const QVariantList &trailing)
{
    QList<qint64> found;
    db.forEachRow(sql.arg(idList), QVariantList{jsonIds(ids)} + trailing,
                  [&](const QVariantList &values) { found.append(values.at(0).toLongLong()); });
    return found;
}

// Placeholders are filled by position: leading holds the values for those before %1 (the SET
// part), trailing those after it. Moving a condition across the IN in the SQL means moving its
// value to the other list.
void updateIn(SqlConnection &db, const QList<qint64> &ids, const QString &sql, const QVariantList &leading,
              const QVariantList &trailing = {})
{
    db.rawUpdate(sql.arg(idList), leading + QVariantList{jsonIds(ids)} + trailing);
}

// Checked access by column index to one visited row. Well-typed values are read
// directly; anything else goes through RowReader, which converts or rejects it.
class IndexedRow
{
public:
    // Only references are kept, so the row must not outlive the values and columns it was built
    // from. The columns have to be listed in the order of the SELECT, because the indexes are used
    // for both lists.
    IndexedRow(const QVariantList &values, const QStringList &columns) : _values(values), _columns(columns) {}

    qint64 integer(int i) const
    {
        const QVariant &v = _values.at(i);
        return v.typeId() == QMetaType::LongLong ? v.toLongLong() : reader().integer(_columns.at(i));
    }
    std::optional<qint64> optInteger(int i) const
    {
        const QVariant &v = _values.at(i);
        // Tested before the type, since converting a null variant would give 0 and turn a missing
        // value into a real one.
        if (v.isNull())
            return std::nullopt;
        return v.typeId() == QMetaType::LongLong ? v.toLongLong() : reader().optInteger(_columns.at(i));
    }
    std::optional<double> optReal(int i) const
    {
        const QVariant &v = _values.at(i);
        if (v.isNull())
            return std::nullopt;
        return v.typeId() == QMetaType::Double ? v.toDouble() : reader().optReal(_columns.at(i));
    }
    // Both coordinates, or nothing.
    std::optional<QPointF> hit(int xIndex, int yIndex) const
    {
        const auto x = optReal(xIndex);
        const auto y = optReal(yIndex);
        return x && y ? std::optional<QPointF>(QPointF(*x, *y)) : std::nullopt;
    }
    // The map by column name is built on first use and then kept. Rows whose values all have the
    // expected type never pay for it; it is needed for conversions and for logging a bad row.
    const SqlRow &row() const
    {
        if (_row.isEmpty()) {
            for (qsizetype i = 0; i < _columns.size(); ++i)
                _row.insert(_columns.at(i), _values.at(i));
        }
        return _row;
    }

private:
    RowReader reader() const { return RowReader(row()); }

    const QVariantList &_values;
    const QStringList &_columns;
    mutable SqlRow _row;
};

// Has to agree with the ORDER BY in hydrate, because refresh does a binary search in a list that
// hydrate sorted. With equal starts the higher id comes first, so round 9 stands before round 5.
bool comesBefore(const ShootRound &a, const ShootRound &b)
{
    if (a.startedAt != b.startedAt)
        return a.startedAt > b.startedAt;
    return a.id > b.id;
}

} // namespace

ShootRepository::ShootRepository(AppDatabase &db, const Clock &clock, QObject *parent)
    : Repository(db, clock, parent)
{
    // These are the tables hydrate reads from, so this list and those queries need to stay in
    // step.
    watch({QStringLiteral("rounds"), QStringLiteral("round_archers"), QStringLiteral("round_scores"),
           QStringLiteral("round_arrows")});
}

// Searches the loaded list and returns a copy. A deleted round is not found, since hydrate leaves
// it out.
std::optional<ShootRound> ShootRepository::byId(qint64 roundId) const
{
    for (const ShootRound &round : _rounds) {
        if (round.id == roundId)
            return round;
    }
    return std::nullopt;
}

// Without a profile id every finished round qualifies. The result keeps the newest-first order of
// the loaded list.
QList<ShootRound> ShootRepository::historyFor(std::optional<qint64> profileId) const
{
    QList<ShootRound> finished;
    for (const ShootRound &round : _rounds) {
        if (!round.finishedAt)
            continue;
        // The right-hand test runs only when profileId holds a value, so a shooter without a
        // profile cannot match by both sides being empty.
        const bool shot = !profileId
                          || std::any_of(round.archers.begin(), round.archers.end(),
                                         [&](const RoundArcher &a) { return a.profileId == profileId; });
        if (shot)
            finished.append(round);
    }
    return finished;
}

// Null means all live rounds, while an empty list would match none. The order of the steps
// matters: shooters go into a map, scores and arrows are attached to them there, and only then are
// they moved into their rounds.
QList<ShootRound> ShootRepository::hydrate(const QList<qint64> *only) const
{
    QString roundFilter, archerFilter, scoreFilter;
    QVariantList args;
    if (only) {
        // Each filter holds exactly one placeholder, so the same args fit all four queries.
        // Without a list both the filters and args stay empty.
        roundFilter = QStringLiteral(" AND id IN (%1)").arg(idList);
        archerFilter = QStringLiteral(" AND round_id IN (%1)").arg(idList);
        scoreFilter = QStringLiteral(" AND round_archer_id IN (SELECT id FROM round_archers WHERE round_id IN (%1))").arg(idList);
        args = {jsonIds(*only)};
    }

    // Shooters, grouped by round in position order.
    std::unordered_map<qint64, RoundArcher> archers;
    // The map of shooters has no order, so the ids are kept here in the sequence the query returns
    // them: by position, then by id where positions are equal.
    QHash<qint64, QList<qint64>> archersOfRound;
    const QList<RoundArcher> shooters = readRows<RoundArcher>(
        QStringLiteral("round_archers"),
        QStringLiteral("SELECT id, round_id, name, profile_id FROM round_archers "
                       "WHERE deleted_at IS NULL%1 ORDER BY round_id, position, id").arg(archerFilter),
        args, [&](const SqlRow &row) {
            const RowReader r(row);
            RoundArcher archer;
            archer.id = r.integer(QStringLiteral("id"));
            archer.name = r.text(QStringLiteral("name"));
            archer.profileId = r.optInteger(QStringLiteral("profile_id"));
            // Comes after the other reads, so a row that fails on one of them leaves no id behind.
            archersOfRound[r.integer(QStringLiteral("round_id"))].append(archer.id);
            return archer;
        });
    for (const RoundArcher &archer : shooters)
        archers.emplace(archer.id, archer);

    // Visits the live rows of a score table, each with its shooter; a row that
    // cannot be read is skipped and logged.
    const auto visitScores = [&](const QString &table, const QStringList &columns,
                                 const std::function<void(const IndexedRow &, RoundArcher &)> &take) {
        _raw().forEachRow(QStringLiteral("SELECT %1 FROM %2 WHERE deleted_at IS NULL%3")
                              .arg(columns.join(QStringLiteral(", ")), table, scoreFilter),
                          args, [&](const QVariantList &values) {
                              const IndexedRow row(values, columns);
                              try {
                                  // The map holds live shooters only. A live score row whose
                                  // shooter is deleted passes the SQL filter, finds no entry here
                                  // and is dropped.
                                  const auto archer = archers.find(row.integer(0));
                                  if (archer != archers.end())
                                      take(row, archer->second);
                              } catch (const std::exception &error) {
                                  logUnreadableRow(table, row.row(), error);
                              }
                          });
    };

    // Per-target scores: round_archer_id, target_index, points, hit_x, hit_y, arrow_no.
    visitScores(QStringLiteral("round_scores"),
                {QStringLiteral("round_archer_id"), QStringLiteral("target_index"), QStringLiteral("points"),
                 QStringLiteral("hit_x"), QStringLiteral("hit_y"), QStringLiteral("arrow_no")},
                [](const IndexedRow &row, RoundArcher &archer) {
                    // All columns are read before the shooter is changed. If one of them throws,
                    // the row is skipped as a whole and no half-read score stays behind.
                    const int target = int(row.integer(1));
                    const int points = int(row.integer(2));
                    const auto hit = row.hit(3, 4);
                    const auto arrowNo = row.optInteger(5);
                    archer.scores.set(target, points);
                    if (hit)
                        archer.hits[target] = *hit;
                    if (arrowNo)
                        archer.arrowNos[target] = int(*arrowNo);
                });

    // Arrows: round_archer_id, end_index, arrow_index, value, is_x, arrow_no, hit_x, hit_y.
    visitScores(QStringLiteral("round_arrows"),
                {QStringLiteral("round_archer_id"), QStringLiteral("end_index"), QStringLiteral("arrow_index"),
                 QStringLiteral("value"), QStringLiteral("is_x"), QStringLiteral("arrow_no"), QStringLiteral("hit_x"),
                 QStringLiteral("hit_y")},
                [](const IndexedRow &row, RoundArcher &archer) {
                    // The shot is completed locally and stored last, for the same reason as with
                    // the target scores: a failing column must not leave part of an arrow.
                    ArrowShot shot;
                    const int end = int(row.integer(1));
                    const int arrow = int(row.integer(2));
                    shot.value = int(row.integer(3));
                    // A NULL counts as not an X, and so does any number other than 1.
                    shot.isX = row.optInteger(4).value_or(0) == 1;
                    if (const auto no = row.optInteger(5))
                        shot.arrowNo = int(*no);
                    shot.hit = row.hit(6, 7);
                    archer.ends.set(end, arrow, shot);
                });

    // Headers, newest start first, each with its shooters.
    QList<ShootRound> rounds = readRows<ShootRound>(
        QStringLiteral("rounds"),
        QStringLiteral("SELECT * FROM rounds WHERE deleted_at IS NULL%1 ORDER BY started_at DESC, id DESC").arg(roundFilter),
        args, [this](const SqlRow &row) { return ShootRound::fromRow(row, clock()); });
    for (ShootRound &round : rounds) {
        // A round without shooters gets an empty list here and stays in the result.
        for (qint64 archerId : archersOfRound.value(round.id)) {
            auto it = archers.find(archerId);
            // Moving is fine because each shooter row names one round, so an entry is taken once.
            // Nothing may read the map's shooters after this loop.
            if (it != archers.end())
                round.archers.append(std::move(it->second));
        }
    }
    return rounds;
}

void ShootRepository::load()
{
    // Read into a local first, so that an exception from the queries leaves the current list and
    // index as they were.
    QList<ShootRound> rounds = hydrate(nullptr);
    _rounds = std::move(rounds);
    _roundOfArcher.clear();
    for (const ShootRound &round : _rounds)
        indexArchers(round, true);
    notify();
}

// Maintains the shooter-to-round index that roundOfArcher looks in. Every change to the round list
// has to be matched by a call here or by a full rebuild in load.
void ShootRepository::indexArchers(const ShootRound &round, bool add)
{
    for (const RoundArcher &archer : round.archers) {
        if (add)
            _roundOfArcher.insert(archer.id, round.id);
        else
            _roundOfArcher.remove(archer.id);
    }
}

// Brings the given rounds in line with the database, whether they were added, changed or deleted.
// An id with no live row simply disappears from the list. With 64 ids they are still refreshed
// singly; with 65 everything is loaded again.
void ShootRepository::refresh(const QList<qint64> &roundIds)
{
    if (roundIds.size() > refreshLimit) {
        load();
        return;
    }
    const QList<ShootRound> fresh = roundIds.isEmpty() ? QList<ShootRound>() : hydrate(&roundIds);
    // Drop the old forms of the refreshed rounds, except one whose place stays.
    for (qsizetype i = _rounds.size() - 1; i >= 0; --i) {
        // The loop runs backwards so that removing an entry does not shift the ones still to be
        // visited.
        const ShootRound &old = _rounds.at(i);
        if (!roundIds.contains(old.id))
            continue;
        // Must come before the slot is overwritten or removed, because old refers into the list.
        // It also drops shooters that the fresh form no longer has.
        indexArchers(old, false);
        const auto now = std::find_if(fresh.begin(), fresh.end(), [&](const ShootRound &r) { return r.id == old.id; });
        // Order depends on start and id alone, so an unchanged start means an unchanged place. A
        // round with a new start is taken out here and inserted again below.
        if (now != fresh.end() && now->startedAt == old.startedAt)
            _rounds[i] = *now; // same place in the order
        else
            _rounds.removeAt(i);
    }
    for (const ShootRound &round : fresh) {
        indexArchers(round, true);
        // Finds the rounds already replaced in place above; inserting those again would list them
        // twice.
        const auto placed = std::find_if(_rounds.begin(), _rounds.end(),
                                         [&](const ShootRound &r) { return r.id == round.id; });
        if (placed != _rounds.end())
            continue;
        // Relies on the list being sorted by comesBefore. With starts 300, 200, 100, a round
        // started at 250 lands at index 1, between 300 and 200.
        const auto at = std::lower_bound(_rounds.begin(), _rounds.end(), round, comesBefore);
        _rounds.insert(at, round);
    }
    notify();
}

// The ids must be known before the work runs. The refresh follows the transaction, so it reads the
// stored result and not a guess at it.
void ShootRepository::writeRounds(const QList<qint64> &roundIds, const std::function<void()> &work)
{
    transact(work);
    refresh(roundIds);
}

// Asks the index first and the table only for shooters that are not loaded. The query does not
// test deleted_at, so a deleted shooter still leads to its round.
std::optional<qint64> ShootRepository::roundOfArcher(qint64 roundArcherId) const
{
    const auto known = _roundOfArcher.constFind(roundArcherId);
    if (known != _roundOfArcher.constEnd())
        return *known;
    const QVariant roundId = _raw().scalar(QStringLiteral("SELECT round_id FROM round_archers WHERE id = ?"),
                                           {roundArcherId});
    return roundId.isValid() ? std::optional<qint64>(roundId.toLongLong()) : std::nullopt;
}

// For writes that know the shooter but not the round. If no round can be found, everything is
// loaded again, so the list still reflects the write.
void ShootRepository::writeForArcher(qint64 roundArcherId, const std::function<void()> &work)
{
    transact(work);
    if (const auto roundId = roundOfArcher(roundArcherId))
        refresh({*roundId});
    else
        load();
}

ShootRound ShootRepository::createRound(const NewRound &spec)
{
    // One now for the start and every stamp of the new rows.
    const qint64 now = nowMs();
    ShootRound header;
    header.name = spec.name;
    header.scoringSystem = spec.scoringSystem;
    header.targetCount = spec.targetCount;
    header.format = spec.format;
    header.startedAt = QDateTime::fromMSecsSinceEpoch(now);
    header.courseId = spec.courseId;
    header.location = spec.location;
    header.options = spec.options;

    qint64 roundId = 0;
    // The round id exists only once the insert has run, so writeRounds, which takes its ids up
    // front, does not fit; the transaction and the refresh are called separately.
    transact([&] {
        SqlRow row = header.toRow();
        row.insert(QStringLiteral("updated_at"), now);
        roundId = insertMirrored(QStringLiteral("rounds"), row);
        // The index becomes the stored position, and hydrate sorts by it, so shooters come back in
        // the order given in spec.
        for (qsizetype i = 0; i < spec.shooters.size(); ++i) {
            const NewShooter &shooter = spec.shooters.at(i);
            insertMirrored(QStringLiteral("round_archers"), {{QStringLiteral("round_id"), roundId},
                                                             {QStringLiteral("name"), shooter.name},
                                                             {QStringLiteral("position"), int(i)},
                                                             {QStringLiteral("profile_id"), sqlValue(shooter.profileId)},
                                                             {QStringLiteral("updated_at"), now}});
        }
    });
    refresh({roundId});
    return byId(roundId).value_or(header);
}

// Replaces the whole row, so a call without a hit wipes earlier coordinates, and the arrow number
// is reset to NULL. Writing deleted_at as NULL brings a cleared score back to life.
void ShootRepository::setScore(qint64 roundArcherId, int targetIndex, int points, std::optional<QPointF> hit)
{
    writeForArcher(roundArcherId, [&] {
        // The old stamp has to be read before the replace, which discards the row that holds it.
        const qint64 stamp = stampAfter(storedStamp(QStringLiteral("round_scores"),
                                                    QStringLiteral("round_archer_id = ? AND target_index = ?"),
                                                    {roundArcherId, targetIndex}));
        _raw().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO round_scores (round_archer_id, target_index, points, "
                                        "hit_x, hit_y, arrow_no, updated_at, deleted_at) "
                                        "VALUES (?, ?, ?, ?, ?, NULL, ?, NULL)"),
                         {roundArcherId, targetIndex, points, hit ? QVariant(hit->x()) : QVariant(),
                          hit ? QVariant(hit->y()) : QVariant(), stamp});
    });
}

// The row stays in the table and is only marked, so hydrate skips it while its stamp remains
// available to later writes.
void ShootRepository::clearScore(qint64 roundArcherId, int targetIndex)
{
    writeForArcher(roundArcherId, [&] {
        // The updated_at of a row always grows, even when the clock is behind it. With now at
        // 1000, a stored 900 becomes 1000, a stored 1500 becomes 1501, and a NULL counts as 0. The
        // deleted_at is 1000 in each case.
        const qint64 now = nowMs();
        _raw().rawUpdate(QStringLiteral("UPDATE round_scores SET deleted_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                        "WHERE round_archer_id = ? AND target_index = ?"),
                         {now, now, roundArcherId, targetIndex});
    });
}

// One arrow is identified by shooter, end and arrow index. As in setScore the full row is
// replaced, so the caller passes every value that should remain, including the hit.
void ShootRepository::setArrow(qint64 roundArcherId, int endIndex, int arrowIndex, int value, bool isX,
                               std::optional<int> arrowNo, std::optional<QPointF> hit)
{
    writeForArcher(roundArcherId, [&] {
        const qint64 stamp = stampAfter(storedStamp(QStringLiteral("round_arrows"),
                                                    QStringLiteral("round_archer_id = ? AND end_index = ? AND arrow_index = ?"),
                                                    {roundArcherId, endIndex, arrowIndex}));
        _raw().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO round_arrows (round_archer_id, end_index, arrow_index, "
                                        "value, is_x, arrow_no, hit_x, hit_y, updated_at, deleted_at) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
                         {roundArcherId, endIndex, arrowIndex, value, isX ? 1 : 0, sqlValue(arrowNo),
                          hit ? QVariant(hit->x()) : QVariant(), hit ? QVariant(hit->y()) : QVariant(), stamp});
    });
}

// Only this arrow is marked. The other arrows of the end keep their indexes, so a gap can remain
// in the middle.
void ShootRepository::clearArrow(qint64 roundArcherId, int endIndex, int arrowIndex)
{
    writeForArcher(roundArcherId, [&] {
        const qint64 now = nowMs();
        _raw().rawUpdate(QStringLiteral("UPDATE round_arrows SET deleted_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                        "WHERE round_archer_id = ? AND end_index = ? AND arrow_index = ?"),
                         {now, now, roundArcherId, endIndex, arrowIndex});
    });
}

// All arrows of the end share one deletion time. There is no test of deleted_at, so arrows cleared
// earlier receive the new time as well.
void ShootRepository::clearEnd(qint64 roundArcherId, int endIndex)
{
    writeForArcher(roundArcherId, [&] {
        const qint64 now = nowMs();
        _raw().rawUpdate(QStringLiteral("UPDATE round_arrows SET deleted_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                        "WHERE round_archer_id = ? AND end_index = ?"),
                         {now, now, roundArcherId, endIndex});
    });
}

// Takes the values by copy because it adds the stamp to them. It reads the old stamp and then
// writes, so call it inside a transaction, as its callers do.
void ShootRepository::updateRoundRow(qint64 roundId, SqlRow values)
{
    values.insert(QStringLiteral("updated_at"),
                  stampAfter(storedStamp(QStringLiteral("rounds"), QStringLiteral("id = ?"), {roundId})));
    _raw().update(QStringLiteral("rounds"), values, QStringLiteral("id = ?"), {roundId});
}

void ShootRepository::setWeather(qint64 roundId, const std::optional<WeatherSnapshot> &weather, double lat, double lon)
{
    writeRounds({roundId}, [&] {
        SqlRow values{{QStringLiteral("lat"), lat}, {QStringLiteral("lon"), lon}};
        // Without a snapshot the column is left out of the update, so weather stored earlier
        // survives while the coordinates still change.
        if (weather)
            values.insert(QStringLiteral("weather_json"), weather->encode());
        updateRoundRow(roundId, values);
    });
}

// Only fields that are set reach the row; the others keep their stored values. Even with none set,
// the round gets a new stamp.
void ShootRepository::updateRound(qint64 roundId, const RoundChanges &changes)
{
    writeRounds({roundId}, [&] {
        SqlRow values;
        if (changes.name)
            values.insert(QStringLiteral("name"), *changes.name);
        if (changes.targetCount)
            values.insert(QStringLiteral("target_count"), *changes.targetCount);
        if (changes.options)
            values.insert(QStringLiteral("options_json"), sqlJson(*changes.options));
        updateRoundRow(roundId, values);
        // Target indexes start at 0, so a count cut from 20 to 15 marks the scores at 15 to 19 as
        // deleted and keeps 0 to 14. Raising the count again does not bring them back.
        if (changes.targetCount) {
            const qint64 now = nowMs();
            _raw().rawUpdate(QStringLiteral("UPDATE round_scores SET deleted_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                            "WHERE target_index >= ? AND round_archer_id IN "
                                            "(SELECT id FROM round_archers WHERE round_id = ?)"),
                             {now, now, *changes.targetCount, roundId});
        }
    });
}

// Closes a round and gives every missing score 0 points, unlike finishRound, which leaves gaps.
// The gaps are worked out from the loaded list, so a round not in it is left alone.
void ShootRepository::endRound(qint64 roundId)
{
    const std::optional<ShootRound> round = byId(roundId);
    if (!round)
        return;
    writeRounds({roundId}, [&] {
        const qint64 now = nowMs();
        for (const RoundArcher &archer : round->archers) {
            for (int target = 0; target < round->targetCount; ++target) {
                // With three targets and scores at 0 and 2, only target 1 is written.
                if (archer.scores.count(target))
                    continue;
                // The target may still have a cleared row. The inner SELECT picks up its stamp so
                // that the new one is higher, and the replace turns that row into a live 0.
                _raw().rawUpdate(QStringLiteral("INSERT OR REPLACE INTO round_scores (round_archer_id, target_index, "
                                                "points, hit_x, hit_y, arrow_no, updated_at, deleted_at) "
                                                "VALUES (?, ?, 0, NULL, NULL, NULL, MAX(?, IFNULL((SELECT updated_at "
                                                "FROM round_scores WHERE round_archer_id = ? AND target_index = ?), 0) + 1), NULL)"),
                                 {archer.id, target, now, archer.id, target});
            }
        }
        _raw().rawUpdate(QStringLiteral("UPDATE rounds SET finished_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) WHERE id = ?"),
                         {now, now, roundId});
    });
}

// Sets the finish time and touches no scores. Calling it on a finished round moves the finish time
// to now.
void ShootRepository::finishRound(qint64 roundId)
{
    writeRounds({roundId}, [&] {
        const qint64 now = nowMs();
        _raw().rawUpdate(QStringLiteral("UPDATE rounds SET finished_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) WHERE id = ?"),
                         {now, now, roundId});
    });
}

// Clears the finish time, which takes the round out of historyFor. Zeros filled in by endRound
// remain as ordinary scores.
void ShootRepository::reopenRound(qint64 roundId)
{
    writeRounds({roundId}, [&] { updateRoundRow(roundId, {{QStringLiteral("finished_at"), QVariant()}}); });
}

// The search runs inside the transaction, together with the updates that depend on it. If it finds
// nothing, no row is changed and no token is returned.
std::optional<DeletedRounds> ShootRepository::cascadeDelete(const std::function<QList<qint64>()> &findRounds)
{
    std::optional<DeletedRounds> token;
    transact([&] {
        // One stamp goes into the deleted_at of every row touched here and into the token.
        // restoreRounds recognises the rows of this delete by it, so it must not be taken afresh
        // for each table.
        const qint64 stamp = nowMs();
        const QList<qint64> roundIds = findRounds();
        if (roundIds.isEmpty())
            return;
        const QVariantList stampArgs{stamp, stamp};
        // Skipping rows that are already deleted keeps their older stamp, so undoing this delete
        // will not revive them.
        updateIn(_raw(), roundIds,
                 QStringLiteral("UPDATE rounds SET deleted_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) WHERE id IN (%1) AND deleted_at IS NULL"),
                 stampArgs);
        // Has to be read before the next update: once the shooters are marked, this query would
        // find none, and their scores would stay live.
        const QList<qint64> archerIds = selectIds(
            _raw(), roundIds, QStringLiteral("SELECT id FROM round_archers WHERE round_id IN (%1) AND deleted_at IS NULL"), {});
        updateIn(_raw(), roundIds,
                 QStringLiteral("UPDATE round_archers SET deleted_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                "WHERE round_id IN (%1) AND deleted_at IS NULL"),
                 stampArgs);
        // The first argument puts in the table name and the second puts back a literal %1, which
        // updateIn then replaces with the id list.
        for (const char *table : {"round_scores", "round_arrows"}) {
            updateIn(_raw(), archerIds,
                     QStringLiteral("UPDATE %1 SET deleted_at = ?, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                    "WHERE round_archer_id IN (%2) AND deleted_at IS NULL")
                         .arg(QLatin1String(table), QStringLiteral("%1")),
                     stampArgs);
        }
        token = DeletedRounds{roundIds, stamp};
    });
    return token;
}

std::optional<DeletedRounds> ShootRepository::deleteRound(qint64 roundId)
{
    return deleteRounds({roundId});
}

// The token names only rounds that were live. For ids 4 and 5 with 5 already deleted it holds just
// 4.
std::optional<DeletedRounds> ShootRepository::deleteRounds(const QList<qint64> &roundIds)
{
    if (roundIds.isEmpty())
        return std::nullopt;
    const auto token = cascadeDelete([&] {
        return selectIds(_raw(), roundIds, QStringLiteral("SELECT id FROM rounds WHERE id IN (%1) AND deleted_at IS NULL"),
                         {});
    });
    // Uses the full list passed in, not the token, so a round that was already deleted in the
    // table also leaves the loaded list.
    refresh(roundIds);
    return token;
}

// Looks for finished rounds in the table and not in the loaded list. With no token there are no
// ids to refresh, so everything is loaded again.
std::optional<DeletedRounds> ShootRepository::deleteAllFinished()
{
    const auto token = cascadeDelete([&] {
        QList<qint64> ids;
        _raw().forEachRow(QStringLiteral("SELECT id FROM rounds WHERE finished_at IS NOT NULL AND deleted_at IS NULL"), {},
                          [&](const QVariantList &values) { ids.append(values.at(0).toLongLong()); });
        return ids;
    });
    if (token)
        refresh(token->roundIds);
    else
        load();
    return token;
}

// Revives only rows whose deleted_at equals the token's stamp. A score cleared before the round
// was deleted carries another stamp and stays cleared.
void ShootRepository::restoreRounds(const DeletedRounds &token)
{
    if (token.roundIds.isEmpty())
        return;
    writeRounds(token.roundIds, [&] {
        // Restored rows get a newer updated_at and do not return to the one they had before the
        // delete.
        const qint64 now = nowMs();
        const QVariantList stampArg{token.deletedAt};
        // Read first, because the shooters lose the stamp this query matches on as soon as they
        // are restored below.
        const QList<qint64> archerIds = selectIds(
            _raw(), token.roundIds, QStringLiteral("SELECT id FROM round_archers WHERE round_id IN (%1) AND deleted_at = ?"),
            stampArg);
        // The values are bound in the order of the SQL: now for the SET part, then the ids, then
        // the old deletion stamp.
        updateIn(_raw(), token.roundIds,
                 QStringLiteral("UPDATE rounds SET deleted_at = NULL, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) WHERE id IN (%1) AND deleted_at = ?"),
                 {now}, stampArg);
        updateIn(_raw(), token.roundIds,
                 QStringLiteral("UPDATE round_archers SET deleted_at = NULL, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                "WHERE round_id IN (%1) AND deleted_at = ?"),
                 {now}, stampArg);
        // Scores and arrows are reached through the shooters found above, and must carry the
        // token's stamp themselves too.
        for (const char *table : {"round_scores", "round_arrows"}) {
            updateIn(_raw(), archerIds,
                     QStringLiteral("UPDATE %1 SET deleted_at = NULL, updated_at = MAX(?, IFNULL(updated_at, 0) + 1) "
                                    "WHERE round_archer_id IN (%2) AND deleted_at = ?")
                         .arg(QLatin1String(table), QStringLiteral("%1")),
                     {now}, stampArg);
        }
    });
}

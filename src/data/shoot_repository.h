#pragma once

#include "data/models/shoot_round.h"
#include "data/repository.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointF>

#include <functional>
#include <optional>

// A shooter of a new round: a typed name, or one of the user's archer profiles.
struct NewShooter
{
    QString name;
    std::optional<qint64> profileId;
};

struct NewRound
{
    QList<NewShooter> shooters;
    std::optional<qint64> courseId;
    QString format = QStringLiteral("3d");
    QString location;
    QString name;
    QJsonObject options;
    QString scoringSystem;
    int targetCount = 0;
};

// The named changes of ShootRepository::updateRound; absent ones stay.
struct RoundChanges
{
    std::optional<QString> name;
    std::optional<int> targetCount;
    std::optional<QJsonObject> options;
};

// The undo token of a deletion: the rounds it stamped and the stamp.
struct DeletedRounds
{
    QList<qint64> roundIds;
    qint64 deletedAt = 0;

    bool operator==(const DeletedRounds &) const = default;
};

// The store of scored rounds over `rounds`, `round_archers`, `round_scores` and
// `round_arrows`. It holds every live round, newest start first.
//
// `load` hydrates everything with one query per table. A write refreshes only
// the rounds it touched (each from its four tables, in one go) and keeps the list
// order, so scoring an arrow costs the same however many rounds are stored; the
// result always equals what a full load gives.
class ShootRepository : public Repository
{
    Q_OBJECT
public:
    explicit ShootRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    const QList<ShootRound> &rounds() const { return _rounds; }
    std::optional<ShootRound> byId(qint64 roundId) const;
    // Finished rounds in list order; with a profile, only those it shot in.
    QList<ShootRound> historyFor(std::optional<qint64> profileId) const;

    void load() override;

    ShootRound createRound(const NewRound &round);
    // Per target (3D rounds): writes or revives the target's row.
    void setScore(qint64 roundArcherId, int targetIndex, int points, std::optional<QPointF> hit = std::nullopt);
    void clearScore(qint64 roundArcherId, int targetIndex);
    // Per arrow (end rounds): writes or revives the arrow's row.
    void setArrow(qint64 roundArcherId, int endIndex, int arrowIndex, int value, bool isX,
                  std::optional<int> arrowNo = std::nullopt, std::optional<QPointF> hit = std::nullopt);
    void clearArrow(qint64 roundArcherId, int endIndex, int arrowIndex);
    void clearEnd(qint64 roundArcherId, int endIndex);
    // Stores where the weather was taken; a missing snapshot keeps the stored one.
    void setWeather(qint64 roundId, const std::optional<WeatherSnapshot> &weather, double lat, double lon);
    // A smaller target count retires the per-target scores beyond it.
    void updateRound(qint64 roundId, const RoundChanges &changes);
    // Fills every unscored target with 0 points and finishes the round; nothing
    // when the round is not loaded.
    void endRound(qint64 roundId);
    void finishRound(qint64 roundId);
    void reopenRound(qint64 roundId);

    // Deletions stamp the rounds with their shooters and scores in one transaction
    // and return the token an undo takes; nothing when no live round matched.
    std::optional<DeletedRounds> deleteRound(qint64 roundId);
    std::optional<DeletedRounds> deleteRounds(const QList<qint64> &roundIds);
    std::optional<DeletedRounds> deleteAllFinished();
    // Brings back exactly the rows that carry the token's stamp.
    void restoreRounds(const DeletedRounds &token);

private:
    // The rounds (all live ones, or the live ones among `only`) built from their four tables.
    QList<ShootRound> hydrate(const QList<qint64> *only) const;
    // Re-reads the given rounds, puts them in their places (or drops those no longer
    // live) and notifies once.
    void refresh(const QList<qint64> &roundIds);
    void writeRounds(const QList<qint64> &roundIds, const std::function<void()> &work);
    void writeForArcher(qint64 roundArcherId, const std::function<void()> &work);
    std::optional<qint64> roundOfArcher(qint64 roundArcherId) const;
    void updateRoundRow(qint64 roundId, SqlRow values);
    // In one transaction: stamps the live rounds `findRounds` lists, their shooters and scores.
    std::optional<DeletedRounds> cascadeDelete(const std::function<QList<qint64>()> &findRounds);
    void indexArchers(const ShootRound &round, bool add);

    QList<ShootRound> _rounds;
    QHash<qint64, qint64> _roundOfArcher; // round archer id -> round id, for the loaded rounds
};

#pragma once

#include "data/models/match_play.h"
#include "data/repository.h"

// The store of head-to-head matches (local table `match_results`, never mirrored):
// one JSON document per match, deleted outright.
class MatchRepository : public Repository
{
    Q_OBJECT
public:
    explicit MatchRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr)
        : Repository(db, clock, parent)
    {
        watch({QStringLiteral("match_results")});
    }

    // Reads every match, newest start first. A row that cannot be decoded, or whose
    // match fails its range checks, is left out and logged; it stays in the table.
    void load() override;

    const QList<MatchRecord> &matches() const { return _matches; }

    // Stores a new match started now; returns its row id.
    qint64 add(const MatchPlay &match);
    // Rewrites the match; its start (and so its place in the list) is kept.
    void update(qint64 id, const MatchPlay &match);
    void remove(qint64 id);

private:
    static MatchRecord recordFromRow(const SqlRow &row);

    QList<MatchRecord> _matches;
};

/*
 * Stores matches as JSON documents and offers a decoded list of them. `_matches` is assigned only
 * in load(), which then notifies; the code of add(), update() and remove() changes the table and
 * does not touch the list.
 */
#include "data/match_repository.h"

#include "data/models/model_support.h"

MatchRecord MatchRepository::recordFromRow(const SqlRow &row)
{
    const RowReader r(row);
    MatchRecord record;
    record.id = r.integer(QStringLiteral("id"));
    record.startedAt = readTime(r, QStringLiteral("started_at"));
    static_cast<void>(r.integer(QStringLiteral("updated_at"))); // a row without a readable stamp is damaged
    record.match = MatchPlay::decode(r.text(QStringLiteral("data_json")));
    // A document can decode and still hold values out of range. Throwing here rejects this one row
    // while the others still load.
    if (const auto problem = record.match.rangeProblem())
        throw RowReadError(("column data_json: " + *problem).toStdString());
    return record;
}

void MatchRepository::load()
{
    _matches = readRows<MatchRecord>(QStringLiteral("match_results"),
                                     QStringLiteral("SELECT * FROM match_results ORDER BY started_at DESC"), {},
                                     &MatchRepository::recordFromRow);
    notify();
}

qint64 MatchRepository::add(const MatchPlay &match)
{
    qint64 id = 0;
    write([&] {
        // One clock reading serves both columns, so a new match begins with equal start and change
        // stamps.
        const qint64 now = nowMs();
        id = _raw().insert(QStringLiteral("match_results"), {{QStringLiteral("started_at"), now},
                                                             {QStringLiteral("updated_at"), now},
                                                             {QStringLiteral("data_json"), match.encode()}});
    });
    return id;
}

void MatchRepository::update(qint64 id, const MatchPlay &match)
{
    write([&] {
        // The stored stamp is the base for the new one, and it is read inside the same write that
        // replaces it.
        _raw().update(QStringLiteral("match_results"),
                      {{QStringLiteral("updated_at"),
                        stampAfter(storedStamp(QStringLiteral("match_results"), QStringLiteral("id = ?"), {id}))},
                       {QStringLiteral("data_json"), match.encode()}},
                      QStringLiteral("id = ?"), {id});
    });
}

void MatchRepository::remove(qint64 id)
{
    write([&] { _raw().remove(QStringLiteral("match_results"), QStringLiteral("id = ?"), {id}); });
}

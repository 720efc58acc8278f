/*
 * Builds one ranking table per kind of round from finished rounds. A first pass files each
 * complete score under its kind and, by a normalised name, under a person; a second pass turns
 * each person's totals into a row, keeping only the best ones if a limit is given. Rows are then
 * put in the chosen order and tables sorted by title. The lookups store positions in the lists
 * rather than pointers, so they stay right while the lists grow.
 */
#include "features/scoring/results/standings.h"

#include "features/scoring/round_format.h"
#include "features/scoring/scoring_system.h"

#include <QHash>

#include <algorithm>

namespace {

struct Person
{
    QString name; // as first written, trimmed
    QList<int> points;
};

struct Kind
{
    QString title;
    int required = 0; // arrows of a complete ring round; 3D rounds give their own
    QHash<QString, int> personIndex;
    QList<Person> people;
};

// Lower-cased, every run of white space inside as one blank.
QString nameKey(const QString &trimmed)
{
    // White space is held back until the next visible character, so a trailing run adds nothing,
    // but a leading one would leave a blank: pass a trimmed name. "Ann  LEE" becomes "ann lee".
    QString key;
    key.reserve(trimmed.size());
    bool space = false;
    for (const QChar c : trimmed) {
        if (c.isSpace()) {
            space = true;
            continue;
        }
        if (space)
            key.append(QLatin1Char(' '));
        space = false;
        key.append(c.toLower());
    }
    return key;
}

double orderValue(const StandingsRow &row, StandingsOrder order)
{
    switch (order) {
    case StandingsOrder::total:
        return row.total;
    case StandingsOrder::average:
        return row.average;
    case StandingsOrder::best:
        return row.best;
    }
    return 0;
}

} // namespace

QList<StandingsTable> buildStandings(const QList<ShootRound> &rounds, std::optional<int> bestCount,
                                     StandingsOrder order, const std::optional<QDateTime> &since)
{
    // Kinds by format id, 3D kinds by scoring system id; the person key of each
    // name as written, made once per distinct name.
    QHash<QString, int> formatKinds;
    // Kept apart from the formats so that equal ids of a format and a scoring system do not share
    // a kind.
    QHash<QString, int> systemKinds;
    QList<Kind> kinds;
    QHash<QString, QString> personKeys;
    for (const ShootRound &round : rounds) {
        if (!round.finishedAt || (since && round.startedAt < *since))
            continue;
        const bool threeD = round.isThreeD();
        QHash<QString, int> &kindIndex = threeD ? systemKinds : formatKinds;
        const QString &kindId = threeD ? round.scoringSystem : round.format;
        auto found = kindIndex.constFind(kindId);
        if (found == kindIndex.constEnd()) {
            Kind kind;
            if (threeD) {
                kind.title = QStringLiteral("3D \u00b7 ") + ScoringSystem::byId(kindId).name();
            } else {
                const RoundFormat &format = RoundFormat::byId(kindId);
                kind.title = format.name();
                kind.required = format.ends() * format.arrowsPerEnd();
            }
            // The index is the list's size before the append, so the insert has to come first.
            found = kindIndex.insert(kindId, int(kinds.size()));
            kinds.append(std::move(kind));
        }
        Kind &kind = kinds[*found];
        // 3D rounds of different lengths share a table, each judged by its own target count. Where
        // 30 arrows are required, 29 are skipped; with nothing required, one is enough.
        const int required = threeD ? round.targetCount : kind.required;
        for (const RoundArcher &archer : round.archers) {
            const int scored = threeD ? int(archer.scores.size()) : archer.arrowsShot();
            if (scored == 0 || (required >= 1 && scored < required))
                continue;
            auto key = personKeys.constFind(archer.name);
            if (key == personKeys.constEnd())
                key = personKeys.insert(archer.name, nameKey(archer.name.trimmed()));
            if (key->isEmpty())
                continue;
            auto person = kind.personIndex.constFind(*key);
            if (person == kind.personIndex.constEnd()) {
                person = kind.personIndex.insert(*key, int(kind.people.size()));
                kind.people.append(Person{archer.name.trimmed(), {}});
            }
            kind.people[*person].points.append(archer.total());
        }
    }

    QList<StandingsTable> tables;
    for (Kind &kind : kinds) {
        StandingsTable table{kind.title, {}};
        for (Person &person : kind.people) {
            QList<int> &points = person.points;
            // Falling order puts the counted totals first: 280, 265, 250 with bestCount 2 give
            // total 545, average 272.5 and best 280. A person is created together with a first
            // total, so front() has an element and the division a non-zero count.
            std::sort(points.begin(), points.end(), std::greater<int>());
            // No limit, a limit below 1 or one that is not exceeded means that all totals count.
            const int counted = bestCount && *bestCount >= 1 && points.size() > *bestCount ? *bestCount : int(points.size());
            StandingsRow row;
            row.name = person.name;
            row.rounds = counted;
            for (int i = 0; i < counted; ++i)
                row.total += points[i];
            row.best = points.front();
            row.average = double(row.total) / row.rounds;
            table.rows.append(row);
        }
        std::sort(table.rows.begin(), table.rows.end(), [order](const StandingsRow &a, const StandingsRow &b) {
            const double va = orderValue(a, order);
            const double vb = orderValue(b, order);
            if (va != vb)
                return va > vb;
            return a.name.toLower() < b.name.toLower();
        });
        // A kind without a single counted score gets no table.
        if (!table.rows.isEmpty())
            tables.append(table);
    }
    std::sort(tables.begin(), tables.end(),
              [](const StandingsTable &a, const StandingsTable &b) { return a.title < b.title; });
    return tables;
}

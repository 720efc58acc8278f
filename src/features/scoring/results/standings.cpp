#include "features/scoring/results/standings.h"

#include "features/scoring/round_format.h"
#include "features/scoring/scoring_system.h"

#include <QHash>

#include <algorithm>

namespace {

struct Entry
{
    QString name;
    int points = 0;
};

struct Person
{
    QList<Entry> entries;
};

struct Kind
{
    QString title;
    QHash<QString, int> personIndex;
    QList<Person> people;
};

// Lower-cased, every run of white space inside as one blank.
QString nameKey(const QString &trimmed)
{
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

// Arrows recorded and the archer's total, in one walk over the arrows.
std::pair<int, int> arrowsAndTotal(const RoundArcher &archer)
{
    int arrows = 0;
    int endsSum = 0;
    for (const auto &[index, end] : archer.ends) {
        arrows += int(end.size());
        for (const auto &[arrow, shot] : end)
            endsSum += shot.value;
    }
    if (!archer.ends.empty())
        return {arrows, endsSum};
    int points = 0;
    for (const auto &[target, value] : archer.scores)
        points += value;
    return {arrows, points};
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
    QHash<QString, int> kindIndex;
    QList<Kind> kinds;
    for (const ShootRound &round : rounds) {
        if (!round.finishedAt || (since && round.startedAt < *since))
            continue;
        const bool threeD = round.isThreeD();
        const QString key = threeD ? QStringLiteral("3d:") + round.scoringSystem : round.format;
        int required = 0;
        QString title;
        if (threeD) {
            required = round.targetCount;
            title = QStringLiteral("3D \u00b7 ") + ScoringSystem::byId(round.scoringSystem).name();
        } else {
            const RoundFormat &format = RoundFormat::byId(round.format);
            required = format.ends() * format.arrowsPerEnd();
            title = format.name();
        }
        Kind *kind = nullptr;
        for (const RoundArcher &archer : round.archers) {
            const auto [arrows, total] = arrowsAndTotal(archer);
            const int scored = threeD ? int(archer.scores.size()) : arrows;
            if (scored == 0 || (required >= 1 && scored < required))
                continue;
            const QString trimmed = archer.name.trimmed();
            const QString personKey = nameKey(trimmed);
            if (personKey.isEmpty())
                continue;
            if (!kind) {
                auto it = kindIndex.find(key);
                if (it == kindIndex.end()) {
                    it = kindIndex.insert(key, int(kinds.size()));
                    kinds.append(Kind{title, {}, {}});
                }
                kind = &kinds[*it];
            }
            auto person = kind->personIndex.find(personKey);
            if (person == kind->personIndex.end()) {
                person = kind->personIndex.insert(personKey, int(kind->people.size()));
                kind->people.append(Person{});
            }
            kind->people[*person].entries.append(Entry{trimmed, total});
        }
    }

    QList<StandingsTable> tables;
    for (const Kind &kind : kinds) {
        StandingsTable table{kind.title, {}};
        for (const Person &person : kind.people) {
            QList<int> points;
            for (const Entry &entry : person.entries)
                points.append(entry.points);
            std::sort(points.begin(), points.end(), std::greater<int>());
            const int counted = bestCount && *bestCount >= 1 && points.size() > *bestCount ? *bestCount : int(points.size());
            StandingsRow row;
            row.name = person.entries.front().name;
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
        if (!table.rows.isEmpty())
            tables.append(table);
    }
    std::sort(tables.begin(), tables.end(),
              [](const StandingsTable &a, const StandingsTable &b) { return a.title < b.title; });
    return tables;
}

/*
 * Computes a shooter's scores and converts the header of a round between its database row and the
 * struct. A shooter can hold points per target and arrows per end, and the total picks one of the
 * two. Reading a row fills in no shooters, and writing one leaves them out, so they have to be
 * loaded and saved separately.
 */
#include "data/models/shoot_round.h"

#include "data/models/model_support.h"

// The two kinds of score are never added together: with 54 in the ends and 20 on targets, the
// total is 54.
int RoundArcher::total() const
{
    return ends.empty() ? scores.sum() : ends.total();
}

int RoundArcher::endsTotal() const
{
    return ends.total();
}

int RoundArcher::endScore(int endIndex) const
{
    // Looked up with find, so asking for an end that was not shot gives 0 and adds no entry.
    const auto end = ends.find(endIndex);
    if (end == ends.end())
        return 0;
    int sum = 0;
    for (const auto &[arrow, shot] : end->second)
        sum += shot.value;
    return sum;
}

int RoundArcher::xCount() const
{
    return ends.xCount();
}

int RoundArcher::arrowsShot() const
{
    return ends.arrows();
}

ShootRound ShootRound::fromRow(const SqlRow &row, const Clock &clock)
{
    const RowReader r(row);
    ShootRound round;
    round.id = r.integer(QStringLiteral("id"));
    round.uuid = r.optText(QStringLiteral("uuid"));
    round.name = r.text(QStringLiteral("name"));
    round.scoringSystem = r.text(QStringLiteral("scoring_system"));
    round.targetCount = int(r.integer(QStringLiteral("target_count")));
    round.format = r.textOr(QStringLiteral("format"));
    // An empty format becomes "3d", the same default as in the struct, so isThreeD() holds for
    // such rows.
    if (round.format.isEmpty())
        round.format = QStringLiteral("3d");
    round.startedAt = readTime(r, QStringLiteral("started_at"));
    round.finishedAt = readOptTime(r, QStringLiteral("finished_at"));
    round.courseId = r.optInteger(QStringLiteral("course_id"));
    round.location = r.textOr(QStringLiteral("location"));
    // Blank text means no weather. It is caught here because WeatherSnapshot::fromJson throws when
    // "tempF" is missing.
    if (!r.textOr(QStringLiteral("weather_json")).trimmed().isEmpty())
        round.weather = WeatherSnapshot::fromJson(r.jsonObject(QStringLiteral("weather_json")), clock);
    round.options = r.jsonObject(QStringLiteral("options_json"));
    return round;
}

SqlRow ShootRound::toRow() const
{
    SqlRow row{
        {QStringLiteral("name"), name},
        {QStringLiteral("scoring_system"), scoringSystem},
        {QStringLiteral("target_count"), targetCount},
        {QStringLiteral("started_at"), startedAt.toMSecsSinceEpoch()},
        {QStringLiteral("finished_at"), sqlTime(finishedAt)},
        {QStringLiteral("course_id"), sqlValue(courseId)},
        {QStringLiteral("location"), location},
        {QStringLiteral("options_json"), sqlJson(options)},
        {QStringLiteral("format"), format},
        {QStringLiteral("weather_json"), weather ? weather->encode() : QVariant()},
    };
    // An id of 0 is the struct's default and stands for none, so the key is left out instead of
    // naming row 0.
    if (id > 0)
        row.insert(QStringLiteral("id"), id);
    if (uuid)
        row.insert(QStringLiteral("uuid"), *uuid);
    return row;
}

// Searches in list order and returns null when no shooter has the id. The pointer refers into
// `archers`, so it must not be kept across changes to that list.
const RoundArcher *ShootRound::archerById(qint64 roundArcherId) const
{
    for (const RoundArcher &archer : archers) {
        if (archer.id == roundArcherId)
            return &archer;
    }
    return nullptr;
}

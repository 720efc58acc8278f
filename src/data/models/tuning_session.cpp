/*
 * Converts tuning sessions between database rows and structs, and derives changed copies. The
 * answers are a two-level map, step id to answer name to text, stored as nested JSON objects in
 * one column. Reading turns every answer into text, so an answer that was a number or boolean is
 * written back as a string.
 */
#include "data/models/tuning_session.h"

#include "data/models/model_support.h"

#include <QJsonValue>

namespace {

// A number such as 28.5 becomes "28.5". Null gives an empty string, so it can no longer be told
// from an empty answer.
QString answerText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return {};
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toVariant().toString();
}

} // namespace

TuningSession TuningSession::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    TuningSession s;
    readSyncColumns(s, r);
    s.id = r.optInteger(QStringLiteral("id"));
    s.bowId = r.integer(QStringLiteral("bow_id"));
    s.workflow = r.text(QStringLiteral("workflow"));
    s.startedAt = readTime(r, QStringLiteral("started_at"));
    s.finishedAt = readOptTime(r, QStringLiteral("finished_at"));
    const QJsonObject steps = r.jsonObject(QStringLiteral("steps_json"));
    for (auto step = steps.begin(); step != steps.end(); ++step) {
        // One step that is not an object makes the whole session unreadable; a step with no fields
        // is kept with an empty map.
        if (!step->isObject())
            throw RowReadError("column steps_json: a step is not an object");
        QMap<QString, QString> answers;
        const QJsonObject fields = step->toObject();
        for (auto field = fields.begin(); field != fields.end(); ++field)
            answers.insert(field.key(), answerText(field.value()));
        s.steps.insert(step.key(), answers);
    }
    s.notes = r.textOr(QStringLiteral("notes"));
    return s;
}

SqlRow TuningSession::toRow(const Clock &clock) const
{
    // Rebuilds the nesting that fromRow takes apart; steps without answers are written as empty
    // objects.
    QJsonObject stepsJson;
    for (auto step = steps.begin(); step != steps.end(); ++step) {
        QJsonObject answers;
        for (auto field = step->begin(); field != step->end(); ++field)
            answers.insert(field.key(), field.value());
        stepsJson.insert(step.key(), answers);
    }
    SqlRow row;
    row.insert(QStringLiteral("bow_id"), bowId);
    row.insert(QStringLiteral("workflow"), workflow);
    row.insert(QStringLiteral("started_at"), startedAt.toMSecsSinceEpoch());
    row.insert(QStringLiteral("finished_at"), sqlTime(finishedAt));
    row.insert(QStringLiteral("steps_json"), sqlJson(stepsJson));
    row.insert(QStringLiteral("notes"), notes);
    writeSyncColumns(*this, row, clock);
    return row;
}

TuningSession TuningSession::copyWith(const TuningSessionChanges &changes, const Clock &clock) const
{
    TuningSession copy = *this;
    // Three cases in order: `reopen` clears the finish time, else a given time replaces it, else
    // the present one stays. With both `reopen` and a time given, the time is ignored.
    copy.finishedAt = changes.reopen ? std::nullopt : (changes.finishedAt ? changes.finishedAt : finishedAt);
    // Given steps replace the whole map and are not merged, so the caller must include the steps
    // to be kept.
    if (changes.steps)
        copy.steps = *changes.steps;
    if (changes.notes)
        copy.notes = *changes.notes;
    // Stamps the copy at once, unlike PracticeSessionEntry::copyWith, which empties the stamp.
    copy.updatedAt = clock.now();
    copy.deletedAt.reset();
    return copy;
}

// The id is a plain number, so the first colon ends it even if the workflow contains one.
QString TuningSession::openKey() const
{
    return QString::number(bowId) + QLatin1Char(':') + workflow;
}

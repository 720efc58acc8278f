/*
 * Maps a plotted group of arrows to its row and back, with the hits packed into one JSON array.
 * The row has no column for the distance, so toRow copies it into each hit and fromRow takes it
 * back from there.
 */
#include "data/models/photo_group_session.h"

#include "data/models/model_support.h"

#include <QJsonArray>

PhotoGroupSession PhotoGroupSession::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    PhotoGroupSession g;
    g.id = r.optInteger(QStringLiteral("id"));
    g.archerId = r.integer(QStringLiteral("archer_id"));
    g.formatId = r.text(QStringLiteral("format_id"));
    // Keeps a missing value apart from an empty array, which is a valid group without hits.
    if (r.isNull(QStringLiteral("hits_json")))
        throw RowReadError("column hits_json: missing value");
    for (const QJsonValue &value : r.jsonArray(QStringLiteral("hits_json"))) {
        if (!value.isObject())
            throw RowReadError("column hits_json: a hit is not an object");
        const QJsonObject hit = value.toObject();
        // A coordinate that is missing or not a number becomes 0, and so do points that are not a
        // whole number.
        g.hits.append(PlottedHit{QPointF(hit.value(QStringLiteral("hx")).toDouble(), hit.value(QStringLiteral("hy")).toDouble()),
                                 hit.value(QStringLiteral("points")).toInt()});
        const QJsonValue yd = hit.value(QStringLiteral("yd"));
        // The first numeric yd counts for the whole group and later ones are ignored.
        if (!g.distanceYd && yd.isDouble())
            g.distanceYd = yd.toDouble();
    }
    g.recordedAt = readTime(r, QStringLiteral("recorded_at"));
    g.notes = r.textOr(QStringLiteral("notes"));
    g.practiceSessionId = r.optInteger(QStringLiteral("practice_session_id"));
    readSyncColumns(g, r);
    return g;
}

SqlRow PhotoGroupSession::toRow(const Clock &clock) const
{
    QJsonArray list;
    for (const PlottedHit &hit : hits) {
        QJsonObject object{{QStringLiteral("hx"), hit.hit.x()}, {QStringLiteral("hy"), hit.hit.y()},
                           {QStringLiteral("points"), hit.points}};
        // Without a distance the key is left out, so fromRow leaves distanceYd unset.
        if (distanceYd)
            object.insert(QStringLiteral("yd"), *distanceYd);
        list.append(object);
    }
    SqlRow row;
    row.insert(QStringLiteral("archer_id"), archerId);
    row.insert(QStringLiteral("format_id"), formatId);
    row.insert(QStringLiteral("hits_json"), sqlJson(list));
    row.insert(QStringLiteral("recorded_at"), recordedAt.toMSecsSinceEpoch());
    row.insert(QStringLiteral("notes"), notes);
    row.insert(QStringLiteral("practice_session_id"), sqlValue(practiceSessionId));
    writeSyncColumns(*this, row, clock);
    return row;
}

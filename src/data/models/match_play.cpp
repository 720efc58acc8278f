#include "data/models/match_play.h"

#include "data/row_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

[[noreturn]] void malformed(const char *what)
{
    throw MatchFormatError(std::string("Malformed match: ") + what);
}

int truncatedInt(const QJsonValue &value, const char *what)
{
    if (!value.isDouble())
        malformed(what);
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::fabs(d) > 1e9)
        malformed(what);
    return int(std::trunc(d));
}

QList<int> arrows(const QJsonValue &value, const char *what)
{
    if (!value.isArray())
        malformed(what);
    QList<int> result;
    for (const QJsonValue &item : value.toArray())
        result.append(truncatedInt(item, what));
    return result;
}

QJsonArray toArray(const QList<int> &values)
{
    QJsonArray array;
    for (int v : values)
        array.append(v);
    return array;
}

std::optional<int> optArrow(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return truncatedInt(v, "shoot-off arrow");
}

QString nameText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (!v.isString())
        malformed("name");
    return v.toString();
}

bool arrowInRange(int value)
{
    return value >= MatchPlay::minArrowValue && value <= MatchPlay::maxArrowValue;
}

bool allInRange(const QList<int> &values)
{
    return std::all_of(values.begin(), values.end(), arrowInRange);
}

} // namespace

QString matchStyleName(MatchStyle style)
{
    return style == MatchStyle::recurveSets ? QStringLiteral("recurveSets") : QStringLiteral("compoundCumulative");
}

std::optional<MatchStyle> matchStyleFromName(const QString &name)
{
    if (name == QLatin1String("recurveSets"))
        return MatchStyle::recurveSets;
    if (name == QLatin1String("compoundCumulative"))
        return MatchStyle::compoundCumulative;
    return std::nullopt;
}

QJsonObject MatchEnd::toJson() const
{
    return {{QStringLiteral("a"), toArray(a)}, {QStringLiteral("b"), toArray(b)}};
}

MatchEnd MatchEnd::fromJson(const QJsonObject &json)
{
    return {arrows(json.value(QStringLiteral("a")), "end arrows"),
            arrows(json.value(QStringLiteral("b")), "end arrows")};
}

QJsonObject ShootOff::toJson() const
{
    const auto opt = [](const auto &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    return {{QStringLiteral("a"), opt(a)}, {QStringLiteral("b"), opt(b)}, {QStringLiteral("aCloser"), opt(aCloser)}};
}

ShootOff ShootOff::fromJson(const QJsonObject &json)
{
    ShootOff s;
    s.a = optArrow(json, QStringLiteral("a"));
    s.b = optArrow(json, QStringLiteral("b"));
    const QJsonValue closer = json.value(QStringLiteral("aCloser"));
    if (closer.isBool())
        s.aCloser = closer.toBool();
    else if (!closer.isUndefined() && !closer.isNull())
        malformed("aCloser");
    return s;
}

QJsonObject MatchPlay::toJson() const
{
    QJsonArray endList;
    for (const MatchEnd &end : ends)
        endList.append(end.toJson());
    return {{QStringLiteral("style"), matchStyleName(style)},
            {QStringLiteral("aName"), aName},
            {QStringLiteral("bName"), bName},
            {QStringLiteral("arrowsPerEnd"), arrowsPerEnd},
            {QStringLiteral("ends"), endList},
            {QStringLiteral("draftA"), toArray(draftA)},
            {QStringLiteral("draftB"), toArray(draftB)},
            {QStringLiteral("shootOff"), shootOff ? QJsonValue(shootOff->toJson()) : QJsonValue(QJsonValue::Null)}};
}

QString MatchPlay::encode() const
{
    // QJsonObject sorts its keys; the stored text keeps the documented key order.
    QString shootOffText = QStringLiteral("null");
    if (shootOff) {
        const QJsonObject so = shootOff->toJson();
        shootOffText = orderedJsonText(so, {"a", "b", "aCloser"});
    }
    QJsonObject json = toJson();
    json.remove(QStringLiteral("shootOff"));
    QString text = orderedJsonText(json, {"style", "aName", "bName", "arrowsPerEnd", "ends", "draftA", "draftB"});
    text.chop(1);
    return text + QStringLiteral(",\"shootOff\":") + shootOffText + QLatin1Char('}');
}

MatchPlay MatchPlay::decode(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        malformed("not a JSON object");
    const QJsonObject json = doc.object();

    MatchPlay m;
    const auto style = matchStyleFromName(json.value(QStringLiteral("style")).toString());
    if (!style)
        malformed("style");
    m.style = *style;
    m.aName = nameText(json, QStringLiteral("aName"));
    m.bName = nameText(json, QStringLiteral("bName"));
    m.arrowsPerEnd = truncatedInt(json.value(QStringLiteral("arrowsPerEnd")), "arrowsPerEnd");
    const QJsonValue endList = json.value(QStringLiteral("ends"));
    if (!endList.isArray())
        malformed("ends");
    for (const QJsonValue &end : endList.toArray()) {
        if (!end.isObject())
            malformed("end");
        m.ends.append(MatchEnd::fromJson(end.toObject()));
    }
    m.draftA = arrows(json.value(QStringLiteral("draftA")), "draftA");
    m.draftB = arrows(json.value(QStringLiteral("draftB")), "draftB");
    const QJsonValue shootOff = json.value(QStringLiteral("shootOff"));
    if (shootOff.isObject())
        m.shootOff = ShootOff::fromJson(shootOff.toObject());
    else if (!shootOff.isUndefined() && !shootOff.isNull())
        malformed("shootOff");
    return m;
}

std::optional<QString> MatchPlay::rangeProblem() const
{
    if (arrowsPerEnd < 1 || arrowsPerEnd > maxArrowsPerEnd)
        return QStringLiteral("arrows per end out of range: %1").arg(arrowsPerEnd);
    if (ends.size() > maxEnds)
        return QStringLiteral("too many ends: %1").arg(ends.size());
    for (const MatchEnd &end : ends) {
        if (end.a.size() != arrowsPerEnd || end.b.size() != arrowsPerEnd)
            return QStringLiteral("an end does not hold %1 arrows a side").arg(arrowsPerEnd);
        if (!allInRange(end.a) || !allInRange(end.b))
            return QStringLiteral("arrow value out of range");
    }
    if (draftA.size() > arrowsPerEnd || draftB.size() > arrowsPerEnd)
        return QStringLiteral("open end holds too many arrows");
    if (!allInRange(draftA) || !allInRange(draftB))
        return QStringLiteral("arrow value out of range");
    if (style == MatchStyle::recurveSets) {
        int pointsA = 0;
        int pointsB = 0;
        for (const MatchEnd &end : ends) {
            if (pointsA >= 6 || pointsB >= 6)
                return QStringLiteral("an end after the match was decided");
            const int totalA = std::accumulate(end.a.begin(), end.a.end(), 0);
            const int totalB = std::accumulate(end.b.begin(), end.b.end(), 0);
            pointsA += totalA > totalB ? 2 : totalA == totalB ? 1 : 0;
            pointsB += totalB > totalA ? 2 : totalA == totalB ? 1 : 0;
        }
    }
    if (shootOff && ((shootOff->a && !arrowInRange(*shootOff->a)) || (shootOff->b && !arrowInRange(*shootOff->b))))
        return QStringLiteral("shoot-off arrow out of range");
    return std::nullopt;
}

/*
 * Reads the policy's JSON into one version text per platform and measures a build's version
 * against them. Versions are cut into lists of numbers and compared piece by piece. needFor()
 * rests on that comparison, so a malformed version text yields a verdict and not an error.
 */
#include "cloud/update/update_policy.h"

#include <QList>

namespace {

QList<qint64> versionPieces(const QString &version)
{
    QList<qint64> pieces;
    const QString core = version.section(QLatin1Char('+'), 0, 0);
    for (const QString &piece : core.split(QLatin1Char('.'))) {
        bool ok = false;
        // "1.82.3-rc1+7" loses "+7" first, then "3-rc1" fails to parse, leaving 1, 82, 0.
        const qint64 number = piece.trimmed().toLongLong(&ok);
        pieces.append(ok ? number : 0);
    }
    return pieces;
}

QMap<QString, QString> textEntries(const QJsonValue &value)
{
    // A missing key or a value that is not an object ends up as an empty map.
    QMap<QString, QString> entries;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            entries.insert(it.key(), it.value().toString());
    return entries;
}

QJsonObject toObject(const QMap<QString, QString> &entries)
{
    QJsonObject object;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = versionPieces(a);
    const QList<qint64> right = versionPieces(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left.at(i) : 0;
        const qint64 y = i < right.size() ? right.at(i) : 0;
        // The first difference decides, by number: "1.9" is older than "1.10", though it sorts
        // later as text.
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

UpdatePolicy UpdatePolicy::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    return {textEntries(object.value(QStringLiteral("minVersion"))),
            textEntries(object.value(QStringLiteral("latestVersion")))};
}

QJsonObject UpdatePolicy::toJson() const
{
    return {{QStringLiteral("minVersion"), toObject(_minVersion)},
            {QStringLiteral("latestVersion"), toObject(_latestVersion)}};
}

UpdateNeed UpdatePolicy::needFor(const QString &platform, const QString &version) const
{
    // The minimum is tested first, so it wins when both apply. With minimum 1.80.0 and latest
    // 1.82.3, version 1.79.9 is required to update and 1.82.0 is only recommended to.
    const QString min = _minVersion.value(platform);
    if (!min.isEmpty() && compareVersions(version, min) < 0)
        return UpdateNeed::required;
    const QString latest = _latestVersion.value(platform);
    if (!latest.isEmpty() && compareVersions(version, latest) < 0)
        return UpdateNeed::recommended;
    return UpdateNeed::none;
}

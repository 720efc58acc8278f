#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

// What the update policy asks of this build.
enum class UpdateNeed { none, recommended, required };

// Orders two version texts: negative when `a` is older than `b`, 0 when equal,
// positive when newer. Only the part before a "+" counts; each "."-separated piece
// is read as a whole number (blanks around it ignored), and a piece that is not
// one, or is too long for one, counts as 0. Missing pieces count as 0, so "1.82"
// equals "1.82.0".
int compareVersions(const QString &a, const QString &b);

// Per platform ("windows", ...), the oldest version that may run and the newest
// one out. Its JSON form (the remote "app_config.json" and the local cache):
// {"minVersion": {"windows": "1.80.0"}, "latestVersion": {"windows": "1.82.3"}}.
class UpdatePolicy
{
public:
    UpdatePolicy() = default;
    UpdatePolicy(QMap<QString, QString> minVersion, QMap<QString, QString> latestVersion)
        : _minVersion(std::move(minVersion)), _latestVersion(std::move(latestVersion)) {}

    const QMap<QString, QString> &minVersion() const { return _minVersion; }
    const QMap<QString, QString> &latestVersion() const { return _latestVersion; }

    // Anything but an object gives the empty policy; entries whose value is not text are dropped.
    static UpdatePolicy fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    // `required` below the minimum, else `recommended` below the latest, else
    // `none`; a platform without entries is never asked to update.
    UpdateNeed needFor(const QString &platform, const QString &version) const;

    bool operator==(const UpdatePolicy &) const = default;

private:
    QMap<QString, QString> _minVersion;
    QMap<QString, QString> _latestVersion;
};

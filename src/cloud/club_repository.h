#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <optional>

class BackendClient;

enum class ClubKind { club, shop };
enum class ClubReviewStatus { approved, pending, rejected };

// One entry of the shared club directory (table `clubs`).
struct ArcheryClub
{
    std::optional<double> lat;
    std::optional<double> lon;
    std::optional<QString> id;
    std::optional<QString> createdBy;
    QString name;
    ClubReviewStatus reviewStatus = ClubReviewStatus::approved;
    ClubKind kind = ClubKind::club;
    QString location;
    QString website;
    QString phone;
    QString email;
    QStringList rangeTypes;
    QString notes;

    // Fails (std::invalid_argument) for a row without a text `name`.
    static ArcheryClub fromRow(const QJsonObject &row);
    // The columns a client writes: never id, position, review status or creator.
    QJsonObject toRow() const;
};

// The whole club directory in memory, loaded in pages of 1000 ordered by name from Z
// to A; a signed-in user adds entries and changes or removes their own.
class ClubRepository : public QObject
{
    Q_OBJECT
public:
    static constexpr int pageSize = 1000;
    static constexpr const char *loadError = "Could not load the club directory. Check your connection and try again.";

    explicit ClubRepository(BackendClient &client, QObject *parent = nullptr);

    const QList<ArcheryClub> &clubs() const { return _clubs; }
    bool loading() const { return _loading; }
    const std::optional<QString> &error() const { return _error; }

    // Never fails: a failure shows in `error` and keeps the list. A load that a newer
    // one overtakes is dropped.
    QFuture<void> load();
    QFuture<void> add(const ArcheryClub &club);
    QFuture<void> update(const ArcheryClub &club);
    QFuture<void> remove(const QString &id);
    bool ownedByMe(const ArcheryClub &club) const;

signals:
    void changed();

private:
    QFuture<void> thenLoad(QFuture<void> write);

    BackendClient &_client;
    QList<ArcheryClub> _clubs;
    bool _loading = false;
    std::optional<QString> _error;
    quint64 _generation = 0;
};

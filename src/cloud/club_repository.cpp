/*
 * Keeps the club directory in memory and writes changes to it through the backend client. A load
 * collects rows page by page and replaces the list only once the last page is in, so readers never
 * see a half-loaded directory. Every write goes through thenLoad, which reloads the whole list
 * after success instead of editing it locally. Loads may overlap: each takes a new generation
 * number, and only the newest may touch the list, the error and the loading flag.
 */
#include "cloud/club_repository.h"

#include "cloud/backend_client.h"
#include "cloud/future_chain.h"
#include "support/error_log.h"

#include <QDateTime>
#include <QJsonArray>

#include <stdexcept>

namespace {

QString textOf(const QJsonObject &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

// Null, a missing column and any other type give nothing, whereas textOf turns them into an empty
// string.
std::optional<QString> optionalText(const QJsonObject &row, const char *column)
{
    const QJsonValue v = row.value(QLatin1String(column));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// A stored 0 stays a real value, so a latitude of 0 differs from an unknown one.
std::optional<double> optionalNumber(const QJsonObject &row, const char *column)
{
    const QJsonValue v = row.value(QLatin1String(column));
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

// The state of one load, shared by the callbacks of its pages. Its generation is compared with the
// repository's to tell whether a newer load has begun.
struct LoadRun
{
    quint64 generation = 0;
    QJsonArray rows;
    std::shared_ptr<QPromise<void>> promise;
};

} // namespace

ArcheryClub ArcheryClub::fromRow(const QJsonObject &row)
{
    // Checked before anything is read; load catches the exception and skips just this row.
    if (!row.value(QStringLiteral("name")).isString())
        throw std::invalid_argument("club row without a name");
    ArcheryClub club;
    club.lat = optionalNumber(row, "lat");
    club.lon = optionalNumber(row, "lon");
    const QJsonValue id = row.value(QStringLiteral("id"));
    // The id may come as text or as a number and is kept as text, so 42 becomes "42". Any other
    // type leaves it unset, and update refuses a club without an id.
    if (id.isString())
        club.id = id.toString();
    else if (id.isDouble())
        club.id = QString::number(id.toInteger());
    club.createdBy = optionalText(row, "created_by");
    club.name = textOf(row, "name");
    const QString status = textOf(row, "review_status");
    // A missing or unknown status counts as approved, just as an unknown kind below counts as a
    // club.
    club.reviewStatus = status == QLatin1String("rejected") ? ClubReviewStatus::rejected
                        : status == QLatin1String("pending") ? ClubReviewStatus::pending
                                                              : ClubReviewStatus::approved;
    club.kind = textOf(row, "kind") == QLatin1String("shop") ? ClubKind::shop : ClubKind::club;
    club.location = textOf(row, "location");
    club.website = textOf(row, "website");
    club.phone = textOf(row, "phone");
    club.email = textOf(row, "email");
    // Skipping empty parts makes an empty column an empty list, not a list holding one empty
    // string; "a,,b" gives two entries.
    club.rangeTypes = textOf(row, "range_types").split(QLatin1Char(','), Qt::SkipEmptyParts);
    club.notes = textOf(row, "notes");
    return club;
}

QJsonObject ArcheryClub::toRow() const
{
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), kind == ClubKind::shop ? QStringLiteral("shop") : QStringLiteral("club")},
        {QStringLiteral("location"), location},
        {QStringLiteral("website"), website},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("email"), email},
        {QStringLiteral("range_types"), rangeTypes.join(QLatin1Char(','))},
        {QStringLiteral("notes"), notes},
    };
}

ClubRepository::ClubRepository(BackendClient &client, QObject *parent) : QObject(parent), _client(client) {}

QFuture<void> ClubRepository::load()
{
    // Set before the signal, so that listeners already see the loading state and no old error.
    _loading = true;
    _error.reset();
    emit changed();
    auto run = std::make_shared<LoadRun>();
    // Taking a new number makes every load still under way stale at once.
    run->generation = ++_generation;
    run->promise = startedPromise<void>();
    QFuture<void> result = run->promise->future();

    // The page step holds itself only weakly; the pending request holds it, so it goes away
    // with the last answer instead of being released from inside its own call.
    auto page = std::make_shared<std::function<void()>>();
    *page = [this, run, weak = std::weak_ptr<std::function<void()>>(page)] {
        // Whoever calls the step holds it strongly, load itself the first time and the previous
        // page's callback later, so the lock succeeds.
        const std::shared_ptr<std::function<void()>> page = weak.lock();
        // The rows gathered so far give the next offset. With 2300 clubs the requests start at 0,
        // 1000 and 2000.
        const int offset = int(run->rows.size());
        QFuture<QJsonArray> request = _client.from(QStringLiteral("clubs"))
                                          .select()
                                          .order(QStringLiteral("name"), true, true)
                                          .range(offset, pageSize)
                                          .get();
        whenFinished(this, request, [this, run, page](QFuture<QJsonArray> done) {
            std::exception_ptr failure = failureOf(done);
            if (!failure) {
                const QJsonArray rows = done.result();
                for (const QJsonValue &row : rows)
                    run->rows.append(row);
                // A full page may have more behind it, so exactly 2000 clubs take a third request
                // that returns none. A stale load asks for no further page.
                if (rows.size() >= pageSize && run->generation == _generation)
                    return (*page)();
            }
            // A newer load has started: its answer is the one to keep.
            if (run->generation != _generation)
                return run->promise->finish();
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception &e) {
                    ErrorLog::record(QStringLiteral("Club directory load"), e);
                }
                // The rows of earlier pages are dropped with the run, and the previous list stays.
                _error = QString::fromLatin1(loadError);
            } else {
                QList<ArcheryClub> clubs;
                for (const QJsonValue &row : run->rows) {
                    // Caught for each row, so one malformed club does not cost the rest of the
                    // directory.
                    try {
                        clubs.append(ArcheryClub::fromRow(row.toObject()));
                    } catch (const std::exception &e) {
                        ErrorLog::record(QStringLiteral("Club directory load"), e);
                    }
                }
                _clubs = clubs;
            }
            _loading = false;
            emit changed();
            run->promise->finish();
        });
    };
    (*page)();
    return result;
}

// The returned future finishes after the reload, when the list can show the change. A failed write
// passes its exception on and starts no reload; a failed reload does not fail the write, it only
// sets the error.
QFuture<void> ClubRepository::thenLoad(QFuture<void> write)
{
    auto promise = startedPromise<void>();
    whenFinished(this, write, [this, promise](QFuture<void> done) {
        if (std::exception_ptr failure = failureOf(done))
            return failPromise(*promise, failure);
        whenFinished<void>(load(), [promise](QFuture<void>) { promise->finish(); });
    });
    return promise->future();
}

namespace {

// Reduces a future to success or failure, so that writes which return rows fit thenLoad.
template<class T>
QFuture<void> discardResult(QFuture<T> future)
{
    auto promise = startedPromise<void>();
    whenFinished<T>(future, [promise](QFuture<T> done) {
        if (std::exception_ptr failure = failureOf(done))
            return failPromise(*promise, failure);
        promise->finish();
    });
    return promise->future();
}

} // namespace

// Needs a signed-in user, whose id is added here because toRow leaves the creator out; ownedByMe
// later compares against it.
QFuture<void> ClubRepository::add(const ArcheryClub &club)
{
    const auto user = _client.currentUser();
    if (!user)
        return failedFuture<void>(std::make_exception_ptr(std::runtime_error("Sign in to add a club.")));
    QJsonObject row = club.toRow();
    row.insert(QStringLiteral("created_by"), user->id);
    return thenLoad(discardResult(_client.from(QStringLiteral("clubs")).insert(row)));
}

QFuture<void> ClubRepository::update(const ArcheryClub &club)
{
    if (!club.id)
        return failedFuture<void>(std::make_exception_ptr(std::invalid_argument("The club has no id.")));
    QJsonObject row = club.toRow();
    // The time comes from this device's clock, in UTC with milliseconds.
    row.insert(QStringLiteral("updated_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return thenLoad(discardResult(_client.from(QStringLiteral("clubs")).eq(QStringLiteral("id"), *club.id).update(row)));
}

QFuture<void> ClubRepository::remove(const QString &id)
{
    return thenLoad(_client.from(QStringLiteral("clubs")).eq(QStringLiteral("id"), id).remove());
}

// False when nobody is signed in or the club has no recorded creator.
bool ClubRepository::ownedByMe(const ArcheryClub &club) const
{
    const auto user = _client.currentUser();
    return user && club.createdBy && *club.createdBy == user->id;
}

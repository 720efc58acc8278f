/*
 * Answers the sync's table requests from memory, with no socket or server process. A request made
 * on the manager from network() goes to handle(), which checks the key and token and passes it to
 * select() or writeRows(); the answer is complete before the reply object exists, and its signals
 * follow through the event loop. Refusals are thrown as values and become error answers in
 * handle(). The tables, the tokens and one rising counter are shared by all users, and putRow()
 * gives each stored row the next count, by which readers page. A user must be added before their
 * token is accepted, and the backend must outlive the managers it hands out.
 */
#include "sync_memory_backend.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimeZone>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The two stamps have different sources: `updated_at` comes from the sender and decides which
// version of a row wins, while `server_seq` is set in putRow() and tells a reader what is new
// since its last page.
const QString kUserId = QStringLiteral("user_id");
const QString kServerSeq = QStringLiteral("server_seq");
const QString kUpdatedAt = QStringLiteral("updated_at");

// The tables a run mirrors, each with its unique constraints (the first is the
// natural key); the owner column is always `user_id`.
std::vector<std::pair<QString, std::vector<QStringList>>> tableDefinitions()
{
    static const char *const mirrored[] = {
        "archers", "bows", "gear", "roster_friends", "coaching_log", "practice_sessions",
        "photo_group_sessions", "program_enrollments", "program_day_completions",
        "form_check_entries", "shot_tracker_entries", "draw_cycle_entries", "preferred_clubs",
        "arrows", "sight_tapes", "reminders", "tuning_sessions", "sight_marks", "chrono_readings",
        "courses", "course_targets", "rounds", "round_archers",
    };
    std::vector<std::pair<QString, std::vector<QStringList>>> tables;
    // The uuid alone is the key, without the owner, so a uuid that one user has stored cannot be
    // stored again by another.
    for (const char *name : mirrored)
        tables.push_back({QString::fromLatin1(name), {{QStringLiteral("uuid")}}});
    // Scores are keyed by their place in the round, so two devices that score the same target meet
    // in one row even if they made it apart.
    tables.push_back({QStringLiteral("round_scores"), {{QStringLiteral("round_archer_uuid"), QStringLiteral("target_index")}}});
    tables.push_back({QStringLiteral("round_arrows"),
                      {{QStringLiteral("round_archer_uuid"), QStringLiteral("end_index"), QStringLiteral("arrow_index")}}});
    // The owner is part of this key, as two users may hold the same `key`.
    tables.push_back({QStringLiteral("event_marks"), {{kUserId, QStringLiteral("key")}}});
    return tables;
}

// A time text as milliseconds since the epoch; a text without a zone counts as
// local time. Nothing for a text that is no time.
std::optional<qint64> asTime(const QString &text)
{
    // The backend's own form, "2026-03-14T09:30:00.000Z", read without QDateTime.
    if (text.size() == 24 && text.at(4) == u'-' && text.at(10) == u'T' && text.at(19) == u'.' && text.at(23) == u'Z') {
        // Gives -1 for anything but digits, which the range checks below turn down; the text then
        // goes on to Qt's parser.
        auto digits = [&](int from, int count) {
            int value = 0;
            for (int i = from; i < from + count; ++i) {
                const char16_t c = text.at(i).unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                value = value * 10 + (c - u'0');
            }
            return value;
        };
        const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2), h = digits(11, 2), mi = digits(14, 2),
                  s = digits(17, 2), ms = digits(20, 3);
        // Days are counted from Julian day 2440588, which is 1970-01-01.
        // "1970-01-02T00:00:00.000Z" is day 2440589, so one day of 86400000 ms.
        const QDate date(y, mo, d);
        if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60 && ms >= 0 &&
            date.isValid())
            return (date.toJulianDay() - 2440588) * 86400000LL + h * 3600000LL + mi * 60000LL + s * 1000LL + ms;
    }
    // Spares ordinary text, such as names, the slower parse: a text that does not begin with a
    // digit is not taken for a time.
    if (text.isEmpty() || !text.at(0).isDigit())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

// A JSON value as its text in a unique index.
QString keyPart(const QJsonValue &value)
{
    // The leading letter keeps types apart: the text "1" becomes "s1" and the number 1 becomes
    // "n1", so they do not collide. Null and missing values share "null", which no text can
    // produce, as the text "null" becomes "snull".
    switch (value.type()) {
    case QJsonValue::String:
        return QLatin1Char('s') + value.toString();
    case QJsonValue::Double:
        // 17 significant digits are enough to tell any two doubles apart.
        return QLatin1Char('n') + QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("b1") : QStringLiteral("b0");
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QLatin1Char('j') + QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

QString uniqueKey(const QJsonObject &row, const QStringList &columns)
{
    QString key;
    for (const QString &column : columns) {
        key += keyPart(row.value(column));
        // Marks where a part ends. Without it the pairs "a", "bsc" and "asb", "c" would both give
        // "sasbsc".
        key += QChar(0x1f);
    }
    return key;
}

// Orders a stored value against the text of a filter: numbers as numbers, times
// as times, everything else as text. Nothing when they cannot be compared.
std::optional<int> compare(const QJsonValue &value, const QString &text)
{
    auto sign = [](auto a, auto b) { return int(a > b) - int(a < b); };
    // A null has no order, as in SQL; matches() decides what that means for each operator.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (value.isDouble()) {
        bool ok = false;
        const double other = text.trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return sign(value.toDouble(), other);
    }
    QString own;
    if (value.isBool())
        own = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (value.isString())
        own = value.toString();
    else
        own = QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
    // Compared as times when both sides are times, so two spellings of one moment, such as "Z" and
    // "+00:00", are equal although their texts differ.
    if (const std::optional<qint64> a = asTime(own)) {
        if (const std::optional<qint64> b = asTime(text))
            return sign(*a, *b);
    }
    // QString::compare promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return sign(QString::compare(own, text), 0);
}

// One condition from the query: `server_seq=gt.41` gives column server_seq, op gt and arg 41.
struct Filter
{
    QString column, op, arg;
};

// All filters must hold; with none, the row matches.
bool matches(const QJsonObject &row, const std::vector<Filter> &filters)
{
    for (const Filter &filter : filters) {
        const QJsonValue value = row.value(filter.column);
        const bool missing = value.isNull() || value.isUndefined();
        if (filter.op == QLatin1String("is")) {
            // `is.null` wants the value missing. Any other argument asks just that a value is
            // there, and is not compared with it.
            if ((filter.arg == QLatin1String("null")) != missing)
                return false;
            continue;
        }
        if (filter.op == QLatin1String("in")) {
            // The argument arrives as ("a","b"): the brackets go first, then one quote at each end
            // of an option.
            QString inner = filter.arg;
            inner.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
            bool any = false;
            for (QString option : inner.split(QLatin1Char(','))) {
                option = option.trimmed();
                if (option.startsWith(QLatin1Char('"')))
                    option.remove(0, 1);
                if (option.endsWith(QLatin1Char('"')))
                    option.chop(1);
                // A missing value compares as nothing, which does not equal 0, so it is in no
                // list.
                any = any || compare(value, option) == 0;
            }
            if (!any)
                return false;
            continue;
        }
        // An empty result differs from 0, so a value that cannot be compared fails `eq`, passes
        // `neq` and, by the check below, fails the four order operators.
        const std::optional<int> c = compare(value, filter.arg);
        if (filter.op == QLatin1String("eq") && c != 0)
            return false;
        if (filter.op == QLatin1String("neq") && c == 0)
            return false;
        if (filter.op == QLatin1String("gt") || filter.op == QLatin1String("gte") || filter.op == QLatin1String("lt") ||
            filter.op == QLatin1String("lte")) {
            if (!c)
                return false;
            if ((filter.op == QLatin1String("gt") && *c <= 0) || (filter.op == QLatin1String("gte") && *c < 0) ||
                (filter.op == QLatin1String("lt") && *c >= 0) || (filter.op == QLatin1String("lte") && *c > 0))
                return false;
        }
    }
    return true;
}

// How a value sorts: numbers and times by their size, before all other values by text.
struct SortKey
{
    int group = 1;
    double number = 0;
    QString text;
    bool operator<(const SortKey &other) const
    {
        // The first field that differs decides. For numbers and times the text is empty, and for
        // texts the number is 0, so the unused field does not disturb the order.
        if (group != other.group)
            return group < other.group;
        if (number != other.number)
            return number < other.number;
        return text < other.text;
    }
};

SortKey sortKey(const QJsonValue &value)
{
    if (value.isDouble())
        return {0, value.toDouble(), {}};
    if (value.isString()) {
        // Times are turned into seconds and share the group of the numbers, so differently written
        // times sort by moment.
        if (const std::optional<qint64> t = asTime(value.toString()))
            return {0, double(*t) / 1000.0, {}};
        return {1, 0, value.toString()};
    }
    if (value.isBool())
        return {1, 0, value.toBool() ? QStringLiteral("True") : QStringLiteral("False")};
    return {1, 0, QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact))};
}

// Replies at once, through the event loop, with what the backend answered.
class MemoryReply final : public QNetworkReply
{
public:
    // Holds the whole answer from the start; what is delayed is the news of it.
    MemoryReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, const SyncMemoryBackend::Answer &answer,
                QObject *parent)
        : QNetworkReply(parent), _body(answer.body)
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, answer.status);
        setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        setHeader(QNetworkRequest::ContentLengthHeader, qint64(_body.size()));
        // Unbuffered, so QIODevice keeps no copy of its own and reads are served from _body
        // through readData().
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // Queued because the caller gets the reply only after this constructor returns; signals
        // sent now would come before it could connect. With `this` as context, the call is dropped
        // if the reply is deleted first.
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
    }

    // Finishes at once, inside the call. The queued finish() still arrives later and returns at
    // its isFinished() check, so `finished` is not sent twice.
    void abort() override
    {
        if (isFinished())
            return;
        _body.clear();
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        // Takes the status away again, so a cancelled request does not look like one the backend
        // answered.
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, QVariant());
        finish();
    }
    // What is left of the body, plus whatever the base class holds. Qt relies on this count for a
    // sequential device.
    qint64 bytesAvailable() const override { return _body.size() - _read + QNetworkReply::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, _body.size() - _read);
        // 0 says there is nothing yet, -1 says the data has ended, so the end is reported once the
        // reply has finished.
        if (count <= 0)
            return isFinished() ? -1 : 0;
        std::memcpy(data, _body.constData() + _read, size_t(count));
        _read += count;
        return count;
    }

private:
    void finish()
    {
        if (isFinished())
            return;
        // Set before the signals, so a handler that asks isFinished() is told the truth. The order
        // then is headers, data, end, and an empty body sends no readyRead.
        setFinished(true);
        emit metaDataChanged();
        if (!_body.isEmpty())
            emit readyRead();
        emit finished();
    }

    QByteArray _body;
    qint64 _read = 0;
};

class MemoryNetwork final : public QNetworkAccessManager
{
public:
    // Keeps a reference, so the backend must live longer than this manager.
    explicit MemoryNetwork(SyncMemoryBackend &backend) : _backend(backend) {}

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        QByteArray method;
        switch (operation) {
        case HeadOperation: method = "HEAD"; break;
        case GetOperation: method = "GET"; break;
        case PutOperation: method = "PUT"; break;
        case PostOperation: method = "POST"; break;
        case DeleteOperation: method = "DELETE"; break;
        // Verbs without an operation of their own, such as PATCH, travel in this attribute.
        default: method = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray(); break;
        }
        const QByteArray body = data ? data->readAll() : QByteArray();
        // The backend acts here, before the reply exists. Requests therefore take effect in the
        // order they are made, and aborting the reply does not undo a write.
        const SyncMemoryBackend::Answer answer =
            _backend.handle(method, request.url(), request.rawHeader("apikey"), request.rawHeader("Authorization"),
                            request.rawHeader("Prefer"), body);
        return new MemoryReply(operation, request, answer, this);
    }

private:
    SyncMemoryBackend &_backend;
};

} // namespace

namespace {

// A request the backend refuses: the status and the error body.
struct Refusal
{
    int status;
    QJsonObject body;
};

// Builds the four fields of a PostgREST error body, with details and hint as null.
Refusal tableError(int status, const QString &message, const QString &code)
{
    return {status, QJsonObject{{QStringLiteral("message"), message},
                                {QStringLiteral("code"), code},
                                {QStringLiteral("details"), QJsonValue()},
                                {QStringLiteral("hint"), QJsonValue()}}};
}

// Refuses a write without a user, a row that names another owner, and a merge into another user's
// row.
Refusal rlsError(const QString &table)
{
    return tableError(403, QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table),
                      QStringLiteral("42501"));
}

// Throws a Refusal for text that is no number or does not fit an int, so it must be called inside
// the try block of handle().
int toInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw tableError(400, QStringLiteral("Bad request: invalid number %1").arg(text), QStringLiteral("400"));
    return value;
}

} // namespace

struct SyncMemoryBackend::Table
{
    std::vector<QStringList> constraints;
    // A row's id is its index here. Rows are added at the end and not removed, so an id held by
    // bySeq or `unique` stays good.
    std::vector<QJsonObject> rows;                 // by row id
    // Each store adds an entry and leaves the row's earlier ones in place; select() tells the
    // stale ones by their stamp.
    std::vector<std::pair<qint64, int>> bySeq;     // (server_seq, row id) in stamp order
    // Runs parallel to `constraints`: the same index means the same constraint.
    std::vector<QHash<QString, int>> unique;       // per constraint: key -> row id
};

SyncMemoryBackend::SyncMemoryBackend(int pageLimit) : _pageLimit(pageLimit)
{
    for (auto &[name, constraints] : tableDefinitions()) {
        auto table = std::make_unique<Table>();
        table->constraints = constraints;
        table->unique.resize(constraints.size());
        _tables[name] = std::move(table);
    }
}

// Defined here, where Table is complete, because the tables are held by unique_ptr and their
// deletion needs the full type.
SyncMemoryBackend::~SyncMemoryBackend() = default;

// Each call makes a new user with a new id, even for an address used before. No sign-in request is
// needed: the session is returned ready for use.
BackendSession SyncMemoryBackend::addUser(const QString &email)
{
    BackendSession session;
    session.user.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    session.user.email = email.toLower();
    session.user.createdAt = QStringLiteral("2026-01-01T00:00:00.000Z");
    session.user.appMetadata = QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")}};
    session.accessToken = QStringLiteral("memory-access-%1").arg(_tokens.size() + 1);
    session.refreshToken = QStringLiteral("memory-refresh-%1").arg(_tokens.size() + 1);
    session.expiresInS = 3600;
    // Far enough ahead that a test's clock will not reach it. A refresh would fail, as the
    // sign-out path is the one auth path answered here.
    session.expiresAtMs = QDateTime(QDate(2100, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // This entry is how handle() gets from a bearer token to its user.
    _tokens.insert(session.accessToken, session.user.id);
    return session;
}

std::unique_ptr<QNetworkAccessManager> SyncMemoryBackend::network()
{
    return std::make_unique<MemoryNetwork>(*this);
}

// Looks past ownership: a test sees the rows of all users, in the order they were first stored. An
// unknown table gives an empty list.
QJsonArray SyncMemoryBackend::rows(const QString &table) const
{
    QJsonArray all;
    auto it = _tables.find(table);
    if (it != _tables.end())
        for (const QJsonObject &row : it->second->rows)
            all.append(row);
    return all;
}

SyncMemoryBackend::Answer SyncMemoryBackend::handle(const QByteArray &method, const QUrl &url, const QByteArray &apikey,
                                                    const QByteArray &authorization, const QByteArray &prefer,
                                                    const QByteArray &body)
{
    auto json = [](int status, const QJsonValue &value) {
        return Answer{status, value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                              : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)};
    };
    try {
        const QString path = url.path(QUrl::FullyDecoded);
        // Answered before the key is checked, and the token stays in _tokens.
        if (path == QLatin1String("/auth/v1/logout"))
            return {204, {}};
        if (!path.startsWith(QLatin1String("/rest/v1/")) || path.startsWith(QLatin1String("/rest/v1/rpc/")))
            throw Refusal{404, QJsonObject{{QStringLiteral("message"), QStringLiteral("Not found")},
                                           {QStringLiteral("code"), QStringLiteral("404")}}};
        // The caller: the publishable key, then the session's token (none: anonymous).
        if (QString::fromUtf8(apikey) != key())
            throw Refusal{401, QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")},
                                           {QStringLiteral("code"), QStringLiteral("401")}}};
        // Drops the seven characters of "Bearer "; without the header this leaves an empty text.
        const QString bearer = QString::fromUtf8(authorization.mid(7));
        std::optional<QString> uid;
        // The publishable key as bearer counts as no user, like no bearer at all. Then `uid` stays
        // empty: reads find no rows and writes are refused.
        if (!bearer.isEmpty() && bearer != key()) {
            auto token = _tokens.constFind(bearer);
            if (token == _tokens.constEnd())
                throw Refusal{401, QJsonObject{{QStringLiteral("message"), QStringLiteral("invalid JWT")},
                                               {QStringLiteral("code"), QStringLiteral("PGRST301")},
                                               {QStringLiteral("msg"), QStringLiteral("invalid JWT")}}};
            uid = token.value();
        }
        // Nine characters is the length of "/rest/v1/", so "/rest/v1/rounds" gives "rounds".
        const QString name = path.mid(9);
        auto table = _tables.find(name);
        if (table == _tables.end())
            throw tableError(404, QStringLiteral("relation \"public.%1\" does not exist").arg(name), QStringLiteral("42P01"));
        const QList<QPair<QString, QString>> query = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        if (method == "GET")
            return json(200, select(*table->second, name, query, uid));
        if (method == "POST") {
            QJsonParseError error;
            // An empty body counts as one empty object, not as a parse error.
            const QJsonDocument document = body.trimmed().isEmpty() ? QJsonDocument(QJsonObject())
                                                                    : QJsonDocument::fromJson(body, &error);
            if (document.isNull())
                throw tableError(400, QStringLiteral("Bad request: ") + error.errorString(), QStringLiteral("400"));
            // A single object is treated as a list of one, so writeRows() has one form to handle.
            const QJsonArray rows = document.isArray() ? document.array() : QJsonArray{document.object()};
            QString onConflict;
            for (const auto &[key, value] : query)
                if (key == QLatin1String("on_conflict"))
                    onConflict = value;
            // Rows merge into stored ones when the Prefer header asks for it; otherwise a
            // duplicate key ends in 409.
            const QJsonArray stored =
                writeRows(*table->second, name, rows, uid, onConflict, prefer.contains("merge-duplicates"));
            if (prefer.contains("return=representation"))
                return json(201, stored);
            return {201, {}};
        }
        throw tableError(405, QStringLiteral("Method not allowed"), QStringLiteral("405"));
    } catch (const Refusal &refusal) {
        return json(refusal.status, refusal.body);
    }
}

QJsonArray SyncMemoryBackend::select(Table &table, const QString &, const QList<QPair<QString, QString>> &query,
                                     const std::optional<QString> &uid)
{
    std::vector<Filter> filters;
    QHash<QString, QString> options;
    static const QStringList optionNames = {QStringLiteral("select"), QStringLiteral("order"), QStringLiteral("offset"),
                                            QStringLiteral("limit"), QStringLiteral("on_conflict"),
                                            QStringLiteral("columns")};
    for (const auto &[key, value] : query) {
        if (optionNames.contains(key)) {
            options.insert(key, value);
        } else if (const qsizetype dot = value.indexOf(QLatin1Char('.')); dot >= 0) {
            filters.push_back({key, value.left(dot), value.mid(dot + 1)});
        }
    }
    // Row ownership for reads: a user sees their own rows, and a caller without a user sees none.
    auto visible = [&](const QJsonObject &row) { return uid && row.value(kUserId) == QJsonValue(*uid); };
    int offset = options.value(QStringLiteral("offset")).isEmpty() ? 0 : toInt(options.value(QStringLiteral("offset")));
    int limit = options.value(QStringLiteral("limit")).isEmpty() ? _pageLimit : toInt(options.value(QStringLiteral("limit")));
    // A limit of 0 counts as not given, and a larger one is cut to the page limit: with a page
    // limit of 100, `limit=500` returns at most 100 rows.
    if (limit == 0)
        limit = _pageLimit;
    limit = std::min(limit, _pageLimit);

    std::vector<const QJsonObject *> picked;
    // The shortcut needs exactly one filter on the stamp, and it must be `gt`; with two, the walk
    // would honour one and drop the other.
    const auto after = std::count_if(filters.begin(), filters.end(), [](const Filter &f) { return f.column == kServerSeq; });
    const auto seqFilter = std::find_if(filters.begin(), filters.end(), [](const Filter &f) { return f.column == kServerSeq; });
    if (options.value(QStringLiteral("order")).startsWith(QLatin1String("server_seq.asc")) && after == 1 &&
        seqFilter->op == QLatin1String("gt")) {
        // Paging by receive stamp walks the stamp list, not every row.
        const qint64 start = toInt(seqFilter->arg);
        // The stamp filter is left out because the search below already starts behind it.
        std::vector<Filter> others;
        for (const Filter &f : filters)
            if (f.column != kServerSeq)
                others.push_back(f);
        // Finds the first entry above `start`: with stamps 40, 41 and 43 and a start of 41, it is
        // 43. The search needs rising stamps, which putRow() ensures by appending each new count.
        auto it = std::upper_bound(table.bySeq.begin(), table.bySeq.end(), start,
                                   [](qint64 value, const std::pair<qint64, int> &entry) { return value < entry.first; });
        for (; it != table.bySeq.end(); ++it) {
            const QJsonObject &row = table.rows[size_t(it->second)];
            // A row stored at 3 and again at 7 has two entries. At 3 the row's own stamp is
            // already 7, so that entry is skipped and the row appears once, at its latest place.
            if (row.value(kServerSeq).toInteger() != it->first || !visible(row) || !matches(row, others))
                continue;
            // Counts down on rows that passed the checks above, so skipped entries do not use up
            // the offset.
            if (offset) {
                --offset;
                continue;
            }
            picked.push_back(&row);
            if (int(picked.size()) >= limit)
                break;
        }
    } else {
        for (const QJsonObject &row : table.rows)
            if (visible(row) && matches(row, filters))
                picked.push_back(&row);
        const QString order = options.value(QStringLiteral("order"));
        if (!order.isEmpty()) {
            const QStringList parts = order.split(QLatin1Char(','));
            // Sorts by the last column first. As each sort is stable, the earlier order survives
            // among equals, so for "a.asc,b.desc" column a decides and b breaks its ties.
            for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
                QStringList bits = part->split(QLatin1Char('.'));
                const QString column = bits.takeFirst();
                const bool desc = bits.contains(QStringLiteral("desc"));
                // Missing values go last in both directions unless `nullsfirst` is given, so they
                // are kept out of the sort.
                const bool nullsLast = !bits.contains(QStringLiteral("nullsfirst"));
                std::vector<std::pair<SortKey, const QJsonObject *>> present;
                std::vector<const QJsonObject *> missing;
                for (const QJsonObject *row : picked) {
                    const QJsonValue value = row->value(column);
                    if (value.isNull() || value.isUndefined())
                        missing.push_back(row);
                    else
                        present.push_back({sortKey(value), row});
                }
                // Descending swaps the two sides instead of negating the result, so equal rows
                // still compare as equal and keep their order.
                std::stable_sort(present.begin(), present.end(), [desc](const auto &a, const auto &b) {
                    return desc ? b.first < a.first : a.first < b.first;
                });
                picked.clear();
                if (!nullsLast)
                    picked.insert(picked.end(), missing.begin(), missing.end());
                for (const auto &entry : present)
                    picked.push_back(entry.second);
                if (nullsLast)
                    picked.insert(picked.end(), missing.begin(), missing.end());
            }
        }
        // Both ends are held within the list, so an offset past the end gives an empty page.
        const size_t from = std::min(picked.size(), size_t(std::max(0, offset)));
        const size_t to = std::min(picked.size(), from + size_t(std::max(0, limit)));
        picked = std::vector<const QJsonObject *>(picked.begin() + qsizetype(from), picked.begin() + qsizetype(to));
    }

    const QString columns = options.value(QStringLiteral("select"), QStringLiteral("*"));
    QJsonArray result;
    for (const QJsonObject *row : picked) {
        if (columns == QLatin1String("*") || columns.isEmpty()) {
            result.append(*row);
            continue;
        }
        // A chosen column that the row lacks is returned as null, not left out.
        QJsonObject some;
        for (const QString &column : columns.split(QLatin1Char(',')))
            some.insert(column.trimmed(), row->value(column.trimmed()).isUndefined() ? QJsonValue()
                                                                                      : row->value(column.trimmed()));
        result.append(some);
    }
    return result;
}

QJsonArray SyncMemoryBackend::writeRows(Table &table, const QString &name, const QJsonArray &rows,
                                        const std::optional<QString> &uid, const QString &onConflict, bool merge)
{
    if (!uid)
        throw rlsError(name);
    QStringList conflict;
    if (!onConflict.isEmpty()) {
        for (const QString &column : onConflict.split(QLatin1Char(',')))
            conflict.append(column.trimmed());
    } else {
        // Without `on_conflict`, the table's first constraint, its natural key, is the one to
        // merge on.
        conflict = table.constraints.front();
    }
    // Compares column sets without the owner and without regard to order, so for event_marks both
    // "key" and "user_id,key" name the same constraint.
    auto withoutUser = [](QStringList columns) {
        columns.removeAll(kUserId);
        columns.sort();
        columns.removeDuplicates();
        return columns;
    };
    // Stays empty when the columns fit no constraint; then every duplicate is refused, even if
    // merging was asked for.
    std::optional<size_t> mergeConstraint;
    for (size_t i = 0; i < table.constraints.size(); ++i)
        if (withoutUser(table.constraints[i]) == withoutUser(conflict))
            mergeConstraint = i;

    QJsonArray stored;
    for (const QJsonValue &value : rows) {
        QJsonObject row = value.toObject();
        // A stamp sent by the client is dropped; putRow() alone gives them out.
        row.remove(kServerSeq);
        // A row without an owner gets the caller as owner. This must come before the key lookup,
        // as some keys contain the owner.
        if (row.value(kUserId).isNull() || row.value(kUserId).isUndefined())
            row.insert(kUserId, *uid);
        if (row.value(kUserId) != QJsonValue(*uid))
            throw rlsError(name);
        // -1 means that no stored row was found and this one will be new.
        int target = -1;
        for (size_t i = 0; i < table.constraints.size(); ++i) {
            const int existing = table.unique[i].value(uniqueKey(row, table.constraints[i]), -1);
            // Another constraint that leads to the row already chosen is no conflict.
            if (existing < 0 || existing == target)
                continue;
            if (merge && mergeConstraint == i) {
                // The uuid may belong to another user's row, which must not be merged into.
                if (table.rows[size_t(existing)].value(kUserId) != QJsonValue(*uid))
                    throw rlsError(name);
                target = existing;
            } else {
                throw tableError(409, QStringLiteral("duplicate key value violates unique constraint \"%1_%2_key\"")
                                          .arg(name, table.constraints[i].join(QLatin1Char('_'))),
                                 QStringLiteral("23505"));
            }
        }
        if (target >= 0) {
            const QJsonObject &old = table.rows[size_t(target)];
            const QJsonValue mineText = row.value(kUpdatedAt), theirsText = old.value(kUpdatedAt);
            // Stands for a missing or unreadable time. If either side has none, the times do not
            // decide and the incoming row is merged.
            const qint64 none = std::numeric_limits<qint64>::min();
            const qint64 mine = mineText.isString() ? asTime(mineText.toString()).value_or(none) : none;
            const qint64 theirs = theirsText.isString() ? asTime(theirsText.toString()).value_or(none) : none;
            if (mine != none && theirs != none && mine <= theirs) {
                // Equal times change nothing; an older row leaves the stored one,
                // stamped again so that its sender pulls it.
                if (mine < theirs)
                    putRow(table, target, old);
                // The sender gets the row as stored, so after a lost merge it receives the winning
                // version.
                stored.append(table.rows[size_t(target)]);
                continue;
            }
            // Starts from the stored row, so columns the sender left out keep their values.
            QJsonObject merged = old;
            for (auto it = row.begin(); it != row.end(); ++it)
                merged.insert(it.key(), it.value());
            row = merged;
        } else {
            // The new id is the next index. The empty slot tells putRow() that there are no old
            // keys to take out.
            target = int(table.rows.size());
            table.rows.emplace_back();
        }
        putRow(table, target, row);
        stored.append(table.rows[size_t(target)]);
    }
    return stored;
}

// The row is taken by value, since writeRows() passes the stored row itself when it only wants a
// new stamp. With a stored row at stamp 5 and the counter at 8, the row gets 9 and turns up again
// for a reader who has already read past 5.
void SyncMemoryBackend::putRow(Table &table, int rid, QJsonObject row)
{
    row.insert(kServerSeq, ++_seq);
    table.bySeq.push_back({_seq, rid});
    QJsonObject &slot = table.rows[size_t(rid)];
    for (size_t i = 0; i < table.constraints.size(); ++i) {
        if (!slot.isEmpty()) {
            const QString oldKey = uniqueKey(slot, table.constraints[i]);
            // Removes the old key only while it still points at this row, so another row's entry
            // is left alone.
            if (table.unique[i].value(oldKey, -1) == rid)
                table.unique[i].remove(oldKey);
        }
        table.unique[i].insert(uniqueKey(row, table.constraints[i]), rid);
    }
    // Last, because the loop above needs the old row to work out its old keys.
    slot = std::move(row);
}

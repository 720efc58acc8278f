/*
 * Runs SQL on one SQLite connection and tells a listener which tables changed once the change is
 * committed. The table helpers build SQL text and hand it to rawQuery or rawUpdate, which take a
 * cached statement, bind it, step it and reset it. During a write SQLite's update hook collects
 * table names; afterStatement passes them on when no transaction is open, and a rollback of the
 * outermost transaction discards them. SQLite errors are thrown as SqlException.
 */
#include "data/sql_connection.h"

#include <QFile>

#include <sqlite3.h>

#include <QRegularExpression>

namespace {

// Cached statements outlive the call that runs them, so each run must end with a reset, also when
// an exception leaves the scope. Without it an unfinished SELECT would hold its read lock and
// still count as busy in prepare.
struct StatementReset
{
    sqlite3_stmt *stmt;
    ~StatementReset()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// The type follows the value stored in this row, not the declared column type, so one column can
// yield different types from row to row.
QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                                   sqlite3_column_bytes(stmt, i)));
    // NULL becomes an invalid QVariant, which bind turns back into NULL.
    default:
        return QVariant();
    }
}

QString conflictClause(ConflictAlgorithm conflict)
{
    switch (conflict) {
    case ConflictAlgorithm::Replace: return QStringLiteral(" OR REPLACE");
    case ConflictAlgorithm::Ignore: return QStringLiteral(" OR IGNORE");
    case ConflictAlgorithm::None: break;
    }
    return {};
}

} // namespace

namespace {

StoreError::Kind kindOf(int code)
{
    // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517
    // & 0xff is 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreError::Kind::Busy;
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_PERM:
        return StoreError::Kind::Storage;
    default:
        return StoreError::Kind::Failed;
    }
}

} // namespace

SqlException::SqlException(int code, const QString &message) : StoreError(kindOf(code), message), _code(code) {}

SqlConnection::SqlConnection(const QString &path) : _path(path)
{
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use it at
    // the same time.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed.
        // That happens here because the destructor does not run when a constructor throws.
        const QString message = _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(_db);
        _db = nullptr;
        throw SqlException(rc, QStringLiteral("Cannot open database: ") + message);
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, busyTimeoutMs);
    // The hook keeps this pointer, so the object must stay at its address while the connection is
    // open.
    sqlite3_update_hook(_db, &SqlConnection::onRowChanged, this);
}

// Runs in the middle of a step, where SQLite forbids using the connection, so it only notes the
// name. Changes in temporary or attached databases are not reported.
void SqlConnection::onRowChanged(void *self, int, const char *database, const char *table, qint64)
{
    if (qstrcmp(database, "main") == 0)
        static_cast<SqlConnection *>(self)->_changedTables.insert(QString::fromUtf8(table));
}

void SqlConnection::afterStatement()
{
    // The autocommit test also covers a transaction opened by a plain BEGIN through execute, which
    // the depth does not count.
    if (_transactionDepth > 0 || !sqlite3_get_autocommit(_db) || _changedTables.isEmpty())
        return;
    // The names are moved out before the listener is called, because it may write and come back
    // here; the inner call then reports only its own tables.
    QStringList tables(_changedTables.cbegin(), _changedTables.cend());
    _changedTables.clear();
    tables.sort();
    if (_commitListener)
        _commitListener(tables);
}

SqlConnection::~SqlConnection()
{
    // Statements go before the connection: sqlite3_close_v2 would otherwise keep it alive until
    // the last one is finalized.
    for (sqlite3_stmt *stmt : std::as_const(_statements))
        sqlite3_finalize(stmt);
    sqlite3_close_v2(_db);
}

// Call it right after the failing call, since the next use of the connection replaces the message
// it reads.
void SqlConnection::fail(int code, const QString &context)
{
    throw SqlException(code, context + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(_db)));
}

// Names cannot be bound as arguments and go into the SQL text itself, so they must pass here
// first: "round_scores" does, "main.rounds" and "2nd" throw.
void SqlConnection::checkIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw SqlException(SQLITE_MISUSE, QStringLiteral("Not a plain SQL identifier: ") + name);
}

// Statements are cached by their exact text and owned by the cache; callers reset them but never
// finalize them.
sqlite3_stmt *SqlConnection::prepare(const QString &sql)
{
    if (sqlite3_stmt *cached = _statements.value(sql))
        return cached;
    if (_statements.size() >= statementCacheLimit) {
        // Texts built per call (lists of different lengths) must not pile up: drop
        // every statement that is not running right now.
        for (auto it = _statements.begin(); it != _statements.end();) {
            // A busy statement belongs to a loop further up the stack, such as a forEachRow whose
            // visitor runs SQL; finalizing it would leave that loop with a dangling pointer. The
            // cache may therefore exceed its limit for a while.
            if (sqlite3_stmt_busy(it.value())) {
                ++it;
            } else {
                sqlite3_finalize(it.value());
                it = _statements.erase(it);
            }
        }
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // No tail is requested, so only the first statement of the text is compiled; scripts of
    // several belong in execute.
    const int rc = sqlite3_prepare_v3(_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("Prepare failed"));
    _statements.insert(sql, stmt);
    return stmt;
}

void SqlConnection::bind(sqlite3_stmt *stmt, const QVariantList &args)
{
    // SQLite would silently treat a missing argument as NULL, so the count has to match exactly.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != args.size())
        throw SqlException(SQLITE_RANGE, QStringLiteral("Statement takes %1 arguments, got %2")
                                             .arg(expected).arg(args.size()));
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &v = args.at(i);
        // SQLite numbers parameters from 1.
        const int index = i + 1;
        int rc = SQLITE_OK;
        // In Qt 6 a variant holding a null QString is not null itself: it is bound as empty text.
        // Pass an empty QVariant to store NULL.
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
                rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // TRANSIENT makes SQLite copy the bytes, which are gone at the end of this case,
                // before the statement is stepped.
                rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            // Types without a case of their own are stored as the text QVariant::toString gives.
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(rc, QStringLiteral("Bind failed"));
    }
}

// Takes no arguments, discards result rows and may run several statements from one text.
void SqlConnection::execute(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(_db));
        sqlite3_free(error);
        if (_transactionDepth == 0 && sqlite3_get_autocommit(_db))
            _changedTables.clear();
        throw SqlException(rc, QStringLiteral("Execute failed: ") + message);
    }
    afterStatement();
}

int SqlConnection::rawUpdate(const QString &sql, const QVariantList &args)
{
    int changed = 0;
    {
        sqlite3_stmt *stmt = prepare(sql);
        StatementReset reset{stmt};
        bind(stmt, args);
        int rc;
        // Steps past rows, as a RETURNING clause yields them, until the statement is complete.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            // Inside a transaction the names stay, because its earlier writes may still be
            // committed.
            if (_transactionDepth == 0 && sqlite3_get_autocommit(_db))
                _changedTables.clear();
            fail(rc, QStringLiteral("Update failed"));
        }
        // Read before the listener runs, since its own writes would replace the count.
        changed = sqlite3_changes(_db);
    }
    afterStatement(); // the statement is reset: listeners may run anything
    return changed;
}

// Hands over one row at a time by column position, without keeping the whole result in memory. The
// list is reused, so the visitor must copy what it keeps, and it must not run the same SQL text,
// which would get this very statement from the cache.
void SqlConnection::forEachRow(const QString &sql, const QVariantList &args,
                               const std::function<void(const QVariantList &)> &visit)
{
    sqlite3_stmt *stmt = prepare(sql);
    StatementReset reset{stmt};
    bind(stmt, args);
    const int columns = sqlite3_column_count(stmt);
    QVariantList values;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        values.clear();
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values.append(columnValue(stmt, i));
        visit(values);
    }
    if (rc != SQLITE_DONE)
        fail(rc, QStringLiteral("Query failed"));
}

SqlRows SqlConnection::rawQuery(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *stmt = prepare(sql);
    StatementReset reset{stmt};
    bind(stmt, args);
    const int columns = sqlite3_column_count(stmt);
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    SqlRows rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        SqlRow row;
        // Columns of the same name collapse to the last one: a join that selects two `id` columns
        // needs an alias for one of them.
        for (int i = 0; i < columns; ++i)
            row.insert(names.at(i), columnValue(stmt, i));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        fail(rc, QStringLiteral("Query failed"));
    return rows;
}

// Gives the first column of the first row. A missing row and a stored NULL look the same to the
// caller: both are an invalid QVariant.
QVariant SqlConnection::scalar(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *stmt = prepare(sql);
    StatementReset reset{stmt};
    bind(stmt, args);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return columnValue(stmt, 0);
    if (rc != SQLITE_DONE)
        fail(rc, QStringLiteral("Query failed"));
    return {};
}

// Only the table and column names are checked, so an expression such as COUNT(*) needs rawQuery.
// The where and orderBy texts go in as they are; values belong in whereArgs.
SqlRows SqlConnection::query(const QString &table, const SqlQuery &options)
{
    checkIdentifier(table);
    for (const QString &column : options.columns)
        checkIdentifier(column);
    QString sql = QStringLiteral("SELECT ")
                  + (options.columns.isEmpty() ? QStringLiteral("*") : options.columns.join(QStringLiteral(", ")))
                  + QStringLiteral(" FROM ") + table;
    if (!options.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + options.where;
    if (!options.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + options.orderBy;
    // A negative limit means no limit, while 0 returns no rows.
    if (options.limit >= 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(options.limit);
    return rawQuery(sql, options.whereArgs);
}

qint64 SqlConnection::insert(const QString &table, const SqlRow &values, ConflictAlgorithm conflict)
{
    checkIdentifier(table);
    QStringList columns;
    QStringList marks;
    QVariantList args;
    // One walk fills all three lists, so each column lines up with its mark and its argument.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        checkIdentifier(it.key());
        columns.append(it.key());
        marks.append(QStringLiteral("?"));
        args.append(it.value());
    }
    QString sql = QStringLiteral("INSERT") + conflictClause(conflict) + QStringLiteral(" INTO ") + table;
    if (columns.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
               + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    const int changed = rawUpdate(sql, args);
    // An insert skipped by OR IGNORE changes nothing, and SQLite would still report the row id of
    // an earlier insert.
    if (changed == 0)
        return -1;
    return sqlite3_last_insert_rowid(_db);
}

// An empty condition updates every row of the table.
int SqlConnection::update(const QString &table, const SqlRow &values, const QString &where,
                          const QVariantList &whereArgs)
{
    checkIdentifier(table);
    // SET with no columns would be a syntax error.
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList args;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        checkIdentifier(it.key());
        sets.append(it.key() + QStringLiteral(" = ?"));
        args.append(it.value());
    }
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // The marks in SET come before those in WHERE, so their arguments must too.
    return rawUpdate(sql, args + whereArgs);
}

int SqlConnection::remove(const QString &table, const QString &where, const QVariantList &whereArgs)
{
    checkIdentifier(table);
    // Always with a condition: SQLite empties a table without one in a way its change
    // hook does not see, and the stores would not learn of it.
    const QString sql = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ")
                        + (where.isEmpty() ? QStringLiteral("true") : where);
    return rawUpdate(sql, whereArgs);
}

// The outermost call commits or rolls back; a call made inside `work` becomes a savepoint, for
// which `exclusive` has no effect. An exception from `work` reaches the caller after the undo.
void SqlConnection::transaction(const std::function<void()> &work, bool exclusive)
{
    if (_transactionDepth > 0) {
        // Nested: a savepoint, so a failing inner group is undone on its own.
        const QString savepoint = QStringLiteral("nested_%1").arg(_transactionDepth);
        // The depth keeps names apart: the first nested call opens nested_1, one inside it
        // nested_2.
        execute(QStringLiteral("SAVEPOINT ") + savepoint);
        ++_transactionDepth;
        try {
            work();
        } catch (...) {
            --_transactionDepth;
            // ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE. Its
            // result is ignored so that the original exception is the one passed on.
            sqlite3_exec(_db, ("ROLLBACK TO " + savepoint + "; RELEASE " + savepoint).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
            throw;
        }
        --_transactionDepth;
        execute(QStringLiteral("RELEASE ") + savepoint);
        return;
    }
    // IMMEDIATE takes the write lock at the start (waiting for it up to the busy timeout),
    // so a reader elsewhere cannot make the commit fail after the work is done.
    _changedTables.clear();
    execute(exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
    _transactionDepth = 1;
    try {
        work();
        // Lowered before the COMMIT, because afterStatement stays silent while the depth is above
        // 0 and the listener would miss these changes.
        _transactionDepth = 0;
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        _transactionDepth = 0;
        // Autocommit is already back on when SQLite rolled back by itself, as it can on a full
        // disk, or when the COMMIT succeeded and the listener threw. There is nothing left to roll
        // back then.
        if (!sqlite3_get_autocommit(_db))
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        _changedTables.clear();
        throw;
    }
}

qint64 SqlConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(_db);
}

int SqlConnection::userVersion()
{
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

void SqlConnection::setUserVersion(int version)
{
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool SqlConnection::foreignKeysEnabled()
{
    // The setting belongs to this connection, not to the database file.
    return scalar(QStringLiteral("PRAGMA foreign_keys")).toInt() == 1;
}

void SqlConnection::backupTo(const QString &target)
{
    // Made here first, exclusively: a backup never replaces a file already there.
    {
        QFile claim(target);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw SqlException(SQLITE_CANTOPEN, QStringLiteral("Backup failed: cannot create %1 (%2)")
                                                     .arg(target, claim.errorString()));
    }
    sqlite3 *copy = nullptr;
    const QByteArray name = target.toUtf8();
    // SQLite accepts the empty file just made as an empty database and fills it.
    int rc = sqlite3_open_v2(name.constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", _db, "main");
        if (!backup) {
            // A failed init leaves its error on the target connection, not on the source.
            rc = sqlite3_errcode(copy);
        } else {
            int attempts = 0;
            do {
                // -1 copies all remaining pages in one step. A locked database is tried again
                // after 20 ms; a busyTimeoutMs of 1000 would allow 50 tries.
                rc = sqlite3_backup_step(backup, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(20);
            } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++attempts < busyTimeoutMs / 20);
            // Finish must run after a failed step too, as it frees the backup. A step's error
            // takes precedence over the code it returns.
            const int finish = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finish : rc;
        }
    }
    // The message lives in the connection, so it is copied before the close.
    const QString message = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QStringLiteral("out of memory");
    sqlite3_close_v2(copy);
    if (rc != SQLITE_OK) {
        QFile::remove(target); // no half-written copy is left to be taken for a backup
        throw SqlException(rc, QStringLiteral("Backup failed: ") + message);
    }
}

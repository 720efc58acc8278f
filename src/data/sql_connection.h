#pragma once

#include "data/store_error.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One result row: column name to value (NULL is an invalid QVariant).
using SqlRow = QVariantMap;
using SqlRows = std::vector<SqlRow>;

// Every failure of the SQLite layer. `code` is SQLite's extended result code; the
// kind follows from it (busy and locked: Busy; full, read-only, I/O: Storage).
class SqlException : public StoreError
{
public:
    SqlException(int code, const QString &message);
    int code() const { return _code; }

private:
    int _code;
};

enum class ConflictAlgorithm { None, Replace, Ignore };

// Options of SqlConnection::query, the structured select.
struct SqlQuery
{
    QStringList columns;   // empty: every column
    QString where;         // SQL with "?" placeholders, empty: every row
    QVariantList whereArgs;
    QString orderBy;       // e.g. "updated_at DESC"
    int limit = -1;
};

// A thin RAII wrapper over one SQLite connection. Values always travel as bound
// parameters; table and column names must be plain identifiers and are checked.
// Prepared statements are cached per SQL text, up to a bound.
//
// Writes begin with BEGIN IMMEDIATE, so a transaction either holds the write lock from
// its start or waits (up to the busy timeout) for it; it never fails half way on a lock.
// After every committed change (a top-level transaction or a statement outside one)
// the commit listener gets the names of the tables that changed.
class SqlConnection
{
public:
    // Opens (and creates) the file; ":memory:" opens a private in-memory database.
    explicit SqlConnection(const QString &path);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    QString path() const { return _path; }

    // Plain statements (no results), one or several separated by ";".
    void execute(const QString &sql);
    // One statement with bound arguments; returns the number of changed rows.
    int rawUpdate(const QString &sql, const QVariantList &args = {});
    SqlRows rawQuery(const QString &sql, const QVariantList &args = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &args = {});
    // Visits rows without building maps: the callback gets the statement's values by column index.
    void forEachRow(const QString &sql, const QVariantList &args,
                    const std::function<void(const QVariantList &)> &visit);

    SqlRows query(const QString &table, const SqlQuery &options = {});
    // Returns the row id of the inserted row (for OR IGNORE that skipped, the last insert id is not meaningful: -1).
    qint64 insert(const QString &table, const SqlRow &values,
                  ConflictAlgorithm conflict = ConflictAlgorithm::None);
    int update(const QString &table, const SqlRow &values, const QString &where = {},
               const QVariantList &whereArgs = {});
    int remove(const QString &table, const QString &where = {}, const QVariantList &whereArgs = {});

    // Runs `work` inside a transaction: committed when it returns, rolled back when it throws
    // (the exception is passed on). A nested call runs as a savepoint of the outer one.
    void transaction(const std::function<void()> &work, bool exclusive = false);

    static constexpr int busyTimeoutMs = 5000;
    // Called after each commit that changed rows, with the changed tables (sorted).
    void setCommitListener(std::function<void(const QStringList &)> listener) { _commitListener = std::move(listener); }
    // Forgets the tables changed so far without telling anyone (e.g. the schema build).
    void discardChanges() { _changedTables.clear(); }
    // Prepared statements held at the moment (for tests and benchmarks).
    int cachedStatements() const { return int(_statements.size()); }
    static constexpr int statementCacheLimit = 200;
    bool inTransaction() const { return _transactionDepth > 0; }

    // Copies the whole database, as of now, into a new file at `target` with SQLite's
    // online backup (consistent while the file is open and in WAL mode). Throws on failure.
    void backupTo(const QString &target);

    qint64 lastInsertRowId() const;
    int userVersion();
    void setUserVersion(int version);
    bool foreignKeysEnabled();

    // Throws SqlException unless `name` is a plain identifier (letters, digits, "_").
    static void checkIdentifier(const QString &name);

private:
    sqlite3_stmt *prepare(const QString &sql);
    void bind(sqlite3_stmt *stmt, const QVariantList &args);
    [[noreturn]] void fail(int code, const QString &context);
    // After a statement outside a transaction, or a commit: tells the listener.
    void afterStatement();
    static void onRowChanged(void *self, int op, const char *database, const char *table, qint64 rowId);

    sqlite3 *_db = nullptr;
    QString _path;
    QHash<QString, sqlite3_stmt *> _statements;
    int _transactionDepth = 0;
    QSet<QString> _changedTables;
    std::function<void(const QStringList &)> _commitListener;
};

#pragma once

#include "data/sql_connection.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The program's one connection to its local SQLite file "quivora.db": opens and
// builds or upgrades the schema, makes row identifiers and keeps the key/value
// `settings` table. Repositories run their SQL on `db()`.
//
// The file runs in WAL mode with full syncs: readers elsewhere (a backup tool, a
// database browser) never block a save, and writers wait for each other up to
// SqlConnection::busyTimeoutMs. After every commit `tablesChanged` names the tables
// the commit changed, so every store holding one of them can reload.
class AppDatabase : public QObject
{
    Q_OBJECT
public:
    static constexpr int schemaVersion = 45;
    static constexpr const char *fileName = "quivora.db";

    // Opens "quivora.db" in the application-support folder (created when missing).
    static std::unique_ptr<AppDatabase> open();
    // Opens the database file at `path` (":memory:" for a private in-memory one).
    static std::unique_ptr<AppDatabase> openFile(const QString &path);
    // The application-support folder and the database path inside it.
    static QString supportDirectory();
    static QString defaultPath();

    // A random version-4 UUID as lower-case 8-4-4-4-12 text, from a secure source.
    static QString newUuid();

    SqlConnection &db() { return *_db; }
    const SqlConnection &db() const { return *_db; }

    std::optional<QString> getSetting(const QString &key);
    void setSetting(const QString &key, const QString &value);
    // The same for a value already in UTF-8: a large one is stored as text without
    // another conversion.
    void setSettingUtf8(const QString &key, const QByteArray &value);

    // The indexes on parent columns that every write and load relies on; created at
    // each open (inside its transaction) so older files get them without a new version.
    static void ensureIndexes(SqlConnection &db);

signals:
    // After a commit: the tables whose rows it inserted, changed or deleted (sorted).
    void tablesChanged(const QStringList &tables);

private:
    explicit AppDatabase(std::unique_ptr<SqlConnection> connection);

    // Schema steps (schema.cpp): build every table of a new file, or upgrade an
    // older file step by step. Both run inside the exclusive transaction of open().
    static void _createSchema(SqlConnection &db);
    static void _upgradeSchema(SqlConnection &db, int oldVersion, int newVersion);
    // Runs one ALTER statement and ignores a statement error (above all a column that
    // exists already); an error that ends the open transaction is passed on.
    static void _alter(SqlConnection &db, const QString &statement);
    // Version 23: sync columns, uuid indexes and the backfill of uuid and updated_at.
    static void _migrateV23(SqlConnection &db);

    // Table builders (schema_tables.cpp): each creates, in their current form, the
    // tables and indexes its schema version introduced. Create and upgrade share them.
    // The seven tables only the create step makes, with plain CREATE TABLE: every file
    // at version 1 or later already holds them.
    static void _createSettingsBowAndArrowTables(SqlConnection &db);
    static void _createTapeAndRoundTables(SqlConnection &db);
    static void _createV3Tables(SqlConnection &db);
    static void _createV4Tables(SqlConnection &db);
    static void _createV5Tables(SqlConnection &db);
    static void _createV7Tables(SqlConnection &db);
    static void _createV9Tables(SqlConnection &db);
    static void _createV10Tables(SqlConnection &db);
    static void _createV15Tables(SqlConnection &db);
    static void _createV19Tables(SqlConnection &db);
    static void _createV21Tables(SqlConnection &db);
    static void _createSyncTables(SqlConnection &db);
    static void _createV24Tables(SqlConnection &db);
    static void _createV27Tables(SqlConnection &db);
    static void _createV29Tables(SqlConnection &db);
    static void _createV30Tables(SqlConnection &db);
    static void _createV31Tables(SqlConnection &db);
    static void _createV32Tables(SqlConnection &db);
    static void _createV33Tables(SqlConnection &db);
    static void _createV37Tables(SqlConnection &db);
    static void _createV38Tables(SqlConnection &db);
    static void _createV41Tables(SqlConnection &db);
    static void _createV42Tables(SqlConnection &db);
    static void _createV43Tables(SqlConnection &db);
    static void _createV44Tables(SqlConnection &db);
    static void _createV45Tables(SqlConnection &db);

    std::unique_ptr<SqlConnection> _db;
};

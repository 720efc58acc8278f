#pragma once

#include "data/sql_connection.h"

#include <QString>

#include <memory>
#include <optional>

// The program's one connection to its local SQLite file "quivora.db": opens and
// builds or upgrades the schema, makes row identifiers and keeps the key/value
// `settings` table. Repositories run their SQL on `db()`.
class AppDatabase
{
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

private:
    explicit AppDatabase(std::unique_ptr<SqlConnection> connection);

    // Schema steps (schema.cpp): build every table of a new file, or upgrade an
    // older file step by step. Both run inside the exclusive transaction of open().
    static void _createSchema(SqlConnection &db);
    static void _upgradeSchema(SqlConnection &db, int oldVersion, int newVersion);

    std::unique_ptr<SqlConnection> _db;
};

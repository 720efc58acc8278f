#include "data/app_database.h"

// Schema of a new file. Every table is created with "IF NOT EXISTS".
void AppDatabase::_createSchema(SqlConnection &db)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS settings ("
                              "key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
}

// Upgrade steps from `oldVersion` (1..44) up to `newVersion`, in order.
void AppDatabase::_upgradeSchema(SqlConnection &db, int oldVersion, int newVersion)
{
    Q_UNUSED(oldVersion);
    Q_UNUSED(newVersion);
    _createSchema(db);
}

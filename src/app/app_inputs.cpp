#include "app/app_inputs.h"

#include "data/app_database.h"

namespace {

bool settingIsOn(AppDatabase &database, const char *key)
{
    return database.getSetting(QString::fromLatin1(key)).value_or(QString()) == QLatin1String("1");
}

bool anyLiveArcher(AppDatabase &database)
{
    SqlConnection &db = database.db();
    const bool hasTable = db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                    {QStringLiteral("archers")})
                              .isValid();
    if (!hasTable)
        return false;
    const bool hasDeletedAt = db.scalar(QStringLiteral("SELECT 1 FROM pragma_table_info('archers') WHERE name = ?"),
                                        {QStringLiteral("deleted_at")})
                                  .isValid();
    const QString sql = hasDeletedAt ? QStringLiteral("SELECT 1 FROM archers WHERE deleted_at IS NULL LIMIT 1")
                                     : QStringLiteral("SELECT 1 FROM archers LIMIT 1");
    return db.scalar(sql).isValid();
}

} // namespace

QuivoraAppInputs appInputsFromDatabase(AppDatabase &database)
{
    QuivoraAppInputs inputs;
    AppDatabase *db = &database;
    inputs.home.archerExists = [db] { return anyLiveArcher(*db); };
    inputs.home.signedIn = [] { return false; };
    inputs.home.guestModeActive = [db] { return settingIsOn(*db, "guest_mode"); };
    inputs.lock.enabled = [db] { return settingIsOn(*db, "app_lock_enabled"); };
    return inputs;
}

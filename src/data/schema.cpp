// Building a new "quivora.db" and upgrading an older one, step by step, to the current
// schema version. Both run inside the one exclusive transaction of AppDatabase::openFile,
// so a failing step leaves the file at its previous version with its data.
//
// Changes are additive only: a builder creates its tables in their current form with
// IF NOT EXISTS, and a later ALTER ... ADD COLUMN on such a table fails harmlessly. So a
// created and an upgraded file end with the same tables, columns, keys and indexes; only
// the column order may differ.

#include "data/app_database.h"

#include "support/clock.h"

#include <sqlite3.h>

#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The tables that got uuid / updated_at / deleted_at at version 23, in that step's order.
constexpr const char *uuidTables[] = {
    "archers", "bows", "arrows", "sight_tapes", "gear", "rounds", "round_archers",
    "coaching_log", "sight_marks", "roster_friends", "reminders", "tuning_sessions",
    "courses", "course_targets",
};
// Mirrored by their keys: updated_at / deleted_at only.
constexpr const char *keyedTables[] = {"round_scores", "round_arrows", "event_marks"};

// The time column whose value becomes a row's updated_at at version 23 (nullptr: the
// time of the upgrade).
const char *creationTimeColumn(std::string_view table)
{
    // round_archers, reminders, course_targets, round_scores and round_arrows are not listed, as
    // they have no column that tells when a row was made.
    static constexpr std::pair<std::string_view, const char *> columns[] = {
        {"archers", "created_at"},     {"bows", "created_at"},           {"arrows", "created_at"},
        {"sight_tapes", "created_at"}, {"gear", "created_at"},           {"coaching_log", "created_at"},
        {"roster_friends", "created_at"}, {"courses", "created_at"},     {"rounds", "started_at"},
        {"tuning_sessions", "started_at"}, {"sight_marks", "logged_at"}, {"event_marks", "marked_at"},
    };
    for (const auto &[name, column] : columns)
        if (name == table)
            return column;
    return nullptr;
}

// Errors after which SQLite may have rolled the whole transaction back: going on would
// run the remaining steps outside it.
bool endsTransaction(int code)
{
    // An extended result code keeps its primary code in the low byte: SQLITE_IOERR_READ is 266,
    // and 266 & 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
        return true;
    // Other errors, such as SQLITE_ERROR for a duplicate column, undo just the statement and leave
    // the transaction open.
    default:
        return false;
    }
}

QString addColumn(const char *table, const char *column)
{
    // `column` is a whole definition: name, type and constraints. SQL cannot bind names as
    // parameters, so both parts are pasted in unchanged; the callers pass literals.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QLatin1String(table), QLatin1String(column));
}

} // namespace

// Runs one statement and swallows its failure unless the transaction may be gone with it. The
// expected failure is a column that the table's builder has already made. Other errors are
// swallowed just as quietly, so check the resulting table after adding a definition.
void AppDatabase::_alter(SqlConnection &db, const QString &statement)
{
    try {
        db.execute(statement);
    } catch (const SqlException &e) {
        if (endsTransaction(e.code()))
            throw;
    }
}

// Builds the tables of a new file. The calls need not follow the version numbers, because SQLite
// accepts a REFERENCES clause to a table that is created later; what counts is that a table exists
// before an ALTER or an index names it.
void AppDatabase::_createSchema(SqlConnection &db)
{
    // This builder and _createTapeAndRoundTables use plain CREATE TABLE, so they throw on a file
    // that already has those tables.
    _createSettingsBowAndArrowTables(db);
    _createV3Tables(db);
    _createV4Tables(db);
    _createTapeAndRoundTables(db);
    _createV5Tables(db);
    _createV9Tables(db);
    _createV10Tables(db);
    _createV7Tables(db);
    _createV15Tables(db);
    _createV19Tables(db);
    _createV21Tables(db);
    // The columns of steps 11 and 12, which the version-3 definitions lack.
    _alter(db, addColumn("gear", "weight_oz REAL NOT NULL DEFAULT 0"));
    _alter(db, addColumn("archers", "experience TEXT NOT NULL DEFAULT 'beginner'"));
    // Has to follow the builders of all the tables in uuidTables, since an index needs its table;
    // coaching_log from _createV21Tables is the last of them to be made.
    _createSyncTables(db);
    // From here on a builder makes the uuid index itself where its table has one, which is why
    // these tables are not in uuidTables.
    _createV24Tables(db);
    _createV27Tables(db);
    _createV29Tables(db);
    _createV30Tables(db);
    _createV31Tables(db);
    _createV32Tables(db);
    _createV33Tables(db);
    _createV37Tables(db);
    _createV38Tables(db);
    _createV41Tables(db);
    _createV42Tables(db);
    _createV43Tables(db);
    _createV44Tables(db);
    _createV45Tables(db);
}

// Runs the steps numbered above oldVersion in list order: a file at version 43 gets 44 and 45. An
// exception from a step ends the loop and reaches the caller. A column added by a step must also
// be in the table's builder or be added in _createSchema, or new files would lack it.
void AppDatabase::_upgradeSchema(SqlConnection &db, int oldVersion, int newVersion)
{
    Q_UNUSED(newVersion); // every step up to schemaVersion runs
    // Adds the columns one statement at a time, as SQLite's ALTER TABLE takes a single column. A
    // column that already exists then does not keep the ones after it from being added.
    const auto alter = [&db](const char *table, std::initializer_list<const char *> columns) {
        for (const char *column : columns)
            _alter(db, addColumn(table, column));
    };

    // The list is not sorted before it runs, so a new step goes at the end with the highest
    // number.
    const std::vector<std::pair<int, std::function<void()>>> steps = {
        {2, [&] { alter("bows", {"axle_to_axle_in REAL NOT NULL DEFAULT 0", "brace_height_in REAL NOT NULL DEFAULT 0",
                                 "catalog_id TEXT"}); }},
        {3, [&] {
             // Below version 3 this creates archers and gear with their current columns, so later
             // steps such as 14 and 28 find theirs already there. Only steps 11 and 12 still add
             // something to these two tables.
             _createV3Tables(db);
             alter("arrows", {"brand TEXT NOT NULL DEFAULT ''", "model TEXT NOT NULL DEFAULT ''", "spine INTEGER",
                              "gpi REAL", "point_grains REAL", "catalog_id TEXT"});
             alter("round_archers", {"profile_id INTEGER"});
         }},
        {4, [&] {
             _createV4Tables(db);
             alter("rounds", {"course_id INTEGER"});
             alter("arrows", {"insert_grains REAL", "collar_grains REAL", "nock_grains REAL", "vane_grains REAL",
                              "vane_count INTEGER", "wrap_grains REAL", "components_json TEXT"});
         }},
        {5, [&] {
             alter("round_scores", {"hit_x REAL", "hit_y REAL"});
             _createV5Tables(db);
         }},
        {6, [&] {
             alter("bows", {"finish TEXT"});
             alter("course_targets", {"notes TEXT NOT NULL DEFAULT ''"});
             alter("rounds", {"lat REAL", "lon REAL", "location TEXT NOT NULL DEFAULT ''", "weather_json TEXT",
                              "options_json TEXT"});
             alter("archers", {"event_radius_miles INTEGER NOT NULL DEFAULT 250"});
             alter("events", {"kind TEXT NOT NULL DEFAULT 'tournament'"});
             // _createV3Tables makes this table too, so the statement has an effect only for a
             // file that was already past step 3 without it.
             _alter(db, QStringLiteral("CREATE TABLE IF NOT EXISTS geocache "
                                       "(place TEXT PRIMARY KEY, lat REAL, lon REAL, resolved_at INTEGER NOT NULL)"));
         }},
        {7, [&] { _createV7Tables(db); }},
        {8, [&] {
             alter("courses", {"photo TEXT"});
             alter("course_targets", {"terrain TEXT NOT NULL DEFAULT 'flat'", "angle_deg REAL",
                                      "facing TEXT NOT NULL DEFAULT ''", "stake TEXT NOT NULL DEFAULT ''",
                                      "photo TEXT"});
         }},
        {9, [&] {
             // SQLite adds a NOT NULL column to an existing table only with a non-null default,
             // and the rows already there then read that default: older rounds get the format
             // '3d'.
             alter("rounds", {"format TEXT NOT NULL DEFAULT '3d'"});
             alter("round_scores", {"arrow_no INTEGER"});
             _createV9Tables(db);
         }},
        {10, [&] {
             alter("bows", {"string_colors TEXT NOT NULL DEFAULT ''", "serving_color TEXT NOT NULL DEFAULT ''"});
             _createV10Tables(db);
         }},
        {11, [&] { alter("gear", {"weight_oz REAL NOT NULL DEFAULT 0"}); }},
        {12, [&] { alter("archers", {"experience TEXT NOT NULL DEFAULT 'beginner'"}); }},
        {13, [&] { alter("bows", {"photo TEXT"}); }},
        {14, [&] { alter("gear", {"cost_usd REAL NOT NULL DEFAULT 0", "purchased_at INTEGER",
                                  "retailer TEXT NOT NULL DEFAULT ''"}); }},
        {15, [&] { _createV15Tables(db); }},
        {16, [&] {
             // With foreign keys enforced, SQLite adds a REFERENCES column only if it defaults to
             // NULL, so existing bows and arrows start without an archer.
             alter("bows", {"archer_id INTEGER REFERENCES archers(id) ON DELETE SET NULL"});
             alter("arrows", {"archer_id INTEGER REFERENCES archers(id) ON DELETE SET NULL"});
         }},
        {17, [&] { alter("bows", {"cable_color INTEGER", "limb_color INTEGER", "serving_color_top INTEGER",
                                  "serving_color_bottom INTEGER", "cost_usd REAL NOT NULL DEFAULT 0",
                                  "purchased_at INTEGER", "retailer TEXT NOT NULL DEFAULT ''"}); }},
        {18, [&] { alter("reminders", {"category TEXT NOT NULL DEFAULT 'maintenance'"}); }},
        {19, [&] { _createV19Tables(db); }},
        {20, [&] { alter("gear", {"icon TEXT"}); }},
        {21, [&] { _createV21Tables(db); }},
        {22, [&] { alter("bows", {"limb_finish TEXT"}); }},
        {23, [&] { _migrateV23(db); }},
        {24, [&] { _createV24Tables(db); }},
        {25, [&] { alter("chrono_readings", {"acoustics_snr REAL"}); }},
        {26, [&] { alter("arrows", {"cost_usd REAL NOT NULL DEFAULT 0", "purchased_at INTEGER",
                                    "retailer TEXT NOT NULL DEFAULT ''"}); }},
        {27, [&] { _createV27Tables(db); }},
        {28, [&] { alter("archers", {"birth_date INTEGER"}); }},
        {29, [&] { _createV29Tables(db); }},
        {30, [&] { _createV30Tables(db); }},
        {31, [&] { _createV31Tables(db); }},
        {32, [&] { _createV32Tables(db); }},
        {33, [&] { _createV33Tables(db); }},
        {34, [&] {
             // A file that came through steps 30 and 32 in this same run has both columns from the
             // builders; the ALTERs matter for files that start at version 30 or later.
             alter("form_check_entries", {"coaching_note TEXT"});
             alter("draw_cycle_entries", {"coaching_note TEXT"});
         }},
        {35, [&] {
             alter("form_check_entries", {"thumbnail_path TEXT"});
             alter("draw_cycle_entries", {"thumbnail_path TEXT"});
         }},
        {36, [&] { alter("draw_cycle_entries", {"grip_metric_json TEXT"}); }},
        {37, [&] { _createV37Tables(db); }},
        {38, [&] {
             // Creates the parent table first; the ALTER then links photo groups to it. If step 29
             // ran in the same upgrade, the link column is already there.
             _createV38Tables(db);
             alter("photo_group_sessions",
                   {"practice_session_id INTEGER REFERENCES practice_sessions(id) ON DELETE SET NULL"});
         }},
        {39, [&] { alter("bows", {"click_value_in REAL"}); }},
        {40, [&] { alter("archers", {"right_handed INTEGER NOT NULL DEFAULT 1"}); }},
        {41, [&] { _createV41Tables(db); }},
        {42, [&] { _createV42Tables(db); }},
        {43, [&] { _createV43Tables(db); }},
        {44, [&] { _createV44Tables(db); }},
        {45, [&] { _createV45Tables(db); }},
    };

    for (const auto &[number, step] : steps) {
        // The comparison is strict: the step with the file's own number has already been applied.
        if (number > oldVersion)
            step();
    }
}

// Needs the uuid column in the tables of uuidTables. It uses execute rather than _alter, so an
// absent column throws instead of passing unnoticed.
void AppDatabase::_createSyncTables(SqlConnection &db)
{
    // A unique index in SQLite treats NULLs as distinct, so rows that have no uuid yet do not
    // collide.
    for (const char *table : uuidTables)
        db.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1_uuid ON %1 (uuid)").arg(QLatin1String(table)));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS sync_state ("
                              "table_name TEXT PRIMARY KEY, "
                              "last_pushed_at INTEGER NOT NULL DEFAULT 0, "
                              "last_pulled_at INTEGER NOT NULL DEFAULT 0)"));
}

// Adds the sync columns, then the indexes, then fills in the values. Both fills touch only rows
// that still hold the initial NULL or 0, so a uuid or stamp that is already set survives.
void AppDatabase::_migrateV23(SqlConnection &db)
{
    // The 14 uuid tables and the 3 keyed ones, 17 in all, get the two time columns; only the first
    // 14 get a uuid.
    std::vector<const char *> stampedTables(std::begin(uuidTables), std::end(uuidTables));
    stampedTables.insert(stampedTables.end(), std::begin(keyedTables), std::end(keyedTables));

    for (const char *table : uuidTables)
        _alter(db, addColumn(table, "uuid TEXT"));
    for (const char *table : stampedTables) {
        // The default 0 marks a row as not yet stamped; the last loop looks for it.
        _alter(db, addColumn(table, "updated_at INTEGER NOT NULL DEFAULT 0"));
        _alter(db, addColumn(table, "deleted_at INTEGER"));
    }
    // Comes after the uuid columns exist. The uuids are still NULL for old rows, which the unique
    // indexes allow.
    _createSyncTables(db);

    // Every existing row gets its own identity.
    for (const char *table : uuidTables) {
        const QString name = QLatin1String(table);
        std::vector<qint64> ids;
        // The ids are collected first, so that the table is not updated while the SELECT is still
        // reading from it.
        db.forEachRow(QStringLiteral("SELECT id FROM %1 WHERE uuid IS NULL").arg(name), {},
                      [&ids](const QVariantList &row) { ids.push_back(row.at(0).toLongLong()); });
        const QString setUuid = QStringLiteral("UPDATE %1 SET uuid = ? WHERE id = ?").arg(name);
        // Each row needs its own newUuid() call: one value set for the whole table would break the
        // unique index at the second row.
        for (const qint64 id : ids)
            db.rawUpdate(setUuid, {newUuid(), id});
    }

    // Rows count as last written when they were made, or else now.
    const qint64 nowMs = Clock::system().nowMs();
    for (const char *table : stampedTables) {
        const QString name = QLatin1String(table);
        // A bow with created_at 1700000000000 gets that number as updated_at. A reminder has no
        // such column and gets nowMs, read once before the loop so that these tables share one
        // stamp.
        if (const char *column = creationTimeColumn(table))
            db.execute(QStringLiteral("UPDATE %1 SET updated_at = %2 WHERE updated_at = 0")
                           .arg(name, QLatin1String(column)));
        else
            db.rawUpdate(QStringLiteral("UPDATE %1 SET updated_at = ? WHERE updated_at = 0").arg(name), {nowMs});
    }
}

// Table definitions of "quivora.db", in their current form.
//
// Conventions: a local row id is "id INTEGER PRIMARY KEY AUTOINCREMENT"; times are INTEGER
// milliseconds since the epoch; flags are INTEGER 0/1; units are the last word of a column
// name; "_json" columns hold JSON text. A table the backend mirrors ends with the sync
// columns uuid / updated_at / deleted_at. Each builder creates what its schema version
// introduced with IF NOT EXISTS, so the create step and every upgrade step can call it.

#include "data/app_database.h"

namespace {

// Passes a whole script to execute in one call. Many scripts hold several statements, so execute
// has to run each of them and not just the first. Nothing is caught here: unlike a failed _alter,
// a failed builder ends the creation or the upgrade.
void run(SqlConnection &db, const char *sql)
{
    db.execute(QString::fromUtf8(sql));
}

} // namespace

// Uses plain CREATE TABLE, so a second run on the same file throws, and no upgrade step calls it.
// Existing files get new bow and arrow columns by ALTER instead, so a column added here needs its
// own step in _upgradeSchema, as click_value_in has step 39.
void AppDatabase::_createSettingsBowAndArrowTables(SqlConnection &db)
{
    // bows and arrows refer to archers, which _createV3Tables makes later; SQLite looks for the
    // parent table when rows are written, not when the child is created. Deleting an archer keeps
    // the bows and arrows and clears their archer_id. This and the other ON DELETE rules work only
    // while foreign keys are enforced on the connection. The uuid columns get their unique indexes
    // from _createSyncTables.
    run(db, R"sql(
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE bows (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    make TEXT NOT NULL DEFAULT '',
    model TEXT NOT NULL DEFAULT '',
    draw_weight_lbs REAL NOT NULL DEFAULT 0,
    draw_length_in REAL NOT NULL DEFAULT 0,
    sight_radius_in REAL NOT NULL DEFAULT 0,
    peep_height_in REAL NOT NULL DEFAULT 0,
    arrow_speed_fps REAL NOT NULL DEFAULT 0,
    click_value_in REAL,
    axle_to_axle_in REAL NOT NULL DEFAULT 0,
    brace_height_in REAL NOT NULL DEFAULT 0,
    catalog_id TEXT,
    finish TEXT,
    limb_finish TEXT,
    string_colors TEXT NOT NULL DEFAULT '',
    serving_color TEXT NOT NULL DEFAULT '',
    cable_color INTEGER,
    limb_color INTEGER,
    serving_color_top INTEGER,
    serving_color_bottom INTEGER,
    photo TEXT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE SET NULL,
    cost_usd REAL NOT NULL DEFAULT 0,
    purchased_at INTEGER,
    retailer TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE TABLE arrows (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    total_weight_grains REAL NOT NULL DEFAULT 0,
    diameter_in REAL NOT NULL DEFAULT 0,
    length_in REAL NOT NULL DEFAULT 0,
    brand TEXT NOT NULL DEFAULT '',
    model TEXT NOT NULL DEFAULT '',
    spine INTEGER,
    gpi REAL,
    point_grains REAL,
    catalog_id TEXT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE SET NULL,
    insert_grains REAL,
    collar_grains REAL,
    nock_grains REAL,
    vane_grains REAL,
    vane_count INTEGER,
    wrap_grains REAL,
    components_json TEXT,
    cost_usd REAL NOT NULL DEFAULT 0,
    purchased_at INTEGER,
    retailer TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
)sql");
}

// Also plain CREATE TABLE and for new files only. Deleting a round removes its round_archers and,
// through them, their scores. Deleting a bow removes its sight tapes, while deleting an arrow only
// clears arrow_id. course_id and profile_id have no REFERENCES clause, so they keep their number
// when the row they name is gone.
void AppDatabase::_createTapeAndRoundTables(SqlConnection &db)
{
    // The key of round_scores allows one score per archer and target: a second insert for target 5
    // of the same archer conflicts, so a correction has to update or replace the row. The table
    // has no id or uuid and is therefore listed in keyedTables.
    run(db, R"sql(
CREATE TABLE sight_tapes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bow_id INTEGER NOT NULL REFERENCES bows(id) ON DELETE CASCADE,
    arrow_id INTEGER REFERENCES arrows(id) ON DELETE SET NULL,
    name TEXT NOT NULL,
    density_altitude_ft REAL NOT NULL,
    arrow_speed_fps REAL NOT NULL,
    drag_coefficient REAL NOT NULL,
    unit TEXT NOT NULL,
    marks_json TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE TABLE rounds (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    scoring_system TEXT NOT NULL,
    target_count INTEGER NOT NULL,
    started_at INTEGER NOT NULL,
    finished_at INTEGER,
    course_id INTEGER,
    lat REAL,
    lon REAL,
    location TEXT NOT NULL DEFAULT '',
    weather_json TEXT,
    options_json TEXT,
    format TEXT NOT NULL DEFAULT '3d',
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE TABLE round_archers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    round_id INTEGER NOT NULL REFERENCES rounds(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    position INTEGER NOT NULL,
    profile_id INTEGER,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE TABLE round_scores (
    round_archer_id INTEGER NOT NULL REFERENCES round_archers(id) ON DELETE CASCADE,
    target_index INTEGER NOT NULL,
    points INTEGER NOT NULL,
    hit_x REAL,
    hit_y REAL,
    arrow_no INTEGER,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER,
    PRIMARY KEY (round_archer_id, target_index)
);
)sql");
}

// `archers.experience` and `gear.weight_oz` are not here: steps 11 and 12 add them, in a
// new file too, as the last column of their table.
void AppDatabase::_createV3Tables(SqlConnection &db)
{
    // Deleting an archer deletes the gear, while deleting a bow only clears the gear's bow_id.
    // active_bow_id and active_arrow_id are plain numbers that can outlive their row, so a reader
    // must expect to find nothing under them. The UNIQUE rule on events makes a second insert of
    // the same source, title and start_date conflict, while the same title on another date is a
    // new row. events and geocache have no sync columns.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS archers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    avatar TEXT NOT NULL DEFAULT 'preset:0',
    birth_date INTEGER,
    sex TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    location TEXT NOT NULL DEFAULT '',
    style TEXT NOT NULL DEFAULT '',
    goals TEXT NOT NULL DEFAULT '',
    active_bow_id INTEGER,
    active_arrow_id INTEGER,
    event_radius_miles INTEGER NOT NULL DEFAULT 250,
    right_handed INTEGER NOT NULL DEFAULT 1,
    created_at INTEGER NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE TABLE IF NOT EXISTS gear (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER NOT NULL REFERENCES archers(id) ON DELETE CASCADE,
    bow_id INTEGER REFERENCES bows(id) ON DELETE SET NULL,
    category TEXT NOT NULL,
    brand TEXT NOT NULL DEFAULT '',
    model TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    cost_usd REAL NOT NULL DEFAULT 0,
    purchased_at INTEGER,
    retailer TEXT NOT NULL DEFAULT '',
    icon TEXT,
    created_at INTEGER NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE TABLE IF NOT EXISTS events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    source TEXT NOT NULL,
    series TEXT NOT NULL,
    title TEXT NOT NULL,
    start_date INTEGER NOT NULL,
    end_date INTEGER,
    location TEXT NOT NULL DEFAULT '',
    url TEXT NOT NULL DEFAULT '',
    fetched_at INTEGER NOT NULL,
    kind TEXT NOT NULL DEFAULT 'tournament',
    UNIQUE (source, title, start_date)
);
CREATE TABLE IF NOT EXISTS geocache (place TEXT PRIMARY KEY, lat REAL, lon REAL, resolved_at INTEGER NOT NULL);
)sql");
}

// Makes courses and their targets; deleting a course deletes its targets. rounds.course_id is not
// a foreign key, so rounds shot on a deleted course stay and keep the old number.
void AppDatabase::_createV4Tables(SqlConnection &db)
{
    // Nothing here makes position unique within a course, so code that reorders targets may let
    // two of them share a position for a moment. yards and angle_deg can be NULL, which keeps a
    // value that was not given apart from 0.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS courses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    club TEXT NOT NULL DEFAULT '',
    location TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    scoring_system TEXT NOT NULL DEFAULT 'asa',
    photo TEXT,
    created_at INTEGER NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE TABLE IF NOT EXISTS course_targets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    label TEXT NOT NULL DEFAULT '',
    animal TEXT NOT NULL DEFAULT '',
    target_catalog_id TEXT,
    yards REAL,
    notes TEXT NOT NULL DEFAULT '',
    terrain TEXT NOT NULL DEFAULT 'flat',
    angle_deg REAL,
    facing TEXT NOT NULL DEFAULT '',
    stake TEXT NOT NULL DEFAULT '',
    photo TEXT,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
)sql");
}

// A mark is found by its text key and has no foreign key to events, so deleting or replacing event
// rows leaves the marks alone. With no id or uuid, the table belongs to keyedTables, and step 23
// takes updated_at from marked_at.
void AppDatabase::_createV5Tables(SqlConnection &db)
{
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS event_marks (
    key TEXT PRIMARY KEY,
    reminder_days INTEGER NOT NULL DEFAULT 7,
    details_json TEXT,
    marked_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
)sql");
}

// Needs only bows, so its place among the other builders is free. Deleting a bow deletes its
// tuning sessions.
void AppDatabase::_createV7Tables(SqlConnection &db)
{
    // The default '{}' is a valid empty JSON object, so a session without steps still parses.
    // There is no created_at; step 23 uses started_at for updated_at.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS tuning_sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bow_id INTEGER NOT NULL REFERENCES bows(id) ON DELETE CASCADE,
    workflow TEXT NOT NULL,
    started_at INTEGER NOT NULL,
    finished_at INTEGER,
    steps_json TEXT NOT NULL DEFAULT '{}',
    notes TEXT NOT NULL DEFAULT '',
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
)sql");
}

// The three-part key gives each arrow of an end one row: arrow 0 of end 2 and arrow 0 of end 3 are
// separate, while a second insert for the same slot conflicts. arrow_no is outside the key and can
// be NULL or repeated.
void AppDatabase::_createV9Tables(SqlConnection &db)
{
    // is_x is stored beside value and not derived from it, so two arrows with the value 10 can
    // differ in is_x. Totals can sum value alone.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS round_arrows (
    round_archer_id INTEGER NOT NULL REFERENCES round_archers(id) ON DELETE CASCADE,
    end_index INTEGER NOT NULL,
    arrow_index INTEGER NOT NULL,
    value INTEGER NOT NULL,
    is_x INTEGER NOT NULL DEFAULT 0,
    arrow_no INTEGER,
    hit_x REAL,
    hit_y REAL,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER,
    PRIMARY KEY (round_archer_id, end_index, arrow_index)
);
)sql");
}

// bow_id may be NULL, and such a reminder is untouched by the deletion of bows; one that names a
// bow is deleted with it. Nothing records when a reminder was made, so step 23 stamps existing
// ones with the time of the upgrade.
void AppDatabase::_createV10Tables(SqlConnection &db)
{
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS reminders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    title TEXT NOT NULL,
    bow_id INTEGER REFERENCES bows(id) ON DELETE CASCADE,
    interval_days INTEGER NOT NULL,
    next_date INTEGER NOT NULL,
    last_done INTEGER,
    notes TEXT NOT NULL DEFAULT '',
    category TEXT NOT NULL DEFAULT 'maintenance',
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
)sql");
}

// archer_id is required and cascades, so a friend row cannot outlive its archer. Names are not
// unique: the same name can be entered twice for one archer, and only id or uuid tells the rows
// apart.
void AppDatabase::_createV15Tables(SqlConnection &db)
{
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS roster_friends (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER NOT NULL REFERENCES archers(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    photo TEXT,
    created_at INTEGER NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
)sql");
}

// Deleting a bow deletes its marks. There is no unique rule on bow and distance, so several marks
// for the same distance can stand side by side, with logged_at to order them.
void AppDatabase::_createV19Tables(SqlConnection &db)
{
    // distance has its meaning only together with unit: 50 in one unit is not 50 in another, so
    // rows must be converted before they are compared or sorted across units.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS sight_marks (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bow_id INTEGER NOT NULL REFERENCES bows(id) ON DELETE CASCADE,
    distance REAL NOT NULL,
    unit TEXT NOT NULL,
    mark_value REAL NOT NULL,
    notes TEXT NOT NULL DEFAULT '',
    logged_at INTEGER NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
)sql");
}

// archer_id may be NULL, and such entries stay when archers are deleted; the others go with their
// archer. On creation this is the last table that _createSyncTables depends on, so that call must
// stay behind this one.
void AppDatabase::_createV21Tables(SqlConnection &db)
{
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS coaching_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE CASCADE,
    kind TEXT NOT NULL,
    prompt_summary TEXT NOT NULL DEFAULT '',
    response TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
)sql");
}

// Makes its own unique uuid index, as the table is not in uuidTables; the index statement has to
// follow the table. A file that gets the table here already has acoustics_snr, so step 25 changes
// nothing for it.
void AppDatabase::_createV24Tables(SqlConnection &db)
{
    // Deleting the arrow keeps the reading and clears arrow_id, while deleting the bow deletes the
    // reading. launch_speed_fps and acoustics_snr may be NULL; speed_fps and the conditions must
    // be supplied, since they have no default.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS chrono_readings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bow_id INTEGER NOT NULL REFERENCES bows(id) ON DELETE CASCADE,
    arrow_id INTEGER REFERENCES arrows(id) ON DELETE SET NULL,
    speed_fps REAL NOT NULL,
    launch_speed_fps REAL,
    distance REAL NOT NULL,
    unit TEXT NOT NULL,
    temperature_c REAL NOT NULL,
    flight_ms REAL NOT NULL,
    recorded_at INTEGER NOT NULL,
    acoustics_snr REAL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS chrono_readings_uuid ON chrono_readings (uuid);
)sql");
}

// This table has no uuid, updated_at or deleted_at. Giving it sync columns would take both a
// change here and a new upgrade step, as IF NOT EXISTS never alters a table that is already there.
// Rows with a NULL archer_id are not reached by the cascade.
void AppDatabase::_createV27Tables(SqlConnection &db)
{
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS custom_components (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE CASCADE,
    category TEXT NOT NULL,
    brand TEXT NOT NULL DEFAULT '',
    model TEXT NOT NULL,
    grains REAL NOT NULL,
    created_at INTEGER NOT NULL
);
)sql");
}

// practice_session_id refers to a table that appears only with _createV38Tables, both in a new
// file and in an upgrade. SQLite accepts that at creation, and no step between 29 and 38 writes
// rows here. Deleting a practice session keeps the photo group and clears the link.
void AppDatabase::_createV29Tables(SqlConnection &db)
{
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS photo_group_sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE CASCADE,
    format_id TEXT NOT NULL,
    hits_json TEXT NOT NULL,
    recorded_at INTEGER NOT NULL,
    notes TEXT NOT NULL DEFAULT '',
    practice_session_id INTEGER REFERENCES practice_sessions(id) ON DELETE SET NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS photo_group_sessions_uuid ON photo_group_sessions (uuid);
)sql");
}

// coaching_note and thumbnail_path are also added by steps 34 and 35 for files that already had
// this table. They are nullable without a default, so older entries read as NULL there and readers
// must allow for it.
void AppDatabase::_createV30Tables(SqlConnection &db)
{
    // overall and metrics_json have no default, so an insert that leaves one out fails instead of
    // storing an empty result.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS form_check_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE CASCADE,
    overall REAL NOT NULL,
    metrics_json TEXT NOT NULL,
    recorded_at INTEGER NOT NULL,
    source_path TEXT,
    is_video INTEGER NOT NULL DEFAULT 0,
    coaching_note TEXT,
    thumbnail_path TEXT,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS form_check_entries_uuid ON form_check_entries (uuid);
)sql");
}

// No later step changes this table, so this definition is the whole of it. Its columns are all
// required except the archer, uuid and deleted_at.
void AppDatabase::_createV31Tables(SqlConnection &db)
{
    // Both times are in milliseconds, but recorded_at is a moment and duration_ms a span: 1500
    // there means 1.5 seconds.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS shot_tracker_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE CASCADE,
    recorded_at INTEGER NOT NULL,
    duration_ms INTEGER NOT NULL,
    samples_json TEXT NOT NULL,
    rms_dps REAL NOT NULL,
    peak_dps REAL NOT NULL,
    score REAL NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS shot_tracker_entries_uuid ON shot_tracker_entries (uuid);
)sql");
}

// A file below version 32 gets all the columns here, and steps 34 to 36 then find theirs present.
// A file already at 33 gets coaching_note, thumbnail_path and grip_metric_json by ALTER at the end
// of the table, after deleted_at. Read and insert by column name, not by position.
void AppDatabase::_createV32Tables(SqlConnection &db)
{
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS draw_cycle_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE CASCADE,
    recorded_at INTEGER NOT NULL,
    overall REAL NOT NULL,
    phases_json TEXT NOT NULL,
    source_path TEXT,
    coaching_note TEXT,
    thumbnail_path TEXT,
    grip_metric_json TEXT,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS draw_cycle_entries_uuid ON draw_cycle_entries (uuid);
)sql");
}

// The index on archer_id and club_id is not unique: the same club can be stored twice for one
// archer, so code that wants a single row must look first. The index serves a search by archer, or
// by archer and club, but not one by club alone.
void AppDatabase::_createV33Tables(SqlConnection &db)
{
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS preferred_clubs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE CASCADE,
    club_id TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS preferred_clubs_uuid ON preferred_clubs (uuid);
CREATE INDEX IF NOT EXISTS preferred_clubs_archer_club ON preferred_clubs (archer_id, club_id);
)sql");
}

// Reports stand on their own, with no link to an archer and no sync columns. The index on context
// is not unique; it speeds up finding the reports of one context, of which there may be many.
// emailed starts at 0, so a new row counts as not sent until it is updated.
void AppDatabase::_createV37Tables(SqlConnection &db)
{
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS error_reports (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    context TEXT NOT NULL,
    message TEXT NOT NULL,
    occurred_at INTEGER NOT NULL,
    emailed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS error_reports_context ON error_reports (context);
)sql");
}

// The parent of photo_group_sessions.practice_session_id. In an upgrade, step 38 calls this first
// and then adds that column to photo tables that lack it. ended_at may be NULL and total_arrows
// starts at 0, so a session can be stored at its start and completed by a later update.
void AppDatabase::_createV38Tables(SqlConnection &db)
{
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS practice_sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE CASCADE,
    started_at INTEGER NOT NULL,
    ended_at INTEGER,
    format_label TEXT NOT NULL,
    clock_seconds INTEGER NOT NULL,
    arrows_per_end INTEGER NOT NULL,
    total_arrows INTEGER NOT NULL DEFAULT 0,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS practice_sessions_uuid ON practice_sessions (uuid);
)sql");
}

// Enrolments and day completions carry sync columns but no unique index on uuid.
void AppDatabase::_createV41Tables(SqlConnection &db)
{
    // Deletion runs down two levels: an archer takes the enrolments along, and each enrolment its
    // day completions. No unique rule covers enrollment_id and day_index, so storing day 3 twice
    // gives two rows; code that counts finished days should count distinct day_index values.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS program_enrollments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE CASCADE,
    program_id TEXT NOT NULL,
    started_at INTEGER NOT NULL,
    finished_at INTEGER,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
CREATE TABLE IF NOT EXISTS program_day_completions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    enrollment_id INTEGER NOT NULL REFERENCES program_enrollments(id) ON DELETE CASCADE,
    day_index INTEGER NOT NULL,
    completed_at INTEGER NOT NULL,
    uuid TEXT,
    updated_at INTEGER NOT NULL DEFAULT 0,
    deleted_at INTEGER
);
)sql");
}

// The key is a text supplied by the writer, not a number counted up by SQLite, so inserting the
// same client_id again conflicts instead of making a second row.
void AppDatabase::_createV42Tables(SqlConnection &db)
{
    // uploaded and flag_sent are separate and both start at 0, so a row can be uploaded while its
    // flag_json has yet to be sent. flag_json is NULL for a row without a flag.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS analysis_log (
    client_id TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    algo_version TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    metrics_json TEXT NOT NULL,
    uploaded INTEGER NOT NULL DEFAULT 0,
    flag_json TEXT,
    flag_sent INTEGER NOT NULL DEFAULT 0
);
)sql");
}

// Log entries and service items are deleted with their bow. odometer_meta is a plain key and value
// store; its values are text, so a number kept there has to be parsed when it is read.
void AppDatabase::_createV43Tables(SqlConnection &db)
{
    // source_key is unique but may be NULL, and SQLite does not count NULLs as equal. Entries
    // without a key can be added freely, while a second insert with the same key conflicts, so one
    // source cannot be logged twice under its key.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS bow_arrow_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bow_id INTEGER NOT NULL REFERENCES bows(id) ON DELETE CASCADE,
    arrows INTEGER NOT NULL,
    logged_at INTEGER NOT NULL,
    source TEXT NOT NULL,
    source_key TEXT UNIQUE,
    note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS bow_service_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bow_id INTEGER NOT NULL REFERENCES bows(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    interval_arrows INTEGER NOT NULL,
    last_done_arrows INTEGER NOT NULL DEFAULT 0,
    last_done_at INTEGER,
    alerted INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS odometer_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql");
}

// Keeps a whole match as JSON in one row, so a change rewrites data_json. updated_at has no
// default here, unlike the sync column of the same name elsewhere, so an insert must supply it.
void AppDatabase::_createV44Tables(SqlConnection &db)
{
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS match_results (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    started_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    data_json TEXT NOT NULL
);
)sql");
}

// Heart rate per shot; archer_id deliberately has no REFERENCES clause.
void AppDatabase::_createV45Tables(SqlConnection &db)
{
    // The key allows one row per archer and millisecond; two archers can share a time. Without a
    // foreign key, rows stay when their archer is deleted and have to be removed separately.
    // Either bpm value may be NULL, so a row can hold just one of the two.
    run(db, R"sql(
CREATE TABLE IF NOT EXISTS shot_heart_rate (
    archer_id INTEGER NOT NULL,
    recorded_ms INTEGER NOT NULL,
    bpm_draw REAL,
    bpm_release REAL,
    PRIMARY KEY (archer_id, recorded_ms)
);
)sql");
}

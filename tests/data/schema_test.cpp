/*
 * Checks the database schema that AppDatabase::openFile produces, both for a new file and for
 * older files it upgrades to version 45. Tests on new files compare tables, indexes, defaults,
 * delete rules and unique rules with written-out expectations. Upgrade tests first write an old
 * file through a plain SqlConnection, then open it with AppDatabase and compare the result with a
 * new file's schema and with the rows put in. describeSchema turns a schema into text lines that
 * both sides can share, so a change to the new-file schema without a matching upgrade step shows
 * up as a differing table.
 */
#include "common/test_support.h"
#include "data/app_database.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <map>
#include <string>
#include <vector>

namespace {

// Accepts several statements in one text, separated by semicolons. A failing statement surfaces as
// SqlException, which the tests on duplicates rely on.
void run(SqlConnection &db, const char *sql)
{
    db.execute(QString::fromUtf8(sql));
}

// Reads the first value of any query as an int, not just counts; later tests use it for points and
// time stamps. A NULL would turn into 0, so checks for NULL ask for it in SQL or call isNull on
// the value.
int count(SqlConnection &db, const QString &sql)
{
    return db.scalar(sql).toInt();
}

// Keeps a missing default apart from an empty one: SQLite reports DEFAULT '' as two quote
// characters, while a column without a default has no value and prints as NULL.
QString text(const QVariant &value)
{
    return value.isValid() ? value.toString() : QStringLiteral("NULL");
}

// A table's shape as sorted lines: columns by name (type, NOT NULL, default, key position),
// foreign keys and indexes with their columns. Column order is left out on purpose: a
// column an upgrade adds sits at the end of its table.
using SchemaShape = std::map<std::string, std::vector<std::string>>;

SchemaShape describeSchema(SqlConnection &db)
{
    SchemaShape shape;
    // The name filter drops SQLite's own tables, such as the sqlite_sequence table it creates for
    // AUTOINCREMENT.
    const SqlRows tables = db.rawQuery(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    for (const SqlRow &table : tables) {
        const QString name = table.value(QStringLiteral("name")).toString();
        QStringList lines;
        for (const SqlRow &c : db.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(name)))
            lines << QStringLiteral("column %1 %2 notnull=%3 default=%4 pk=%5")
                         .arg(text(c[QStringLiteral("name")]), text(c[QStringLiteral("type")]),
                              text(c[QStringLiteral("notnull")]), text(c[QStringLiteral("dflt_value")]),
                              text(c[QStringLiteral("pk")]));
        // A cascading link to a bow reads "fk bow_id -> bows(id) on delete CASCADE on update NO
        // ACTION", so a changed delete rule alone is enough to make two shapes differ.
        for (const SqlRow &fk : db.rawQuery(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(name)))
            lines << QStringLiteral("fk %1 -> %2(%3) on delete %4 on update %5")
                         .arg(text(fk[QStringLiteral("from")]), text(fk[QStringLiteral("table")]),
                              text(fk[QStringLiteral("to")]), text(fk[QStringLiteral("on_delete")]),
                              text(fk[QStringLiteral("on_update")]));
        // The list includes the indexes SQLite makes for UNIQUE and PRIMARY KEY clauses. The
        // origin field tells them from those made by CREATE INDEX, so a table constraint and a
        // separate unique index do not pass as equal.
        for (const SqlRow &ix : db.rawQuery(QStringLiteral("PRAGMA index_list(%1)").arg(name))) {
            const QString index = text(ix[QStringLiteral("name")]);
            QStringList columns;
            // Columns are kept in index order and are not sorted, because (archer_id, club_id) and
            // (club_id, archer_id) serve different lookups.
            for (const SqlRow &col : db.rawQuery(QStringLiteral("PRAGMA index_info(%1)").arg(index)))
                columns << text(col[QStringLiteral("name")]);
            lines << QStringLiteral("index %1 unique=%2 origin=%3 partial=%4 (%5)")
                         .arg(index, text(ix[QStringLiteral("unique")]), text(ix[QStringLiteral("origin")]),
                              text(ix[QStringLiteral("partial")]), columns.join(QLatin1Char(',')));
        }
        // Sorting is what makes the position of a column irrelevant: an upgraded table with a
        // column at its end yields the same lines as a new table that has it in the middle.
        lines.sort();
        auto &out = shape[name.toStdString()];
        for (const QString &line : lines)
            out.push_back(line.toStdString());
    }
    return shape;
}

// The yardstick for the upgrade tests. It is built afresh from the running code, so a new table or
// column needs no edit here, just an upgrade step that leads to the same shape.
SchemaShape newFileSchema()
{
    auto db = AppDatabase::openFile(QStringLiteral(":memory:"));
    return describeSchema(db->db());
}

// Compares the table names first and then the tables one by one, so a failure names the table and
// prints its lines instead of the whole schema. Both maps are sorted by name, so the two name
// lists can be compared directly.
void expectSameSchema(const SchemaShape &actual, const SchemaShape &expected)
{
    std::vector<std::string> actualTables, expectedTables;
    for (const auto &[name, lines] : actual)
        actualTables.push_back(name);
    for (const auto &[name, lines] : expected)
        expectedTables.push_back(name);
    EXPECT_EQ(actualTables, expectedTables);
    for (const auto &[name, lines] : expected) {
        const auto it = actual.find(name);
        // A table missing from the actual schema has already failed the name comparison, so it is
        // passed over here instead of being reported twice.
        if (it != actual.end()) {
            EXPECT_EQ(it->second, lines) << "table " << name;
        }
    }
}

// --- A new file --------------------------------------------------------------------------

TEST(Schema, NewFileHoldsEveryTableAndNamedIndexButNoRow)
{
    auto app = AppDatabase::openFile(QStringLiteral(":memory:"));
    SqlConnection &db = app->db();
    // This number is repeated in the upgrade tests below. Raising the schema version means
    // changing it in all of them.
    EXPECT_EQ(db.userVersion(), 45);

    const QSet<QString> expectedTables = {
        "settings", "archers", "gear", "roster_friends", "custom_components", "preferred_clubs", "bows", "arrows",
        "sight_tapes", "sight_marks", "chrono_readings", "tuning_sessions", "reminders", "bow_arrow_log",
        "bow_service_items", "odometer_meta", "rounds", "round_archers", "round_scores", "round_arrows", "courses",
        "course_targets", "match_results", "events", "event_marks", "geocache", "practice_sessions",
        "program_enrollments", "program_day_completions", "photo_group_sessions", "form_check_entries",
        "draw_cycle_entries", "shot_tracker_entries", "shot_heart_rate", "coaching_log", "error_reports",
        "analysis_log", "sync_state"};
    // A QSet swallows repeated names, so the size check proves that the list holds 38 different
    // tables. It is an ASSERT because the comparisons that follow make no sense with a faulty
    // list.
    ASSERT_EQ(expectedTables.size(), 38);
    QSet<QString> tables;
    for (const SqlRow &row : db.rawQuery(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")))
        tables.insert(row.value(QStringLiteral("name")).toString());
    EXPECT_EQ(tables, expectedTables);

    // Named indexes: table, columns and uniqueness.
    const std::map<QString, QString> expectedIndexes = {
        {"archers_uuid", "archers(uuid) unique"},
        {"bows_uuid", "bows(uuid) unique"},
        {"arrows_uuid", "arrows(uuid) unique"},
        {"sight_tapes_uuid", "sight_tapes(uuid) unique"},
        {"gear_uuid", "gear(uuid) unique"},
        {"rounds_uuid", "rounds(uuid) unique"},
        {"round_archers_uuid", "round_archers(uuid) unique"},
        {"coaching_log_uuid", "coaching_log(uuid) unique"},
        {"sight_marks_uuid", "sight_marks(uuid) unique"},
        {"roster_friends_uuid", "roster_friends(uuid) unique"},
        {"reminders_uuid", "reminders(uuid) unique"},
        {"tuning_sessions_uuid", "tuning_sessions(uuid) unique"},
        {"courses_uuid", "courses(uuid) unique"},
        {"course_targets_uuid", "course_targets(uuid) unique"},
        {"chrono_readings_uuid", "chrono_readings(uuid) unique"},
        {"photo_group_sessions_uuid", "photo_group_sessions(uuid) unique"},
        {"form_check_entries_uuid", "form_check_entries(uuid) unique"},
        {"shot_tracker_entries_uuid", "shot_tracker_entries(uuid) unique"},
        {"draw_cycle_entries_uuid", "draw_cycle_entries(uuid) unique"},
        {"preferred_clubs_uuid", "preferred_clubs(uuid) unique"},
        {"preferred_clubs_archer_club", "preferred_clubs(archer_id,club_id) plain"},
        {"error_reports_context", "error_reports(context) plain"},
        {"practice_sessions_uuid", "practice_sessions(uuid) unique"},
        {"round_archers_round_id", "round_archers(round_id) plain"},
        {"course_targets_course_id", "course_targets(course_id) plain"},
        {"sight_tapes_bow_id", "sight_tapes(bow_id) plain"},
        {"gear_bow_id", "gear(bow_id) plain"},
        {"tuning_sessions_bow_id", "tuning_sessions(bow_id) plain"},
        {"reminders_bow_id", "reminders(bow_id) plain"},
        {"sight_marks_bow_id", "sight_marks(bow_id) plain"},
        {"chrono_readings_bow_id", "chrono_readings(bow_id) plain"},
    };
    std::map<QString, QString> indexes;
    // SQLite's automatic indexes are filtered out by their sqlite_ prefix, so the map holds just
    // those with a name of their own.
    for (const SqlRow &row : db.rawQuery(QStringLiteral(
             "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"))) {
        const QString name = row.value(QStringLiteral("name")).toString();
        QStringList columns;
        for (const SqlRow &col : db.rawQuery(QStringLiteral("PRAGMA index_info(%1)").arg(name)))
            columns << col.value(QStringLiteral("name")).toString();
        const bool unique = db.scalar(QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?"),
                                      {row.value(QStringLiteral("tbl_name")), name})
                                .toBool();
        // Gives the form used in the expected map, such as "preferred_clubs(archer_id,club_id)
        // plain", so columns, their order and uniqueness are checked in one comparison.
        indexes[name] = QStringLiteral("%1(%2) %3")
                            .arg(row.value(QStringLiteral("tbl_name")).toString(), columns.join(QLatin1Char(',')),
                                 unique ? QStringLiteral("unique") : QStringLiteral("plain"));
    }
    EXPECT_EQ(indexes, expectedIndexes);

    // A new file starts without seeded rows, in settings and sync_state too. Code that reads those
    // tables has to cope with finding nothing.
    for (const QString &table : tables)
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)), 0) << table.toStdString();
}

// Guards the defaults that inserts elsewhere depend on when they name just a few columns. Changing
// a default in the schema changes what such rows mean, and it shows up here by column.
TEST(Schema, ColumnsLeftOutOfAnInsertGetTheirDefaults)
{
    auto app = AppDatabase::openFile(QStringLiteral(":memory:"));
    SqlConnection &db = app->db();
    // One row per table, so the queries below need no WHERE clause. The bow, course and archer
    // come before the rows that refer to them, and as the tables are empty, they get id 1.
    run(db, R"sql(
INSERT INTO archers (name, created_at) VALUES ('Ann', 1);
INSERT INTO bows (name, created_at) VALUES ('Bow', 1);
INSERT INTO courses (name, created_at) VALUES ('Hill', 1);
INSERT INTO course_targets (course_id, position) VALUES (1, 0);
INSERT INTO rounds (name, scoring_system, target_count, started_at) VALUES ('R', 'asa', 20, 1);
INSERT INTO event_marks (key, marked_at) VALUES ('k', 1);
INSERT INTO tuning_sessions (bow_id, workflow, started_at) VALUES (1, 'paper', 1);
INSERT INTO reminders (title, interval_days, next_date) VALUES ('Wax', 30, 1);
INSERT INTO gear (archer_id, category, created_at) VALUES (1, 'Sight', 1);
INSERT INTO events (source, series, title, start_date, fetched_at) VALUES ('s', 'x', 't', 1, 1);
INSERT INTO analysis_log (client_id, kind, algo_version, created_at, metrics_json) VALUES ('c', 'k', '1', 1, '{}');
INSERT INTO sync_state (table_name) VALUES ('bows');
)sql");
    const struct
    {
        const char *query;
        // Compared as text further down, so a REAL column returning 0.0 and an expected integer 0
        // both become "0". NULL would become an empty string, so it is asked for with IS NULL,
        // which yields 1.
        QVariant expected;
    } cases[] = {
        {"SELECT avatar FROM archers", QStringLiteral("preset:0")},
        {"SELECT event_radius_miles FROM archers", 250},
        {"SELECT right_handed FROM archers", 1},
        {"SELECT experience FROM archers", QStringLiteral("beginner")},
        {"SELECT updated_at FROM archers", 0},
        {"SELECT deleted_at IS NULL AND uuid IS NULL FROM archers", 1},
        {"SELECT draw_weight_lbs FROM bows", 0},
        {"SELECT string_colors FROM bows", QString()},
        {"SELECT click_value_in IS NULL FROM bows", 1},
        {"SELECT scoring_system FROM courses", QStringLiteral("asa")},
        {"SELECT terrain FROM course_targets", QStringLiteral("flat")},
        {"SELECT format FROM rounds", QStringLiteral("3d")},
        {"SELECT reminder_days FROM event_marks", 7},
        {"SELECT steps_json FROM tuning_sessions", QStringLiteral("{}")},
        {"SELECT category FROM reminders", QStringLiteral("maintenance")},
        {"SELECT weight_oz FROM gear", 0},
        {"SELECT kind FROM events", QStringLiteral("tournament")},
        {"SELECT uploaded + flag_sent FROM analysis_log", 0},
        {"SELECT last_pushed_at + last_pulled_at FROM sync_state", 0},
    };
    for (const auto &c : cases) {
        // Queries that add two columns check both at once. If either were NULL the sum would be
        // NULL, whose text is empty and not "0".
        const QVariant value = db.scalar(QString::fromUtf8(c.query));
        EXPECT_EQ(value.toString(), c.expected.toString()) << c.query;
    }
}

// --- Keys and delete rules -----------------------------------------------------------------

// One row in every table that hangs off archer 1, bow 1, arrow 1, round 1, course 1,
// practice session 1 or enrolment 1.
void seedLinkedRows(SqlConnection &db)
{
    // Foreign keys are enforced while these run, so parents stand before children: archers, then
    // bows and arrows, then whatever hangs off them. The two reminders differ on purpose, one tied
    // to bow 1 and one to no bow, which lets the bow case tell a cascade from an unlink.
    run(db, R"sql(
INSERT INTO archers (id, name, created_at) VALUES (1, 'Ann', 1);
INSERT INTO bows (id, name, archer_id, created_at) VALUES (1, 'Bow', 1, 1);
INSERT INTO arrows (id, name, archer_id, created_at) VALUES (1, 'Arrows', 1, 1);
INSERT INTO gear (archer_id, bow_id, category, created_at) VALUES (1, 1, 'Sight', 1);
INSERT INTO roster_friends (archer_id, name, created_at) VALUES (1, 'Bob', 1);
INSERT INTO custom_components (archer_id, category, model, grains, created_at) VALUES (1, 'point', 'P', 100, 1);
INSERT INTO preferred_clubs (archer_id, club_id, created_at) VALUES (1, 'club', 1);
INSERT INTO sight_tapes (bow_id, arrow_id, name, density_altitude_ft, arrow_speed_fps, drag_coefficient, unit, marks_json, created_at)
    VALUES (1, 1, 'Tape', 0, 280, 0.002, 'yards', '[]', 1);
INSERT INTO sight_marks (bow_id, distance, unit, mark_value, logged_at) VALUES (1, 20, 'yards', 3.5, 1);
INSERT INTO chrono_readings (bow_id, arrow_id, speed_fps, distance, unit, temperature_c, flight_ms, recorded_at)
    VALUES (1, 1, 280, 20, 'yd', 20, 200, 1);
INSERT INTO tuning_sessions (bow_id, workflow, started_at) VALUES (1, 'paper', 1);
INSERT INTO reminders (title, bow_id, interval_days, next_date) VALUES ('Wax', 1, 30, 1);
INSERT INTO reminders (title, bow_id, interval_days, next_date) VALUES ('Practice', NULL, 7, 1);
INSERT INTO bow_arrow_log (bow_id, arrows, logged_at, source, source_key) VALUES (1, 60, 1, 'round', 'r1');
INSERT INTO bow_service_items (bow_id, name, interval_arrows) VALUES (1, 'String', 2000);
INSERT INTO courses (id, name, created_at) VALUES (1, 'Hill', 1);
INSERT INTO course_targets (course_id, position) VALUES (1, 0);
INSERT INTO rounds (id, name, scoring_system, target_count, started_at, course_id) VALUES (1, 'R', 'asa', 20, 1, 1);
INSERT INTO round_archers (id, round_id, name, position, profile_id) VALUES (1, 1, 'Ann', 0, 1);
INSERT INTO round_scores (round_archer_id, target_index, points) VALUES (1, 0, 10);
INSERT INTO round_arrows (round_archer_id, end_index, arrow_index, value) VALUES (1, 0, 0, 9);
INSERT INTO practice_sessions (id, archer_id, started_at, format_label, clock_seconds, arrows_per_end) VALUES (1, 1, 1, 'Drill', 120, 6);
INSERT INTO program_enrollments (id, archer_id, program_id, started_at) VALUES (1, 1, 'p', 1);
INSERT INTO program_day_completions (enrollment_id, day_index, completed_at) VALUES (1, 0, 1);
INSERT INTO photo_group_sessions (archer_id, format_id, hits_json, recorded_at, practice_session_id) VALUES (1, 'f', '[]', 1, 1);
INSERT INTO form_check_entries (archer_id, overall, metrics_json, recorded_at) VALUES (1, 80, '[]', 1);
INSERT INTO draw_cycle_entries (archer_id, recorded_at, overall, phases_json) VALUES (1, 1, 80, '[]');
INSERT INTO shot_tracker_entries (archer_id, recorded_at, duration_ms, samples_json, rms_dps, peak_dps, score)
    VALUES (1, 1, 1000, '[]', 1, 2, 90);
INSERT INTO shot_heart_rate (archer_id, recorded_ms, bpm_draw) VALUES (1, 1, 80);
INSERT INTO coaching_log (archer_id, kind, response, created_at) VALUES (1, 'note', 'x', 1);
)sql");
}

// Deletes one parent per case and looks at what is left. Three outcomes occur: the child row goes
// with its parent, it stays with its link set to NULL, or it keeps the old number because the
// column has no foreign key.
TEST(Schema, DeleteRulesCascadeOrUnlink)
{
    const struct
    {
        const char *name;
        // A delete may reach further than one level. Removing the archer removes the enrolment,
        // which in turn removes its completed days, and removing the round reaches scores and
        // arrows through round_archers.
        const char *deletion;
        // Kept numbers are expected as well: profile_id stays 1 after the archer is gone and
        // course_id stays 1 after the course is gone, so readers of those columns may find an id
        // with no row behind it. For the bow, one reminder in total and one without a bow means
        // the 'Wax' row was deleted; had it been unlinked, there would be two.
        std::vector<std::pair<const char *, int>> expected; // query -> value after the delete
    } cases[] = {
        {"archer",
         "DELETE FROM archers WHERE id = 1",
         {{"SELECT count(*) FROM gear", 0},
          {"SELECT count(*) FROM roster_friends", 0},
          {"SELECT count(*) FROM custom_components", 0},
          {"SELECT count(*) FROM preferred_clubs", 0},
          {"SELECT count(*) FROM practice_sessions", 0},
          {"SELECT count(*) FROM program_enrollments", 0},
          {"SELECT count(*) FROM program_day_completions", 0},
          {"SELECT count(*) FROM photo_group_sessions", 0},
          {"SELECT count(*) FROM form_check_entries", 0},
          {"SELECT count(*) FROM draw_cycle_entries", 0},
          {"SELECT count(*) FROM shot_tracker_entries", 0},
          {"SELECT count(*) FROM coaching_log", 0},
          {"SELECT count(*) FROM shot_heart_rate", 1},
          {"SELECT count(*) FROM bows WHERE archer_id IS NULL", 1},
          {"SELECT count(*) FROM arrows WHERE archer_id IS NULL", 1},
          {"SELECT profile_id FROM round_archers", 1}}},
        {"bow",
         "DELETE FROM bows WHERE id = 1",
         {{"SELECT count(*) FROM sight_tapes", 0},
          {"SELECT count(*) FROM sight_marks", 0},
          {"SELECT count(*) FROM chrono_readings", 0},
          {"SELECT count(*) FROM tuning_sessions", 0},
          {"SELECT count(*) FROM reminders", 1},
          {"SELECT count(*) FROM reminders WHERE bow_id IS NULL", 1},
          {"SELECT count(*) FROM bow_arrow_log", 0},
          {"SELECT count(*) FROM bow_service_items", 0},
          {"SELECT count(*) FROM gear WHERE bow_id IS NULL", 1}}},
        {"arrow",
         "DELETE FROM arrows WHERE id = 1",
         {{"SELECT count(*) FROM sight_tapes WHERE arrow_id IS NULL", 1},
          {"SELECT count(*) FROM chrono_readings WHERE arrow_id IS NULL", 1}}},
        {"round",
         "DELETE FROM rounds WHERE id = 1",
         {{"SELECT count(*) FROM round_archers", 0},
          {"SELECT count(*) FROM round_scores", 0},
          {"SELECT count(*) FROM round_arrows", 0}}},
        {"course",
         "DELETE FROM courses WHERE id = 1",
         {{"SELECT count(*) FROM course_targets", 0}, {"SELECT course_id FROM rounds", 1}}},
        {"practice session",
         "DELETE FROM practice_sessions WHERE id = 1",
         {{"SELECT count(*) FROM photo_group_sessions WHERE practice_session_id IS NULL", 1}}},
        {"enrolment",
         "DELETE FROM program_enrollments WHERE id = 1",
         {{"SELECT count(*) FROM program_day_completions", 0}}},
    };
    for (const auto &c : cases) {
        // A new database for each case, because a delete would otherwise take away rows that the
        // next case counts.
        auto app = AppDatabase::openFile(QStringLiteral(":memory:"));
        seedLinkedRows(app->db());
        run(app->db(), c.deletion);
        // The message names both the deleted parent and the query, as one case runs many of them.
        for (const auto &[query, value] : c.expected)
            EXPECT_EQ(count(app->db(), QString::fromUtf8(query)), value) << "deleting a " << c.name << ": " << query;
    }
}

// Pairs of inserts where the second either breaks a unique rule or is allowed. The allowed pairs
// matter as much as the refused ones, since they would fail if a rule were made stricter.
TEST(Schema, KeysAndUniqueRulesRefuseDuplicates)
{
    const struct
    {
        const char *first;
        const char *second;
        // Two bows without a uuid are allowed because a SQLite unique index treats NULLs as
        // different from each other; the same goes for manual log entries without a source_key.
        // The events pair is refused although the series differ, since source, title and start
        // date alone form the key. The enrolment pair is allowed because that uuid has no unique
        // index.
        bool refused;
    } cases[] = {
        {"INSERT INTO bows (name, created_at, uuid) VALUES ('a', 1, 'u')",
         "INSERT INTO bows (name, created_at, uuid) VALUES ('b', 1, 'u')", true},
        {"INSERT INTO bows (name, created_at) VALUES ('a', 1)", "INSERT INTO bows (name, created_at) VALUES ('b', 1)",
         false},
        {"INSERT INTO practice_sessions (started_at, format_label, clock_seconds, arrows_per_end, uuid) VALUES (1, 'f', 1, 1, 'u')",
         "INSERT INTO practice_sessions (started_at, format_label, clock_seconds, arrows_per_end, uuid) VALUES (2, 'f', 1, 1, 'u')",
         true},
        {"INSERT INTO program_enrollments (program_id, started_at, uuid) VALUES ('p', 1, 'u')",
         "INSERT INTO program_enrollments (program_id, started_at, uuid) VALUES ('p', 2, 'u')", false},
        {"INSERT INTO bow_arrow_log (bow_id, arrows, logged_at, source, source_key) VALUES (1, 6, 1, 'round', 'r1')",
         "INSERT INTO bow_arrow_log (bow_id, arrows, logged_at, source, source_key) VALUES (1, 6, 2, 'round', 'r1')",
         true},
        {"INSERT INTO bow_arrow_log (bow_id, arrows, logged_at, source) VALUES (1, 6, 1, 'manual')",
         "INSERT INTO bow_arrow_log (bow_id, arrows, logged_at, source) VALUES (1, 6, 2, 'manual')", false},
        {"INSERT INTO events (source, series, title, start_date, fetched_at) VALUES ('s', 'a', 't', 5, 1)",
         "INSERT INTO events (source, series, title, start_date, fetched_at) VALUES ('s', 'b', 't', 5, 2)", true},
        {"INSERT INTO shot_heart_rate (archer_id, recorded_ms) VALUES (1, 5)",
         "INSERT INTO shot_heart_rate (archer_id, recorded_ms) VALUES (1, 5)", true},
        {"INSERT INTO gear (archer_id, category, created_at) VALUES (99, 'Sight', 1)", "SELECT 1", true},
    };
    for (const auto &c : cases) {
        auto app = AppDatabase::openFile(QStringLiteral(":memory:"));
        // Bow 1 must exist for the bow_arrow_log cases. Without it the foreign key would refuse
        // even the pair that is meant to pass.
        run(app->db(), "INSERT INTO bows (id, name, created_at) VALUES (1, 'Bow', 1)");
        bool refused = false;
        try {
            // A refusal of either statement counts. The gear case depends on this: its first
            // insert names archer 99, who does not exist, and the harmless SELECT 1 just fills the
            // second place.
            run(app->db(), c.first);
            run(app->db(), c.second);
        } catch (const SqlException &) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.second;
    }

    // A key-matched score written twice with insert-or-replace stays one row.
    auto app = AppDatabase::openFile(QStringLiteral(":memory:"));
    // The key is (round_archer_id, target_index), here (1, 3) both times. OR REPLACE deletes the
    // row with 8 points and inserts the one with 10, which leaves a single row.
    run(app->db(), R"sql(
INSERT INTO rounds (id, name, scoring_system, target_count, started_at) VALUES (1, 'R', 'asa', 20, 1);
INSERT INTO round_archers (id, round_id, name, position) VALUES (1, 1, 'Ann', 0);
INSERT OR REPLACE INTO round_scores (round_archer_id, target_index, points) VALUES (1, 3, 8);
INSERT OR REPLACE INTO round_scores (round_archer_id, target_index, points) VALUES (1, 3, 10);
)sql");
    EXPECT_EQ(count(app->db(), QStringLiteral("SELECT count(*) FROM round_scores")), 1);
    EXPECT_EQ(count(app->db(), QStringLiteral("SELECT points FROM round_scores")), 10);
}

// --- Older files -----------------------------------------------------------------------------

// Two base tables that no step after the first changes, until the sync columns of version 23.
constexpr const char *tablesUnchangedUntil23 = R"sql(
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE sight_tapes (id INTEGER PRIMARY KEY AUTOINCREMENT,
    bow_id INTEGER NOT NULL REFERENCES bows(id) ON DELETE CASCADE,
    arrow_id INTEGER REFERENCES arrows(id) ON DELETE SET NULL, name TEXT NOT NULL,
    density_altitude_ft REAL NOT NULL, arrow_speed_fps REAL NOT NULL, drag_coefficient REAL NOT NULL,
    unit TEXT NOT NULL, marks_json TEXT NOT NULL, created_at INTEGER NOT NULL);
)sql";

// A file as the first version wrote it: the seven base tables (with the two above) with the columns no later
// step adds.
constexpr const char *version1Tables = R"sql(
CREATE TABLE bows (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, make TEXT NOT NULL DEFAULT '',
    model TEXT NOT NULL DEFAULT '', draw_weight_lbs REAL NOT NULL DEFAULT 0, draw_length_in REAL NOT NULL DEFAULT 0,
    sight_radius_in REAL NOT NULL DEFAULT 0, peep_height_in REAL NOT NULL DEFAULT 0,
    arrow_speed_fps REAL NOT NULL DEFAULT 0, created_at INTEGER NOT NULL);
CREATE TABLE arrows (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,
    total_weight_grains REAL NOT NULL DEFAULT 0, diameter_in REAL NOT NULL DEFAULT 0,
    length_in REAL NOT NULL DEFAULT 0, created_at INTEGER NOT NULL);
CREATE TABLE rounds (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, scoring_system TEXT NOT NULL,
    target_count INTEGER NOT NULL, started_at INTEGER NOT NULL, finished_at INTEGER);
CREATE TABLE round_archers (id INTEGER PRIMARY KEY AUTOINCREMENT,
    round_id INTEGER NOT NULL REFERENCES rounds(id) ON DELETE CASCADE, name TEXT NOT NULL, position INTEGER NOT NULL);
CREATE TABLE round_scores (round_archer_id INTEGER NOT NULL REFERENCES round_archers(id) ON DELETE CASCADE,
    target_index INTEGER NOT NULL, points INTEGER NOT NULL, PRIMARY KEY (round_archer_id, target_index));
)sql";

// A file at version 22, just before the sync columns: twenty tables (with the two above), each with the
// columns it had by then.
constexpr const char *version22Tables = R"sql(
CREATE TABLE bows (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, make TEXT NOT NULL DEFAULT '',
    model TEXT NOT NULL DEFAULT '', draw_weight_lbs REAL NOT NULL DEFAULT 0, draw_length_in REAL NOT NULL DEFAULT 0,
    sight_radius_in REAL NOT NULL DEFAULT 0, peep_height_in REAL NOT NULL DEFAULT 0,
    arrow_speed_fps REAL NOT NULL DEFAULT 0, created_at INTEGER NOT NULL,
    axle_to_axle_in REAL NOT NULL DEFAULT 0, brace_height_in REAL NOT NULL DEFAULT 0, catalog_id TEXT, finish TEXT,
    string_colors TEXT NOT NULL DEFAULT '', serving_color TEXT NOT NULL DEFAULT '', photo TEXT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE SET NULL, cable_color INTEGER, limb_color INTEGER,
    serving_color_top INTEGER, serving_color_bottom INTEGER, cost_usd REAL NOT NULL DEFAULT 0,
    purchased_at INTEGER, retailer TEXT NOT NULL DEFAULT '', limb_finish TEXT);
CREATE TABLE arrows (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,
    total_weight_grains REAL NOT NULL DEFAULT 0, diameter_in REAL NOT NULL DEFAULT 0,
    length_in REAL NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, brand TEXT NOT NULL DEFAULT '',
    model TEXT NOT NULL DEFAULT '', spine INTEGER, gpi REAL, point_grains REAL, catalog_id TEXT,
    insert_grains REAL, collar_grains REAL, nock_grains REAL, vane_grains REAL, vane_count INTEGER,
    wrap_grains REAL, components_json TEXT, archer_id INTEGER REFERENCES archers(id) ON DELETE SET NULL);
CREATE TABLE archers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,
    avatar TEXT NOT NULL DEFAULT 'preset:0', sex TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '',
    location TEXT NOT NULL DEFAULT '', style TEXT NOT NULL DEFAULT '', goals TEXT NOT NULL DEFAULT '',
    active_bow_id INTEGER, active_arrow_id INTEGER, created_at INTEGER NOT NULL,
    event_radius_miles INTEGER NOT NULL DEFAULT 250, experience TEXT NOT NULL DEFAULT 'beginner');
CREATE TABLE gear (id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER NOT NULL REFERENCES archers(id) ON DELETE CASCADE,
    bow_id INTEGER REFERENCES bows(id) ON DELETE SET NULL, category TEXT NOT NULL,
    brand TEXT NOT NULL DEFAULT '', model TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL, weight_oz REAL NOT NULL DEFAULT 0, cost_usd REAL NOT NULL DEFAULT 0,
    purchased_at INTEGER, retailer TEXT NOT NULL DEFAULT '', icon TEXT);
CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, source TEXT NOT NULL, series TEXT NOT NULL,
    title TEXT NOT NULL, start_date INTEGER NOT NULL, end_date INTEGER, location TEXT NOT NULL DEFAULT '',
    url TEXT NOT NULL DEFAULT '', fetched_at INTEGER NOT NULL, kind TEXT NOT NULL DEFAULT 'tournament',
    UNIQUE (source, title, start_date));
CREATE TABLE geocache (place TEXT PRIMARY KEY, lat REAL, lon REAL, resolved_at INTEGER NOT NULL);
CREATE TABLE rounds (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, scoring_system TEXT NOT NULL,
    target_count INTEGER NOT NULL, started_at INTEGER NOT NULL, finished_at INTEGER, course_id INTEGER,
    lat REAL, lon REAL, location TEXT NOT NULL DEFAULT '', weather_json TEXT, options_json TEXT,
    format TEXT NOT NULL DEFAULT '3d');
CREATE TABLE round_archers (id INTEGER PRIMARY KEY AUTOINCREMENT,
    round_id INTEGER NOT NULL REFERENCES rounds(id) ON DELETE CASCADE, name TEXT NOT NULL,
    position INTEGER NOT NULL, profile_id INTEGER);
CREATE TABLE round_scores (round_archer_id INTEGER NOT NULL REFERENCES round_archers(id) ON DELETE CASCADE,
    target_index INTEGER NOT NULL, points INTEGER NOT NULL, hit_x REAL, hit_y REAL, arrow_no INTEGER,
    PRIMARY KEY (round_archer_id, target_index));
CREATE TABLE courses (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, club TEXT NOT NULL DEFAULT '',
    location TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '',
    scoring_system TEXT NOT NULL DEFAULT 'asa', created_at INTEGER NOT NULL, photo TEXT);
CREATE TABLE course_targets (id INTEGER PRIMARY KEY AUTOINCREMENT,
    course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE, position INTEGER NOT NULL,
    label TEXT NOT NULL DEFAULT '', animal TEXT NOT NULL DEFAULT '', target_catalog_id TEXT, yards REAL,
    notes TEXT NOT NULL DEFAULT '', terrain TEXT NOT NULL DEFAULT 'flat', angle_deg REAL,
    facing TEXT NOT NULL DEFAULT '', stake TEXT NOT NULL DEFAULT '', photo TEXT);
CREATE TABLE event_marks (key TEXT PRIMARY KEY, reminder_days INTEGER NOT NULL DEFAULT 7, details_json TEXT,
    marked_at INTEGER NOT NULL);
CREATE TABLE tuning_sessions (id INTEGER PRIMARY KEY AUTOINCREMENT,
    bow_id INTEGER NOT NULL REFERENCES bows(id) ON DELETE CASCADE, workflow TEXT NOT NULL,
    started_at INTEGER NOT NULL, finished_at INTEGER, steps_json TEXT NOT NULL DEFAULT '{}',
    notes TEXT NOT NULL DEFAULT '');
CREATE TABLE round_arrows (round_archer_id INTEGER NOT NULL REFERENCES round_archers(id) ON DELETE CASCADE,
    end_index INTEGER NOT NULL, arrow_index INTEGER NOT NULL, value INTEGER NOT NULL,
    is_x INTEGER NOT NULL DEFAULT 0, arrow_no INTEGER, hit_x REAL, hit_y REAL,
    PRIMARY KEY (round_archer_id, end_index, arrow_index));
CREATE TABLE reminders (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL,
    bow_id INTEGER REFERENCES bows(id) ON DELETE CASCADE, interval_days INTEGER NOT NULL,
    next_date INTEGER NOT NULL, last_done INTEGER, notes TEXT NOT NULL DEFAULT '',
    category TEXT NOT NULL DEFAULT 'maintenance');
CREATE TABLE roster_friends (id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER NOT NULL REFERENCES archers(id) ON DELETE CASCADE, name TEXT NOT NULL, photo TEXT,
    created_at INTEGER NOT NULL);
CREATE TABLE sight_marks (id INTEGER PRIMARY KEY AUTOINCREMENT,
    bow_id INTEGER NOT NULL REFERENCES bows(id) ON DELETE CASCADE, distance REAL NOT NULL, unit TEXT NOT NULL,
    mark_value REAL NOT NULL, notes TEXT NOT NULL DEFAULT '', logged_at INTEGER NOT NULL);
CREATE TABLE coaching_log (id INTEGER PRIMARY KEY AUTOINCREMENT,
    archer_id INTEGER REFERENCES archers(id) ON DELETE CASCADE, kind TEXT NOT NULL,
    prompt_summary TEXT NOT NULL DEFAULT '', response TEXT NOT NULL, created_at INTEGER NOT NULL);
)sql";

// One or two rows in each of the seventeen tables that got sync columns at version 23,
// each with a distinct time in the column the upgrade copies.
constexpr const char *version22Rows = R"sql(
INSERT INTO archers (id, name, created_at) VALUES (1, 'Ann', 1001), (2, 'Bea', 2001);
INSERT INTO bows (id, name, created_at, archer_id) VALUES (1, 'Bow', 1002, 1);
INSERT INTO arrows (id, name, created_at) VALUES (1, 'Arrows', 1003);
INSERT INTO sight_tapes (id, bow_id, arrow_id, name, density_altitude_ft, arrow_speed_fps, drag_coefficient, unit, marks_json, created_at)
    VALUES (1, 1, 1, 'Tape', 0, 280, 0.002, 'yards', '[]', 1004);
INSERT INTO gear (id, archer_id, bow_id, category, created_at) VALUES (1, 1, 1, 'Sight', 1005);
INSERT INTO rounds (id, name, scoring_system, target_count, started_at) VALUES (1, 'R', 'asa', 20, 1006);
INSERT INTO round_archers (id, round_id, name, position) VALUES (1, 1, 'Ann', 0);
INSERT INTO coaching_log (id, archer_id, kind, response, created_at) VALUES (1, 1, 'note', 'x', 1008);
INSERT INTO sight_marks (id, bow_id, distance, unit, mark_value, logged_at) VALUES (1, 1, 20, 'yards', 3.5, 1009);
INSERT INTO roster_friends (id, archer_id, name, created_at) VALUES (1, 1, 'Bob', 1010);
INSERT INTO reminders (id, title, bow_id, interval_days, next_date) VALUES (1, 'Wax', 1, 30, 5000);
INSERT INTO tuning_sessions (id, bow_id, workflow, started_at) VALUES (1, 1, 'paper', 1012);
INSERT INTO courses (id, name, created_at) VALUES (1, 'Hill', 1013);
INSERT INTO course_targets (id, course_id, position) VALUES (1, 1, 0);
INSERT INTO round_scores (round_archer_id, target_index, points) VALUES (1, 0, 10);
INSERT INTO round_arrows (round_archer_id, end_index, arrow_index, value) VALUES (1, 0, 0, 9);
INSERT INTO event_marks (key, marked_at) VALUES ('k', 1017);
INSERT INTO settings (key, value) VALUES ('theme_mode', 'dark');
)sql";

// Writes an older file by hand. It goes through a bare SqlConnection because AppDatabase::openFile
// would upgrade the file straight away. The connection is local, so it is gone before the test
// opens the same path again.
void writeFixture(const QString &path, int version, std::initializer_list<const char *> statements)
{
    SqlConnection raw(path);
    raw.transaction([&] {
        // The order of the texts matters for rows, not for tables. sight_tapes may be created
        // before the bows table it refers to, since SQLite looks up the parent when rows are
        // written, but every table has to exist before the inserts that use it.
        for (const char *sql : statements)
            run(raw, sql);
        // The stored version tells the upgrade where to start, so it must match the tables written
        // above. A number that is too high would skip the steps those tables still need.
        raw.setUserVersion(version);
    });
}

// Takes the longest path, through all steps from 2 to 45, and shows that together they end in the
// same schema as a new file.
TEST(SchemaUpgrade, FromVersion1ReachesTheNewFileSchemaAndKeepsRows)
{
    TempDataDir dir;
    const QString path = dir.file(QStringLiteral("v1.db"));
    writeFixture(path, 1,
                 {tablesUnchangedUntil23, version1Tables, R"sql(
INSERT INTO bows (id, name, draw_weight_lbs, created_at) VALUES (1, 'Bow', 50, 1002);
INSERT INTO arrows (id, name, created_at) VALUES (1, 'Arrows', 1003);
INSERT INTO sight_tapes (bow_id, arrow_id, name, density_altitude_ft, arrow_speed_fps, drag_coefficient, unit, marks_json, created_at)
    VALUES (1, 1, 'Tape', 0, 280, 0.002, 'yards', '[]', 1004);
INSERT INTO rounds (id, name, scoring_system, target_count, started_at) VALUES (1, 'R', 'asa', 20, 1006);
INSERT INTO round_archers (id, round_id, name, position) VALUES (1, 1, 'Ann', 0);
INSERT INTO round_scores (round_archer_id, target_index, points) VALUES (1, 0, 10);
)sql"});

    auto app = AppDatabase::openFile(path);
    SqlConnection &db = app->db();
    EXPECT_EQ(db.userVersion(), 45);
    // Compares shapes and not stored SQL, so columns added over many versions may sit in another
    // order than in a new file.
    expectSameSchema(describeSchema(db), newFileSchema());

    EXPECT_EQ(count(db, QStringLiteral("SELECT draw_weight_lbs FROM bows WHERE id = 1")), 50);
    // format is missing from the version 1 rounds table, so the old round has to receive the
    // column's default during the upgrade.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT format FROM rounds")).toString(), QStringLiteral("3d"));
    // The bow had no updated_at before. The upgrade copies its created_at, 1002, and likewise 1004
    // for the tape, so an old row does not look freshly edited.
    EXPECT_EQ(count(db, QStringLiteral("SELECT updated_at FROM bows")), 1002);
    EXPECT_EQ(count(db, QStringLiteral("SELECT updated_at FROM sight_tapes")), 1004);
    // An existing row receives a uuid during the upgrade, although the column itself allows NULL.
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM bows WHERE uuid IS NOT NULL")), 1);
    EXPECT_EQ(count(db, QStringLiteral("SELECT points FROM round_scores")), 10);
}

// Follows step 23 closely. It has to add the sync columns to seventeen filled tables, copy a time
// where the row has one, use a shared time where it has none, and give the rows of fourteen of
// these tables a uuid.
TEST(SchemaUpgrade, FromVersion22AddsSyncColumnsWithOwnUuidsAndBackfilledTimes)
{
    TempDataDir dir;
    const QString path = dir.file(QStringLiteral("v22.db"));
    writeFixture(path, 22, {tablesUnchangedUntil23, version22Tables, version22Rows});

    // Read right before and right after the upgrade, so a stamp taken from the clock during the
    // upgrade must lie between the two.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    auto app = AppDatabase::openFile(path);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    SqlConnection &db = app->db();
    EXPECT_EQ(db.userVersion(), 45);
    expectSameSchema(describeSchema(db), newFileSchema());

    // updated_at from the row's own time, or (-1) the one time of the upgrade.
    const std::pair<const char *, qint64> stamps[] = {
        {"archers WHERE id = 1", 1001}, {"archers WHERE id = 2", 2001}, {"bows", 1002},
        {"arrows", 1003},               {"sight_tapes", 1004},          {"gear", 1005},
        {"rounds", 1006},               {"coaching_log", 1008},         {"sight_marks", 1009},
        {"roster_friends", 1010},       {"tuning_sessions", 1012},      {"courses", 1013},
        {"event_marks", 1017},          {"round_archers", -1},          {"reminders", -1},
        {"course_targets", -1},         {"round_scores", -1},           {"round_arrows", -1},
    };
    // A set collapses equal values. If the time were read again for each table, it could end up
    // with more than one entry.
    QSet<qint64> upgradeTimes;
    for (const auto &[from, expected] : stamps) {
        // The text after FROM, with a WHERE clause for archers, the one table here with two rows
        // to tell apart.
        const QString where = QString::fromUtf8(from);
        const qint64 stamp = db.scalar(QStringLiteral("SELECT updated_at FROM ") + where).toLongLong();
        // An upgraded row must not count as deleted, so deleted_at has to be a real NULL. This
        // asks isNull because count would turn a NULL into 0 and hide the difference.
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT deleted_at FROM ") + where).isNull()) << from;
        if (expected >= 0) {
            EXPECT_EQ(stamp, expected) << from;
        } else {
            EXPECT_GE(stamp, before) << from;
            EXPECT_LE(stamp, after) << from;
            upgradeTimes.insert(stamp);
        }
    }
    EXPECT_EQ(upgradeTimes.size(), 1) << "one upgrade time for every table without a time column";

    // The layout of a random, version 4 UUID in lower-case hex: the third group starts with 4, and
    // the fourth with 8, 9, a or b.
    static const QRegularExpression layout(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> uuids;
    int rows = 0;
    // Three of the seventeen stamped tables are not listed: round_scores, round_arrows and
    // event_marks, whose rows are identified by their own primary keys.
    for (const char *table : {"archers", "bows", "arrows", "sight_tapes", "gear", "rounds", "round_archers",
                              "coaching_log", "sight_marks", "roster_friends", "reminders", "tuning_sessions",
                              "courses", "course_targets"}) {
        for (const SqlRow &row : db.rawQuery(QStringLiteral("SELECT uuid FROM %1").arg(QLatin1String(table)))) {
            const QString uuid = row.value(QStringLiteral("uuid")).toString();
            EXPECT_TRUE(layout.match(uuid).hasMatch()) << table << ": " << uuid.toStdString();
            // Collected across all tables, so a uuid repeated between two tables is found just
            // like one repeated within a table.
            uuids.insert(uuid);
            ++rows;
        }
    }
    // Fourteen tables with one row each and a second row in archers make 15. Without this check an
    // empty table would pass the loop above unnoticed.
    EXPECT_EQ(rows, 15);
    EXPECT_EQ(uuids.size(), rows) << "every row its own uuid";

    // Columns added after version 22 take their defaults; existing data stays.
    EXPECT_EQ(count(db, QStringLiteral("SELECT right_handed FROM archers WHERE id = 1")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT experience FROM archers WHERE id = 2")).toString(),
              QStringLiteral("beginner"));
    EXPECT_EQ(count(db, QStringLiteral("SELECT archer_id FROM bows")), 1);
    EXPECT_EQ(app->getSetting(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    // The sync_state table exists after the upgrade but holds nothing, just as in a new file.
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM sync_state")), 0);
}

// Covers a file that is marked version 22 but already has some of the step 23 columns. The step
// must neither fail on adding them again nor overwrite what a row already holds.
TEST(SchemaUpgrade, Version23KeepsAnIdentityAndStampARowAlreadyHas)
{
    TempDataDir dir;
    const QString path = dir.file(QStringLiteral("v22-synced.db"));
    // Just coaching_log is ahead, with uuid and updated_at but without deleted_at. The second row
    // is inserted after the UPDATE, so it keeps a NULL uuid and a stamp of 0 and still needs
    // filling in.
    writeFixture(path, 22, {tablesUnchangedUntil23, version22Tables, version22Rows, R"sql(
ALTER TABLE coaching_log ADD COLUMN uuid TEXT;
ALTER TABLE coaching_log ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0;
UPDATE coaching_log SET uuid = 'kept-uuid', updated_at = 55;
INSERT INTO coaching_log (id, archer_id, kind, response, created_at) VALUES (2, 1, 'chat', 'y', 1020);
)sql"});

    auto app = AppDatabase::openFile(path);
    SqlConnection &db = app->db();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT uuid FROM coaching_log WHERE id = 1")).toString(),
              QStringLiteral("kept-uuid"));
    // 55 stays although created_at is 1008, so the copy is limited to rows without a stamp. Row 2
    // had 0 and takes its created_at, 1020.
    EXPECT_EQ(count(db, QStringLiteral("SELECT updated_at FROM coaching_log WHERE id = 1")), 55);
    EXPECT_EQ(count(db, QStringLiteral("SELECT updated_at FROM coaching_log WHERE id = 2")), 1020);
    // 36 characters are 32 hex digits and 4 hyphens, which shows that a full uuid was generated
    // for the row that had none.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT uuid FROM coaching_log WHERE id = 2")).toString().size(), 36);
}

// The shortest upgrade, a single step. It shows that earlier steps are left alone when a file is
// already past them.
TEST(SchemaUpgrade, FromVersion44AddsOnlyTheHeartRateTable)
{
    TempDataDir dir;
    const QString path = dir.file(QStringLiteral("v44.db"));
    {
        // Creates a complete current file. The inner block ends its life at once, so the file is
        // free again before the fixture writes to it.
        auto current = AppDatabase::openFile(path);
    }
    // Turns the current file back into version 44 by dropping the table that step 45 adds and
    // lowering the stored version. The round archer is inserted without uuid or updated_at, as
    // bait for a backfill that should not happen.
    writeFixture(path, 44, {"DROP TABLE shot_heart_rate", R"sql(
INSERT INTO archers (id, name, created_at, uuid, updated_at) VALUES (1, 'Ann', 5, 'kept-uuid', 77);
INSERT INTO rounds (id, name, scoring_system, target_count, started_at) VALUES (1, 'R', 'asa', 20, 6);
INSERT INTO round_archers (id, round_id, name, position) VALUES (1, 1, 'Ann', 0);
)sql"});

    auto app = AppDatabase::openFile(path);
    SqlConnection &db = app->db();
    EXPECT_EQ(db.userVersion(), 45);
    expectSameSchema(describeSchema(db), newFileSchema());
    // The sync backfill of version 23 does not run again.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT uuid FROM archers")).toString(), QStringLiteral("kept-uuid"));
    EXPECT_EQ(count(db, QStringLiteral("SELECT updated_at FROM archers")), 77);
    // The stamp is still 0 and the uuid below still NULL. Had step 23 run again, it would have
    // filled both, as it does in the version 22 test.
    EXPECT_EQ(count(db, QStringLiteral("SELECT updated_at FROM round_archers")), 0);
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT uuid FROM round_archers")).isNull());
}

// An upgrade that fails must leave the file as it was, so it can be opened again later with its
// data in place. Both cases start from a sound version 22 file and make a different step fail.
TEST(SchemaUpgrade, FailingStepLeavesThePreviousVersionAndData)
{
    const struct
    {
        const char *name;
        // In the first case both archers already hold 'same', which step 23 keeps as an existing
        // uuid, and the unique index then cannot be built. In the second, step 23 succeeds and
        // step 24 fails, so finished steps must be undone as well.
        const char *damage; // on top of a sound version-22 file
    } cases[] = {
        // Step 23 cannot make uuid unique: an interim build left two archers with one uuid.
        {"duplicate uuid", "ALTER TABLE archers ADD COLUMN uuid TEXT; UPDATE archers SET uuid = 'same'"},
        // Step 24 meets a chrono_readings table of another shape, after step 23 changed every row.
        {"foreign table shape", "CREATE TABLE chrono_readings (id INTEGER PRIMARY KEY, speed REAL)"},
    };
    for (const auto &c : cases) {
        TempDataDir dir;
        const QString path = dir.file(QStringLiteral("broken.db"));
        // The damage comes last because its UPDATE needs the two archers to be there already.
        writeFixture(path, 22, {tablesUnchangedUntil23, version22Tables, version22Rows, c.damage});
        // Reads the shape of the damaged file through a bare connection that closes when the
        // lambda returns, before AppDatabase opens the same path. The damage belongs to the
        // expected state: undoing the upgrade must not repair it.
        const SchemaShape before = [&] {
            SqlConnection raw(path);
            return describeSchema(raw);
        }();

        EXPECT_THROW(AppDatabase::openFile(path), SqlException) << c.name;

        // Opened without AppDatabase again, since openFile would start another upgrade attempt
        // instead of showing what the failed one left behind.
        SqlConnection raw(path);
        // 22 in both cases, not 23 in the second. The steps therefore succeed or fail together,
        // and a change that commits after each step would break this.
        EXPECT_EQ(raw.userVersion(), 22) << c.name;
        // Table changes have to be undone too, not just rows. SQLite lets CREATE and ALTER TABLE
        // take part in a transaction, so no half-added column may remain.
        EXPECT_EQ(describeSchema(raw), before) << c.name;
        // Spot checks on the data: two archers, one arrow score and one setting, the same as
        // version22Rows put in.
        EXPECT_EQ(count(raw, QStringLiteral("SELECT count(*) FROM archers")), 2) << c.name;
        EXPECT_EQ(count(raw, QStringLiteral("SELECT count(*) FROM round_arrows")), 1) << c.name;
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'theme_mode'")).toString(),
                  QStringLiteral("dark"))
            << c.name;
    }
}

} // namespace

/*
 * Checks that the row models come back unchanged from the real tables, and that their reading
 * rules, copies and display texts hold. The RowModels fixture gives its tests a fresh in-memory
 * database: a model goes through toRow, an insert and a select, and fromRow of the stored row must
 * equal the model once it has the stored id. The plain TEST cases need no database and feed
 * hand-built rows or JSON straight to fromRow and fromJson. Where a result depends on the time, a
 * FakeClock is passed in so that expected stamps are known exactly.
 */
#include "common/test_support.h"
#include "data/app_database.h"
#include "data/models/archer_profile.h"
#include "data/models/arrow_profile.h"
#include "data/models/bow_profile.h"
#include "data/models/custom_component.h"
#include "data/models/event_details.h"
#include "data/models/gear_item.h"
#include "data/models/maintenance_reminder.h"
#include "data/models/preferred_club.h"
#include "data/models/roster_friend.h"
#include "data/models/shoot_round.h"
#include "data/models/sight_tape.h"
#include "data/row_reader.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Whole minutes, so storing the time as an integer cannot cut off a fraction and spoil an equality
// check.
const QDateTime t0(QDate(2026, 3, 14), QTime(9, 30));

// Stores `row` in the real table (plus `extra` columns the model does not write)
// and reads the stored row back.
SqlRow storeAndRead(SqlConnection &db, const QString &table, SqlRow row, const SqlRow &extra = {})
{
    // `extra` is merged last, so on a shared column name its value replaces the one the model
    // wrote.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row.insert(it.key(), it.value());
    // Without an id SQLite assigns the next key. The same model can then be stored twice, and
    // nothing collides with the rows SetUp inserted under id 1.
    row.remove(QStringLiteral("id"));
    const qint64 id = db.insert(table, row);
    // A table name cannot be a bound parameter, so it is put into the text, while the key is
    // bound. For a table with an INTEGER PRIMARY KEY, rowid is that key under another name.
    return db.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table), {id}).at(0);
}

// GoogleTest builds a new fixture object for each TEST_F, so rows left by one test are not seen by
// the next.
class RowModels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = AppDatabase::openFile(QStringLiteral(":memory:"));
        // Parent rows for the models below, which refer to archer, bow and arrow 1. Without them
        // the foreign keys would refuse inserts such as the gear with archerId 1.
        sql().execute(QStringLiteral(
            "INSERT INTO archers (id, name, created_at) VALUES (1, 'Ann', 1);"
            "INSERT INTO bows (id, name, created_at) VALUES (1, 'Bow', 1);"
            "INSERT INTO arrows (id, name, created_at) VALUES (1, 'Arrow', 1)"));
    }
    SqlConnection &sql() { return db->db(); }

    // Writes the model, reads it back and expects the same model with the stored id.
    template<class Model>
    void expectRoundTrip(const QString &table, Model model, const SqlRow &extra = {})
    {
        // The model was taken by value, so the id and stamp can be patched in below and the result
        // used as the expected value, while the caller goes on filling in its own copy.
        const SqlRow stored = storeAndRead(sql(), table, model.toRow(clock), extra);
        model.id = stored.value(QStringLiteral("id")).toLongLong();
        // A model that brings its own updatedAt must get that one back. The filled archer carries
        // t0 minus one day, so a toRow that always stamped the clock's time would fail here.
        if (!model.updatedAt)
            model.updatedAt = clock.now(); // stamped by toRow
        EXPECT_EQ(Model::fromRow(stored), model) << table.toStdString();
    }

    FakeClock clock{t0};
    std::unique_ptr<AppDatabase> db;
};

// Models with optional fields are stored twice, first with the bare minimum and then filled in, so
// both the unset and the set form of a column are read back. A field added to a model should get a
// value in the filled form.
TEST_F(RowModels, EveryModelRoundTripsThroughItsTable)
{
    // created_at is NOT NULL without a default, and the models stored with this extra do not write
    // it themselves. The club and the custom component carry their own createdAt, so they go
    // without it.
    const SqlRow created{{QStringLiteral("created_at"), 5}};

    ArcherProfile archer;
    archer.name = QStringLiteral("Bea");
    expectRoundTrip(QStringLiteral("archers"), archer, created); // empty optionals
    archer.birthDate = QDateTime(QDate(2000, 2, 29), QTime(0, 0));
    archer.activeBowId = 1;
    archer.activeArrowId = 1;
    // 80, "expert" and false differ from the column defaults 250, "beginner" and 1. A field that
    // toRow forgot would come back as its default and break the comparison.
    archer.eventRadiusMiles = 80;
    archer.experience = QStringLiteral("expert");
    archer.rightHanded = false;
    // The uuid column has a unique index. This value is stored once, as the bare archer above had
    // none.
    archer.uuid = QStringLiteral("u-archer");
    archer.updatedAt = t0.addDays(-1);
    archer.deletedAt = t0;
    expectRoundTrip(QStringLiteral("archers"), archer, created);

    GearItem gear;
    gear.archerId = 1;
    gear.category = QStringLiteral("Front stabilizer");
    expectRoundTrip(QStringLiteral("gear"), gear, created);
    gear.bowId = 1;
    gear.weightOz = 7.5;
    gear.costUsd = 129.99;
    gear.purchasedAt = t0.addDays(-30);
    gear.icon = QStringLiteral("stabilizer");
    gear.retailer = QStringLiteral("Pro shop");
    expectRoundTrip(QStringLiteral("gear"), gear, created);

    RosterFriend mate;
    mate.archerId = 1;
    mate.name = QStringLiteral("Cal");
    expectRoundTrip(QStringLiteral("roster_friends"), mate, created);
    mate.photo = QStringLiteral("/photos/cal.jpg");
    expectRoundTrip(QStringLiteral("roster_friends"), mate, created);

    PreferredClub club;
    club.archerId = 1;
    club.clubId = QStringLiteral("club-7");
    club.createdAt = t0;
    expectRoundTrip(QStringLiteral("preferred_clubs"), club);

    BowProfile bow;
    bow.name = QStringLiteral("Hunter");
    expectRoundTrip(QStringLiteral("bows"), bow, created);
    bow.make = QStringLiteral("Acme");
    bow.drawWeightLbs = 60;
    bow.clickValueIn = 0.01;
    bow.finish = QStringLiteral("Forest");
    // Colours with the top byte set exceed a signed 32-bit integer: 0xFF000000 is 4278190080,
    // above 2147483647. They have to stay 64-bit all the way through the text column and back.
    bow.stringColors = {0xFF000000, 0xFFFF0000};
    bow.servingColor = 0xFF00FF00;
    bow.cableColor = 0xFF0000FF;
    bow.servingColorBottom = 0xFFFFFFFF;
    bow.photo = QStringLiteral("/photos/bow.jpg");
    bow.archerId = 1;
    // toRow leaves archer_id out, so the column is supplied as an extra. Without it the stored row
    // would read back with no archer and differ from archerId 1.
    expectRoundTrip(QStringLiteral("bows"), bow, {{QStringLiteral("created_at"), 5}, {QStringLiteral("archer_id"), 1}});

    ArrowProfile arrow;
    arrow.name = QStringLiteral("Target");
    expectRoundTrip(QStringLiteral("arrows"), arrow, created);
    arrow.spine = 400;
    arrow.gpi = 9.5;
    arrow.vaneCount = 4;
    // Component values are text even when they look like numbers. UnreadableRowsFail shows that a
    // JSON number in this place is refused.
    arrow.components = {{QStringLiteral("vaneStyle"), QStringLiteral("helical")},
                        {QStringLiteral("helicalDegrees"), QStringLiteral("2")},
                        {QStringLiteral("point"), QStringLiteral("p-100")}};
    expectRoundTrip(QStringLiteral("arrows"), arrow, created);

    SightTape tape;
    tape.bowId = 1;
    tape.name = QStringLiteral("Outdoor");
    expectRoundTrip(QStringLiteral("sight_tapes"), tape, created);
    tape.arrowId = 1;
    tape.unit = DistanceUnit::meters;
    // 1.5, 30.5 and 2.25 are exact in binary, so the trip through JSON text cannot shift them and
    // plain equality is enough.
    tape.marks = {{20, 1.5}, {30.5, 2.25}};
    expectRoundTrip(QStringLiteral("sight_tapes"), tape, created);

    MaintenanceReminder reminder;
    reminder.title = QStringLiteral("Wax string");
    reminder.intervalDays = 14;
    reminder.nextDate = t0.addDays(3);
    expectRoundTrip(QStringLiteral("reminders"), reminder);
    reminder.bowId = 1;
    reminder.lastDone = t0;
    reminder.category = QStringLiteral("practice");
    reminder.notes = QStringLiteral("both ends");
    expectRoundTrip(QStringLiteral("reminders"), reminder);

    CustomComponent part;
    part.archerId = 1;
    part.category = QStringLiteral("Point");
    part.model = QStringLiteral("Field 100");
    part.grains = 100;
    part.createdAt = t0;
    // Here the expected value comes from copyWith with the stored id, so the component does not go
    // through expectRoundTrip, which assigns id and updatedAt on the model.
    const SqlRow stored = storeAndRead(sql(), QStringLiteral("custom_components"), part.toRow(clock));
    EXPECT_EQ(CustomComponent::fromRow(stored), part.copyWith(stored.value(QStringLiteral("id")).toLongLong()));
}

TEST_F(RowModels, RoundHeaderRoundTripsWithWeatherAndOptions)
{
    ShootRound round;
    round.name = QStringLiteral("Sunday 3D");
    round.scoringSystem = QStringLiteral("asa");
    round.targetCount = 20;
    round.startedAt = t0;
    round.uuid = QStringLiteral("u-round");
    // Rounds have their own helper because toRow is called without a clock and fromRow takes one.
    // updated_at is passed as an extra, not taken from the model.
    const auto readBack = [&](const ShootRound &r) {
        SqlRow stored = storeAndRead(sql(), QStringLiteral("rounds"), r.toRow(), {{QStringLiteral("updated_at"), 1}});
        ShootRound expected = r;
        expected.id = stored.value(QStringLiteral("id")).toLongLong();
        EXPECT_EQ(ShootRound::fromRow(stored, clock), expected);
    };
    readBack(round);
    // The first round is still in the table, and rounds(uuid) is unique, so the second store needs
    // another uuid.
    round.uuid = QStringLiteral("u-round-2");
    round.format = QStringLiteral("wa_720");
    round.finishedAt = t0.addSecs(3600);
    // There is no course 4 in this database. The insert still passes because course_id is a plain
    // number that no foreign key checks.
    round.courseId = 4;
    round.location = QStringLiteral("Club field");
    // One boolean and one string, so a reader that turned all option values into text would be
    // caught.
    round.options = {{QStringLiteral("bonus"), true}, {QStringLiteral("shareToken"), QStringLiteral("abc")}};
    WeatherSnapshot weather;
    weather.tempF = 61.5;
    weather.windDirDeg = 200;
    weather.code = 61;
    // One minute before the clock's time, so a capturedAt that was lost and filled in from the
    // clock would not match.
    weather.capturedAt = t0.addSecs(-60);
    round.weather = weather;
    readBack(round);

    // Empty options, format and location read as the defaults.
    const ShootRound bare = ShootRound::fromRow({{QStringLiteral("id"), 9},
                                                 {QStringLiteral("name"), QStringLiteral("r")},
                                                 {QStringLiteral("scoring_system"), QStringLiteral("s")},
                                                 {QStringLiteral("target_count"), 3},
                                                 {QStringLiteral("started_at"), 1},
                                                 {QStringLiteral("format"), QString()},
                                                 {QStringLiteral("location"), QVariant()},
                                                 {QStringLiteral("options_json"), QVariant()}},
                                                clock);
    // An empty format reads as "3d", the same value the column gets when an insert leaves it out.
    EXPECT_EQ(bare.format, QStringLiteral("3d"));
    EXPECT_TRUE(bare.location.isEmpty());
    EXPECT_TRUE(bare.options.isEmpty());
    // This row has no weather_json key at all, so a missing column reads as no weather and not as
    // an error.
    EXPECT_FALSE(bare.weather);
}

TEST(RowModelReadRules, UnreadableRowsFail)
{
    // A row that reads without error, as the end of this test shows. The bad rows are copies with
    // one thing changed, so a throw can be blamed on that change.
    const SqlRow archer{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("A")},
                        {QStringLiteral("avatar"), QStringLiteral("preset:0")}, {QStringLiteral("sex"), QString()},
                        {QStringLiteral("email"), QString()}, {QStringLiteral("location"), QString()},
                        {QStringLiteral("style"), QString()}, {QStringLiteral("goals"), QString()}};
    SqlRow noName = archer;
    noName.insert(QStringLiteral("name"), QVariant());
    EXPECT_THROW(ArcherProfile::fromRow(noName), RowReadError);

    const SqlRow arrow{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("A")},
                       {QStringLiteral("total_weight_grains"), 400.0}, {QStringLiteral("diameter_in"), 0.2},
                       {QStringLiteral("length_in"), 28.0}};
    struct Case
    {
        const char *what;
        // Held as a function so the conversion runs inside EXPECT_THROW and not while the table of
        // cases is built.
        std::function<void()> read;
    };
    // Takes the row by value and returns the changed copy, so the base rows stay intact for the
    // cases that follow.
    const auto with = [](SqlRow row, const char *column, const QVariant &value) {
        row.insert(QLatin1String(column), value);
        return row;
    };
    const SqlRow tape{{QStringLiteral("id"), 1}, {QStringLiteral("bow_id"), 1}, {QStringLiteral("name"), QStringLiteral("T")},
                      {QStringLiteral("density_altitude_ft"), 0.0}, {QStringLiteral("arrow_speed_fps"), 280.0},
                      {QStringLiteral("drag_coefficient"), 0.002}, {QStringLiteral("unit"), QStringLiteral("yards")},
                      {QStringLiteral("marks_json"), QStringLiteral("[]")}};
    const Case cases[] = {
        {"component value that is a number", [&] { ArrowProfile::fromRow(with(arrow, "components_json", QStringLiteral("{\"vaneStyle\":3}"))); }},
        {"components that are not JSON", [&] { ArrowProfile::fromRow(with(arrow, "components_json", QStringLiteral("{oops"))); }},
        {"tape unit yd", [&] { SightTape::fromRow(with(tape, "unit", QStringLiteral("yd"))); }},
        {"tape mark without m", [&] { SightTape::fromRow(with(tape, "marks_json", QStringLiteral("[{\"d\":20}]"))); }},
        {"tape mark that is no object", [&] { SightTape::fromRow(with(tape, "marks_json", QStringLiteral("[5]"))); }},
        {"tape without marks", [&] { SightTape::fromRow(with(tape, "marks_json", QVariant())); }},
        {"bow colour list with text", [&] {
             // "1,red" fails on its second entry. Other odd colour text is tolerated:
             // BowColoursCopiesAndNames reads "12,,34" as two colours and a single colour column
             // holding "teal" as unset.
             BowProfile::fromRow({{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("B")},
                                  {QStringLiteral("make"), QString()}, {QStringLiteral("model"), QString()},
                                  {QStringLiteral("draw_weight_lbs"), 0}, {QStringLiteral("draw_length_in"), 0},
                                  {QStringLiteral("sight_radius_in"), 0}, {QStringLiteral("peep_height_in"), 0},
                                  {QStringLiteral("arrow_speed_fps"), 0}, {QStringLiteral("string_colors"), QStringLiteral("1,red")}});
         }},
        {"weather without tempF", [&] { WeatherSnapshot::fromJson({{QStringLiteral("windMph"), 3}}); }},
    };
    for (const Case &c : cases)
        EXPECT_THROW(c.read(), RowReadError) << c.what;

    // An empty experience falls back to "beginner", 2 counts as true for right_handed, and the
    // absent radius column gives 250.
    const ArcherProfile read = ArcherProfile::fromRow(with(with(archer, "experience", QString()), "right_handed", 2));
    EXPECT_EQ(read.experience, QStringLiteral("beginner"));
    EXPECT_TRUE(read.rightHanded);
    EXPECT_EQ(read.eventRadiusMiles, 250);
}

TEST(RowModelValues, ArcherCopyAndAge)
{
    FakeClock clock(QDateTime(QDate(2025, 2, 28), QTime(12, 0)));
    ArcherProfile a;
    a.activeBowId = 3;
    // When a new value and its clear flag are both given, the clear flag wins, so 7 is dropped.
    EXPECT_EQ(a.copyWith({.activeBowId = 7, .clearActiveBow = true}, clock).activeBowId, std::nullopt);
    EXPECT_EQ(a.copyWith({.activeArrowId = 5}, clock).activeBowId, 3);
    EXPECT_EQ(a.copyWith({}, clock).updatedAt, clock.now());
    EXPECT_EQ(a.age(clock), std::nullopt);
    a.birthDate = QDateTime(QDate(2000, 2, 29), QTime(0, 0));
    // Born on 29 February 2000. On 28 February 2025 the birthday is still ahead, so 25 years less
    // one gives 24, and on 1 March it counts as passed and gives 25.
    EXPECT_EQ(a.age(clock), 24);
    clock.set(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    EXPECT_EQ(a.age(clock), 25);

    // toRow stamps with the time of the call, not of a later insert.
    EXPECT_EQ(a.toRow(clock).value(QStringLiteral("updated_at")).toLongLong(), clock.nowMs());
}

TEST(RowModelValues, BowColoursCopiesAndNames)
{
    SqlRow row{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Hunter")},
               {QStringLiteral("make"), QString()}, {QStringLiteral("model"), QString()},
               {QStringLiteral("draw_weight_lbs"), 0}, {QStringLiteral("draw_length_in"), 0},
               {QStringLiteral("sight_radius_in"), 0}, {QStringLiteral("peep_height_in"), 0},
               {QStringLiteral("arrow_speed_fps"), 0}, {QStringLiteral("string_colors"), QStringLiteral("12,,34")},
               {QStringLiteral("serving_color"), QStringLiteral("teal")}};
    BowProfile bow = BowProfile::fromRow(row);
    // The empty entry between the two commas is skipped; it becomes neither a zero nor an error.
    EXPECT_EQ(bow.stringColors, (QList<qint64>{12, 34}));
    EXPECT_EQ(bow.servingColor, std::nullopt);
    EXPECT_EQ(bow.toRow().value(QStringLiteral("serving_color")).toString(), QString());
    // Empty text must give an empty list, although splitting it on commas would yield one empty
    // entry.
    row.insert(QStringLiteral("string_colors"), QString());
    EXPECT_TRUE(BowProfile::fromRow(row).stringColors.isEmpty());

    // With make and model empty, the name stands alone without the separator.
    EXPECT_EQ(bow.displayName(), QStringLiteral("Hunter"));
    bow.make = QStringLiteral("Acme");
    bow.model = QStringLiteral("X1");
    EXPECT_EQ(bow.displayName(), QStringLiteral("Hunter · Acme X1"));

    bow.finish = QStringLiteral("Old");
    bow.archerId = 4;
    bow.costUsd = 900;
    bow.retailer = QStringLiteral("Shop");
    // As with the archer, clearFinish beats the new finish passed in the same call.
    EXPECT_EQ(bow.copyWith({.finish = QStringLiteral("New"), .clearFinish = true}).finish, std::nullopt);
    const BowProfile copy = bow.copyWith({.finish = QStringLiteral("New")});
    EXPECT_EQ(copy.finish, QStringLiteral("New"));
    // Fields not named in the call must carry over. A field missing from copyWith would silently
    // reset here.
    EXPECT_EQ(copy.archerId, 4);
    EXPECT_EQ(copy.costUsd, 900);
    EXPECT_EQ(copy.retailer, QStringLiteral("Shop"));
    // archerId survives the copy but toRow does not write it, so saving a bow through toRow alone
    // leaves its archer_id column untouched.
    EXPECT_FALSE(copy.toRow().contains(QStringLiteral("archer_id")));
}

TEST(RowModelValues, ArrowNamesVanesAndWeight)
{
    ArrowProfile a;
    a.name = QStringLiteral("Target");
    a.brand = QStringLiteral("Acme");
    a.spine = 400;
    // The empty model is left out without a double space, and the spine closes the name.
    EXPECT_EQ(a.displayName(), QStringLiteral("Target · Acme 400"));

    // Style matching is case-sensitive, so "Helical" gives none. Degrees count just for the
    // helical style, so the offset vane with 2 has none, and 4 is not an accepted value while 3
    // is.
    const struct
    {
        QMap<QString, QString> components;
        std::optional<QString> style;
        std::optional<int> degrees;
    } vanes[] = {
        {{}, std::nullopt, std::nullopt},
        {{{QStringLiteral("vaneStyle"), QStringLiteral("Helical")}}, std::nullopt, std::nullopt},
        {{{QStringLiteral("vaneStyle"), QStringLiteral("offset")}, {QStringLiteral("helicalDegrees"), QStringLiteral("2")}},
         QStringLiteral("offset"), std::nullopt},
        {{{QStringLiteral("vaneStyle"), QStringLiteral("helical")}, {QStringLiteral("helicalDegrees"), QStringLiteral("4")}},
         QStringLiteral("helical"), std::nullopt},
        {{{QStringLiteral("vaneStyle"), QStringLiteral("helical")}, {QStringLiteral("helicalDegrees"), QStringLiteral("3")}},
         QStringLiteral("helical"), 3},
    };
    for (const auto &v : vanes) {
        a.components = v.components;
        EXPECT_EQ(a.vaneStyle(), v.style);
        EXPECT_EQ(a.helicalDegrees(), v.degrees);
    }
    // 9.5 × 28 is 266, plus 100 makes 366. The other 46 come from default part weights, of which
    // the vanes are 18. Giving four vanes of 5 replaces those 18 with 20, for 414.
    EXPECT_DOUBLE_EQ(ArrowProfile::estimateWeight(9.5, 28, 100), 412);
    EXPECT_DOUBLE_EQ(ArrowProfile::estimateWeight(9.5, 28, 100, {.vaneGrains = 5, .vaneCount = 4}), 412 - 18 + 20);

    GearItem gear;
    EXPECT_EQ(gear.label(), QString());
    gear.model = QStringLiteral("X10");
    EXPECT_EQ(gear.label(), QStringLiteral("X10"));
    EXPECT_TRUE(GearItem::isStabilizer(QStringLiteral("Front stabilizer")));
    EXPECT_FALSE(GearItem::isStabilizer(QStringLiteral("front stabilizer")));
}

TEST(RowModelValues, WeatherReadingCompassAndSummary)
{
    FakeClock clock(t0);
    // With just a temperature, feelsLikeF copies it, the wind is 0 and the capture time is the
    // clock's.
    const WeatherSnapshot only = WeatherSnapshot::fromJson({{QStringLiteral("tempF"), 50}}, clock);
    EXPECT_EQ(only.tempF, 50);
    EXPECT_EQ(only.feelsLikeF, 50);
    EXPECT_EQ(only.windMph, 0);
    EXPECT_EQ(only.description(), QStringLiteral("Clear"));
    EXPECT_EQ(only.capturedAt, t0);
    EXPECT_EQ(WeatherSnapshot::fromJson(only.toJson(), clock), only);
    // A fractional code is cut off, not rounded: 61.9 gives 61.
    EXPECT_EQ(WeatherSnapshot::fromJson({{QStringLiteral("tempF"), 1}, {QStringLiteral("code"), 61.9}}).code, 61);

    const struct
    {
        double degrees;
        const char *compass;
    } winds[] = {{350, "N"}, {22.5, "NE"}, {202.5, "SW"}, {-10, "N"}, {0, "N"}, {337.5, "N"}, {90, "E"}};
    for (const auto &w : winds) {
        WeatherSnapshot s;
        s.windDirDeg = w.degrees;
        EXPECT_EQ(s.windCompass(), QLatin1String(w.compass)) << w.degrees;
    }
    const struct
    {
        int code;
        const char *text;
    } codes[] = {{4, "Unknown"}, {82, "Showers"}, {83, "Unknown"}, {96, "Thunderstorm with hail"}, {45, "Fog"}};
    for (const auto &c : codes) {
        WeatherSnapshot s;
        s.code = c.code;
        EXPECT_EQ(s.description(), QLatin1String(c.text)) << c.code;
    }
    WeatherSnapshot s;
    s.code = 2;
    s.tempF = 71.5;
    s.windMph = 4.5;
    s.windDirDeg = 90;
    s.humidity = 40.4;
    // Halves round up: 71.5 becomes 72 and 4.5 becomes 5, where rounding to even would give 4.
    // 40.4 goes down to 40.
    EXPECT_EQ(s.summary(), QStringLiteral("Partly cloudy · 72°F · wind 5 mph E · 40% RH"));

    const EventDetails details = EventDetails::fromJson({{QStringLiteral("address"), QStringLiteral("1 Range Rd")}});
    EXPECT_EQ(details.address, QStringLiteral("1 Range Rd"));
    EXPECT_TRUE(details.description.isEmpty() && details.organizer.isEmpty() && details.contact.isEmpty()
                && details.registrationUrl.isEmpty());
    EXPECT_EQ(EventDetails::fromJson(details.toJson()), details);
}

// The member names of stored JSON text, in the order they appear.
QStringList jsonKeys(const QString &text)
{
    QStringList keys;
    static const QRegularExpression member(QStringLiteral("\"(\\w+)\":"));
    for (const auto &match : member.globalMatch(text))
        keys << match.captured(1);
    return keys;
}

// The order has to be checked on the raw text, since a QJsonObject hands out its keys sorted by
// name and would hide any change. The text is then parsed as well, to show that the values
// survive.
TEST(RowModelValues, StoredJsonKeepsItsKeyOrder)
{
    WeatherSnapshot weather;
    weather.tempF = 61.5;
    weather.code = 61;
    weather.capturedAt = t0;
    ShootRound round;
    round.name = QStringLiteral("r");
    round.startedAt = t0;
    round.weather = weather;
    const QString stored = round.toRow().value(QStringLiteral("weather_json")).toString();
    EXPECT_EQ(jsonKeys(stored),
              QStringList({"tempF", "feelsLikeF", "humidity", "windMph", "gustMph", "windDirDeg", "precipIn",
                           "cloudPct", "pressureHpa", "code", "capturedAt"}));
    EXPECT_EQ(WeatherSnapshot::fromJson(QJsonDocument::fromJson(stored.toUtf8()).object()), weather);

    const EventDetails details{QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("o"), QStringLiteral("c"),
                               QStringLiteral("https://x.test/r")};
    EXPECT_EQ(jsonKeys(details.encode()),
              QStringList({"description", "address", "organizer", "contact", "registrationUrl"}));
    EXPECT_EQ(EventDetails::fromJson(QJsonDocument::fromJson(details.encode().toUtf8()).object()), details);
}

} // namespace

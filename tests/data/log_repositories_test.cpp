#include "data/chrono_reading_repository.h"
#include "data/coaching_log_repository.h"
#include "data/form_check_repository.h"
#include "data/shot_heart_rate_repository.h"
#include "data/shot_tracker_repository.h"
#include "data/sight_mark_repository.h"
#include "store_test_db.h"

#include <cmath>

namespace {

class LogStores : public StoreTestDb
{
protected:
    void SetUp() override
    {
        StoreTestDb::SetUp();
        bow = addBow();
        otherBow = addBow(QStringLiteral("Spare"));
        archer = addArcher();
        otherArcher = addArcher(QStringLiteral("Kit"));
    }
    qint64 bow = 0;
    qint64 otherBow = 0;
    qint64 archer = 0;
    qint64 otherArcher = 0;
};

FormCheckEntry formCheck(qint64 archerId, const QDateTime &recorded, double overall)
{
    FormCheckEntry e;
    e.archerId = archerId;
    e.recordedAt = recorded;
    e.overall = overall;
    e.metrics = {{QStringLiteral("Bow arm"), 8.5, QStringLiteral("172°"), QStringLiteral("straight")}};
    return e;
}

TEST_F(LogStores, FormChecksNewestFirstPerArcherWithNotesAndDeletes)
{
    FormCheckRepository repo(*db, clock);
    const FormCheckEntry added = repo.add(formCheck(archer, at(10), 70));
    ASSERT_TRUE(added.id);
    EXPECT_EQ(added.uuid, scalar(QStringLiteral("SELECT uuid FROM form_check_entries WHERE id = ?"), {*added.id}).toString());
    EXPECT_EQ(added.metrics, formCheck(archer, at(10), 70).metrics);
    repo.add(formCheck(otherArcher, at(12), 80));
    const FormCheckEntry latest = repo.add(formCheck(archer, at(11), 90));

    const struct
    {
        QList<FormCheckEntry> got;
        std::vector<double> overalls;
    } cases[] = {{repo.all(), {80, 90, 70}}, {repo.forArcher(archer), {90, 70}}, {repo.forArcher(999), {}}};
    for (const auto &c : cases) {
        std::vector<double> overalls;
        for (const FormCheckEntry &e : c.got)
            overalls.push_back(e.overall);
        EXPECT_EQ(overalls, c.overalls);
    }

    clock.advanceMs(1000);
    repo.updateCoachingNote(*latest.id, QStringLiteral("Relax the bow hand."));
    EXPECT_EQ(repo.forArcher(archer)[0].coachingNote, QStringLiteral("Relax the bow hand."));
    EXPECT_EQ(repo.forArcher(archer)[0].updatedAt->toMSecsSinceEpoch(), clock.nowMs());
    repo.updateCoachingNote(*latest.id, std::nullopt);
    EXPECT_FALSE(repo.forArcher(archer)[0].coachingNote);

    repo.remove(*added.id);
    EXPECT_EQ(repo.forArcher(archer).size(), 1);
}

TEST_F(LogStores, FormMetricsJson)
{
    const struct
    {
        const char *json;
        bool readable;
        QString measured;
    } cases[] = {
        {R"([{"name":"Anchor","score":7}])", true, ""},
        {R"([{"name":"Anchor","score":7.25,"measured":"2 cm","note":"low"}])", true, "2 cm"},
        {R"([])", true, ""},
        {R"({"name":"Anchor"})", false, ""},
        {R"([{"name":"Anchor"}])", false, ""},
        {R"([1,2])", false, ""},
        {R"(not json)", false, ""},
    };
    for (const auto &c : cases) {
        SqlRow row = formCheck(archer, at(9), 50).toRow();
        row.insert(QStringLiteral("id"), 1);
        row.insert(QStringLiteral("metrics_json"), QString::fromUtf8(c.json));
        if (!c.readable) {
            EXPECT_THROW(FormCheckEntry::fromRow(row), RowReadError) << c.json;
            continue;
        }
        const FormCheckEntry e = FormCheckEntry::fromRow(row);
        if (!e.metrics.isEmpty()) {
            EXPECT_EQ(e.metrics[0].measured, c.measured) << c.json;
            EXPECT_EQ(e.metrics[0].note.isEmpty(), c.measured.isEmpty()) << c.json;
        }
    }
}

TEST_F(LogStores, ChronoReadingsNewestFirstPerBowWithUnitsAndRatings)
{
    ChronoReadingRepository repo(*db, clock);
    const struct
    {
        bool onOtherBow;
        int hour;
        bool metric;
        std::optional<double> snr;
    } readings[] = {{false, 9, true, 15.0}, {false, 11, false, std::nullopt},
                    {true, 10, false, 3.99}};
    for (const auto &r : readings) {
        ChronoReadingEntry e;
        e.bowId = r.onOtherBow ? otherBow : bow;
        e.speedFps = 280;
        e.distance = 20;
        e.metric = r.metric;
        e.recordedAt = at(r.hour);
        e.acousticsSnr = r.snr;
        repo.add(e);
    }
    ASSERT_EQ(repo.readings().size(), 3);
    EXPECT_EQ(repo.readings()[0].recordedAt, at(11));
    const QList<ChronoReadingEntry> mine = repo.forBow(bow);
    ASSERT_EQ(mine.size(), 2);
    EXPECT_FALSE(mine[0].metric);
    EXPECT_TRUE(mine[1].metric);
    EXPECT_EQ(scalar(QStringLiteral("SELECT unit FROM chrono_readings WHERE recorded_at = ?"), {at(9).toMSecsSinceEpoch()}),
              QStringLiteral("m"));
    EXPECT_EQ(mine[1].acoustics(), AcousticsRating::excellent);
    EXPECT_FALSE(mine[0].acoustics());

    sql().rawUpdate(QStringLiteral("UPDATE chrono_readings SET unit = 'meters'"));
    repo.load();
    EXPECT_FALSE(repo.readings()[0].metric) << "any other unit text reads as yards";

    repo.remove(*mine[0].id);
    EXPECT_EQ(repo.forBow(bow).size(), 1);
}

TEST(ChronoAcoustics, RatingThresholds)
{
    const struct
    {
        double snr;
        AcousticsRating rating;
    } cases[] = {{15.0, AcousticsRating::excellent}, {14.99, AcousticsRating::good}, {8.0, AcousticsRating::good},
                 {4.0, AcousticsRating::fair},       {3.99, AcousticsRating::poor},  {-2, AcousticsRating::poor},
                 {std::nan(""), AcousticsRating::poor}};
    for (const auto &c : cases)
        EXPECT_EQ(acousticsRatingOf(c.snr), c.rating) << c.snr;
}

TEST_F(LogStores, SightMarksByBareDistanceAndUnknownUnitsRefused)
{
    SightMarkRepository repo(*db, clock);
    const struct
    {
        bool onOtherBow;
        double distance;
        DistanceUnit unit;
    } marks[] = {{false, 20, DistanceUnit::yards},
                 {false, 18, DistanceUnit::meters},
                 {true, 10, DistanceUnit::yards},
                 {false, 30, DistanceUnit::yards}};
    for (const auto &m : marks) {
        SightMarkEntry e;
        e.bowId = m.onOtherBow ? otherBow : bow;
        e.distance = m.distance;
        e.unit = m.unit;
        e.markValue = m.distance / 10;
        e.loggedAt = at(9);
        repo.add(e);
    }
    const auto distances = [](const QList<SightMarkEntry> &list) {
        std::vector<double> d;
        for (const SightMarkEntry &e : list)
            d.push_back(e.distance);
        return d;
    };
    EXPECT_EQ(distances(repo.marks()), (std::vector<double>{10, 18, 20, 30}));
    EXPECT_EQ(distances(repo.forBow(bow)), (std::vector<double>{18, 20, 30}));
    EXPECT_EQ(repo.forBow(bow)[0].unit, DistanceUnit::meters);
    EXPECT_EQ(scalar(QStringLiteral("SELECT unit FROM sight_marks WHERE distance = 18")), QStringLiteral("meters"));

    SqlRow row = repo.marks()[0].toRow();
    for (const char *unit : {"yd", "m", "Yards", ""}) {
        row[QStringLiteral("unit")] = QString::fromLatin1(unit);
        EXPECT_THROW(SightMarkEntry::fromRow(row), RowReadError) << unit;
    }

    repo.remove(*repo.forBow(bow)[0].id);
    EXPECT_EQ(distances(repo.forBow(bow)), (std::vector<double>{20, 30}));
}

TEST_F(LogStores, CoachingLogKeepsTheNewest200OfAnyArcherAndFiltersAfter)
{
    CoachingLogRepository repo(*db, clock);
    const auto add = [&](std::optional<qint64> archerId, int minute, const char *kind) {
        CoachingLogEntry e;
        e.archerId = archerId;
        e.kind = QString::fromLatin1(kind);
        e.response = QStringLiteral("answer %1").arg(minute);
        e.createdAt = at(8).addSecs(minute * 60);
        repo.add(e);
    };
    add(archer, 0, "note"); // the oldest: drops out once 200 newer ones exist
    add(std::nullopt, 1, "chat");
    for (int i = 2; i < 201; ++i)
        add(otherArcher, i, "chat");
    ASSERT_EQ(repo.entries().size(), 200);
    EXPECT_EQ(repo.entries().first().response, QStringLiteral("answer 200"));
    EXPECT_EQ(repo.entries().last().response, QStringLiteral("answer 1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM coaching_log")).toInt(), 201);

    const struct
    {
        std::optional<qint64> archerId;
        int count;
    } cases[] = {{archer, 0}, {std::nullopt, 1}, {otherArcher, 199}};
    for (const auto &c : cases)
        EXPECT_EQ(repo.forArcher(c.archerId).size(), c.count);
    EXPECT_EQ(repo.entries().last().promptSummary, QString());
    EXPECT_EQ(repo.entries().last().updatedAt->toMSecsSinceEpoch(), clock.nowMs());
}

// An add takes its entry into the list without reading the others: the list must be
// what a fresh load gives, for entries older than the newest, at equal times, and
// past the limit.
TEST_F(LogStores, CoachingLogAddsMatchAFreshLoad)
{
    CoachingLogRepository repo(*db, clock);
    const auto responses = [](const CoachingLogRepository &store) {
        QStringList texts;
        for (const CoachingLogEntry &e : store.entries())
            texts << e.response;
        return texts;
    };
    const int minutes[] = {5, 3, 5, 9, 3, 0};
    for (int i = 0; i < 205; ++i) {
        CoachingLogEntry e;
        e.archerId = archer;
        e.kind = QStringLiteral("chat");
        e.response = QStringLiteral("entry %1").arg(i);
        e.createdAt = at(8).addSecs((i < 6 ? minutes[i] : 10 + i % 4) * 60);
        repo.add(e);
        CoachingLogRepository fresh(*db, clock);
        fresh.load();
        ASSERT_EQ(responses(repo), responses(fresh)) << i;
    }
}

TEST_F(LogStores, ShotTrackerReadsLiveRecordingsNewestFirst)
{
    const auto insert = [&](int hour, const QString &samples, std::optional<qint64> deletedAt = std::nullopt) {
        sql().insert(QStringLiteral("shot_tracker_entries"),
                     {{QStringLiteral("archer_id"), archer}, {QStringLiteral("recorded_at"), at(hour).toMSecsSinceEpoch()},
                      {QStringLiteral("duration_ms"), 1500}, {QStringLiteral("samples_json"), samples},
                      {QStringLiteral("rms_dps"), 1.5}, {QStringLiteral("peak_dps"), 4}, {QStringLiteral("score"), 88},
                      {QStringLiteral("uuid"), AppDatabase::newUuid()}, {QStringLiteral("updated_at"), 1},
                      {QStringLiteral("deleted_at"), deletedAt ? QVariant(*deletedAt) : QVariant()}});
    };
    insert(9, QStringLiteral(R"([{"t":0,"x":0.1,"y":-0.2,"z":0.3},{"t":16.9,"x":1,"y":2,"z":3}])"));
    insert(11, QStringLiteral("[]"));
    insert(10, QStringLiteral("[]"), 5); // deleted on another device

    ShotTrackerRepository repo(*db, clock);
    repo.load();
    ASSERT_EQ(repo.entries().size(), 2);
    EXPECT_EQ(repo.entries()[0].recordedAt, at(11));
    ASSERT_EQ(repo.entries()[1].samples.size(), 2);
    EXPECT_EQ(repo.entries()[1].samples[1], (GyroSample{16, 1, 2, 3}));
    EXPECT_EQ(repo.entries()[1].samples[1].toJson().keys(),
              (QStringList{QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));

    for (const char *samples : {R"([{"t":0,"x":1,"y":2}])", R"([{"t":"0","x":1,"y":2,"z":3}])", R"([5])", R"({})"}) {
        insert(12, QString::fromLatin1(samples));
        repo.load();
        EXPECT_EQ(repo.entries().size(), 2) << samples;
        sql().rawUpdate(QStringLiteral("DELETE FROM shot_tracker_entries WHERE recorded_at = ?"),
                        {at(12).toMSecsSinceEpoch()});
    }
}

TEST_F(LogStores, HeartRateMapRebuiltFromEveryRow)
{
    const auto insert = [&](qint64 archerId, qint64 ms, QVariant draw, QVariant release) {
        sql().insert(QStringLiteral("shot_heart_rate"), {{QStringLiteral("archer_id"), archerId},
                                                         {QStringLiteral("recorded_ms"), ms},
                                                         {QStringLiteral("bpm_draw"), draw},
                                                         {QStringLiteral("bpm_release"), release}});
    };
    insert(archer, 1000, 92.5, 101);
    insert(otherArcher, 1000, 70, QVariant());
    ShotHeartRateRepository repo(*db, clock);
    ChangeCounter changes(&repo);
    repo.load();
    EXPECT_EQ(changes.count(), 1);

    const struct
    {
        qint64 archerId, ms;
        std::optional<ShotHeartRate> rate;
    } cases[] = {{archer, 1000, ShotHeartRate{92.5, 101}},
                 {otherArcher, 1000, ShotHeartRate{70, std::nullopt}},
                 {archer, 1001, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(repo.at(c.archerId, c.ms), c.rate) << c.archerId << "@" << c.ms;

    sql().execute(QStringLiteral("DELETE FROM shot_heart_rate WHERE archer_id = ") + QString::number(otherArcher));
    repo.load();
    EXPECT_EQ(repo.rates().size(), 1u);
    EXPECT_FALSE(repo.at(otherArcher, 1000));
}

} // namespace

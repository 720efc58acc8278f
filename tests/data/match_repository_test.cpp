/*
 * Exercises match records in two layers: MatchPlay as JSON text, then MatchRepository storing that
 * text in match_results. The codec tests share one example document, decoding it and either
 * encoding it again or damaging the result to see what rangeProblem() reports. The store tests add
 * and update through the repository, or insert rows directly and call load(), then compare the
 * in-memory list with what SQL finds. A controllable clock supplies the times, so start order and
 * update stamps are exact.
 */
#include "data/match_repository.h"
#include "store_test_db.h"
#include "support/error_log.h"

namespace {

// Compared with encode() as text, so key order and the lack of spaces matter. Other tests edit it
// by text replacement, which changes every occurrence: "[10]" must stay unique to draftA, and
// "arrowsPerEnd":3 must appear once. The single end stands 28 to 26 with one arrow of the next end
// already shot.
const QString example = QStringLiteral(
    R"({"style":"recurveSets","aName":"Me","bName":"Opponent","arrowsPerEnd":3,"ends":[{"a":[10,9,9],"b":[9,9,8]}],"draftA":[10],"draftB":[],"shootOff":null})");

// Fields not set here keep MatchPlay's defaults, so two matches built this way differ only by
// opponent.
MatchPlay match(const QString &opponent)
{
    MatchPlay m;
    m.aName = QStringLiteral("Me");
    m.bName = opponent;
    return m;
}

TEST(MatchPlayCodec, EncodesInDocumentedKeyOrderAndReadsBack)
{
    const MatchPlay decoded = MatchPlay::decode(example);
    EXPECT_EQ(decoded.encode(), example);
    EXPECT_EQ(decoded.ends.size(), 1);
    EXPECT_EQ(decoded.draftA, QList<int>{10});

    MatchPlay withShootOff = decoded;
    withShootOff.style = MatchStyle::compoundCumulative;
    // Only side a has shot. The unset values must be written as null rather than left out, which
    // the text check below pins down.
    withShootOff.shootOff = ShootOff{9, std::nullopt, std::nullopt};
    const QString text = withShootOff.encode();
    EXPECT_TRUE(text.endsWith(QStringLiteral(R"("shootOff":{"a":9,"b":null,"aCloser":null}})"))) << text.toStdString();
    // Equality after a full round trip shows that the nulls come back as unset values and not as
    // zeros.
    EXPECT_EQ(MatchPlay::decode(text), withShootOff);
}

TEST(MatchPlayCodec, DecodeLenienceAndFailures)
{
    // Numbers are truncated; a missing shoot-off is none; extra keys are ignored.
    const MatchPlay lenient = MatchPlay::decode(QStringLiteral(
        R"({"style":"compoundCumulative","aName":"A","bName":"B","arrowsPerEnd":3.9,"ends":[],"draftA":[9.7],"draftB":[],"x":1})"));
    EXPECT_EQ(lenient.arrowsPerEnd, 3);
    EXPECT_EQ(lenient.draftA, QList<int>{9});
    EXPECT_FALSE(lenient.shootOff);

    // Apart from the first two, which are not JSON objects, each text breaks one part of the
    // format: an unknown style, a number as a name, a quoted count, an end without b, a text
    // arrow, and two malformed shoot-offs. Leaving shootOff out is accepted, so its absence in the
    // earlier rows does not cause their failure.
    const char *malformed[] = {
        "not json",
        "[1,2]",
        R"({"style":"longbow","aName":"A","bName":"B","arrowsPerEnd":3,"ends":[],"draftA":[],"draftB":[]})",
        R"({"style":"recurveSets","aName":7,"bName":"B","arrowsPerEnd":3,"ends":[],"draftA":[],"draftB":[]})",
        R"({"style":"recurveSets","aName":"A","bName":"B","arrowsPerEnd":"3","ends":[],"draftA":[],"draftB":[]})",
        R"({"style":"recurveSets","aName":"A","bName":"B","arrowsPerEnd":3,"ends":[{"a":[1,2,3]}],"draftA":[],"draftB":[]})",
        R"({"style":"recurveSets","aName":"A","bName":"B","arrowsPerEnd":3,"ends":[],"draftA":["X"],"draftB":[]})",
        R"({"style":"recurveSets","aName":"A","bName":"B","arrowsPerEnd":3,"ends":[],"draftA":[],"draftB":[],"shootOff":5})",
        R"({"style":"recurveSets","aName":"A","bName":"B","arrowsPerEnd":3,"ends":[],"draftA":[],"draftB":[],"shootOff":{"aCloser":1}})",
    };
    for (const char *text : malformed)
        EXPECT_THROW(MatchPlay::decode(QString::fromUtf8(text)), MatchFormatError) << text;
}

// Decoding checks form, while rangeProblem() checks whether the values make a possible match. A
// document can therefore decode without an exception and still be refused.
TEST(MatchPlayCodec, RangeChecksCatchWhatTheRulesNeverBuild)
{
    struct Case
    {
        const char *what;
        std::function<void(MatchPlay &)> damage;
        bool usable;
    };
    // The last ends-based case has four ends of 30 to 27. At two set points per won end, side a
    // has 6 after the third, so a fourth cannot exist. Five level ends give 5 to 5 and are
    // allowed, with draftA cleared so that no further end is open.
    const Case cases[] = {
        {"example as stored", [](MatchPlay &) {}, true},
        {"arrow above 10", [](MatchPlay &m) { m.draftA = {11}; }, false},
        {"negative arrow in an end", [](MatchPlay &m) { m.ends[0].b[2] = -1; }, false},
        {"end short of arrows", [](MatchPlay &m) { m.ends[0].a.removeLast(); }, false},
        {"open end overfull", [](MatchPlay &m) { m.draftB = {1, 2, 3, 4}; }, false},
        {"no arrows per end", [](MatchPlay &m) { m.arrowsPerEnd = 0; }, false},
        {"huge arrows per end", [](MatchPlay &m) { m.arrowsPerEnd = 100000; }, false},
        {"six ends", [](MatchPlay &m) { m.ends = QList<MatchEnd>(6, MatchEnd{{9, 9, 9}, {9, 9, 9}}); }, false},
        {"five level ends",
         [](MatchPlay &m) { m.ends = QList<MatchEnd>(5, MatchEnd{{9, 9, 9}, {9, 9, 9}}); m.draftA.clear(); }, true},
        {"sets end after a side reached 6",
         [](MatchPlay &m) { m.ends = QList<MatchEnd>(4, MatchEnd{{10, 10, 10}, {9, 9, 9}}); }, false},
        {"shoot-off arrow out of range", [](MatchPlay &m) { m.shootOff = ShootOff{12, 9, std::nullopt}; }, false},
    };
    for (const Case &c : cases) {
        // Decoded anew for each case, because the damage is done in place and would otherwise
        // carry over to the next one.
        MatchPlay m = MatchPlay::decode(example);
        c.damage(m);
        // An empty result from rangeProblem() means the match is usable, hence the negation.
        EXPECT_EQ(!m.rangeProblem().has_value(), c.usable) << c.what;
    }
}

class MatchStore : public StoreTestDb
{
protected:
    void SetUp() override
    {
        StoreTestDb::SetUp();
        repo = std::make_unique<MatchRepository>(*db, clock);
    }
    // Goes around the repository, so a test can store text that its add() would not produce from a
    // MatchPlay. The repository's list does not follow until load() is called.
    void insertRaw(qint64 startedAt, const QVariant &data)
    {
        sql().insert(QStringLiteral("match_results"), {{QStringLiteral("started_at"), startedAt},
                                                       {QStringLiteral("updated_at"), startedAt},
                                                       {QStringLiteral("data_json"), data}});
    }
    std::unique_ptr<MatchRepository> repo;
};

TEST_F(MatchStore, NewestStartFirstAndUpdateKeepsThePlace)
{
    const qint64 first = repo->add(match(QStringLiteral("Ann")));
    clock.advanceMs(1000);
    const qint64 second = repo->add(match(QStringLiteral("Bo")));
    ASSERT_EQ(repo->matches().size(), 2);
    EXPECT_EQ(repo->matches()[0].id, second);

    clock.advanceMs(1000);
    // Created after both adds, so it counts only the update and the two removals that follow.
    ChangeCounter changes(repo.get());
    MatchPlay changed = match(QStringLiteral("Ann"));
    changed.draftA = {10};
    // The update replaces the stored match but leaves its start time alone. The record therefore
    // stays second, with a start 2000 ms back (two steps of 1000), while updated_at takes the
    // current time.
    repo->update(first, changed);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(repo->matches()[1].id, first);
    EXPECT_EQ(repo->matches()[1].match.draftA, QList<int>{10});
    EXPECT_EQ(repo->matches()[1].startedAt, clock.now().addMSecs(-2000));
    EXPECT_EQ(scalar(QStringLiteral("SELECT updated_at FROM match_results WHERE id = ?"), {first}).toLongLong(),
              clock.nowMs());

    repo->remove(first);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM match_results")).toInt(), 1) << "deleted outright";
    repo->remove(12345);
    EXPECT_EQ(changes.count(), 3) << "deleting a missing id still reloads";
    EXPECT_EQ(repo->matches().size(), 1);
}

TEST_F(MatchStore, UnreadableAndOutOfRangeRecordsAreSkippedLoggedAndKept)
{
    insertRaw(1, example);
    insertRaw(2, QStringLiteral("{broken"));
    // An arrow of 99 is valid JSON and decodes, so this row has to be caught by the range check.
    insertRaw(3, QString(example).replace(QStringLiteral("[10]"), QStringLiteral("[99]")));
    // The stored end still holds three arrows a side, which contradicts two arrows per end.
    insertRaw(4, QString(example).replace(QStringLiteral("\"arrowsPerEnd\":3"), QStringLiteral("\"arrowsPerEnd\":2")));
    // The log is one shared instance, so earlier entries must go before the three skipped rows can
    // be counted.
    ErrorLog::instance().clear();
    repo->load();
    ASSERT_EQ(repo->matches().size(), 1);
    EXPECT_EQ(repo->matches()[0].match.bName, QStringLiteral("Opponent"));
    EXPECT_EQ(ErrorLog::instance().lines().size(), 3);
    // All four rows remain: a skipped record is hidden from the list but not deleted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM match_results")).toInt(), 4);
}

} // namespace

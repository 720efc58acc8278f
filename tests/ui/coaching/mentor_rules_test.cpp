// The coaching section's rules without a window: the archer summary, the reply
// rules of the note, suggestion and chat, the hub texts and the team board reading.

#include "cloud/coaching_service.h"
#include "features/coaching/coach_summary.h"
#include "features/coaching/coaching_rules.h"
#include "features/coaching/hub_rules.h"
#include "features/coaching/team_board.h"
#include "features/coaching/ui/coach_chat_screen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Feeds hand-built rounds, practice sessions, log entries, links and JSON replies to the coaching
// functions and compares what comes back with exact texts, choices and lists. The fixed moment
// `now` is passed in as the current time, so the 14-day and 30-day windows give the same result
// whenever the tests run. `round` and `archer` supply matching data: the archer has id 7, and a
// round counts as theirs when its shooter is given that id. The conversation tests at the end
// measure SavedConversation against encodeConversation, whose own output the codec test pins down.
const QDateTime now(QDate(2026, 12, 13), QTime(18, 0));

// Builds a finished one-hour round with a single shooter whose scores add up to `points`.
// `targets` is both the stored target count and, outside 3D, the number of ends that get an arrow.
ShootRound round(const QString &format, int targets, std::optional<qint64> profileId, int points)
{
    ShootRound r;
    r.name = QStringLiteral("Club shoot");
    r.scoringSystem = QStringLiteral("asa");
    r.format = format;
    r.targetCount = targets;
    r.startedAt = QDateTime(QDate(2026, 12, 5), QTime(10, 0));
    r.finishedAt = r.startedAt.addSecs(3600);
    RoundArcher shooter;
    shooter.profileId = profileId;
    // A 3D round carries the whole total on target 0. Otherwise it is split over the ends: 540
    // over 12 puts 45 on each first arrow, while 100 over 12 would put 8 on each and the remainder
    // 4 on end 0, so integer division loses nothing. With 0 ends the loop body does not run, so
    // nothing is divided by zero.
    if (r.isThreeD())
        shooter.scores[0] = points;
    else // `targets` ends, the points in their first arrows
        for (int end = 0; end < targets; ++end)
            shooter.ends[end][0] =
                ArrowShot{points / targets + (end == 0 ? points % targets : 0), false, std::nullopt, std::nullopt};
    r.archers.append(shooter);
    return r;
}

// The id 7 must stay equal to the profile id given to the rounds, or their lines drop out of the
// expected summaries.
ArcherProfile archer(const QString &experience = QStringLiteral("beginner"))
{
    ArcherProfile a;
    a.id = 7;
    a.name = QStringLiteral("Robin");
    a.experience = experience;
    return a;
}

// A split gives one element more than there are newlines, so a trailing newline in the summary
// would also break the size checks below.
QStringList linesOf(const CoachSummaryData &data) { return writeCoachSummary(data).split(QLatin1Char('\n')); }

// Without an archer, bow, sessions or log, those sections leave no heading behind; the rounds
// section still says that it has nothing.
TEST(MentorSummary, EmptyStoresGiveTheOneRoundsLine)
{
    CoachSummaryData data;
    data.now = now;
    EXPECT_EQ(writeCoachSummary(data), QStringLiteral("No finished rounds logged yet."));
}

TEST(MentorSummary, ArcherBowAndRounds)
{
    CoachSummaryData data;
    data.now = now;
    data.archer = archer(QStringLiteral("youth"));
    BowProfile bow;
    bow.id = 3;
    bow.name = QStringLiteral("Indoor bow");
    bow.drawWeightLbs = 40;
    bow.drawLengthIn = 28;
    data.bow = bow;
    data.rounds = {round(QStringLiteral("3d"), 20, 7, 180)};
    const QStringList lines = linesOf(data);
    ASSERT_EQ(lines.size(), 4);
    // The youth level is explained in brackets, while the advanced one further down is the bare
    // word.
    EXPECT_EQ(lines[0], QStringLiteral("Archer: Robin. Experience level: youth (a young archer, likely alongside a "
                                       "parent/guardian new to the sport)."));
    EXPECT_EQ(lines[1], QStringLiteral("Active bow: Indoor bow, 40 lb / 28.0 in draw."));
    EXPECT_EQ(lines[2], QStringLiteral("Last 1 rounds (newest first):"));
    EXPECT_EQ(lines[3], QStringLiteral("- Dec 5: Club shoot (ASA, 20 targets) -- total 180."));

    data.archer = archer(QStringLiteral("advanced"));
    // Without a bow its line disappears instead of saying so, which is why the rounds heading
    // moves from index 2 to index 1 below.
    data.bow.reset();
    data.rounds = {round(QStringLiteral("wa18"), 12, 7, 540), round(QStringLiteral("3d"), 20, 99, 100)};
    const QStringList other = linesOf(data);
    EXPECT_EQ(other[0], QStringLiteral("Archer: Robin. Experience level: advanced."));
    // The second round has no shooter of this archer: no line, but it still counts.
    EXPECT_EQ(other.mid(1), QStringList({QStringLiteral("Last 2 rounds (newest first):"),
                                         QStringLiteral("- Dec 5: Club shoot (WA 18 m (40 cm), 12 ends) -- total 540.")}));
}

TEST(MentorSummary, PracticeOfTheLastFourteenDaysAndItsGroupPhotos)
{
    CoachSummaryData data;
    data.now = now;
    data.archer = archer();
    PracticeSessionEntry recent;
    recent.id = 1;
    recent.startedAt = now.addDays(-3);
    recent.totalArrows = 30;
    PracticeSessionEntry edge;
    edge.id = 2;
    edge.startedAt = now.addSecs(-1209600); // exactly 14 days: left out, and its photos too
    edge.totalArrows = 60;
    data.sessions = {recent, edge};
    // Photos are looked up by session id. If session 2 were counted, its hit at (0.9, 0.9) would
    // make 3 arrows and move the centre to (0.3, 0.3), so the placement line would visibly change.
    data.photosFor = [](qint64 id) {
        PhotoGroupSession group;
        if (id == 1)
            group.hits = {{QPointF(0.1, -0.2), 10}, {QPointF(-0.1, 0.2), 9}};
        else
            group.hits = {{QPointF(0.9, 0.9), 5}};
        return QList<PhotoGroupSession>{group};
    };
    const QStringList lines = linesOf(data);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2], QStringLiteral("Practice in the last 14 days: 1 session, 30 arrows logged (shot clock + arrow "
                                       "counter, no scoring)."));
    // The two hits mirror each other, so their mean is (0, 0) and both centre figures are 0%. Each
    // lies sqrt(0.01 + 0.04) = 0.224 from that mean, which reads as a spread of 22%.
    EXPECT_EQ(lines[3], QStringLiteral("Practice shot placement (from 1 logged group photo, 2 arrows): centre fwd 0% / "
                                       "high 0% of the ring radius, spread 22%."));
}

// A response of 220 characters passes whole and one of 221 is cut to 220 plus an ellipsis. The
// limit concerns the response: the 300-character question in the same line is kept in full.
TEST(MentorSummary, CoachingHistoryKeepsTwoAndCutsLongResponses)
{
    CoachingLogEntry whole;
    whole.createdAt = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
    whole.response = QString(220, QLatin1Char('a'));
    CoachingLogEntry cut = whole;
    cut.kind = QStringLiteral("chat");
    cut.promptSummary = QString(300, QLatin1Char('q'));
    cut.response = QString(221, QLatin1Char('b'));
    // The third entry has the same text as the first, so its absence shows in the line count: the
    // rounds line, the heading and two entries make four.
    CoachingLogEntry third = whole;
    CoachSummaryData data;
    data.now = now;
    data.log = {whole, cut, third};
    const QStringList lines = linesOf(data);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("Recent coaching history (most recent first, for continuity -- do not just repeat "
                                       "these):"));
    EXPECT_EQ(lines[2], QStringLiteral("- Dec 12: ") + QString(220, QLatin1Char('a')));
    EXPECT_EQ(lines[3], QStringLiteral("- Dec 12 (asked: \"") + QString(300, QLatin1Char('q')) + QStringLiteral("\"): ")
                            + QString(220, QLatin1Char('b')) + QChar(0x2026));
}

// The four expected ideas have different day counts, so 21, 14, 7 and 3 confirm the pick along
// with its title. The lines after the first are joined with spaces to form the reasoning, and a
// one-line reply leaves it empty.
TEST(MentorRules, SuggestionChoice)
{
    struct Case
    {
        const char *reply;
        const char *title;
        int days;
        const char *reasoning;
    };
    const Case cases[] = {
        // The first line decides, even when the reasoning names an earlier idea.
        {"Group & tuning check\nUnlike Blank-bale form practice, this shows drift.", "Group & tuning check", 21,
         "Unlike Blank-bale form practice, this shows drift."},
        // A first line naming none: the first idea named anywhere.
        {"Try this one\nA Tournament simulation builds pressure.\nThen rest.", "Tournament simulation", 14,
         "A Tournament simulation builds pressure. Then rest."},
        // No idea named (blank-bale practice without the whole name): blank bale, the later lines as reasoning.
        {"Work on your anchor.\nSome blank-bale practice would help.", "Blank-bale form practice", 7,
         "Some blank-bale practice would help."},
        {"Bow-arm hold conditioning", "Bow-arm hold conditioning", 3, ""},
    };
    for (const Case &c : cases) {
        const PracticeSuggestion pick = chooseSuggestion(QString::fromUtf8(c.reply));
        // The braces follow PracticeSuggestion's field order, days, reasoning, title, which
        // differs from that of Case. Reasoning and title are both strings, so swapping them would
        // still compile.
        EXPECT_EQ(pick, (PracticeSuggestion{c.days, QString::fromUtf8(c.reasoning), QString::fromUtf8(c.title)}))
            << c.reply;
    }
    // The titles expected above appear in this list word for word, so a coach that follows the
    // request gives a first line that decides the choice.
    EXPECT_EQ(suggestionQuestion(),
              QStringLiteral("Based on that, which ONE of these practice sessions should this archer schedule next, and "
                             "why: Blank-bale form practice, Distance progression session, Record a form-check video, "
                             "Group & tuning check, Mental game / visualization, Bow-arm hold conditioning, Tournament "
                             "simulation. Reply with the exact session name on its own first line, then one sentence of "
                             "reasoning."));
}

TEST(MentorRules, FailureMessagesByKind)
{
    EXPECT_EQ(failureMessage(CoachAsk::note, CoachingFailure::timeout),
              QStringLiteral("That took too long -- check your connection and try again."));
    EXPECT_EQ(failureMessage(CoachAsk::chat, CoachingFailure::server),
              QStringLiteral("Couldn't get a coaching response -- try again in a moment."));
    // The same server failure is worded differently for a suggestion than for a chat, so the kind
    // of ask has to be passed along with the failure.
    EXPECT_EQ(failureMessage(CoachAsk::suggestion, CoachingFailure::server),
              QStringLiteral("Couldn't get a suggestion -- try again in a moment."));
    EXPECT_EQ(failureMessage(CoachAsk::suggestion, CoachingFailure::signedOut),
              QStringLiteral("Please sign in again (Profile tab), then try again."));
    EXPECT_EQ(failureMessage(CoachAsk::note, CoachingFailure::offline),
              QStringLiteral("You're offline -- connect to the internet and try again."));
    // An exception of a foreign type counts as a server failure, so there is still a message to
    // show; a CoachingException keeps the kind it was made with.
    EXPECT_EQ(failureOf(std::make_exception_ptr(std::runtime_error("socket"))), CoachingFailure::server);
    EXPECT_EQ(failureOf(std::make_exception_ptr(CoachingException(CoachingFailure::offline, "x"))),
              CoachingFailure::offline);
}

// The log is given newest first. Entries of another kind are passed over, and the first chat entry
// supplies the question.
TEST(MentorRules, FollowUpQuotesTheNewestChatQuestion)
{
    const auto entry = [](const QString &kind, const QString &prompt) {
        CoachingLogEntry e;
        e.kind = kind;
        e.promptSummary = prompt;
        return e;
    };
    // A chat entry with an empty question leaves nothing to quote, so there is no prompt at all
    // instead of one with empty quotes.
    EXPECT_FALSE(followUpPrompt({entry("note", ""), entry("chat", "")}));
    const QString sixty(60, QLatin1Char('x'));
    const QString sixtyOne = sixty + QLatin1Char('y');
    const std::optional<ChatPrompt> whole = followUpPrompt({entry("note", ""), entry("chat", sixty)});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->label, QStringLiteral("Follow up: \"") + sixty + QLatin1Char('"'));
    // At 61 characters the label is cut to 60 plus three dots, while the question sent to the
    // coach keeps the full text. The 60-character one above stays uncut.
    const std::optional<ChatPrompt> cut = followUpPrompt({entry("chat", sixtyOne), entry("chat", "older")});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->label, QStringLiteral("Follow up: \"") + sixty + QStringLiteral("...\""));
    EXPECT_EQ(cut->question, QStringLiteral("Following up on what we last discussed (\"") + sixtyOne
                                 + QStringLiteral("\") -- has anything changed, or is there more to dig into there?"));
}

TEST(MentorRules, ConversationCodecAndKey)
{
    const QList<ChatTurn> turns{{true, QStringLiteral("Why left?")}, {false, QStringLiteral("Torque.")}};
    const QString saved = encodeConversation(turns);
    // QJsonObject keeps its keys sorted, so `t` comes before `u` in the compact text whatever
    // order they are inserted in.
    EXPECT_EQ(saved, QStringLiteral(R"([{"t":"Why left?","u":true},{"t":"Torque.","u":false}])"));
    EXPECT_EQ(decodeConversation(saved), turns);
    EXPECT_EQ(decodeConversation(QStringLiteral("[]")), QList<ChatTurn>());
    // The two keys are not equally strict: a `u` that is not a boolean reads as false, but `t` has
    // to be a string, as the bad texts below show.
    EXPECT_EQ(decodeConversation(QStringLiteral(R"([{"u":1,"t":"a"}])")), (QList<ChatTurn>{{false, "a"}}));
    // One unusable turn rejects the whole text. The result is then no value, which callers can
    // tell apart from the empty list that `[]` gives.
    for (const char *bad : {"not json", "{}", R"([{"u":true}])", R"([{"u":true,"t":3}])", R"([5])"})
        EXPECT_FALSE(decodeConversation(QString::fromUtf8(bad))) << bad;
    // A missing id is written as 0, so the key has a number after the colon in this case too.
    EXPECT_EQ(chatKey(std::nullopt), QStringLiteral("coach_chat:0"));
    EXPECT_EQ(chatKey(12), QStringLiteral("coach_chat:12"));
}

// With no history, the summary goes in as a user turn followed by a made-up coach acknowledgement,
// and the real question comes third. This keeps the speakers alternating.
TEST(MentorRules, FirstChatQuestionCarriesTheSummaryOnly)
{
    const QList<ChatTurn> first = CoachingService::chatTurns({}, QStringLiteral("Q1"), QStringLiteral("S"));
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0], (ChatTurn{true, QStringLiteral("For context, here is my recent practice data:\n\nS")}));
    EXPECT_EQ(first[1], (ChatTurn{false, QStringLiteral("Got it -- I'll keep that in mind.")}));
    // Once there is a history, the summary passed in is ignored and the new question is simply
    // appended.
    const QList<ChatTurn> second =
        CoachingService::chatTurns({{true, "Q1"}, {false, "A1"}}, QStringLiteral("Q2"), QStringLiteral("S"));
    EXPECT_EQ(second, (QList<ChatTurn>{{true, "Q1"}, {false, "A1"}, {true, "Q2"}}));
}

// Heading marks and backticks are dropped, list marks become bullets and keep their indent, and
// double asterisks start or end a bold run. Text between two changes of weight stays in one run,
// even across line ends.
TEST(MentorRules, ReplyStyling)
{
    const QString reply = QStringLiteral("## Plan\n- **Warm up** first\n  * then `relax`");
    const QList<ReplyRun> runs = coachReplyRuns(reply);
    EXPECT_EQ(runs, (QList<ReplyRun>{{QStringLiteral("Plan\n\u2022 "), false},
                                     {QStringLiteral("Warm up"), true},
                                     {QStringLiteral(" first\n  \u2022 then relax"), false}}));
    // Markup in a reply is shown as text, never read.
    QTextDocument shown;
    // Passing the span through a QTextDocument tests the escaping: had the tags been read as
    // markup, toPlainText would not give them back as typed.
    shown.setHtml(coachReplySpan(QStringLiteral("See <img src=\"x.png\"> and <b>this</b> **now**")));
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("See <img src=\"x.png\"> and <b>this</b> now"));
    const QString multi = QStringLiteral("**a\nb**");
    EXPECT_EQ(coachReplyRuns(multi), (QList<ReplyRun>{{QStringLiteral("a\nb"), true}}));
}

TEST(MentorRules, HubPracticeTexts)
{
    const auto session = [](const QString &label, int arrows, int seconds, qint64 ago) {
        PracticeSessionEntry e;
        e.formatLabel = label;
        e.totalArrows = arrows;
        e.clockSeconds = seconds;
        e.startedAt = now.addSecs(-ago);
        return e;
    };
    const QString guided = QStringLiteral("Mental game -- breathing");
    struct Case
    {
        PracticeSessionEntry entry;
        const char *title;
    };
    // Both the label and the arrows decide the form. A guided session without arrows shows
    // minutes: 130 seconds read as 3, 0 seconds still as 1, and 60000 seconds, which are 1000
    // minutes, as 999. As soon as it has arrows it shows those, and a shot clock session shows its
    // arrows even at 0.
    const Case cases[] = {
        {session(guided, 0, 30, 0), "Mental game -- breathing \u00b7 1 min"},
        {session(guided, 0, 130, 0), "Mental game -- breathing \u00b7 3 min"},
        {session(guided, 0, 0, 0), "Mental game -- breathing \u00b7 1 min"},
        {session(guided, 0, 60000, 0), "Mental game -- breathing \u00b7 999 min"},
        {session(guided, 6, 300, 0), "Mental game -- breathing \u00b7 6 arrows"},
        {session(QStringLiteral("Shot clock"), 1, 300, 0), "Shot clock \u00b7 1 arrow"},
        {session(QStringLiteral("Shot clock"), 0, 300, 0), "Shot clock \u00b7 0 arrows"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hub::sessionTitle(c.entry), QString::fromUtf8(c.title));

    QList<PracticeSessionEntry> six;
    // Sessions 0 and 1 lie one and two days back with 10 and 11 arrows, hence the 21; the other
    // four are 40 days old and must add neither to the count nor to the arrows.
    for (int i = 0; i < 6; ++i)
        six.append(session(QStringLiteral("Shot clock"), 10 + i, 300, i < 2 ? 86400 * (i + 1) : 86400 * 40));
    EXPECT_EQ(hub::recentPracticeLine(six, now), QStringLiteral("2 sessions in the last 30 days (21 arrows)."));
    // 2592000 seconds are exactly 30 days and already fall outside; one second less is counted.
    EXPECT_EQ(hub::recentPracticeLine({session("a", 5, 0, 2592000)}, now),
              QStringLiteral("No practice sessions in the last 30 days -- start a routine above and it lands here."));
    EXPECT_EQ(hub::recentPracticeLine({session("a", 5, 0, 2591999)}, now),
              QStringLiteral("1 session in the last 30 days (5 arrows)."));

    MaintenanceReminder reminder;
    reminder.intervalDays = 7;
    // The date is midnight of the current day, 18 hours before `now`, yet it still reads as next.
    // The comparison goes by day, so the reminder falls due on the day after.
    reminder.nextDate = QDateTime(now.date(), QTime(0, 0));
    EXPECT_EQ(hub::reminderSubtitle(reminder, now), QStringLiteral("Next Dec 13 \u00b7 every 7 days"));
    EXPECT_EQ(hub::reminderSubtitle(reminder, now.addDays(1)), QStringLiteral("Due Dec 13"));
    EXPECT_TRUE(hub::reminderDue(reminder, now.addDays(1)));
}

// Text that does not parse gives an empty object, not an error. A slip in a literal below would
// therefore read like `{}`, which counts as readable.
QJsonObject parse(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

TEST(MentorTeamRules, ReadingSummaryReplies)
{
    // Points may arrive as fractions and are rounded with halves going away from zero: 552.5
    // becomes 553 and -2.5 becomes -3.
    const team::AthleteRounds good = team::readAthleteRounds(parse(
        R"({"name":"Sam","recent_rounds":[{"name":"Vegas","format":"vegas","started_at":1765650000000,
            "total_points":552.5,"arrows":60},{"name":"Woods","started_at":1765650000000,"total_points":-2.5,"arrows":20}]})"));
    EXPECT_TRUE(good.readable);
    ASSERT_EQ(good.entries.size(), 2);
    EXPECT_EQ(good.entries[0].athleteName, QStringLiteral("Sam"));
    EXPECT_EQ(good.entries[0].totalPoints, 553);
    EXPECT_EQ(good.entries[1].totalPoints, -3);
    EXPECT_EQ(good.entries[1].format, QString()); // absent: its own group, headed "3D"

    // A reply without a rounds list is an athlete with no rounds, not a failed read.
    const team::AthleteRounds none = team::readAthleteRounds(parse(R"({})"));
    EXPECT_TRUE(none.readable);
    EXPECT_TRUE(none.entries.isEmpty());

    // The rounds read before a bad one stay; the athlete counts as failed.
    const team::AthleteRounds bad = team::readAthleteRounds(parse(
        R"({"recent_rounds":[{"name":"A","started_at":1,"total_points":1,"arrows":1},
                             {"name":"B","started_at":"yesterday","total_points":1,"arrows":1}]})"));
    EXPECT_FALSE(bad.readable);
    ASSERT_EQ(bad.entries.size(), 1);
    EXPECT_EQ(bad.entries[0].athleteName, QStringLiteral("Athlete"));
    // Name and format may be absent, as above, but fail when present with the wrong type. The
    // total has no default: leaving it out fails the reply.
    for (const char *unreadable : {R"({"name":5})", R"({"recent_rounds":[{"name":"A","format":3,"started_at":1,
                                   "total_points":1,"arrows":1}]})", R"({"recent_rounds":[{"name":"A","started_at":1,"arrows":1}]})"})
        EXPECT_FALSE(team::readAthleteRounds(parse(unreadable)).readable) << unreadable;

    EXPECT_EQ(team::incompleteLine(1), QStringLiteral("1 athlete couldn't be loaded this time, so this board is "
                                                      "incomplete. Pull down to try again."));
    EXPECT_TRUE(team::incompleteLine(2).startsWith(QStringLiteral("2 athletes couldn't")));
}

TEST(MentorTeamRules, LinkTexts)
{
    CoachLink link;
    link.id = QStringLiteral("l1");
    link.athleteUuid = QStringLiteral("abcdef123456");
    link.inviteCode = QStringLiteral("AB3K9MZQ");
    link.status = QStringLiteral("active");
    EXPECT_EQ(team::inviteSubtitle(link), QStringLiteral("Active since "));
    EXPECT_EQ(team::linkedSince(link), QStringLiteral("Linked since "));
    // Half an hour before midnight UTC tells a date taken as stored from a converted one: in a
    // zone ahead of UTC by that much or more, local time is already Dec 2.
    link.redeemedAt = QDateTime(QDate(2026, 12, 1), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(team::inviteSubtitle(link), QStringLiteral("Active since Dec 1, 2026"));
    // The redemption date set above stays on the link, so the pending and revoked texts also show
    // that the status takes precedence over it.
    link.status = QStringLiteral("pending");
    EXPECT_EQ(team::inviteSubtitle(link), QStringLiteral("Waiting for a coach to redeem it"));
    EXPECT_EQ(team::revokeQuestion(link).action, QStringLiteral("Cancel invite"));
    link.status = QStringLiteral("revoked");
    EXPECT_EQ(team::inviteSubtitle(link), QStringLiteral("Revoked"));
    // Names are looked up by link id. Without one, the title falls back to the first six
    // characters of the athlete's uuid.
    EXPECT_EQ(team::athleteTitle(link, {}), QStringLiteral("Athlete abcdef"));
    EXPECT_EQ(team::athleteTitle(link, {{QStringLiteral("l1"), QStringLiteral("Sam")}}), QStringLiteral("Sam"));
}

// The saved text is built by appending while a conversation only grows; whatever
// happened to it, it is the text a full encoding gives.
TEST(MentorConversation, SavedTextEqualsAFullEncoding)
{
    // One object serves all the steps, because what it remembers from the previous encode is what
    // is being tested; the order of the steps matters.
    SavedConversation saved;
    QList<ChatTurn> turns;
    // `turns` is captured by reference, so each check encodes the list as it stands at that moment
    // and also updates what `saved` remembers.
    const auto check = [&](const char *step) {
        EXPECT_EQ(saved.encode(turns), encodeConversation(turns).toUtf8()) << step;
    };
    check("empty");
    // Quotes, a line end and, in the next turn, a non-ASCII letter show that appended turns are
    // escaped and encoded exactly as in a full encoding.
    turns.append({true, QStringLiteral("First \"question\"\n")});
    check("first turn");
    turns.append({false, QStringLiteral("**Reply** \u00e9")});
    turns.append({true, QStringLiteral("Again")});
    check("two more");
    // Encoding again without a new turn must not append the last one twice.
    check("unchanged");
    turns.removeLast();
    check("shortened");
    // The last check left two turns, and this edit plus the append makes three. By length alone
    // that looks like growth, so reusing the old text would keep the unedited first turn.
    turns[0].text = QStringLiteral("Edited");
    turns.append({false, QStringLiteral("late")});
    check("an earlier turn changed");
    turns.clear();
    check("new conversation");
}

// A conversation opened from its stored text appends to that text: its own compact form
// stays the full encoding, another form of a list still reads back whole.
TEST(MentorConversation, ASeededTextTakesTheNewTurns)
{
    const QList<ChatTurn> stored{{true, QStringLiteral("Q")}, {false, QStringLiteral("A")}};
    QList<ChatTurn> grown = stored;
    grown.append({true, QStringLiteral("Next")});
    // `held` is the list the screen would have in memory and `text` its stored form. `sameBytes`
    // tells whether appending to that form must also equal the full encoding byte for byte.
    const struct
    {
        const char *name;
        QString text;
        QList<ChatTurn> held;
        bool sameBytes;
    } cases[] = {
        {"compact", encodeConversation(stored), stored, true},
        {"spaced, with a line end", QStringLiteral(" [ {\"u\": true, \"t\": \"Q\"},\n {\"t\": \"A\", \"u\": false} ]\n"), stored,
         false},
        {"empty list", QStringLiteral("[]"), {}, true},
        {"not a list: encoded whole", QStringLiteral("{\"u\": true}"), stored, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SavedConversation saved;
        // A fresh object is seeded before its first encode, so nothing carries over from one case
        // to the next.
        saved.seed(c.held, c.text);
        QList<ChatTurn> next = c.held;
        next.append({true, QStringLiteral("Next")});
        const QByteArray bytes = saved.encode(next);
        EXPECT_EQ(decodeConversation(QString::fromUtf8(bytes)), next);
        // The spaced text may keep its own spacing after the append, so for it only the read-back
        // above is checked.
        if (c.sameBytes) {
            EXPECT_EQ(bytes, encodeConversation(next).toUtf8());
        }
    }
}

} // namespace

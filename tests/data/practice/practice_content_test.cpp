/*
 * Pins the built-in practice content: the guided drills with their spoken cards, the multi-week
 * programs that refer to those drills by title, and the voice clips that belong to the card texts.
 * A clip is found through a key computed from the text, so changing a single word of a card also
 * calls for another clip file. The checks therefore quote whole sentences and fixed positions in
 * the card lists. When a voice directory is configured at build time, a further test looks for the
 * clip files themselves.
 */
#include "common/test_support.h"
#include "data/practice/guided_drills.h"
#include "data/practice/practice_programs.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace {

// Returns a reference into the list behind guidedDrills(), so that list has to outlive its use. An
// unknown id throws with the id as message, which ends the calling test instead of letting it run
// on a wrong routine.
const GuidedRoutine &drill(const char *id)
{
    for (const GuidedRoutine &routine : guidedDrills()) {
        if (routine.id == QLatin1String(id))
            return routine;
    }
    throw std::runtime_error(id);
}

// Cards with equal wording collapse into one entry, which is also how clips are shared: the 452
// cards need only 206 of them.
QSet<QString> distinctTexts()
{
    QSet<QString> texts;
    for (const GuidedRoutine &routine : guidedDrills())
        for (const GuidedCard &card : routine.cards)
            texts.insert(card.text);
    return texts;
}

} // namespace

TEST(PracticeContent, RoutinesHaveTheirCardCountsMinutesAndArrows)
{
    struct Row
    {
        const char *id;
        const char *title;
        bool needsBow;
        int arrows, cards, minutes;
    };
    // Compared by position, so the order of the drills is fixed as well as their content. A new
    // drill needs a row at the same index, the count of 18 in two places and both totals below
    // adjusted.
    const Row rows[] = {
        {"bow_arm_hold", "Bow-arm hold conditioning", true, 0, 35, 5},
        {"target_panic_eraser", "Target panic eraser", true, 0, 20, 4},
        {"beat_the_clock_3d", "Beat the clock (3D & field)", true, 0, 38, 7},
        {"mind_eye_form_scan", "Eyes-closed draw", true, 0, 32, 5},
        {"tournament_sim", "Tournament simulation", true, 0, 24, 20},
        {"wind_holdoff", "Wind hold-off practice", true, 0, 32, 7},
        {"angled_shots", "Uphill, downhill and kneeling shots", true, 0, 34, 6},
        {"shot_clock", "Shot clock", true, 15, 27, 16},
        {"blank_bale", "Blank-bale form practice", true, 8, 51, 8},
        {"distance_progression", "Distance progression session", true, 24, 18, 13},
        {"warm_up", "Shoulder and back warm-up", false, 0, 11, 5},
        {"bow_grip", "Bow grip check", true, 0, 26, 5},
        {"band_draws", "Band draw-ups", false, 0, 32, 5},
        {"wall_back_tension", "Wall back-tension drill", false, 0, 7, 3},
        {"practice_blocks", "Three-block practice session", true, 0, 17, 20},
        {"natural_stance", "Natural stance check", true, 0, 14, 3},
        {"shot_rhythm", "Seven-second shot rhythm", true, 12, 28, 7},
        {"cool_down", "Shoulder cool-down", false, 0, 6, 3},
    };
    // Stops the test on a wrong count, because the loop reads exactly 18 entries from both lists.
    ASSERT_EQ(guidedDrills().size(), 18);
    int total = 0;
    for (int i = 0; i < 18; ++i) {
        const GuidedRoutine &routine = guidedDrills().at(i);
        // Adds the drill's id to each failure in this pass, since the checks below print only the
        // values that differ.
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(routine.id, QLatin1String(rows[i].id));
        EXPECT_EQ(routine.title, QLatin1String(rows[i].title));
        EXPECT_EQ(routine.needsBow, rows[i].needsBow);
        EXPECT_EQ(routine.arrows, rows[i].arrows);
        EXPECT_EQ(routine.cards.size(), rows[i].cards);
        EXPECT_EQ(routine.minutes(), rows[i].minutes);
        for (const GuidedCard &card : routine.cards) {
            // The drills time their cards by seconds alone. With no reps, the per-rep value of 1
            // adds nothing to the hold.
            EXPECT_EQ(card.reps, 0);
            EXPECT_EQ(card.secondsPerRep, 1);
        }
        total += int(routine.cards.size());
    }
    EXPECT_EQ(total, 452);
    EXPECT_EQ(distinctTexts().size(), 206);
}

TEST(PracticeContent, GeneratedTextsAreThePlainJoinOfTheirPieces)
{
    const GuidedRoutine &bale = drill("blank_bale");
    // The first arrow's card has no "Nock an arrow.", while the second arrow's card at index 7
    // does. The pieces must be joined with single spaces in both forms.
    EXPECT_EQ(bale.cards.at(1).text,
              QStringLiteral("Arrow one of eight. Focus on your stance and setup. Feet steady, weight even, shoulders "
                             "square to the line."));
    EXPECT_EQ(bale.cards.at(7).text,
              QStringLiteral("Arrow two of eight. Nock an arrow. Focus on your stance and setup. Feet steady, weight "
                             "even, shoulders square to the line."));
    // Arrows one and two start at cards 1 and 7, six cards apart. Four arrows at that pace fill
    // cards 1 to 24, which puts the walk to the target at 25.
    EXPECT_TRUE(bale.cards.at(25).text.startsWith(QStringLiteral("Walk up, pull your arrows")));
    // Eight arrows of six cards and one walk give 8 * 6 + 1 = 49. The routine has 51 cards, so two
    // stand outside the rounds.
    EXPECT_EQ(guided_detail::blankBaleRounds().size(), 49);

    const GuidedRoutine &panic = drill("target_panic_eraser");
    EXPECT_EQ(panic.cards.at(2).text, QStringLiteral("Round one of six. Draw to anchor and aim at the middle."));
    EXPECT_EQ(panic.cards.at(18).text.left(19), QStringLiteral("This one is a shot."));
    EXPECT_TRUE(panic.cards.last().text.startsWith(QStringLiteral("Good work.")));
    // Counted over the whole drill, because a repeated or dropped card elsewhere would not show in
    // the fixed positions above.
    EXPECT_EQ(std::count_if(panic.cards.begin(), panic.cards.end(),
                            [](const GuidedCard &c) { return c.text == QLatin1String("Pull your arrow and nock another."); }),
              1);

    const GuidedRoutine &match = drill("tournament_sim");
    EXPECT_EQ(match.cards.at(14).text,
              QStringLiteral("End four of five. Three arrows, two minutes. Step to the line. Your time starts on the signal."));
    // Ends four and five start four cards apart, at 14 and 18, so the same template has to produce
    // both with only the number word changed.
    EXPECT_EQ(match.cards.at(18).text,
              QStringLiteral("End five of five. Three arrows, two minutes. Step to the line. Your time starts on the signal."));
    EXPECT_EQ(match.cards.at(21).text.left(9), QStringLiteral("Shoot-off"));

    const GuidedRoutine &scan = drill("mind_eye_form_scan");
    EXPECT_EQ(scan.cards.at(30).text, QStringLiteral("How did that feel? Hold that feeling, and remember it."));
    EXPECT_EQ(drill("angled_shots").cards.at(8).text, QStringLiteral("Shot two of six. Take a downhill position."));
    EXPECT_EQ(drill("distance_progression").cards.at(5).text,
              QStringLiteral("Move to twenty. Settle and keep the same form you had at the last distance."));
    EXPECT_EQ(drill("distance_progression").cards.at(12).seconds, 50);
}

TEST(PracticeContent, SharedTextsShareOneKeyAndKeysAreTwelveHexDigits)
{
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{12}$"));
    EXPECT_TRUE(hex.match(voiceKey(QString())).hasMatch());
    // A fixed expected value ties down how keys are derived. Clip files are named by key, so
    // another derivation would leave every existing clip unfound even if it still gave twelve hex
    // digits.
    EXPECT_EQ(voiceKey(QString()), QStringLiteral("da39a3ee5e6b"));
    for (const QString &text : distinctTexts())
        EXPECT_TRUE(hex.match(voiceKey(text)).hasMatch()) << qPrintable(text);

    const GuidedRoutine &blocks = drill("practice_blocks");
    const QString walkUp = QStringLiteral("Walk up, collect your arrows, and return to the line.");
    // The same sentence appears four times in this drill and must match to the letter, or the
    // copies would get different keys and need separate clips.
    EXPECT_EQ(std::count_if(blocks.cards.begin(), blocks.cards.end(), [&](const GuidedCard &c) { return c.text == walkUp; }),
              4);
    const auto hasRest = [](const GuidedRoutine &r) {
        return std::any_of(r.cards.begin(), r.cards.end(),
                           [](const GuidedCard &c) { return c.text == QLatin1String("Rest and shake out."); });
    };
    EXPECT_TRUE(hasRest(drill("band_draws")) && hasRest(drill("wall_back_tension")));
    // Two drills share this card, so both reach the same clip.
    EXPECT_EQ(drill("warm_up").cards.at(7).text, drill("cool_down").cards.at(2).text);
    EXPECT_EQ(voiceClipAsset(walkUp), QStringLiteral("assets/voice/") + voiceKey(walkUp) + QStringLiteral(".mp3"));
}

TEST(PracticeContent, TitleAndLabelLookups)
{
    EXPECT_EQ(guidedRoutineByTitle(QStringLiteral("Shot clock"))->id, QStringLiteral("shot_clock"));
    // Titles match exactly: neither another case nor a trailing space is forgiven. Programs refer
    // to drills by title and depend on this.
    EXPECT_FALSE(guidedRoutineByTitle(QStringLiteral("shot clock")));
    EXPECT_FALSE(guidedRoutineByTitle(QStringLiteral("Shot clock ")));
    for (const char *label : {"Eyes-closed draw", "Shoulder cool-down", "Mental game -- Process-focus reset"})
        EXPECT_TRUE(isGuidedRoutineLabel(QString::fromUtf8(label))) << label;
    // The first three are real drill titles, but in the table above they have 15, 8 and 24 arrows
    // to shoot, and they are not treated as guided labels. The accepted list also includes a
    // mental-game label that is not among the drills.
    for (const char *label : {"Shot clock", "Blank-bale form practice", "Distance progression session", "WA 18m", ""})
        EXPECT_FALSE(isGuidedRoutineLabel(QString::fromUtf8(label))) << label;
}

TEST(PracticeContent, HoldsFollowOneRuleForDrillAndRepCards)
{
    struct Case
    {
        int seconds, reps, perRep, hold;
    };
    // The results fit one rule: the longer of the plain seconds and reps times seconds per rep,
    // but at least 2. So 1 second becomes 2, one rep of 0 seconds leaves the plain 6, and 16 reps
    // of 4 seconds give 64 rather than 6.
    for (const Case &c : {Case{5, 0, 1, 5}, Case{1, 0, 1, 2}, Case{6, 1, 0, 6}, Case{0, 1, 0, 2}, Case{6, 16, 4, 64}})
        EXPECT_EQ((GuidedCard{QStringLiteral("x"), c.seconds, c.reps, c.perRep}.hold()), c.hold)
            << c.seconds << " " << c.reps << " " << c.perRep;
    // The estimate never counts a card below 2 seconds plus its words.
    GuidedRoutine one{QStringLiteral("t"), QStringLiteral("T"), {}, {}, {}, {GuidedCard{QStringLiteral("Go."), 0, 0, 1}}, false, 0};
    // A card with no time of its own still takes a few seconds, and the estimate shows that as 1
    // minute, not 0.
    EXPECT_EQ(one.minutes(), 1);
}

TEST(PracticeContent, ProgramsNameKnownDays)
{
    const QList<PracticeProgram> &programs = practicePrograms();
    ASSERT_EQ(programs.size(), 5);
    // With three days in each week, these are programs of 4, 2, 3, 3 and 3 weeks.
    const int days[] = {12, 6, 9, 9, 9};
    const QStringList others{QStringLiteral("Mental game / visualization"), QStringLiteral("Record a form-check video"),
                             QStringLiteral("Group & tuning check")};
    int total = 0;
    for (int i = 0; i < 5; ++i) {
        const QList<ProgramDay> all = programs.at(i).allDays();
        EXPECT_EQ(all.size(), days[i]);
        for (const ProgramWeek &week : programs.at(i).weeks)
            EXPECT_EQ(week.days.size(), 3);
        // A day must carry the exact title of a drill or one of the three other activities.
        // Renaming a drill without its program days fails here.
        for (const ProgramDay &day : all)
            EXPECT_TRUE(guidedRoutineByTitle(day.title) || others.contains(day.title)) << qPrintable(day.title);
        total += int(all.size());
    }
    EXPECT_EQ(total, 45);
    // allDays() joins the weeks in order, so index 5 is the third day of week two, or day 6
    // counted from one. The note's "day 4" uses the counted form.
    EXPECT_EQ(programs.at(0).allDays().at(5).note,
              QStringLiteral("Same idea as day 4 -- keep the bar at \"consistent,\" not \"far.\""));
    EXPECT_EQ(practiceProgramById(QStringLiteral("field-3d-3wk"))->title, QStringLiteral("3-Week Field & 3D Skills"));
    EXPECT_FALSE(practiceProgramById(QStringLiteral("nope")));
}

#ifdef QUIVORA_VOICE_DIR
// Compiled only when the build defines the voice directory. Every text is checked for a file, but
// only one clip is decoded, and that needs the lame program on the path.
TEST(PracticeVoice, EveryDistinctTextHasAClipThatDecodes)
{
    const QString dir = QStringLiteral(QUIVORA_VOICE_DIR);
    for (const QString &text : distinctTexts())
        EXPECT_TRUE(QFile::exists(dir + QLatin1Char('/') + voiceKey(text) + QStringLiteral(".mp3"))) << qPrintable(text);
    // One short clip decodes to a WAV of more than 0.3 s (16-bit samples).
    const QString shortest = dir + QLatin1Char('/') + voiceKey(QStringLiteral("Shoot.")) + QStringLiteral(".mp3");
    QProcess lame;
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("--decode"), shortest, QStringLiteral("-")});
    // False when the program cannot be started as well as when it runs too long, so nothing below
    // reads incomplete output.
    ASSERT_TRUE(lame.waitForFinished(waitLimitMs));
    const QByteArray wav = lame.readAllStandardOutput();
    // A plain WAV header takes 44 bytes. Requiring more also keeps the header reads below within
    // the array.
    ASSERT_GT(wav.size(), 44);
    ASSERT_EQ(wav.left(4), QByteArray("RIFF"));
    // Assembles four bytes with the lowest first. Each goes through quint8 because char may be
    // signed: in 88 58 01 00 (hex), which is 88200, the first byte would otherwise widen to a
    // negative number and set all the upper bits.
    const auto le32 = [&](int at) { return quint32(quint8(wav[at])) | quint32(quint8(wav[at + 1])) << 8
                                           | quint32(quint8(wav[at + 2])) << 16 | quint32(quint8(wav[at + 3])) << 24; };
    const quint32 byteRate = le32(28);
    // Guards the division below, where a rate of zero would give infinity and pass.
    ASSERT_GT(byteRate, 0u);
    // Sample bytes divided by bytes per second give the length: at 88200 bytes per second, 0.3 s
    // is 26460 bytes.
    EXPECT_GT(double(wav.size() - 44) / byteRate, 0.3);
}
#endif

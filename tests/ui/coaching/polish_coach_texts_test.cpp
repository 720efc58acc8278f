// What the coaching section shows the archer in its own words: the note's emphasis
// drawn as the chat draws it, the follow-up chip after a practice suggestion, and
// the rounds of the coach's summary named as the archer sees them.

#include "features/coaching/coach_summary.h"
#include "features/coaching/coaching_rules.h"
#include "features/coaching/ui/coaching_screen.h"
#include "ui/coaching/mentor_test_support.h"

#include <QTextDocument>

namespace {

class PolishCoachTexts : public MentorFixture
{
};

QString shownText(const QLabel *label)
{
    if (label->textFormat() == Qt::PlainText)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

TEST_F(PolishCoachTexts, NoteShowsItsEmphasisWithoutTheMarks)
{
    addArcher();
    CoachingList list(registry);
    list.resize(480, 1400);
    list.show();
    list.getCoachNote();
    coach.answer(0, QStringLiteral("Keep **your bow arm** relaxed.\nThen **follow through**."));
    const auto *note = list.findChild<QLabel *>(QStringLiteral("coachNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(shownText(note), QStringLiteral("Keep your bow arm relaxed.\nThen follow through."));
    EXPECT_EQ(note->text(), coachReplySpan(list.note().value())) << "the chat's own rendering";
    // The stored note keeps the reply as it came.
    EXPECT_EQ(list.note(), QStringLiteral("Keep **your bow arm** relaxed.\nThen **follow through**."));

    screenshots(QStringLiteral("polish_note_emphasis"), [this] { return new CoachingScreen(registry); }, {480, 1100},
                [this](QWidget *page) {
                    static_cast<CoachingScreen *>(page)->list()->getCoachNote();
                    coach.answer(coach.calls.size() - 1,
                                 QStringLiteral("Your groups are **tightening**. Keep the same anchor."));
                });
}

TEST(PolishCoachFollowUp, ThePracticeSuggestionGetsAShortTextOfItsOwn)
{
    CoachingLogEntry suggestion;
    suggestion.kind = QStringLiteral("chat");
    suggestion.promptSummary = suggestionQuestion();
    const std::optional<ChatPrompt> prompt = followUpPrompt({suggestion});
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->label, QStringLiteral("Follow up: \"The practice session you suggested\""));
    EXPECT_FALSE(prompt->question.contains(suggestionQuestion()));
    EXPECT_EQ(prompt->question, QStringLiteral("Following up on what we last discussed (\"The practice session you "
                                               "suggested\") -- has anything changed, or is there more to dig into "
                                               "there?"));
}

TEST(PolishCoachSummary, RoundsNameTheirScoringAsTheArcherSeesIt)
{
    const struct
    {
        const char *format;
        const char *system;
        int count;
        const char *line;
    } cases[] = {
        {"3d", "asa", 20, "- Dec 5: Club shoot (ASA, 20 targets) -- total 180."},
        {"3d", "ibo", 30, "- Dec 5: Club shoot (IBO, 30 targets) -- total 180."},
        {"3d", "", 20, "- Dec 5: Club shoot (ASA, 20 targets) -- total 180."},
        {"wa18", "asa", 20, "- Dec 5: Club shoot (WA 18 m (40 cm), 20 ends) -- total 180."},
    };
    for (const auto &c : cases) {
        CoachSummaryData data;
        data.now = QDateTime(QDate(2026, 12, 13), QTime(18, 0));
        ShootRound round;
        round.name = QStringLiteral("Club shoot");
        round.format = QString::fromUtf8(c.format);
        round.scoringSystem = QString::fromUtf8(c.system);
        round.targetCount = c.count;
        round.startedAt = QDateTime(QDate(2026, 12, 5), QTime(10, 0));
        RoundArcher shooter;
        if (round.isThreeD())
            shooter.scores[0] = 180;
        else
            for (int end = 0; end < c.count; ++end)
                shooter.ends[end][0] = ArrowShot{180 / c.count, false, std::nullopt, std::nullopt};
        round.archers.append(shooter);
        data.rounds = {round};
        const QStringList lines = writeCoachSummary(data).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << c.format << " " << c.system;
        EXPECT_EQ(lines[1], QString::fromUtf8(c.line)) << c.format << " " << c.system;
    }
}

} // namespace

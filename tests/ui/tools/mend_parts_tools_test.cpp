// The handicap score field's bound follows the round; the label sheet's share text
// reaches the share sheet with its file.

#include "features/sight_tape/tape_layout.h"
#include "features/tools/calculators/printable_sheets_rules.h"
#include "features/tools/ui/calculators/handicap_screen.h"
#include "features/tools/ui/printing/label_printer_sheet.h"
#include "ui/tools/calc_test_support.h"
#include "widgets/number_field.h"

#include <QLineEdit>

namespace {

// Checks two separate things: the score limit on the handicap page, and the text sent along with a
// label sheet's image. The first test keeps one screen alive through several rounds, so each
// format change meets whatever score is already in the field; the field's error and the screen's
// result are read after each typed score. The second test presses the sheet's image button and
// reads what arrived in the fixture's recorded files.
void mendTypeScore(NumberField *field, const QString &text)
{
    field->lineEdit()->setText(text);
    // QLineEdit::setText emits textChanged but not textEdited, so the signal is sent by hand for
    // code that listens only to a user's typing.
    emit field->lineEdit()->textEdited(text);
}

} // namespace

using MendHandicapBound = CalcFixture;

TEST_F(MendHandicapBound, ScoreAboveTheRoundsPossibleIsFlaggedAndTheBoundFollowsTheRound)
{
    HandicapScreen screen;
    NumberField *score = screen.scoreField();
    const QString overIndoor = QStringLiteral("Your score must be at most 600");

    // Untouched, a change of round shows nothing.
    screen.setFormat(RoundFormat::byId(u"wa70"));
    // The field is still empty and unedited here, so a new bound alone must not raise an error.
    EXPECT_EQ(score->error(), std::nullopt);
    screen.setFormat(RoundFormat::byId(u"wa18"));

    struct Case
    {
        const char16_t *round;
        QString typed;
        std::optional<QString> error;
        QString result;
    };
    // Each limit is tried at its edge: 600 passes and 601 fails on wa18, 720 passes and 721 fails
    // on wa70. A perfect score reads as handicap 0.
    for (const Case &c : std::vector<Case>{
             {u"wa18", QStringLiteral("601"), overIndoor, QStringLiteral("That is more than the round allows.")},
             {u"wa18", QStringLiteral("600"), std::nullopt, QStringLiteral("Handicap 0")},
             {u"wa70", QStringLiteral("720"), std::nullopt, QStringLiteral("Handicap 0")},
             {u"wa70", QStringLiteral("721"), QStringLiteral("Your score must be at most 720"),
              QStringLiteral("That is more than the round allows.")},
         }) {
        // The round is set before typing because the new text has to be judged by that round's
        // bound; until then the field holds the previous row's score.
        screen.setFormat(RoundFormat::byId(c.round));
        mendTypeScore(score, c.typed);
        EXPECT_EQ(score->error(), c.error) << c.typed.toStdString();
        EXPECT_EQ(screen.result(), c.result) << c.typed.toStdString();
    }

    // A score typed on the larger round is re-read under the smaller one's bound, and back.
    screen.setFormat(RoundFormat::byId(u"wa70"));
    mendTypeScore(score, QStringLiteral("700"));
    EXPECT_EQ(score->error(), std::nullopt);
    // Nothing is retyped from here on: 700 fits under 720, breaks 600 and fits again, so only the
    // format change can alter the error.
    screen.setFormat(RoundFormat::byId(u"wa18"));
    EXPECT_EQ(score->error(), overIndoor);
    screen.setFormat(RoundFormat::byId(u"wa70"));
    EXPECT_EQ(score->error(), std::nullopt);

    screenshots(QStringLiteral("handicap_over_the_round"), [] {
        auto *page = new HandicapScreen;
        mendTypeScore(page->scoreField(), QStringLiteral("601"));
        return page;
    });
}

using MendLabelShareText = CalcFixture;

TEST_F(MendLabelShareText, TheImageGoesWithTheTapesSizeAsItsText)
{
    TapeStyle style;
    // Half an inch is 0.5 x 25.4 = 12.7 mm, the width expected in the share text below.
    style.widthIn = 0.5;
    const TapeLayout layout({{20, 0}, {40, 1.2}, {60, 2.6}}, QStringLiteral("yd"), style, 20, {});
    LabelPrinterSheet content(layout, QStringLiteral("Hunting bow sight tape"));
    named<QPushButton>(&content, "sendImage")->click();
    // An assertion rather than an expectation, since the next line indexes files[0] and would read
    // past an empty list.
    ASSERT_TRUE(waitUntil([this] { return sheet.files.size() == 1; })) << "the save dialog opens once the press is over";
    const SharedFile &shared = sheet.files[0];
    EXPECT_EQ(shared.subject, "Hunting bow sight tape");
    EXPECT_EQ(shared.text, label_sheet::shareText(layout));
    EXPECT_TRUE(shared.text.startsWith(QStringLiteral("Sight tape, 12.7 x "))) << shared.text.toStdString();
    EXPECT_TRUE(shared.text.endsWith(QStringLiteral(" mm"))) << shared.text.toStdString();
    // The sheet's size line and the share text give the same length.
    const QString sizeLine = named(&content, "tapeSize")->text();
    // Split at spaces, "Sight tape, 12.7 x N mm" gives Sight (0), tape, (1), 12.7 (2), x (3) and N
    // (4), so section 4 is the length alone.
    const QString length = shared.text.section(QLatin1Char(' '), 4, 4);
    EXPECT_TRUE(sizeLine.endsWith(QStringLiteral(" ") + length + QStringLiteral(" mm long."))) << sizeLine.toStdString();
}

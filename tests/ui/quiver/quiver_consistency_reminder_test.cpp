/*
 * Tests the arrow consistency page at three amounts of numbered shots, and the reminder form from
 * its defaults through refused saves, edits, idea buttons and suggestions. The fixtures build on
 * QuiverTest, whose registry feeds the widgets and whose repositories take the test data and are
 * read back after a save. Reminder tests open the form in a sheet that the fixture keeps a watch
 * on, then drive it through its fields and buttons. They answer suggestion requests themselves:
 * the form's callback is kept in a variable and called when the test wants the answer to arrive.
 */
#include "quiver_fixture.h"

#include "features/tools/ui/consistency/arrow_consistency_screen.h"
#include "features/tools/common/tool_formats.h"
#include "features/tools/ui/reminders/reminder_form.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_actions.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"
#include "widgets/required_text_field.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

class QuiverConsistencyScreen : public QuiverTest
{
protected:
    // A ring round of the archer with numbered, plotted arrows: (number, x, y) per arrow.
    void addRound(qint64 archer, const QList<std::tuple<int, double, double>> &arrows)
    {
        NewRound round;
        round.format = QStringLiteral("wa18");
        round.name = QStringLiteral("Numbered");
        round.shooters = {{QStringLiteral("Robin"), archer}};
        const ShootRound created = rounds->createRound(round);
        int i = 0;
        for (const auto &[no, x, y] : arrows) {
            // The running index is split into groups of three, both parts counted from zero: the
            // fifth arrow (i = 4) goes to group 1, place 1. Arrows differ only in number and
            // plotted point.
            rounds->setArrow(created.archers[0].id, i / 3, i % 3, 9, false, no, QPointF(x, y));
            ++i;
        }
    }
};

// Stored rounds add up through the test, and a new page is built after each addition, so each page
// is checked against the data present when it was made.
TEST_F(QuiverConsistencyScreen, ThreeCases)
{
    const qint64 archer = addArcher();
    {
        ArrowConsistencyScreen page(registry);
        EXPECT_TRUE(texts(&page).join(QLatin1Char('\n')).contains(QStringLiteral("tap the \"Number arrows\" button")));
    }
    addRound(archer, {{1, 0.1, 0.1}, {2, 0.2, 0.1}, {3, 0.1, 0.3}});
    {
        ArrowConsistencyScreen page(registry);
        EXPECT_TRUE(hasText(&page, QStringLiteral("You have 3 numbered shots, but no round has five or more numbered, "
                                                  "plotted shots in it yet, which is the least it takes to see a group. "
                                                  "Keep numbering.")));
    }
    // Six plotted shots pass the minimum of five. The texts below speak of 6 shots from 1 round
    // although 9 are stored, because the earlier round of three stays below that minimum and is
    // not counted.
    addRound(archer, {{1, 0.1, 0.1}, {2, -0.1, 0.1}, {3, 0.1, -0.1}, {4, -0.1, -0.1}, {5, 0.0, 0.05}, {6, 0.05, 0.0}});
    ArrowConsistencyScreen page(registry);
    EXPECT_TRUE(hasText(&page, QStringLiteral("No arrow stands out. Every numbered arrow groups with the rest of them. "
                                              "Some arrows have too few shots to judge yet.")));
    EXPECT_TRUE(hasText(&page, QStringLiteral("6 numbered shots from 1 round. Each arrow is compared with the other "
                                              "arrows in the same round, so a bad day does not blame the arrow.")));
    // Each arrow number occurs once in the counted round, so an arrow has 1 shot and would be
    // judged from 4.
    EXPECT_TRUE(hasText(&page, QStringLiteral("1 shot · needs 3 more to judge")));
    screenshots(QStringLiteral("arrow_consistency"), [this] { return new ArrowConsistencyScreen(registry); });
}

class QuiverReminderForm : public QuiverTest
{
protected:
    // Shows a new sheet and hands back the form inside it. The form is a descendant of the sheet,
    // so the returned pointer is good only while that sheet lives.
    ReminderForm *open(QWidget *host, const ReminderFormOptions &options)
    {
        _sheet = showReminderForm(host, registry, options);
        return _sheet->findChild<ReminderForm *>();
    }
    void TearDown() override
    {
        // The test's local host widget is already destroyed here. If the sheet went with it, the
        // QPointer reads null and the delete does nothing; otherwise the sheet goes now, ahead of
        // the base class's own teardown.
        delete _sheet.data();
        QuiverTest::TearDown();
    }
    QPointer<AdaptiveSheet> _sheet;
};

TEST_F(QuiverReminderForm, NewMaintenanceDefaultsAndIdeas)
{
    QWidget host;
    ReminderForm *form = open(&host, {});
    EXPECT_TRUE(hasText(form, QStringLiteral("Maintenance reminder")));
    EXPECT_EQ(form->intervalText(), QStringLiteral("30"));
    EXPECT_EQ(form->findChild<QWidget *>(QStringLiteral("ideas"))->findChildren<QPushButton *>().size(), 10);
    // No onSuggest callback was given, so the form offers no suggest button.
    EXPECT_EQ(form->suggestButton(), nullptr);
    const QDateTime before = QDateTime::currentDateTime();
    buttonWithText<QPushButton>(form, QStringLiteral("Paper tune"))->click();
    EXPECT_EQ(form->titleText(), QStringLiteral("Paper tune"));
    EXPECT_EQ(form->intervalText(), QStringLiteral("120"));
    EXPECT_EQ(form->next().date(), before.addDays(120).date());
    // The idea moves the next date 120 days on and keeps the time of day. Five seconds are allowed
    // for the time between reading the clock above and the click.
    EXPECT_LE(std::abs(form->next().time().secsTo(before.time())), 5);
}

TEST_F(QuiverReminderForm, SaveProblems)
{
    QWidget host;
    ReminderForm *form = open(&host, {});
    struct Case
    {
        QString title;
        QString interval;
        QString problem;
    };
    // An interval of 0 or 1.5 is reported as still needed, as if nothing had been entered, while
    // 5000 is reported as a value to check. The first case lacks both title and interval, so one
    // message names both.
    const Case cases[] = {
        {QString(), QStringLiteral("0"),
         QStringLiteral("Still needed: what the reminder is for and how often, in days.")},
        {QStringLiteral("Wax"), QStringLiteral("5000"), QStringLiteral("Check the highlighted fields.")},
        {QStringLiteral("Wax"), QStringLiteral("1.5"), QStringLiteral("Still needed: how often, in days.")},
    };
    for (const Case &c : cases) {
        form->titleField()->setText(c.title);
        form->intervalField()->setText(c.interval);
        EXPECT_FALSE(form->save());
        EXPECT_EQ(form->problem(), c.problem) << c.interval.toStdString();
    }
    // None of the refused saves may have stored a reminder. The title "Wax" is still in the form
    // from the last case, so a valid interval is all the next save needs.
    EXPECT_TRUE(reminders->reminders().isEmpty());
    form->intervalField()->setText(QStringLiteral("14"));
    EXPECT_TRUE(form->save());
    ASSERT_EQ(reminders->reminders().size(), 1);
    EXPECT_EQ(reminders->reminders().first().intervalDays, 14);
    EXPECT_EQ(reminders->reminders().first().category, QStringLiteral("maintenance"));
}

TEST_F(QuiverReminderForm, EditKeepsCategoryLastDoneAndUnloadedBow)
{
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    MaintenanceReminder stored;
    stored.title = QStringLiteral("Blank bale");
    stored.intervalDays = 7;
    stored.nextDate = QDateTime(QDate(2026, 4, 1), QTime(8, 0));
    stored.lastDone = QDateTime(QDate(2026, 3, 25), QTime(8, 0));
    stored.category = QStringLiteral("practice");
    stored.bowId = bow.id;
    reminders->save(stored);
    QWidget host;
    ReminderFormOptions options;
    // Takes the reminder back from the repository rather than using the local copy, so the form
    // edits the stored record.
    options.existing = reminders->reminders().first();
    options.onSuggest = [](ReminderFormOptions::SuggestionDone) {};
    ReminderForm *form = open(&host, options);
    EXPECT_TRUE(hasText(form, QStringLiteral("Edit reminder")));
    // A callback is set this time, yet the button is absent: an existing reminder gets no
    // suggestions.
    EXPECT_EQ(form->suggestButton(), nullptr);
    EXPECT_NE(form->actions()->deleteButton(), nullptr);
    // Saves without touching a field, so the checks below show what the form carries over by
    // itself.
    EXPECT_TRUE(form->save());
    const MaintenanceReminder saved = reminders->reminders().first();
    EXPECT_EQ(saved.category, QStringLiteral("practice"));
    EXPECT_EQ(saved.lastDone, stored.lastDone);
    EXPECT_EQ(saved.bowId, bow.id);

    // A bow that is not loaded reads "Any / all gear" but stays chosen.
    MaintenanceReminder elsewhere = saved;
    // Only the copy handed to the form gets this id; the stored reminder keeps its real bow.
    elsewhere.bowId = 4242;
    options.existing = elsewhere;
    form = open(&host, options);
    EXPECT_EQ(form->findChild<OptionPickerFieldBase *>(QStringLiteral("bow"))->displayedText(),
              QStringLiteral("Any / all gear"));
    EXPECT_EQ(form->bowId(), 4242);
}

TEST_F(QuiverReminderForm, SuggestionFillsBlankNotesOnly)
{
    QWidget host;
    ReminderFormOptions options;
    options.category = QStringLiteral("practice");
    ReminderFormOptions::SuggestionDone pending;
    int asked = 0;
    // Stands in for the suggestion service: it counts the requests and keeps the callback, so the
    // form stays in its waiting state until the test calls pending. Both variables are captured by
    // reference and must outlive the form's use of the callback.
    options.onSuggest = [&pending, &asked](ReminderFormOptions::SuggestionDone done) {
        ++asked;
        pending = std::move(done);
    };
    ReminderForm *form = open(&host, options);
    ASSERT_NE(form->suggestButton(), nullptr);
    EXPECT_EQ(form->suggestButton()->text(), QStringLiteral("Suggest what to practice next"));
    form->notesField()->setPlainText(QStringLiteral("my note"));
    form->suggest();
    // It keeps its place while it thinks; a press then asks nothing more.
    EXPECT_EQ(form->suggestButton()->accessibleName(), QStringLiteral("Working"));
    form->suggestButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->suggestButton()->text(), QStringLiteral("Thinking about your recent practice…"));
    // The values are the interval in days, the reason and the title. Title and interval replace
    // what the form holds, while the reason goes into the notes only if they are blank, so "my
    // note" stays.
    pending(ReminderSuggestion{21, QStringLiteral("Groups opened up."), QStringLiteral("Group & tuning check")});
    EXPECT_EQ(form->titleText(), QStringLiteral("Group & tuning check"));
    EXPECT_EQ(form->intervalText(), QStringLiteral("21"));
    EXPECT_EQ(form->notesText(), QStringLiteral("my note"));

    form->notesField()->clear();
    form->suggest();
    pending(ReminderSuggestion{7, QStringLiteral("Keep it light."), QStringLiteral("Blank-bale form practice")});
    EXPECT_EQ(form->notesText(), QStringLiteral("Keep it light."));

    form->suggest();
    // An empty optional means that no suggestion came, which the form reports as an error text.
    pending(std::nullopt);
    EXPECT_EQ(form->suggestError(),
              QStringLiteral("Couldn't come up with a suggestion right now -- check your connection and try again, or "
                             "pick one of the ideas below or type your own."));
    // Lets go of the form's callback while the form still exists.
    pending = {};
}

TEST_F(QuiverReminderForm, Screenshots)
{
    dialogShots(QStringLiteral("reminder_form"), [this](QWidget *host) -> QWidget * {
        ReminderFormOptions options;
        options.category = QStringLiteral("practice");
        options.onSuggest = [](ReminderFormOptions::SuggestionDone) {};
        AdaptiveSheet *sheet = showReminderForm(host, registry, options);
        // Saves the form with nothing typed, so the pictures show it as it looks after that
        // attempt.
        sheet->findChild<ReminderForm *>()->save();
        return sheet;
    });
}

class WholeReminderForm : public QuiverReminderForm
{
protected:
    // Picks `date` through the form's own "Next" button and date picker. The picker runs
    // its own event loop: a poll answers it from inside that loop once it shows.
    void pickNext(ReminderForm *form, const QDate &date)
    {
        QPushButton *next = form->findChild<QPushButton *>(QStringLiteral("next"));
        ASSERT_NE(next, nullptr);
        // The timer must run before the click, because the click does not return until the picker
        // closes. A tick that finds no visible calendar returns and leaves the work to the next
        // one, 5 ms later; the tick that finds it stops the timer first, so the picker is answered
        // once.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&answer, date] {
            auto *picker = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QCalendarWidget *calendar = picker ? picker->findChild<QCalendarWidget *>() : nullptr;
            if (!calendar || !picker->isVisible())
                return;
            answer.stop();
            calendar->setSelectedDate(date);
            picker->accept();
        });
        answer.start(5);
        next->click();
        ASSERT_TRUE(waitUntil([form, date] { return form->next().date() == date; }));
    }
};

// A date the user picked stays when an idea chip or a suggestion fills in the rest;
// until then both set the next date from their interval.
TEST_F(WholeReminderForm, IdeasAndSuggestionsKeepAPickedDate)
{
    QWidget host;
    host.resize(900, 900);
    host.show();
    ReminderFormOptions options;
    options.category = QStringLiteral("practice");
    ReminderFormOptions::SuggestionDone pending;
    options.onSuggest = [&pending](ReminderFormOptions::SuggestionDone done) { pending = std::move(done); };
    ReminderForm *form = open(&host, options);
    const QDate today = QDate::currentDate();

    buttonWithText<QPushButton>(form, QStringLiteral("Group & tuning check"))->click();
    EXPECT_EQ(form->next().date(), today.addDays(21)) << "no date picked yet: the idea's interval counts";

    // Ten days differs from the intervals used below, 14 and 3, so a next date worked out again
    // from either of them would fail the checks.
    const QDate picked = today.addDays(10);
    // An ASSERT inside pickNext ends only that function, so this wrapper is needed to stop the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(pickNext(form, picked));
    buttonWithText<QPushButton>(form, QStringLiteral("Tournament simulation"))->click();
    EXPECT_EQ(form->titleText(), QStringLiteral("Tournament simulation"));
    EXPECT_EQ(form->intervalText(), QStringLiteral("14"));
    EXPECT_EQ(form->next().date(), picked);
    const QString shown = form->findChild<QPushButton *>(QStringLiteral("next"))->text();
    // The button's text must agree with the date the form holds, not just the value behind it.
    EXPECT_EQ(shown, QStringLiteral("Next: ") + toolfmt::monthDay(form->next()));

    form->suggest();
    pending(ReminderSuggestion{3, QStringLiteral("Short and often."), QStringLiteral("Bow-arm hold conditioning")});
    EXPECT_EQ(form->titleText(), QStringLiteral("Bow-arm hold conditioning"));
    EXPECT_EQ(form->intervalText(), QStringLiteral("3"));
    EXPECT_EQ(form->next().date(), picked);
    pending = {};

    EXPECT_TRUE(form->save());
    ASSERT_EQ(reminders->reminders().size(), 1);
    EXPECT_EQ(reminders->reminders().first().nextDate.date(), picked);
}

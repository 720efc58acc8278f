// The scorecards in the running program, driven by the keys a press at a time, with
// the keys where the last press left them: "Remove last arrow" keeps them, and stays
// while they rest on it once the end is empty (a press more removes, scores and asks
// nothing), a value button keeps them through the pause and onto the next end, a
// question about an arrow stores into that arrow of that end and holds the card
// while it is open, and an entry fills the first empty place of an end. Each road
// checks where the keys rest after every press, that no question opens that the user
// did not ask for, and what is stored in the end.
#include "app/app_shell.h"
#include "data/app_database.h"
#include "data/shoot_repository.h"
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/cards/scorecard_screen.h"
#include "platform/memory_secure_storage.h"
#include "widgets/keyboard/destructive_controls.h"

#include "ui/desk/desk_key_support.h"
#include "ui/first_contact/running_program.h"
#include "ui/platform_input.h"
#include "ui/scoring/card_pause.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <limits>
#include <map>
#include <tuple>

namespace firm_end_card_keys {

// What a road does at one step.
enum class Do {
    space, // Space where the keys are
    click, // a click on the value button `arg` of the first archer
    pauseEnds, // the card's pause before it moves on has passed
    askByMouse, // a click on the slot of arrow `arg` of the first archer
    askByKeys, // Shift+Tab to that slot, then Space
    answerByMouse, // a click on the choice `arg` of the open question
    answerByKeys, // Tab to that choice, then Space
};

// Where the keys rest: on the control named `name` that reads `text` (any text when
// empty) on the card of archer `archer`; "safe": on a control of that card that
// neither ends something nor changes a stored score.
struct Keys
{
    QString name;
    QString text = {};
    int archer = 0;
};

struct Step
{
    Do what;
    QString arg;
    int shownAfter; // the end or target shown once the step is done
    Keys keys = {}; // none: not looked at
    bool questionOpen = false;
};

struct Arrow
{
    int archer;
    int end; // or target
    int index;
    int value;
    bool x = false;
};

struct Road
{
    const char *what;
    QString format; // a ring format, or "3d"
    QStringList archers;
    QList<Arrow> before; // stored before the card opens
    Keys start; // where the user puts the keys first
    QList<Step> steps;
    QList<Arrow> after; // everything stored at the end
};

using Stored = std::map<std::tuple<qint64, int, int>, std::pair<int, bool>>;

Stored storedOf(const ShootRound &round)
{
    Stored stored;
    for (const RoundArcher &archer : round.archers) {
        for (const auto &[end, arrows] : archer.ends)
            for (const auto &[index, arrow] : arrows)
                stored[{archer.id, end, index}] = {arrow.value, arrow.isX};
        for (const auto &[target, points] : archer.scores)
            stored[{archer.id, target, 0}] = {points, false};
    }
    return stored;
}

Stored storedOf(const ShootRound &round, const QList<Arrow> &arrows)
{
    Stored stored;
    for (const Arrow &a : arrows)
        stored[{round.archers[a.archer].id, a.end, a.index}] = {a.value, a.x};
    return stored;
}

std::string describe(const QWidget *w)
{
    if (!w)
        return "nothing";
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    return (w->objectName() + QLatin1Char(' ') + (button ? button->text() : QString()) + QLatin1Char(' ')
            + w->toolTip())
        .toStdString();
}

class FirmEndCardKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RunningProgram::Setup setup;
        setup.keyring = [] { return std::make_unique<MemorySecureStorage>(); };
        setup.seed = [](AppDatabase &database) { seedGuestArcher(database); };
        setup.afterStart = [](ServiceRegistry &registry) {
            registry.add<HostLookup>(std::make_unique<OnlineLookup>());
        };
        program = std::make_unique<RunningProgram>(setup);
        ASSERT_TRUE(program->settle());
    }

    MainWindow &window() { return program->window(); }
    ShootRepository &rounds() { return program->registry().get<ShootRepository>(); }

    // The card of `roundId` that shows, once it does.
    CardFrame *shownCard(qint64 roundId)
    {
        CardFrame *card = nullptr;
        waitUntil([&] {
            for (CardFrame *c : window().findChildren<CardFrame *>())
                if (c->isVisible() && c->roundId() == roundId)
                    card = c;
            return card != nullptr;
        });
        return card;
    }

    // The round's card, opened from the Score section's list by the keys. Its pause
    // before moving on ends only when the road says so.
    CardFrame *open(const ShootRound &round)
    {
        typeKey(&window(), Qt::Key_3, Qt::ControlModifier, QStringLiteral("3"));
        EXPECT_EQ(program->shell()->currentIndex(), AppShell::Score);
        QWidget *row = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (QWidget *w : window().findChildren<QWidget *>(QStringLiteral("roundCard-%1").arg(round.id)))
                if (w->isVisible())
                    row = w;
            return row != nullptr;
        }));
        if (!row)
            return nullptr;
        row->setFocus(Qt::TabFocusReason);
        typeKey(&window(), Qt::Key_Return);
        CardFrame *card = shownCard(round.id);
        if (!card)
            return nullptr;
        EXPECT_TRUE(program->settle());
        EXPECT_EQ(card->advanceTimer()->interval(), round.format == QStringLiteral("3d") ? 280 : 300);
        card->advanceTimer()->setInterval(std::numeric_limits<int>::max());
        return card;
    }

    // The shown card of archer `archer`.
    QWidget *archerCard(CardFrame *card, const ShootRound &round, int archer)
    {
        const QString name = qobject_cast<EndScorecardScreen *>(card) ? QStringLiteral("archerEnd")
                                                                       : QStringLiteral("archerRow");
        return card_pause::archerCard(card, round.archers[archer].id, name);
    }

    QAbstractButton *buttonOn(QWidget *archer, const QString &name, const QString &text)
    {
        for (QAbstractButton *b : archer ? archer->findChildren<QAbstractButton *>(name)
                                         : QList<QAbstractButton *>())
            if (b->isVisible() && (text.isEmpty() || b->text() == text || b->toolTip() == text))
                return b;
        return nullptr;
    }

    // A key pressed where the keys are (in the question when one is open), the way
    // the platform delivers it; the window manager gives the keys to a question that
    // opens and back to the window once it closes. Then the loop turns until the
    // window rests.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
    {
        QWidget *target = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &window();
        typeKey(target, key, modifiers, text);
        rest();
    }

    void rest()
    {
        ASSERT_TRUE(program->settle());
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *keys = modal ? modal : &window();
        if (QApplication::activeWindow() != keys) {
            QApplication::setActiveWindow(keys);
            ASSERT_TRUE(program->settle());
        }
    }

    // Presses `key` until the keys are on a control `wanted` accepts; false after 20.
    bool moveKeysTo(int key, Qt::KeyboardModifiers modifiers, const std::function<bool(QWidget *)> &wanted)
    {
        for (int i = 0; i < 20; ++i) {
            if (QWidget *focus = QApplication::focusWidget(); focus && wanted(focus))
                return true;
            press(key, modifiers);
        }
        return false;
    }

    static int shownStep(CardFrame *card)
    {
        if (auto *ends = qobject_cast<EndScorecardScreen *>(card))
            return ends->currentEnd();
        return qobject_cast<ScorecardScreen *>(card)->currentTarget();
    }

    void checkKeys(CardFrame *card, const ShootRound &round, const Keys &keys)
    {
        QWidget *focus = QApplication::focusWidget();
        QWidget *archer = archerCard(card, round, keys.archer);
        ASSERT_NE(archer, nullptr);
        EXPECT_TRUE(focus && archer->isAncestorOf(focus)) << "the keys are on " << describe(focus);
        if (!focus)
            return;
        if (keys.name == QStringLiteral("safe")) {
            EXPECT_NE(focus->objectName(), QStringLiteral("arrowSlot")) << "Space would ask about a stored score";
            EXPECT_FALSE(DestructiveControls::isDestructive(focus)) << describe(focus);
            EXPECT_NE(focus->objectName(), QStringLiteral("removeLast"));
            return;
        }
        EXPECT_EQ(focus, buttonOn(archer, keys.name, keys.text)) << "the keys are on " << describe(focus);
    }

    void step(CardFrame *&card, const ShootRound &round, const Step &s)
    {
        QWidget *archer = archerCard(card, round, 0);
        switch (s.what) {
        case Do::space:
            press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            break;
        case Do::click: {
            QAbstractButton *value = buttonOn(archer, QStringLiteral("value"), s.arg);
            ASSERT_NE(value, nullptr);
            platformClick(value);
            rest();
            break;
        }
        case Do::pauseEnds:
            card_pause::pauseEnds(*card);
            rest();
            break;
        case Do::askByMouse: {
            QAbstractButton *slot =
                buttonOn(archer, QStringLiteral("arrowSlot"), QStringLiteral("Change the score of arrow ") + s.arg);
            ASSERT_NE(slot, nullptr);
            platformClick(slot);
            rest();
            break;
        }
        case Do::askByKeys: {
            const QString tip = QStringLiteral("Change the score of arrow ") + s.arg;
            ASSERT_TRUE(moveKeysTo(Qt::Key_Backtab, Qt::ShiftModifier, [&](QWidget *w) {
                return w->objectName() == QStringLiteral("arrowSlot") && w->toolTip() == tip
                       && archerCard(card, round, 0)->isAncestorOf(w);
            })) << "Shift+Tab does not reach " << tip.toStdString();
            press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            break;
        }
        case Do::answerByMouse:
        case Do::answerByKeys: {
            QWidget *question = QApplication::activeModalWidget();
            ASSERT_NE(question, nullptr) << "no question to answer";
            QAbstractButton *choice = nullptr;
            for (QAbstractButton *b : question->findChildren<QAbstractButton *>(QStringLiteral("valueChoice")))
                if (b->text() == s.arg)
                    choice = b;
            ASSERT_NE(choice, nullptr);
            if (s.what == Do::answerByMouse) {
                platformClick(choice);
                rest();
            } else {
                ASSERT_TRUE(moveKeysTo(Qt::Key_Tab, Qt::NoModifier, [&](QWidget *w) { return w == choice; }));
                press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            }
            break;
        }
        }
        EXPECT_EQ(shownStep(card), s.shownAfter) << "the end or target shown";
        QWidget *question = QApplication::activeModalWidget();
        EXPECT_EQ(question != nullptr, s.questionOpen)
            << (question ? "a question is open: " + question->windowTitle().toStdString() : "no question is open");
        if (question && (s.what == Do::askByKeys || s.what == Do::askByMouse)) {
            EXPECT_EQ(question->windowTitle(), QStringLiteral("Arrow %1: what did it score?").arg(s.arg));
        }
        if (!question && !s.keys.name.isEmpty())
            checkKeys(card, round, s.keys);
    }

    void drive(const Road &road)
    {
        NewRound fresh;
        for (const QString &name : road.archers)
            fresh.shooters << NewShooter{name};
        fresh.format = road.format;
        fresh.name = QStringLiteral("Keys road");
        if (road.format == QStringLiteral("3d")) {
            fresh.scoringSystem = QStringLiteral("asa");
            fresh.targetCount = 6;
        }
        const ShootRound round = rounds().createRound(fresh);
        for (const Arrow &a : road.before) {
            const qint64 id = round.archers[a.archer].id;
            if (road.format == QStringLiteral("3d"))
                rounds().setScore(id, a.end, a.value);
            else
                rounds().setArrow(id, a.end, a.index, a.value, a.x, std::nullopt, std::nullopt);
        }
        CardFrame *card = open(round);
        ASSERT_NE(card, nullptr);
        const QPointer<CardFrame> alive(card);
        QAbstractButton *first = buttonOn(archerCard(card, round, road.start.archer), road.start.name, road.start.text);
        ASSERT_NE(first, nullptr);
        first->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), first);
        for (int i = 0; i < road.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i + 1);
            step(card, round, road.steps[i]);
            ASSERT_TRUE(alive);
        }
        EXPECT_EQ(storedOf(*rounds().byId(round.id)), storedOf(round, road.after))
            << "no stored score changes but the one meant, each in its end";
        // Nothing of the road is left open or pending.
        while (QWidget *modal = QApplication::activeModalWidget())
            static_cast<QDialog *>(modal)->reject();
        card->advanceTimer()->stop();
        rounds().deleteRound(round.id);
        ASSERT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
        ASSERT_TRUE(program->settle());
    }

    std::unique_ptr<RunningProgram> program;
};

const Keys removeLast{QStringLiteral("removeLast"), QStringLiteral("⌫")};
const Keys safe{QStringLiteral("safe")};
Keys value(const QString &text, int archer = 0)
{
    return {QStringLiteral("value"), text, archer};
}

// Fills an end from `end` with three presses of Space on the value `text`, then one
// press while the card moves on, and one more after the move.
Road fillByKeys(const char *what, const QString &text, int pressValue, bool x)
{
    const Keys keys = value(text);
    return {what,
            QStringLiteral("vegas"),
            {QStringLiteral("Robin")},
            {},
            keys,
            {
                {Do::space, {}, 0, keys},
                {Do::space, {}, 0, keys},
                {Do::space, {}, 0, keys}, // the end is full: the card moves on after its pause
                {Do::space, {}, 0, keys}, // within the pause: stores nothing
                {Do::pauseEnds, {}, 1, keys},
                {Do::space, {}, 1, keys},
            },
            {{0, 0, 0, pressValue, x}, {0, 0, 1, pressValue, x}, {0, 0, 2, pressValue, x}, {0, 1, 0, pressValue, x}}};
}

// On the end card, and on the 3D card by the same road: a chip scores and keeps the
// keys through the pause, onto the same value of the next target.
TEST_F(FirmEndCardKeys, KeyRoadsOnTheScorecards)
{
    const Keys ten{QStringLiteral("valueChip"), QStringLiteral("10")};
    const Keys eight{QStringLiteral("valueChip"), QStringLiteral("8"), 1};
    const QList<Road> roads{
        {"Remove last arrow by Space until the end is empty",
         QStringLiteral("vegas"),
         {QStringLiteral("Robin")},
         {{0, 0, 0, 9}, {0, 0, 1, 9}},
         removeLast,
         {{Do::space, {}, 0, removeLast}, {Do::space, {}, 0, removeLast}, {Do::space, {}, 0, removeLast}},
         {}},
        {"Remove last arrow by Space on the second archer's card",
         QStringLiteral("vegas"),
         {QStringLiteral("Robin"), QStringLiteral("Sam")},
         {{0, 0, 0, 10}, {0, 0, 1, 10}, {0, 0, 2, 10}, {1, 0, 0, 7}, {1, 0, 1, 8}},
         {QStringLiteral("removeLast"), QStringLiteral("⌫"), 1},
         {{Do::space, {}, 0, {QStringLiteral("removeLast"), QStringLiteral("⌫"), 1}},
          {Do::space, {}, 0, {QStringLiteral("removeLast"), QStringLiteral("⌫"), 1}},
          {Do::space, {}, 0, {QStringLiteral("removeLast"), QStringLiteral("⌫"), 1}}},
         {{0, 0, 0, 10}, {0, 0, 1, 10}, {0, 0, 2, 10}}},
        fillByKeys("X by Space fills the end, then one more after the move", QStringLiteral("X"), 10, true),
        fillByKeys("9 by Space fills the end, then one more after the move", QStringLiteral("9"), 9, false),
        fillByKeys("M by Space fills the end, then one more after the move", QStringLiteral("M"), 0, false),
        {"Two archers: the first one's end filled by Space, the keys go on to the second",
         QStringLiteral("vegas"),
         {QStringLiteral("Robin"), QStringLiteral("Sam")},
         {},
         value(QStringLiteral("9")),
         {
             {Do::space, {}, 0, value(QStringLiteral("9"))},
             {Do::space, {}, 0, value(QStringLiteral("9"))},
             {Do::space, {}, 0, value(QStringLiteral("9"), 1)}, // Robin is done, Sam is not
             {Do::space, {}, 0, value(QStringLiteral("9"), 1)},
             {Do::space, {}, 0, value(QStringLiteral("9"), 1)},
             {Do::space, {}, 0, value(QStringLiteral("9"), 1)},
             {Do::pauseEnds, {}, 1, value(QStringLiteral("9"), 1)},
             {Do::space, {}, 1, value(QStringLiteral("9"), 1)},
         },
         {{0, 0, 0, 9}, {0, 0, 1, 9}, {0, 0, 2, 9}, {1, 0, 0, 9}, {1, 0, 1, 9}, {1, 0, 2, 9}, {1, 1, 0, 9}}},
        {"A question opened by the mouse within the pause, answered after it",
         QStringLiteral("vegas"),
         {QStringLiteral("Robin")},
         {},
         value(QStringLiteral("9")),
         {
             {Do::space, {}, 0, value(QStringLiteral("9"))},
             {Do::space, {}, 0, value(QStringLiteral("9"))},
             {Do::space, {}, 0, value(QStringLiteral("9"))},
             {Do::askByMouse, QStringLiteral("3"), 0, {}, true},
             {Do::pauseEnds, {}, 0, {}, true}, // the card waits for the answer
             {Do::answerByMouse, QStringLiteral("8"), 0, value(QStringLiteral("9"))},
             {Do::pauseEnds, {}, 1, value(QStringLiteral("9"))},
             {Do::space, {}, 1, value(QStringLiteral("9"))},
         },
         {{0, 0, 0, 9}, {0, 0, 1, 9}, {0, 0, 2, 8}, {0, 1, 0, 9}}},
        {"A question opened by the keys within the pause, answered after it",
         QStringLiteral("vegas"),
         {QStringLiteral("Robin")},
         {},
         value(QStringLiteral("9")),
         {
             {Do::space, {}, 0, value(QStringLiteral("9"))},
             {Do::space, {}, 0, value(QStringLiteral("9"))},
             {Do::space, {}, 0, value(QStringLiteral("9"))},
             {Do::askByKeys, QStringLiteral("3"), 0, {}, true},
             {Do::pauseEnds, {}, 0, {}, true},
             {Do::answerByKeys, QStringLiteral("8"), 0, {QStringLiteral("arrowSlot"), QStringLiteral("8")}},
             {Do::pauseEnds, {}, 1, safe},
         },
         {{0, 0, 0, 9}, {0, 0, 1, 9}, {0, 0, 2, 8}}},
        {"Taps by Space after a gap fill it first",
         QStringLiteral("vegas"),
         {QStringLiteral("Robin")},
         {{0, 0, 2, 8}},
         value(QStringLiteral("9")),
         {
             {Do::space, {}, 0, value(QStringLiteral("9"))},
             {Do::space, {}, 0, value(QStringLiteral("9"))},
             {Do::pauseEnds, {}, 1, value(QStringLiteral("9"))},
         },
         {{0, 0, 0, 9}, {0, 0, 1, 9}, {0, 0, 2, 8}}},
        {"A tap by the mouse in a gap between two arrows",
         QStringLiteral("vegas"),
         {QStringLiteral("Robin")},
         {{0, 0, 0, 7}, {0, 0, 2, 8}},
         value(QStringLiteral("M")),
         {
             {Do::click, QStringLiteral("10"), 0, value(QStringLiteral("10"))},
             {Do::pauseEnds, {}, 1, value(QStringLiteral("10"))},
         },
         {{0, 0, 0, 7}, {0, 0, 1, 10}, {0, 0, 2, 8}}},
        {"3D: 10 by Space scores the target, then one more after the move",
         QStringLiteral("3d"),
         {QStringLiteral("Robin")},
         {},
         ten,
         {{Do::space, {}, 0, ten}, {Do::pauseEnds, {}, 1, ten}, {Do::space, {}, 1, ten}},
         {{0, 0, 0, 10}, {0, 1, 0, 10}}},
        {"3D: the second archer scores by Space, the card moves on",
         QStringLiteral("3d"),
         {QStringLiteral("Robin"), QStringLiteral("Sam")},
         {{0, 0, 0, 12}},
         eight,
         {{Do::space, {}, 0, eight}, {Do::pauseEnds, {}, 1, eight}, {Do::space, {}, 1, eight}},
         {{0, 0, 0, 12}, {1, 0, 0, 8}, {1, 1, 0, 8}}},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        drive(road);
    }
}

} // namespace firm_end_card_keys

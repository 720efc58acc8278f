// One click on an open scorecard over the 1,000-round file: the value button (end
// card) or the value chip (3D card) through the store write, the change
// notification, the card's rebuild and a synchronous repaint at 1280 x 800.
#include "data/course_repository.h"
#include "data/shoot_repository.h"
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/cards/scorecard_screen.h"
#include "stored_rounds.h"
#include "support/service_registry.h"

#include <benchmark/benchmark.h>

#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

#include <functional>

namespace {

struct OpenCard
{
    ServiceRegistry registry;
    ShootRepository *rounds;
    ShootRound round;

    explicit OpenCard(const QString &format)
    {
        AppDatabase &db = *StoredRounds::instance().db;
        rounds = &registry.add(std::make_unique<ShootRepository>(db));
        registry.add(std::make_unique<CourseRepository>(db)).load();
        rounds->load();
        NewRound setup;
        setup.shooters = {NewShooter{QStringLiteral("A")}, NewShooter{QStringLiteral("B")}, NewShooter{QStringLiteral("C")}};
        setup.format = format;
        setup.name = QStringLiteral("Benchmark");
        setup.scoringSystem = QStringLiteral("asa");
        setup.targetCount = 20;
        round = rounds->createRound(setup);
    }
    ~OpenCard() { rounds->deleteRound(round.id); }
};

// The visible button of the first archer's card with that object name and text.
QAbstractButton *firstArcherButton(QWidget *card, const char *cardName, const char *buttonName, const QString &text,
                                   qint64 archerId)
{
    for (QWidget *w : card->findChildren<QWidget *>(QString::fromLatin1(cardName)))
        if (w->isVisible() && w->property("archerId").toLongLong() == archerId)
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>(QString::fromLatin1(buttonName)))
                if (b->text() == text)
                    return b;
    return nullptr;
}

// Times one click per iteration; `clear` (outside the timed part) takes the entry back.
void timeClicks(benchmark::State &state, QWidget &card, const std::function<void()> &clear, const char *cardName,
                const char *buttonName, const QString &text, qint64 archer)
{
    card.resize(1280, 800);
    card.show();
    for (auto _ : state) {
        state.PauseTiming();
        clear();
        // What the event loop does between two clicks of the running program: without
        // it, layout and update requests of every earlier rebuild pile up in the posted
        // queue and each widget deletion of the next click scans all of them.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QAbstractButton *button = firstArcherButton(&card, cardName, buttonName, text, archer);
        state.ResumeTiming();
        button->click();
        card.repaint();
    }
}

void BM_EndCardValueClick(benchmark::State &state)
{
    OpenCard open(QStringLiteral("wa70"));
    const qint64 archer = open.round.archers[0].id;
    EndScorecardScreen card(open.registry, open.round.id);
    timeClicks(state, card, [&] { open.rounds->clearArrow(archer, 0, 0); }, "archerEnd", "value", QStringLiteral("9"),
               archer);
}
BENCHMARK(BM_EndCardValueClick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A Space press on the focused value button: the same store write and rebuild, the
// focus handed to the new build's button and the focus ring placed around it.
void BM_EndCardValueSpace(benchmark::State &state)
{
    FocusRing ring;
    DesktopKeys keys;
    OpenCard open(QStringLiteral("wa70"));
    const qint64 archer = open.round.archers[0].id;
    EndScorecardScreen card(open.registry, open.round.id);
    card.resize(1280, 800);
    card.show();
    card.activateWindow();
    QApplication::setActiveWindow(&card);
    for (auto _ : state) {
        state.PauseTiming();
        open.rounds->clearArrow(archer, 0, 0);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QAbstractButton *button = firstArcherButton(&card, "archerEnd", "value", QStringLiteral("9"), archer);
        button->setFocus(Qt::TabFocusReason);
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(button, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(button, &release);
        card.repaint();
    }
}
BENCHMARK(BM_EndCardValueSpace)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TargetCardChipClick(benchmark::State &state)
{
    OpenCard open(QStringLiteral("3d"));
    const qint64 archer = open.round.archers[0].id;
    ScorecardScreen card(open.registry, open.round.id);
    timeClicks(state, card, [&] { open.rounds->clearScore(archer, 0); }, "archerRow", "valueChip", QStringLiteral("10"),
               archer);
}
BENCHMARK(BM_TargetCardChipClick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

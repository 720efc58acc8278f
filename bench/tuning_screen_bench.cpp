// The bow-tuning screens over a file of 500 tuning sessions on 5 bows (every step
// answered, notes written): one click on an answer tile of an open step page at
// 1280 x 800 through the step write, the save, the store's reload and a synchronous
// repaint; and opening the tuning hub for a bow with 100 finished sessions.
#include "common/test_support.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/tuning_repository.h"
#include "features/tuning/tuning_workflows.h"
#include "features/tuning/ui/tuning_screen.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "support/service_registry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

// A temporary database with one active archer, five bows and 500 finished sessions, together with
// the registry the screens are given. The archer is saved and made active before the profile
// repository is built on the archers, and the bows come before the sessions because each session
// stores a bow id.
struct TuningFile
{
    // Destroyed in reverse order: the registry with its repositories first, then the database they
    // use, then the directory with the file.
    TempDataDir dir;
    std::unique_ptr<AppDatabase> db;
    ServiceRegistry registry;
    QList<qint64> bows;

    TuningFile()
    {
        db = AppDatabase::openFile(dir.file(QStringLiteral("quivora.db")));
        registry.addExternal(*db);
        auto &archers = registry.add(std::make_unique<ArcherRepository>(*db));
        archers.load();
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        // The saved copy replaces the local one because it carries the id, which setActive()
        // needs.
        archer = archers.save(archer);
        archers.setActive(*archer.id);
        auto &profiles = registry.add(std::make_unique<ProfileRepository>(*db, archers));
        profiles.load();
        for (int b = 0; b < 5; ++b) {
            BowProfile bow;
            bow.name = QStringLiteral("Bow %1").arg(b + 1);
            bow.make = QStringLiteral("Hoyt");
            bow.model = QStringLiteral("RX-10");
            bows << *profiles.saveBow(bow).id;
        }
        const QList<TuningWorkflow> &flows = TuningWorkflow::all();
        const QDateTime start(QDate(2026, 1, 1), QTime(9, 0));
        db->db().transaction([&] {
            for (int i = 0; i < 500; ++i) {
                // Workflow and bow rotate separately. Session 7 goes to bows[2], starts seven
                // hours after the first at 16:00 and ends at 16:30; i % 5 spreads the 500 evenly,
                // 100 to a bow.
                const TuningWorkflow &flow = flows[i % flows.size()];
                TuningSession s;
                s.bowId = bows[i % 5];
                s.workflow = flow.id;
                s.startedAt = start.addSecs(3600LL * i);
                s.finishedAt = s.startedAt.addSecs(1800);
                // Every step is answered with its first option, so each step of each workflow must
                // have at least one.
                for (const TuningStep &step : flow.steps)
                    s.steps[step.id] = {{QStringLiteral("status"), QStringLiteral("ok")},
                                        {QStringLiteral("result"), step.options.first()}};
                s.notes = QStringLiteral("Session %1: moved the rest a sixty-fourth, groups tightened.").arg(i);
                // The row goes straight into the table without passing through the repository, so
                // the uuid is added by hand.
                SqlRow row = s.toRow();
                row[QStringLiteral("uuid")] = AppDatabase::newUuid();
                db->db().insert(QStringLiteral("tuning_sessions"), row);
            }
        });
        // Loaded only after the transaction has ended, so that the repository finds the 500
        // sessions.
        registry.add(std::make_unique<TuningRepository>(*db)).load();
        registry.add(std::make_unique<ReminderRepository>(*db)).load();
    }
};

// Deferred deletions need the second call: with no event loop running, a plain sendPostedEvents()
// leaves them in the queue, and widgets released with deleteLater() would pile up.
void flushEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends a left-button release to the middle of the widget, with no press before it. sendEvent()
// delivers directly, so the widget's handler has finished when this returns. The held buttons are
// NoButton because a release event lists what is still down.
void tap(QWidget *target)
{
    const QPointF at = QRectF(target->rect()).center();
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// Goal: median at most 16 ms.
void BM_TuningStepAnswerClick(benchmark::State &state)
{
    TuningFile file;
    TuningSession fresh;
    fresh.bowId = file.bows.first();
    fresh.workflow = QStringLiteral("setup");
    fresh.startedAt = QDateTime::currentDateTime();
    TuningSessionScreen screen(file.registry, fresh);
    screen.resize(1280, 800);
    screen.show();
    flushEvents();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Clears widgets that wait for deletion after the last answer, so the search below cannot
        // find tiles of an old page. The tiles are looked up on each pass because pointers from an
        // earlier one may be stale.
        flushEvents();
        const QList<QWidget *> tiles = screen.page()->findChildren<QWidget *>(QStringLiteral("option-tile"));
        // Alternates between the first two tiles, so each click picks another tile than the one
        // before. The page must offer at least two.
        QWidget *target = tiles[(n++) % 2];
        state.ResumeTiming();
        tap(target);
        // Queued signals and invocations arrive as MetaCall events. Delivering those meant for the
        // screen here keeps that work inside the timed part and ahead of the repaint.
        QCoreApplication::sendPostedEvents(&screen, QEvent::MetaCall);
        screen.repaint();
    }
}
// Five repetitions with only the aggregates reported give the median that the goal is stated for.
BENCHMARK(BM_TuningStepAnswerClick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Goal: median at most 100 ms.
void BM_TuningHubOpen(benchmark::State &state)
{
    TuningFile file;
    for (auto _ : state) {
        auto *screen = new TuningScreen(file.registry, file.bows.first());
        screen->resize(1280, 800);
        screen->show();
        // Layout changes are posted as requests. Delivering them before the repaint means the page
        // is painted with its widgets in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        screen->repaint();
        // Tearing the page down is not part of opening it, so it is left out of the time. Flushing
        // here keeps leftovers of one pass from slowing the next.
        state.PauseTiming();
        delete screen;
        flushEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TuningHubOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

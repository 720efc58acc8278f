// The coaching section on a large history: 1,000 finished rounds of 3 archers,
// 2,000 practice sessions, 500 group photos of 12 hits and 200 coaching-log
// entries. The archer summary every AI request carries; a chat whose saved
// conversation holds 500 turns (about 1 MB) opened to its laid-out end; saving
// that conversation after a reply; the hub rebuilt after a store notification
// with every one of 500 sessions listed.
#include "data/analysis/photo_group_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/coaching_log_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "data/tuning_repository.h"
#include "features/coaching/coach_requests.h"
#include "features/coaching/coach_summary.h"
#include "features/coaching/coaching_rules.h"
#include "features/coaching/ui/coach_chat_screen.h"
#include "features/coaching/ui/coaching_screen.h"
#include "support/clock.h"
#include "support/service_registry.h"
#include "widgets/page_builders.h"

#include "common/test_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The fake clock and the timestamps of the history are derived from this one moment, so ages such
// as "three hours ago" stay the same whenever the benchmark runs.
const QDateTime now(QDate(2026, 12, 13), QTime(18, 0));

// A coach that answers at once, or, while a reply is held, when the benchmark lets it.
class BenchCoach final : public CoachRequests
{
public:
    // Notes are answered at once even while chat replies are held.
    QFuture<QString> note(const QString &) const override { return answered(); }
    QFuture<QString> chat(const QList<ChatTurn> &, const QString &, const std::optional<QString> &) const override
    {
        if (!_holding)
            return answered();
        // The unfinished future leaves the caller waiting until answerHeld(). Only one reply can
        // be held: a second question replaces the promise, and destroying an unfinished QPromise
        // cancels its future.
        _held = std::make_unique<QPromise<QString>>();
        _held->start();
        return _held->future();
    }

    // Chat replies wait for answerHeld() from now on.
    void holdReplies() { _holding = true; }
    void answerHeld()
    {
        // With nothing held the call has no effect.
        if (!_held)
            return;
        // The result must go in before finish(), since a finished promise accepts no more results.
        // The reset then marks that no reply is pending.
        _held->addResult(reply());
        _held->finish();
        _held.reset();
    }

private:
    // About 2,000 characters of prose with the styling a coach uses.
    static QString reply()
    {
        QString text = QStringLiteral("**Focus this week**\n");
        // Whole lines are added until the text has at least 2,000 characters, so it ends slightly
        // above that.
        while (text.size() < 2000)
            text += QStringLiteral("- Keep the bow arm relaxed and let the release surprise you; hold through the shot.\n");
        return text;
    }

    static QFuture<QString> answered()
    {
        // The future is already finished when it is returned, so the caller never waits and the
        // promise can be destroyed without cancelling it.
        QPromise<QString> promise;
        promise.start();
        promise.addResult(reply());
        promise.finish();
        return promise.future();
    }

    bool _holding = false;
    // Mutable because chat() is const in the interface but has to store the promise.
    mutable std::unique_ptr<QPromise<QString>> _held;
};

// The order of the members matters because they are destroyed in reverse. The registry goes first
// with the stores that were given the database and the clock, then the database, and the folder
// with the database file goes last.
struct CoachingHistory
{
    TempDataDir folder;
    FakeClock clock{now};
    BenchCoach coach;
    std::unique_ptr<AppDatabase> db;
    ServiceRegistry registry;
    qint64 archer = 0;

    // The session count must be above zero, because the photo groups below take their index modulo
    // the number of sessions.
    explicit CoachingHistory(int sessions = 2000)
    {
        db = AppDatabase::openFile(folder.file(QStringLiteral("bench.db")));
        SqlConnection &sql = db->db();
        QList<qint64> archers;
        // One transaction covers all the rows, 66,003 of them with the default count, so there is
        // one commit and not one per insert. 60,000 of these are target scores.
        sql.transaction([&] {
            for (int a = 0; a < 3; ++a)
                archers << sql.insert(QStringLiteral("archers"),
                                      {{QStringLiteral("name"), QStringLiteral("Archer %1").arg(a)},
                                       {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                       {QStringLiteral("created_at"), 0}});
            const qint64 start = now.addDays(-1000).toMSecsSinceEpoch();
            for (int r = 0; r < 1000; ++r) {
                // Rounds are one day apart, from 1,000 days ago up to yesterday. The cast is
                // needed because the product in milliseconds no longer fits a 32-bit int from
                // round 25 on.
                const qint64 at = start + qint64(r) * 86'400'000;
                const qint64 roundId = sql.insert(QStringLiteral("rounds"),
                                                  {{QStringLiteral("name"), QStringLiteral("Round %1").arg(r)},
                                                   {QStringLiteral("scoring_system"), QStringLiteral("asa")},
                                                   {QStringLiteral("target_count"), 20},
                                                   {QStringLiteral("started_at"), at},
                                                   {QStringLiteral("finished_at"), at + 3'600'000},
                                                   {QStringLiteral("format"), QStringLiteral("3d")},
                                                   {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                   {QStringLiteral("updated_at"), at}});
                for (int a = 0; a < 3; ++a) {
                    const qint64 shooter = sql.insert(QStringLiteral("round_archers"),
                                                      {{QStringLiteral("round_id"), roundId},
                                                       {QStringLiteral("name"), QStringLiteral("Archer %1").arg(a)},
                                                       {QStringLiteral("profile_id"), archers[a]},
                                                       {QStringLiteral("position"), a},
                                                       {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                       {QStringLiteral("updated_at"), at}});
                    // The 20 scores match the target count of the round, and at 10 points each
                    // every archer totals 200.
                    for (int t = 0; t < 20; ++t)
                        sql.insert(QStringLiteral("round_scores"), {{QStringLiteral("round_archer_id"), shooter},
                                                                     {QStringLiteral("target_index"), t},
                                                                     {QStringLiteral("points"), 10},
                                                                     {QStringLiteral("updated_at"), at}});
                }
            }
            for (int p = 0; p < sessions; ++p) {
                // Sessions go back from now in steps of three hours, so the default 2,000 cover
                // about 250 days and a history of 200 covers about 25.
                const qint64 at = now.addSecs(-qint64(p) * 3 * 3600).toMSecsSinceEpoch();
                // All sessions belong to the first archer, the one made active below, so the
                // measured screens and summary work on the full list.
                sql.insert(QStringLiteral("practice_sessions"), {{QStringLiteral("archer_id"), archers[0]},
                                                                 {QStringLiteral("started_at"), at},
                                                                 {QStringLiteral("ended_at"), at + 1'800'000},
                                                                 {QStringLiteral("format_label"), QStringLiteral("Shot clock")},
                                                                 {QStringLiteral("clock_seconds"), 1800},
                                                                 {QStringLiteral("arrows_per_end"), 6},
                                                                 {QStringLiteral("total_arrows"), 36},
                                                                 {QStringLiteral("uuid"), AppDatabase::newUuid()},
                                                                 {QStringLiteral("updated_at"), at}});
            }
        });
        archer = archers[0];
        registry.addExternal(*db);
        registry.addExternal<Clock>(clock);
        // Registered under the interface type, so code that asks the registry for CoachRequests
        // receives this coach.
        registry.addExternal<CoachRequests>(coach);
        // The stores are created only after the transaction, because each one loads right after
        // its construction and has to find the rows.
        auto &archerStore = registry.add(std::make_unique<ArcherRepository>(*db, clock));
        archerStore.load();
        // The active archer is set before the profile store is built on the archer store and
        // loaded.
        archerStore.setActive(archer);
        registry.add(std::make_unique<ProfileRepository>(*db, archerStore, clock)).load();
        registry.add(std::make_unique<ShootRepository>(*db, clock)).load();
        registry.add(std::make_unique<TuningRepository>(*db, clock)).load();
        registry.add(std::make_unique<ReminderRepository>(*db, clock)).load();
        auto &practice = registry.add(std::make_unique<PracticeSessionRepository>(*db, clock));
        practice.load();
        auto &photos = registry.add(std::make_unique<PhotoGroupRepository>(*db, clock));
        photos.load();
        registry.add(std::make_unique<ProgramRepository>(*db, clock)).load();
        auto &log = registry.add(std::make_unique<CoachingLogRepository>(*db, clock));
        log.load();
        registry.add(std::make_unique<PageBuilders>());
        const QList<PracticeSessionEntry> mine = practice.forArcher(archer);
        for (int g = 0; g < 500; ++g) {
            PhotoGroupSession group;
            group.archerId = archer;
            // Groups are dealt out to the sessions in turn. With 2,000 sessions the first 500 get
            // one each; with 200 the index wraps, and the first 100 sessions get three groups and
            // the others two.
            group.practiceSessionId = mine[g % mine.size()].id;
            group.recordedAt = now.addSecs(-g * 3600);
            for (int h = 0; h < 12; ++h)
                group.hits.append({QPointF(0.01 * (h % 5) - 0.02, 0.015 * (h % 4) - 0.02), 10});
            photos.add(group);
        }
        for (int e = 0; e < 200; ++e) {
            CoachingLogEntry entry;
            entry.archerId = archer;
            // Odd entries are chats with a question and even ones are notes without one, so the
            // log holds 100 of each, ten minutes apart.
            entry.kind = e % 2 ? QStringLiteral("chat") : QStringLiteral("note");
            entry.promptSummary = e % 2 ? QStringLiteral("Question %1").arg(e) : QString();
            entry.response = QString(400, QLatin1Char('n'));
            entry.createdAt = now.addSecs(-e * 600);
            log.add(entry);
        }
    }

    // 500 turns of about 2,000 characters: about 1 MB of saved conversation.
    void saveLongChat()
    {
        QList<ChatTurn> turns;
        for (int i = 0; i < 500; ++i)
            turns.append({i % 2 == 0, QStringLiteral("Turn %1 **with** a list\n- item\n").arg(i)
                                          + QString(1960, QLatin1Char(i % 2 ? 'c' : 'u'))});
        // Stored under the key of the active archer. This has to happen before a chat screen is
        // created, since the screen is expected to open with the saved turns.
        db->setSetting(chatKey(archer), encodeConversation(turns));
    }
};

void BM_CoachSummary(benchmark::State &state)
{
    CoachingHistory history;
    // The stores are looked up once, so the loop times only the building of the summary.
    const CoachSummaryStores stores = CoachSummaryStores::of(history.registry);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildCoachSummary(stores, history.clock));
}
BENCHMARK(BM_CoachSummary)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ChatOpenLongConversation(benchmark::State &state)
{
    CoachingHistory history(200);
    history.saveLongChat();
    for (auto _ : state) {
        // A new screen per iteration makes reading the saved conversation and building its thread
        // part of the measured time.
        CoachChatScreen chat(history.registry, [] { return QString(); });
        chat.resize(800, 900);
        chat.show();
        // Showing a widget only queues much of its layout and painting, so the events are
        // processed here, inside the measured time.
        QApplication::processEvents();
        QScrollBar *bar = chat.thread()->verticalScrollBar();
        // All 500 turns must be present and the thread must be taller than its view. Without this
        // check a screen that opened empty would pass as a very fast result.
        if (chat.messages().size() != 500 || bar->maximum() == 0) {
            state.SkipWithError("conversation not laid out");
            // SkipWithError only records the failure, so the loop has to be left explicitly.
            break;
        }
        state.PauseTiming();
        chat.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChatOpenLongConversation)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChatSaveAfterReply(benchmark::State &state)
{
    CoachingHistory history(200);
    history.saveLongChat();
    // Replies must be held before the first question; otherwise the answer would already arrive
    // during the untimed part.
    history.coach.holdReplies();
    CoachChatScreen chat(history.registry, [] { return QString(); });
    chat.resize(800, 900);
    chat.show();
    QApplication::processEvents();
    for (auto _ : state) {
        // The question is asked and shown before the clock runs; the measured part
        // starts as the reply arrives: its bubble, the saved conversation with its log
        // entry, and the repainted thread.
        state.PauseTiming();
        chat.ask(QStringLiteral("One more question"));
        // The question is drawn here, so its painting does not spill into the measured part.
        QApplication::processEvents();
        state.ResumeTiming();
        // Finishing the promise delivers the reply, and processing events afterwards runs whatever
        // it queued, including the repaint.
        history.coach.answerHeld();
        QApplication::processEvents();
        // If the last message is still the user's, no reply was added and the measured time would
        // mean nothing.
        if (chat.messages().isEmpty() || chat.messages().last().fromUser) {
            state.SkipWithError("the reply was not taken");
            break;
        }
    }
}
// Each iteration asks one more question, so a small fixed count keeps the conversation close to
// its saved length.
BENCHMARK(BM_ChatSaveAfterReply)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HubRebuildShowingAll(benchmark::State &state)
{
    CoachingHistory history(500);
    CoachingList hub(history.registry);
    hub.resize(480, 900);
    // Set before the hub is shown, so the first build already lists every session. That build is
    // finished by the event processing before the loop and is not timed.
    hub.setShowAll(true);
    hub.show();
    QApplication::processEvents();
    auto &practice = history.registry.get<PracticeSessionRepository>();
    qint64 added = 0; // the session the last round logged, 0 for none
    for (auto _ : state) {
        // A session logged, then deleted again: the store's write is not measured,
        // the hub's answer to its notification is.
        state.PauseTiming();
        // With its signals blocked the store changes without telling the hub, which would
        // otherwise rebuild while the clock is stopped.
        practice.blockSignals(true);
        // Iterations take turns: one adds a session and the next removes it. The list therefore
        // moves between 500 and 501 entries and does not grow, and every notification has a real
        // change behind it.
        if (added) {
            practice.remove(added);
            added = 0;
        } else {
            PracticeSessionEntry entry = practice.forArcher(history.archer).first();
            // The entry is a copy of an existing session. Clearing its id, uuid and update time
            // makes the store treat it as a new one and not as the session it was copied from.
            entry.id.reset();
            entry.uuid.reset();
            entry.updatedAt.reset();
            entry.startedAt = history.clock.now();
            // An entry that comes back without an id gives 0, so the next iteration adds again and
            // does not try to remove it.
            added = practice.add(entry).id.value_or(0);
        }
        // Signals have to be unblocked before the emit below, or the hub would not hear it.
        practice.blockSignals(false);
        state.ResumeTiming();
        // Emitted by hand in place of the blocked notification, so the clock covers the hub's
        // reaction and the events it queues, without the database write.
        emit practice.changed();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_HubRebuildShowingAll)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

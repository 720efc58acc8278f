// The voice-guided drills' heavy paths: one scene frame of every kind into an image
// (at 800 x 500 and 1600 x 1000; the worst kind must stay under 4 ms on 2 cores), the
// real recogniser's decoder over 60 s of spoken narration with commands at 16 kHz
// (real-time factor under 0.3), and the shot clock's ticks, of which only those that
// change the whole second may redraw the clock.
#include "common/spoken_recording.h"
#include "common/test_support.h"
#include "data/analysis/photo_group_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/practice/guided_drills.h"
#include "data/practice/practice_session_repository.h"
#include "features/practice/guided/guided_command.h"
#include "features/practice/guided/guided_session.h"
#include "features/practice/ui/art/guided_scene_painter.h"
#include "features/practice/ui/timer/practice_timer_screen.h"
#include "platform/speech/speech_decoder.h"
#include "platform/speech/speech_resampler.h"
#include "support/service_registry.h"
#include "support/timer_scheduler.h"
#include "widgets/page_builders.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <chrono>

namespace {

// One frame of a scene as the view paints it: every part drawn afresh.
void BM_GuidedSceneFrame(benchmark::State &state)
{
    const auto kind = SceneKind(state.range(0));
    const QSize size(int(state.range(1)), int(state.range(1)) * 5 / 8);
    SceneSpec spec;
    spec.kind = kind;
    spec.inner = SceneKind::drawCycle;
    spec.region = BodyRegion::shoulders;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    double t = 0.4;
    for (auto _ : state) {
        QPainter painter(&image); // the painter fills the whole frame itself
        GuidedScenePainter(false, spec, t, {.breathPhase = 1, .breathProgress = 0.5}).paint(painter, QSizeF(size));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        t += 0.033; // the next frame of the animation
    }
    state.SetLabel(QStringLiteral("kind %1 at %2x%3").arg(state.range(0)).arg(size.width()).arg(size.height()).toStdString());
}

void sceneArgs(benchmark::internal::Benchmark *b)
{
    for (const int width : {800, 1600})
        for (int kind = 0; kind < sceneKindCount; ++kind)
            b->Args({kind, width});
}
BENCHMARK(BM_GuidedSceneFrame)->Apply(sceneArgs)->Unit(benchmark::kMillisecond);

// 60 s of a drill's narration with the five commands between its sentences, as the
// microphone hears it (44,100 Hz), made once.
const QByteArray &narrationWithCommands()
{
    static const QByteArray pcm = [] {
        const QStringList commands{QStringLiteral("pause"), QStringLiteral("continue"), QStringLiteral("next"),
                                   QStringLiteral("back"), QStringLiteral("repeat")};
        constexpr qsizetype minuteBytes = 60 * 44100 * 2;
        QByteArray out;
        int command = 0;
        for (const GuidedRoutine &routine : guidedDrills()) {
            for (const GuidedCard &card : routine.cards) {
                out += spokenPcm(card.text, 200, 400);
                out += spokenPcm(commands[command++ % commands.size()], 200, 600);
                if (out.size() >= minuteBytes)
                    return out.left(minuteBytes);
            }
        }
        return out.left(minuteBytes);
    }();
    return pcm;
}

void BM_GuidedRecognizerMinute(benchmark::State &state)
{
    const QByteArray &pcm = narrationWithCommands();
    if (pcm.isEmpty()) {
        state.SkipWithError("espeak-ng is missing");
        return;
    }
    SpeechResampler resampler;
    const std::vector<int16_t> samples = resampler.push(pcm);
    SpeechDecoder decoder(SpeechModel::installed());
    decoder.useWordLoop(GuidedSession::listeningVocabulary(), guidedCommandPhrases());
    const double audioSeconds = double(samples.size()) / SpeechDecoder::sampleRate;
    constexpr std::size_t chunk = 1600; // 100 ms, as the microphone hands it on
    double seconds = 0;
    int words = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        decoder.begin();
        for (std::size_t at = 0; at < samples.size(); at += chunk)
            decoder.process(samples.data() + at, std::min(chunk, samples.size() - at));
        words = int(decoder.end().split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    state.counters["realTimeFactor"] = seconds / double(state.iterations()) / audioSeconds;
    state.counters["words"] = words;
}
BENCHMARK(BM_GuidedRecognizerMinute)->Unit(benchmark::kSecond)->Iterations(3);

// A shot-clock page over an in-memory store, on a hand-moved clock.
class TimerPage
{
public:
    TimerPage() : _db(AppDatabase::openFile(QStringLiteral(":memory:")))
    {
        _registry.addExternal(*_db);
        _registry.add(std::make_unique<ArcherRepository>(*_db, _clock)).load();
        _registry.add(std::make_unique<PracticeSessionRepository>(*_db, _clock)).load();
        _registry.add(std::make_unique<PhotoGroupRepository>(*_db, _clock)).load();
        _registry.add(std::make_unique<PageBuilders>());
        _registry.addExternal<TimerScheduler>(_timers);
        _registry.addExternal<Clock>(_clock);
        _page = std::make_unique<PracticeTimerScreen>(_registry);
        _page->resize(480, 900);
    }

    PracticeTimerScreen &page() { return *_page; }
    FakeClock &clock() { return _clock; }

private:
    // Ticks are run by hand; the page's own ticker is never due.
    class HeldTimers final : public TimerScheduler
    {
    public:
        Id schedule(int, std::function<void()>) override { return ++_next; }
        void cancel(Id) override {}

    private:
        Id _next = 0;
    };

    FakeClock _clock;
    HeldTimers _timers;
    std::unique_ptr<AppDatabase> _db;
    ServiceRegistry _registry;
    std::unique_ptr<PracticeTimerScreen> _page;
};

void BM_ShotClockTick(benchmark::State &state)
{
    TimerPage timer;
    PracticeTimerScreen &page = timer.page();
    page.start();
    std::int64_t ticks = 0;
    std::int64_t secondChanges = 0;
    std::int64_t restarts = 0;
    const int redrawsBefore = page.clockRedraws();
    for (auto _ : state) {
        const QString before = clockText(page.clock().remaining());
        timer.clock().advanceMs(500);
        page.tick();
        ++ticks;
        if (clockText(page.clock().remaining()) != before)
            ++secondChanges;
        if (!page.clock().running()) {
            state.PauseTiming();
            page.start();
            ++restarts;
            state.ResumeTiming();
        }
    }
    const std::int64_t redraws = page.clockRedraws() - redrawsBefore;
    // Every restart redraws the clock once, outside the ticks.
    state.counters["ticks"] = double(ticks);
    state.counters["repaintsWithoutSecondChange"] = double(redraws - secondChanges - restarts);
}
BENCHMARK(BM_ShotClockTick)->Iterations(4800);

} // namespace

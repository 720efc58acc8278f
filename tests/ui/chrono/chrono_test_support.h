/*
 * Runs the chronograph screen with its outside services replaced by recorders and ready answers. A
 * test fills micOptions, for example through shot(), and calls open(), which builds the microphone
 * and screen from the current fields. Then record() steps time and waits for the analysis, and
 * close() takes the screen down. Weather, AI and fullscreen callbacks are parked in fields, so a
 * test decides when they are answered.
 */
#pragma once
// The chronograph screen over the profile stores, a microphone playing a generated
// shot, and one hand-driven time for the timers and the clock.

#include "common/chrono_shot_generator.h"
#include "common/stepped_time.h"
#include "common/test_support.h"
#include "data/chrono_reading_repository.h"
#include "data/input_memory.h"
#include "features/chrono/ui/chrono_screen.h"
#include "frame/manual_scheduler.h"
#include "platform/audio/memory_microphone.h"
#include "ui/profiles/profiles_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtEndian>

using ChronoTime = SteppedTime;

inline QByteArray pcmBytes(const std::vector<int16_t> &samples)
{
    // Two bytes per sample, low byte first whatever the host's order: 258 (0x0102) becomes 02 01.
    QByteArray out(qsizetype(samples.size()) * 2, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian<qint16>(samples[i], out.data() + 2 * i);
    return out;
}

// Processes events until `done` holds (a background analysis hands its result back
// through the event loop); false when it never does.
inline bool waitFor(const std::function<bool()> &done, int ms = waitLimitMs)
{
    // Measures real time; the rig's hand-driven time would stand still in this loop.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();
    return true;
}

struct ChronoRig
{
    // The lambdas capture this, so the rig has to stay in place; its destructor and unique_ptr
    // members rule out moving and copying. They read online, diagnosticsSent and chosenBow at each
    // call, so a test can change these while the screen is open.
    ChronoRig()
    {
        InputMemory::instance().setScheduler(&memoryTimers);
        InputMemory::instance().init(services.database.get());
        history = &services.registry.add(std::make_unique<ChronoReadingRepository>(*services.database));
        history->load();
        neighbours.reportBug = [this](const QString &context, const QString &error) { bugs << context + ": " + error; };
        neighbours.connected = [this] { return online; };
        neighbours.loadModels = [] { return std::optional<ChronoModelSource>(); };
        neighbours.pressureHpa = [](std::function<void(std::optional<double>)> done) { done(std::nullopt); };
        neighbours.currentTemperatureF = [this](QObject *, std::function<void(std::optional<double>)> done) {
            weatherAsks.push_back(std::move(done));
        };
        neighbours.sendDiagnostics = [this](const QString &details, std::function<void(bool)> done) {
            diagnostics << details;
            done(diagnosticsSent);
        };
        neighbours.aiCall = [this](const QString &name, const QJsonObject &, int,
                                   std::function<void(ChronoFunctionReply)> done) {
            aiNames << name;
            aiReplies.push_back(std::move(done));
        };
        neighbours.chooseBow = [this](const QList<std::pair<qint64, QString>> &,
                                      std::function<void(std::optional<qint64>)> done) { done(chosenBow); };
        neighbours.tempDir = temp.path();
    }
    // InputMemory is shared by the whole process, while the database and memoryTimers end with
    // this rig, so both are detached before the members are destroyed.
    ~ChronoRig()
    {
        InputMemory::instance().init(nullptr);
        InputMemory::instance().setScheduler(nullptr);
    }

    // The 20 yd shot of the chronograph tests: release at `releaseSec`, 5 s of recording.
    double shot(double releaseSec = 3.0, double fps = 280.0, double impactLevel = 1.0)
    {
        ChronoShotGenerator gen(5.0);
        // 20 yd is 18.288 m, and 65 °F is about 18.3 °C. For another impact level, a second
        // generator repeats the release and places its impact at the time found by this one, so
        // the returned speed holds for both.
        const double speed = gen.addShot(releaseSec, 18.288, (65.0 - 32.0) * 5.0 / 9.0, fps);
        if (impactLevel != 1.0) {
            ChronoShotGenerator quiet(5.0);
            quiet.addRelease(releaseSec);
            quiet.addImpact(gen.lastImpactSec(), impactLevel);
            micOptions.pcm = pcmBytes(quiet.samples());
        } else {
            micOptions.pcm = pcmBytes(gen.samples());
        }
        return speed;
    }

    // Call close() before opening again: assigning the new microphone destroys the old one, to
    // which an earlier screen still points.
    ChronoScreen &open()
    {
        microphone = std::make_unique<MemoryMicrophone>(time, micOptions);
        ChronoScreenParts parts;
        parts.microphone = microphone.get();
        parts.timers = &time;
        parts.clock = &time.clock;
        parts.neighbours = neighbours;
        parts.addBow = [this](QWidget *, std::function<void(qint64)> added) {
            if (addedBow)
                added(*addedBow);
        };
        // Keeps the state and callback instead of showing a page, so the test can answer in its
        // place.
        parts.openFullscreen = [this](QWidget *, ChronoFullscreenState state,
                                      std::function<void(std::optional<ChronoFullscreenResult>)> done) {
            fullscreen = std::make_unique<ChronoFullscreenState>(std::move(state));
            fullscreenDone = std::move(done);
        };
        screen = std::make_unique<ChronoScreen>(services.registry, std::move(parts));
        screen->resize(480, 1400);
        screen->show();
        QApplication::processEvents();
        return *screen;
    }
    ChronoScreenState &state() { return screen->state(); }
    // Holds the next analyses back until `release` runs them (set before open()).
    void holdAnalysis(std::function<void()> &release)
    {
        // Holds one analysis, as each call replaces release. The hook keeps a reference, so the
        // caller's release has to live as long as the hook is in use.
        neighbours.background = [&release](QObject *, std::function<std::vector<ShotAnalysis>()> work,
                                           std::function<void(std::optional<std::vector<ShotAnalysis>>)> done) {
            release = [work, done] { done(work()); };
        };
    }
    void close()
    {
        // The screen has a plain pointer to the microphone, so it goes first.
        screen.reset();
        microphone.reset();
        QApplication::processEvents();
    }

    // Arms, lets `seconds` of recording pass and waits for the analysis.
    void record(double seconds, bool stopByHand = false)
    {
        state().start();
        const auto limit = qint64(seconds * 1000);
        // 5.0 s is at most 500 steps of 10 ms, fewer when the recording stops by itself. If it is
        // still recording afterwards and stopByHand is false, the wait below returns at once and
        // the recording stays open. Refining can also still be under way on return.
        for (qint64 t = 0; t < limit && state().phase() == ChronoPhase::recording; t += 10)
            time.advance(10);
        if (stopByHand && state().phase() == ChronoPhase::recording)
            state().stop();
        waitFor([this] { return state().phase() != ChronoPhase::analyzing; });
    }

    qint64 addBow(const QString &name = QStringLiteral("Hunter"), std::optional<QString> catalogId = std::nullopt)
    {
        BowProfile bow;
        bow.name = name;
        bow.catalogId = catalogId;
        bow.drawWeightLbs = 60;
        bow.drawLengthIn = 29;
        bow.sightRadiusIn = 32;
        bow.peepHeightIn = 4;
        return *services.profiles().saveBow(bow).id;
    }

    // Members are destroyed last to first, so the screen goes before the microphone, time and
    // services it was given.
    ProfileServices services;
    // Owned by the registry in services.
    ChronoReadingRepository *history = nullptr;
    // Separate from time, so advancing the screen's clock does not advance InputMemory's
    // scheduler.
    ManualScheduler memoryTimers;
    ChronoTime time;
    TempDataDir temp;
    MemoryMicrophone::Options micOptions;
    std::unique_ptr<MemoryMicrophone> microphone;
    ChronoNeighbours neighbours;
    std::unique_ptr<ChronoScreen> screen;
    QStringList bugs;
    QStringList diagnostics;
    bool diagnosticsSent = true;
    bool online = true;
    std::vector<std::function<void(std::optional<double>)>> weatherAsks;
    QStringList aiNames;
    std::vector<std::function<void(ChronoFunctionReply)>> aiReplies;
    std::optional<qint64> chosenBow;
    // While empty, the screen's request to add a bow gets no callback.
    std::optional<qint64> addedBow;
    std::unique_ptr<ChronoFullscreenState> fullscreen;
    std::function<void(std::optional<ChronoFullscreenResult>)> fullscreenDone;
};

/*
 * Resolves the services the practice pages use once, at construction, so that the pages can call
 * them without null checks. A service found in the registry is used as it is and stays the
 * registry's. A lacking one is replaced by an object owned here, except the clock, which falls
 * back to the shared system clock.
 */
#include "features/practice/ui/practice_services.h"

#include "platform/audio/audio_engine.h"
#include "platform/speech/speech_recognizer.h"
#include "support/clock.h"
#include "support/future_then.h"
#include "support/service_registry.h"
#include "support/timer_scheduler.h"

namespace {

// Starting, loading and playing throw, while pausing, stopping and disposing do nothing, so
// cleanup code needs no special case.
class UnavailableAudioEngine final : public AudioEngine
{
public:
    bool isInitialized() const override { return false; }
    void initialize() override { throw AudioEngineError("No audio engine."); }
    Clip load(const QString &) override { throw AudioEngineError("No audio engine."); }
    qint64 lengthMs(Clip) const override { return 0; }
    Handle play(Clip) override { throw AudioEngineError("No audio engine."); }
    void pause(Handle) override {}
    void unpause(Handle) override {}
    void stop(Handle) override {}
    void dispose(Clip) override {}
};

class UnavailableSpeechRecognizer final : public SpeechRecognizer
{
public:
    QFuture<bool> initialize(QObject *, ErrorHandler, StatusHandler) override
    {
        // This failure travels in the future and reaches the caller with the result, whereas
        // listen() throws at once.
        return failedFuture<bool>(std::make_exception_ptr(SpeechRecognizerError("No speech recogniser.")));
    }
    bool isAvailable() const override { return false; }
    bool isListening() const override { return false; }
    void listen(ResultHandler, const ListenOptions &) override
    {
        throw SpeechRecognizerError("No speech recogniser.");
    }
    void stop() override {}
    void cancel() override {}
};

} // namespace

PracticeServices::PracticeServices(const ServiceRegistry &registry)
    : _audio(registry.find<AudioEngine>()), _speech(registry.find<SpeechRecognizer>()),
      _timers(registry.find<TimerScheduler>()), _clock(registry.find<Clock>())
{
    if (!_audio) {
        _ownAudio = std::make_unique<UnavailableAudioEngine>();
        _audio = _ownAudio.get();
    }
    if (!_speech) {
        _ownSpeech = std::make_unique<UnavailableSpeechRecognizer>();
        _speech = _ownSpeech.get();
    }
    if (!_timers) {
        _ownTimers = std::make_unique<QtTimerScheduler>();
        _timers = _ownTimers.get();
    }
    if (!_clock)
        _clock = &Clock::system();
}

// Defined here because the header only forward-declares the owned types, and unique_ptr needs them
// complete to delete them.
PracticeServices::~PracticeServices() = default;

const Clock &PracticeServices::clockOf(const ServiceRegistry &registry)
{
    const Clock *clock = registry.find<Clock>();
    return clock ? *clock : Clock::system();
}

#pragma once

#include "widgets/frame_pacer.h"

#include <memory>

class AudioEngine;
class Clock;
class ServiceRegistry;
class SpeechRecognizer;
class TimerScheduler;

// What the practice pages take from the service registry: the process-wide audio
// engine and speech recogniser, the timers and the clock. What the registry lacks is
// stood in for: real timers and clock, an engine and a recogniser that are not
// available (the drills then read silently and without voice commands).
class PracticeServices
{
public:
    explicit PracticeServices(const ServiceRegistry &registry);
    ~PracticeServices();
    PracticeServices(const PracticeServices &) = delete;
    PracticeServices &operator=(const PracticeServices &) = delete;

    // The clock of `registry`, else the system's.
    static const Clock &clockOf(const ServiceRegistry &registry);

    AudioEngine &audio() const { return *_audio; }
    SpeechRecognizer &speech() const { return *_speech; }
    TimerScheduler &timers() const { return *_timers; }
    const Clock &clock() const { return *_clock; }
    // The clock and timers of the moving pictures: the registry's timers only, since
    // a picture may outlive these services' own (its frames then keep real ones).
    FrameTime frameTime() const { return {_clock, _ownTimers ? nullptr : _timers}; }

private:
    std::unique_ptr<AudioEngine> _ownAudio;
    std::unique_ptr<SpeechRecognizer> _ownSpeech;
    std::unique_ptr<TimerScheduler> _ownTimers;
    AudioEngine *_audio;
    SpeechRecognizer *_speech;
    TimerScheduler *_timers;
    const Clock *_clock;
};

#pragma once

#include "ballistics/expected_speed.h"
#include "data/models/chrono_reading_entry.h"
#include "features/chrono/capture/live_capture.h"
#include "features/chrono/capture/mic_session.h"
#include "features/chrono/classify/chrono_models.h"
#include "features/chrono/live/live_shot_watcher.h"
#include "features/chrono/models/chrono_reading.h"
#include "features/chrono/models/envelope.h"
#include "features/chrono/screen/chrono_history.h"
#include "data/models/arrow_profile.h"
#include "data/models/bow_profile.h"
#include "features/chrono/vision/chrono_vision_service.h"
#include "feedback/analysis_record.h"
#include "platform/audio/microphone.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ChronoAiGuard;
class ChronoReadingRepository;
class Clock;
class InputMemory;
class KeepAwakeMixin;
class ProfileRepository;
class ServiceRegistry;
class TimerScheduler;

enum class ChronoPhase { idle, recording, analyzing };

// What the chronograph reaches outside itself. Each has a working default; tests
// put scripted stand-ins in place.
struct ChronoNeighbours
{
    // A failure worth a bug report (context label, error text); never waits.
    std::function<void(const QString &context, const QString &error)> reportBug;
    // Sends the auto-stop diagnostics as a bug report; `done(true)` when sent.
    std::function<void(const QString &details, std::function<void(bool)> done)> sendDiagnostics;
    // At least one kind of connection (a failed check counts as connected).
    std::function<bool()> connected;
    // The hosted function call of the AI refinement.
    ChronoFunctionCall aiCall;
    // The current temperature in °F at the device's position, or none.
    std::function<void(QObject *caller, std::function<void(std::optional<double>)>)> currentTemperatureF;
    // The barometer's pressure in hPa, or none.
    std::function<void(std::function<void(std::optional<double>)>)> pressureHpa;
    // The classifier texts, or none when they are not installed.
    std::function<std::optional<ChronoModelSource>()> loadModels;
    // Runs the multiband analysis off the UI thread; the result comes back on it.
    std::function<void(QObject *context, std::function<std::vector<ShotAnalysis>()> work,
                       std::function<void(std::optional<std::vector<ShotAnalysis>>)> done)>
        background;
    // Asks which bow "Use" is for (bow ids and display names) without waiting for the
    // answer; `done` gets the bow, or none when dismissed.
    std::function<void(const QList<std::pair<qint64, QString>> &bows, std::function<void(std::optional<qint64>)> done)>
        chooseBow;
    // The folder of the fallback recordings; the recordings area of the program's own
    // work folder when empty.
    QString tempDir;
};

// The full-screen view's answer.
struct ChronoFullscreenResult
{
    double sensitivity = 8;
    bool sensitivityChanged = false;
    std::optional<double> trimStart;
    std::optional<double> trimEnd;
};

// The chronograph screen's state: recording, analysis, saving, refinement, speed
// inputs, checks and calibration. The widget reads it, calls its operations and
// redraws on `changed`; `message` asks for a 4-second message.
class ChronoScreenState : public QObject
{
    Q_OBJECT
public:
    static constexpr int tickMs = 1000;
    static constexpr int liveCheckMs = 250;
    static constexpr int pairWaitMs = 350;
    static constexpr int maxTicks = 60;
    static constexpr int liveLogLines = 80;

    ChronoScreenState(ServiceRegistry &services, Microphone &recorder, TimerScheduler &timers, const Clock &clock,
                      ChronoNeighbours neighbours = {}, QObject *parent = nullptr);
    ~ChronoScreenState() override;

    // ---- recording
    void loadDevices();
    void start();
    void stop();
    void onLevel(double dbfs);
    void liveCheck();
    qint64 sinceArmMs() const;
    void dispose();
    bool disposed() const { return !_mounted; }

    // ---- analysis
    void autoDetect(bool addToHistory = false);
    void reanalyze();
    void rescope();
    void resetToAuto();
    void skipRefine();
    void sendAutoStopDiagnostics();
    void applyFullscreen(const ChronoFullscreenResult &result);
    // The full-screen view's detection: automatic without a sensitivity, else fixed.
    std::optional<ChronoReading> detect(std::optional<double> sensitivity, std::optional<double> from,
                                        std::optional<double> to) const;
    static bool isExpectedChronoAiError(std::exception_ptr error);
    // Why a live check's verdict stopped the recording.
    static QString stopReasonFor(const LiveVerdict &verdict);

    // ---- inputs and checks
    double temperatureC() const;
    double distanceM() const;
    // The distance field's range message when arming or re-analysing must be refused.
    std::optional<QString> distanceProblem() const;
    std::optional<double> arrowLengthM() const;
    std::optional<ExpectedSpeed> expectedSpeed() const;
    std::optional<double> launchSpeedFor(const ChronoReading &reading) const;
    QString fletchingGuessKeyFor(const std::optional<ArrowProfile> &arrow) const;
    std::optional<QString> speedSanityCheck(const ChronoReading &reading) const;
    std::optional<QString> historyDriftCheck(double speed) const;
    // (far, near) saved readings of the bow and arrow with distances 20 or more apart.
    std::optional<std::pair<ChronoReadingEntry, ChronoReadingEntry>> calibrationPairFor(qint64 bowId,
                                                                                        std::optional<qint64> arrowId) const;
    void calibrateFromChronoHistory(const BowProfile &bow, const ArrowProfile &arrow, const ChronoReadingEntry &nearEntry,
                                    const ChronoReadingEntry &farEntry);
    void useForBow(const ChronoReading &reading);
    void estimateManualWeight();
    void useLiveTemperature(bool silent = false);

    // ---- fields the screen reads and the controls write
    ChronoPhase phase() const { return _phase; }
    const QList<AudioInputDevice> &devices() const { return _devices; }
    const std::optional<AudioInputDevice> &device() const { return _device; }
    void setDevice(const std::optional<AudioInputDevice> &device);
    std::optional<qint64> bowId() const { return _bowId; }
    std::optional<qint64> arrowId() const { return _arrowId; }
    void setBowId(std::optional<qint64> id);
    void setArrowId(std::optional<qint64> id);
    QString distanceText() const;
    QString temperatureText() const;
    QString manualArrowWeight() const;
    QString manualArrowLength() const;
    QString manualArrowGpi() const;
    QString manualArrowPoint() const;
    void setDistanceText(const QString &text);
    void setTemperatureText(const QString &text);
    void setManualArrowWeight(const QString &text);
    void setManualArrowLength(const QString &text);
    void setManualArrowGpi(const QString &text);
    void setManualArrowPoint(const QString &text);
    bool metric() const;
    bool celsius() const;
    void setMetric(bool on);
    void setCelsius(bool on);
    bool audioSpikeWanted() const;
    void setAudioSpikeWanted(bool on);
    bool motionWanted() const;
    const QString &fletching() const { return _fletching; }
    void setFletching(const QString &key);
    bool weatherBusy() const { return _weatherBusy; }
    double sensitivity() const { return _sensitivity; }
    void setSensitivity(double v) { _sensitivity = v; }
    bool autoMode() const { return _autoMode; }
    std::optional<double> trimStart() const { return _trimStart; }
    std::optional<double> trimEnd() const { return _trimEnd; }
    void setTrim(std::optional<double> from, std::optional<double> to);
    const std::shared_ptr<const Envelope> &envelope() const { return _envelope; }
    const std::shared_ptr<const ChronoReading> &reading() const { return _reading; }
    const std::shared_ptr<const ChronoReading> &aiReading() const { return _aiReading; }
    bool refining() const { return _refining; }
    bool aiRefined() const { return _aiRefined; }
    const std::optional<QString> &error() const { return _error; }
    const std::optional<QString> &sanityNote() const { return _sanityNote; }
    const std::optional<AnalysisRecord> &lastRecord() const { return _lastRecord; }
    const std::vector<double> &levelTrace() const { return _levelTrace; }
    const QStringList &liveLog() const { return _liveLog; }
    int elapsedS() const { return _elapsedS; }
    bool shotHeard() const { return _shotHeard; }
    bool autoStopMissed() const { return _autoStopMissed; }
    const std::vector<ChronoReading> &readings() const { return _readings; }
    std::optional<double> baroDensityAltitudeFt() const { return _baroDensityAltitudeFt; }
    const QString &stopReason() const { return _stopReason; }
    bool liveMode() const { return _live != nullptr; }
    int generation() const { return _generation; }
    int logCount() const { return _logCount; }
    double recordingSeconds() const;
    std::optional<QString> sessionStats() const { return chronoSessionStats(_readings); }

    ProfileRepository &profiles() const { return _profiles; }
    ChronoReadingRepository *history() const { return _history; }
    std::optional<BowProfile> selectedBow() const;
    std::optional<ArrowProfile> selectedArrow() const;

signals:
    void changed();
    void message(const QString &text);

private:
    void redraw();
    void show(const QString &text);
    void cancelTimer(quint64 &id);
    void scheduleTick();
    void scheduleLive();
    std::optional<ChronoModels> *liveModels();
    void ensureModelSource();
    void failStart(const QString &error);
    void failRead(bool noAudio, const QString &error);
    void dropRecording();
    void analyseSamples(std::vector<int16_t> samples, int rate);
    void multibandReading(std::function<void(std::optional<ChronoReading>)> done);
    void finish(std::optional<ChronoReading> reading, bool addToHistory, const QString &failure, bool deferSave = false);
    void flushPending(std::optional<ChronoReading> reading = std::nullopt);
    void refineInBackground(std::shared_ptr<const ChronoReading> first, int generation, bool addToHistory);
    bool aiWorthTrying() const;
    void logReading(const ChronoReading &reading, bool manualOverride);
    std::optional<ChronoReading> envelopeAuto(std::optional<double> from, std::optional<double> to) const;
    std::optional<double> rated() const;
    void setScopeAround(const ChronoReading &r);
    std::optional<bool> remembered(const char *key) const;

    ServiceRegistry &_services;
    Microphone &_recorder;
    TimerScheduler &_timers;
    const Clock &_clock;
    ChronoNeighbours _n;
    InputMemory &_memory;
    ProfileRepository &_profiles;
    ChronoReadingRepository *_history = nullptr;
    ChronoAiGuard &_ai;
    std::unique_ptr<KeepAwakeMixin> _awake;
    bool _mounted = true;

    bool _weatherBusy = false;
    double _sensitivity = 8;
    ChronoPhase _phase = ChronoPhase::idle;
    std::shared_ptr<const Envelope> _envelope;
    std::shared_ptr<const ChronoReading> _reading;
    std::optional<QString> _error;
    std::optional<QString> _sanityNote;
    std::optional<AnalysisRecord> _lastRecord;
    std::optional<AnalysisRecord> _lastAutoRecord;
    bool _aiRefined = false;
    bool _refining = false;
    int _generation = 0;
    std::function<void(const ChronoReading &)> _pendingSave;
    std::optional<ChronoReading> _pendingReading;
    std::vector<ChronoReading> _readings;
    std::optional<qint64> _bowId;
    std::optional<qint64> _arrowId;
    std::shared_ptr<const std::vector<int16_t>> _samples;
    int _sampleRate = 44100;
    std::optional<ChronoModelSource> _modelSource;
    bool _modelSourceLoaded = false;
    QString _fletching = QStringLiteral("3 x 2 in low profile");
    std::optional<double> _baroDensityAltitudeFt;
    bool _autoMode = true;
    std::optional<double> _trimStart, _trimEnd;
    QList<AudioInputDevice> _devices;
    std::optional<AudioInputDevice> _device;
    bool _devicesRequested = false;
    ShotSensor _shotSensor;
    std::optional<QDateTime> _armedAt;
    MicSession _fileMic;
    // The file recording's file while it exists; it goes once read, or with the screen.
    QString _recordingPath;
    QMetaObject::Connection _amplitudeSub;
    std::unique_ptr<SpikePairDetector> _spikes;
    quint64 _pairTimer = 0;
    quint64 _tickTimer = 0;
    int _elapsedS = 0;
    std::shared_ptr<const ChronoReading> _aiReading;
    std::unique_ptr<LiveCapture> _live;
    std::unique_ptr<LiveShotWatcher> _watcher;
    quint64 _liveTimer = 0;
    QString _stopReason;
    QStringList _liveLog;
    std::vector<double> _levelTrace;
    bool _autoStopMissed = false;
    bool _shotHeard = false;
    bool _stopping = false;
    std::optional<ChronoModels> _models;
    int _logCount = 0;
};

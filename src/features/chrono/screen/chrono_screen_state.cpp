/*
 * Turns a recorded shot into a speed reading and carries it through checks, history, logging and
 * later corrections. The phase runs from idle to recording to analyzing and back: start arms the
 * microphone, stop collects the samples, analyseSamples builds the envelope, and autoDetect weighs
 * the envelope reading against the multiband one before finish publishes the result. Background
 * answers check the mounted flag and a generation number to see whether they still apply. When a
 * hosted refinement follows, the history save waits in a pending slot until flushPending writes
 * either the refined or the first reading.
 */
#include "features/chrono/screen/chrono_screen_state.h"

#include "ballistics/fletching_drag.h"
#include "ballistics/trajectory_engine.h"
#include "build_config.h"
#include "cloud/connectivity_service.h"
#include "cloud/feedback_service.h"
#include "data/archer_repository.h"
#include "data/catalog/catalog_data.h"
#include "data/chrono_reading_repository.h"
#include "data/input_memory.h"
#include "data/profile_repository.h"
#include "features/chrono/capture/wav_file.h"
#include "features/chrono/chrono_reconcile.h"
#include "features/chrono/onset_detector.h"
#include "features/chrono/screen/chrono_ai_guard.h"
#include "features/chrono/shot_analyzer.h"
#include "features/chrono/vision/backend_function_call.h"
#include "features/weather/weather_service.h"
#include "feedback/analysis_log.h"
#include "feedback/chrono_capture.h"
#include "platform/keep_awake.h"
#include "platform/audio/microphone_errors.h"
#include "platform/work_folder.h"
#include "sensors/device_sensors.h"
#include "support/clock.h"
#include "support/error_log.h"
#include "support/future_then.h"
#include "support/number_rules.h"
#include "support/service_registry.h"
#include "support/timer_scheduler.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QtConcurrent>

#include <cmath>
#include <utility>

namespace {

// The setters write through these constants, while metric, celsius and the switch getters spell
// the same keys as literals. A key has to be changed in both places, or the setting is saved but
// no longer read back.
const QString kDistance = QStringLiteral("chrono.distance");
const QString kMetric = QStringLiteral("chrono.metric");
const QString kTemperature = QStringLiteral("chrono.temperature");
const QString kCelsius = QStringLiteral("chrono.celsius");
const QString kWeight = QStringLiteral("chrono.arrowWeight");
const QString kLength = QStringLiteral("chrono.arrowLength");
const QString kGpi = QStringLiteral("chrono.arrowGpi");
const QString kPoint = QStringLiteral("chrono.arrowPoint");
const QString kAutoStop = QStringLiteral("chrono.audioAutoStop");
const QString kMotion = QStringLiteral("chrono.motionAssist");

const QString noShotText = QStringLiteral(
    "Couldn't pick out the release and the impact. Try again in a quieter moment, move the microphone closer to the "
    "bow, or adjust Sensitivity and Scope below.");
const QString unreadableText = QStringLiteral("Couldn't read that recording. Tap Arm and try again.");
const QString noAudioText = QStringLiteral(
    "No sound came through the microphone. Check that it is not muted or in use by another app, then tap Arm again.");

QString fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

QString whole(double v)
{
    return QString::number(ChronoPhysics::nearest(v));
}

QString errorText(std::exception_ptr error)
{
    // An exception_ptr can only be examined by throwing it again. A null pointer and an exception
    // not derived from std::exception both end at the general text below.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

FeedbackService &feedback()
{
    // Created on first use, so a caller that supplies its own reportBug and sendDiagnostics does
    // not cause the service to be built.
    static FeedbackService service;
    return service;
}

// Defaults over the program's own services.
void fillDefaults(ChronoNeighbours &n, ServiceRegistry &services)
{
    // Only empty members are filled, which lets a caller replace single services and keep the
    // rest. The bow chooser gets no default here, so useForBow has to test for it.
    if (!n.reportBug)
        n.reportBug = [](const QString &context, const QString &error) { (void)feedback().reportBug(context, error); };
    if (!n.sendDiagnostics) {
        n.sendDiagnostics = [](const QString &details, std::function<void(bool)> done) {
            QFuture<void> sent = feedback().send(FeedbackCategory::bug, QString::fromUtf8(BuildConfig::noReplyEmail),
                                                 details, true, QStringLiteral("Chrono auto-stop missed a shot"));
            // The application object is the context, not the screen, so the answer does not depend
            // on the screen's lifetime. waitForFinished rethrows the exception of a failed send,
            // and that is how a failure becomes false.
            whenFinished(qApp, sent, [done](QFuture<void> f) {
                try {
                    f.waitForFinished();
                    done(true);
                } catch (...) {
                    done(false);
                }
            });
        };
    }
    if (!n.connected) {
        ServiceRegistry *registry = &services;
        n.connected = [registry] {
            const ConnectivityService *c = registry->find<ConnectivityService>();
            // A program without a connectivity service counts as connected.
            return !c || !c->offline();
        };
    }
    if (!n.aiCall)
        n.aiCall = backendFunctionCall();
    if (!n.currentTemperatureF) {
        // Two steps in a row, position and then weather. A missing result at either step still
        // calls done, because the caller's busy flag is cleared only when an answer arrives.
        n.currentTemperatureF = [](QObject *caller, std::function<void(std::optional<double>)> done) {
            WeatherService::locate(caller, [caller, done](std::optional<WeatherService::Position> at) {
                if (!at) {
                    done(std::nullopt);
                    return;
                }
                WeatherService::fetch(at->lat, at->lon, caller, [done](std::optional<WeatherSnapshot> w) {
                    done(w ? std::optional<double>(w->tempF) : std::nullopt);
                });
            });
        };
    }
    if (!n.pressureHpa)
        n.pressureHpa = [](std::function<void(std::optional<double>)> done) {
            DeviceSensors::instance().pressureHpa(std::move(done));
        };
    if (!n.loadModels)
        n.loadModels = [] { return ChronoModels::loadSource(); };
    if (!n.background) {
        n.background = [](QObject *context, std::function<std::vector<ShotAnalysis>()> work,
                          std::function<void(std::optional<std::vector<ShotAnalysis>>)> done) {
            whenFinished(context, QtConcurrent::run(std::move(work)), [done](QFuture<std::vector<ShotAnalysis>> f) {
                // result() rethrows what the work threw. The empty optional tells the receiver
                // that the analysis failed, as distinct from an empty list, which means that it
                // ran and found nothing.
                try {
                    done(f.result());
                } catch (...) {
                    done(std::nullopt);
                }
            });
        };
    }
}

ChronoAiGuard &aiGuardOf(ServiceRegistry &services)
{
    // The registry owns the guard, so it outlasts a single screen: a refinement answer that
    // arrives after the screen has closed can still be counted, and the next screen finds the same
    // failures and back-off.
    if (ChronoAiGuard *guard = services.find<ChronoAiGuard>())
        return *guard;
    return services.add(std::make_unique<ChronoAiGuard>());
}

} // namespace

ChronoScreenState::ChronoScreenState(ServiceRegistry &services, Microphone &recorder, TimerScheduler &timers,
                                     const Clock &clock, ChronoNeighbours neighbours, QObject *parent)
    : QObject(parent), _services(services), _recorder(recorder), _timers(timers), _clock(clock),
      _n(std::move(neighbours)), _memory(InputMemory::instance()), _profiles(services.get<ProfileRepository>()),
      _history(services.find<ChronoReadingRepository>()), _ai(aiGuardOf(services)),
      _awake(std::make_unique<KeepAwakeMixin>())
{
    // The missing services are filled in before any method can call them. The history and archer
    // repositories are looked up as pointers that may be null: without the first, readings are not
    // saved, and without the second, the screen opens with no bow or arrow selected.
    fillDefaults(_n, services);
    if (const ArcherRepository *archers = services.find<ArcherRepository>()) {
        if (const std::optional<ArcherProfile> archer = archers->active()) {
            _bowId = archer->activeBowId;
            _arrowId = archer->activeArrowId;
        }
    }
}

ChronoScreenState::~ChronoScreenState()
{
    dispose();
}

// ---------------------------------------------------------------- fields

std::optional<bool> ChronoScreenState::remembered(const char *key) const
{
    // Nothing saved, or a text other than 1 or 0, gives an empty result, so that each getter can
    // choose its own default: the metric and Celsius switches start off, auto-stop and motion
    // assist start on.
    const std::optional<QString> text = _memory.get(QString::fromLatin1(key));
    if (text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// The fallback texts belong together with the unit switches being off by default: 20 means 20 yd,
// which distanceM turns into 18.288 m, and 65 means 65 °F, about 18.3 °C.
QString ChronoScreenState::distanceText() const { return _memory.initialText(kDistance, QStringLiteral("20")); }
QString ChronoScreenState::temperatureText() const { return _memory.initialText(kTemperature, QStringLiteral("65")); }
QString ChronoScreenState::manualArrowWeight() const { return _memory.initialText(kWeight); }
QString ChronoScreenState::manualArrowLength() const { return _memory.initialText(kLength); }
QString ChronoScreenState::manualArrowGpi() const { return _memory.initialText(kGpi); }
QString ChronoScreenState::manualArrowPoint() const { return _memory.initialText(kPoint, QStringLiteral("100")); }
void ChronoScreenState::setDistanceText(const QString &t) { _memory.set(kDistance, t); }
void ChronoScreenState::setTemperatureText(const QString &t) { _memory.set(kTemperature, t); }
void ChronoScreenState::setManualArrowWeight(const QString &t) { _memory.set(kWeight, t); }
void ChronoScreenState::setManualArrowLength(const QString &t) { _memory.set(kLength, t); }
void ChronoScreenState::setManualArrowGpi(const QString &t) { _memory.set(kGpi, t); }
void ChronoScreenState::setManualArrowPoint(const QString &t) { _memory.set(kPoint, t); }
bool ChronoScreenState::metric() const { return remembered("chrono.metric").value_or(false); }
bool ChronoScreenState::celsius() const { return remembered("chrono.celsius").value_or(false); }
bool ChronoScreenState::audioSpikeWanted() const { return remembered("chrono.audioAutoStop").value_or(true); }
bool ChronoScreenState::motionWanted() const { return remembered("chrono.motionAssist").value_or(true); }

void ChronoScreenState::setMetric(bool on)
{
    // The typed number is not converted. A distance of 20 changes from 20 yd, or 18.288 m, to 20
    // m, and this method does not calculate an existing reading again.
    _memory.setBool(kMetric, on);
    redraw();
}

void ChronoScreenState::setCelsius(bool on)
{
    _memory.setBool(kCelsius, on);
    redraw();
}

void ChronoScreenState::setAudioSpikeWanted(bool on)
{
    _memory.setBool(kAutoStop, on);
    redraw();
}

void ChronoScreenState::setFletching(const QString &key)
{
    _fletching = key;
    redraw();
}

void ChronoScreenState::setDevice(const std::optional<AudioInputDevice> &device)
{
    _device = device;
    redraw();
}

void ChronoScreenState::setBowId(std::optional<qint64> id)
{
    _bowId = id;
    // The arrow is dropped with the bow, so that the next reading is neither judged by nor saved
    // under an arrow that was picked for another bow.
    _arrowId.reset();
    redraw();
}

void ChronoScreenState::setArrowId(std::optional<qint64> id)
{
    _arrowId = id;
    redraw();
}

void ChronoScreenState::setTrim(std::optional<double> from, std::optional<double> to)
{
    // Stores the scope without redrawing or detecting. It takes effect on the reading when rescope
    // or reanalyze runs.
    _trimStart = from;
    _trimEnd = to;
}

double ChronoScreenState::recordingSeconds() const
{
    return _envelope ? double(_envelope->levels.size()) * _envelope->stepSec : 0.0;
}

std::optional<BowProfile> ChronoScreenState::selectedBow() const
{
    return _bowId ? _profiles.bowById(_bowId) : std::nullopt;
}

std::optional<ArrowProfile> ChronoScreenState::selectedArrow() const
{
    // Without this return, an empty selection would compare equal to an arrow that has no id yet.
    // An id that is no longer in the repository also gives an empty result while _arrowId stays
    // set; launchSpeedFor relies on that difference.
    if (!_arrowId)
        return std::nullopt;
    for (const ArrowProfile &a : _profiles.arrows()) {
        if (a.id == _arrowId)
            return a;
    }
    return std::nullopt;
}

void ChronoScreenState::redraw()
{
    // After dispose no more change signals go out, so late callers may use redraw without a check
    // of their own.
    if (_mounted)
        emit changed();
}

void ChronoScreenState::show(const QString &text)
{
    emit message(text);
}

void ChronoScreenState::cancelTimer(quint64 &id)
{
    // Zero stands for no timer. The id comes in by reference and is cleared here, and the
    // callbacks clear theirs when they fire, so a timer that has already run is not cancelled
    // later.
    if (id)
        _timers.cancel(id);
    id = 0;
}

// ---------------------------------------------------------------- recording

void ChronoScreenState::loadDevices()
{
    if (_devicesRequested)
        return;
    // Set before the query, so a failed listing is not repeated by this object.
    _devicesRequested = true;
    try {
        QList<AudioInputDevice> list = _recorder.devices();
        if (_mounted) {
            _devices = std::move(list);
            redraw();
        }
    } catch (const std::exception &) {
        // the picker stays hidden
    }
}

qint64 ChronoScreenState::sinceArmMs() const
{
    return _armedAt ? _armedAt->msecsTo(_clock.now()) : 0;
}

void ChronoScreenState::start()
{
    if (_phase != ChronoPhase::idle)
        return;
    const double distance = distanceM();
    if (const std::optional<QString> problem = distanceProblem()) {
        _error = problem;
        redraw();
        return;
    }
    // The previous result goes before the permission check, so a refusal does not leave an old
    // reading beside the error. Clearing _reading also tells a refinement still under way that its
    // reading was replaced: its pointer comparison fails, and it saves the first reading
    // unchanged.
    _error.reset();
    _reading.reset();
    _envelope.reset();
    _trimStart.reset();
    _trimEnd.reset();
    redraw();
    if (!_recorder.hasPermission()) {
        _error = QStringLiteral("Quivora needs the microphone to hear your shot. Allow microphone access in your "
                                "device settings, then tap Arm again.");
        redraw();
        return;
    }
    _live.reset();
    _watcher.reset();
    _liveLog.clear();
    _levelTrace.clear();
    _autoStopMissed = false;
    // Has to be empty at this point, because stop enters "manual" only when no automatic cause was
    // recorded before it.
    _stopReason.clear();
    _spikes = std::make_unique<SpikePairDetector>(distance);
    const bool spikesWanted = audioSpikeWanted();
    try {
        auto live = std::make_unique<LiveCapture>(_recorder);
        // The live stream is tried first. If it raises a MicrophoneError, the shot is recorded
        // into a file instead, and if that fails too, the exception travels on to the outer
        // handlers, which explain it to the user.
        try {
            // The level callback is held outside this object, so it goes through a QPointer and
            // does nothing once the screen has been destroyed.
            QPointer<ChronoScreenState> self(this);
            std::function<void(double)> levels;
            if (spikesWanted)
                levels = [self](double db) {
                    if (self)
                        self->onLevel(db);
                };
            // _live is set only after the start has succeeded. A non-null _live later means that
            // the samples come from the stream, and stop chooses between its two ways of
            // collecting them by that alone.
            live->start(_device, levels);
            _live = std::move(live);
        } catch (const MicrophoneError &) {
            _live.reset();
            // A new file of the program's own, so the recorder never writes through a
            // file or link that was there.
            const QDir folder = _n.tempDir.isEmpty() ? WorkFolder::area(WorkArea::recordings) : QDir(_n.tempDir);
            _recordingPath = WorkFolder::newFile(folder, QStringLiteral("chrono_%1").arg(_clock.nowMs()),
                                                 QStringLiteral(".wav"));
            // Each begin needs its end: the handler below covers a failed start, stop covers the
            // normal course, and dispose covers a screen closed during the recording.
            _fileMic.begin();
            try {
                _recorder.startFile(_recordingPath, _device);
            } catch (...) {
                _fileMic.end();
                dropRecording();
                throw;
            }
        }
    } catch (const NoMicrophoneError &e) {
        // failStart reports the failure and sets the general message, so the more specific text
        // has to be assigned after it. This handler also has to stand before the one for
        // std::exception.
        failStart(QString::fromUtf8(e.what()));
        _error = QStringLiteral("No microphone was found. Connect one, then tap Arm again.");
        redraw();
        return;
    } catch (const std::exception &e) {
        failStart(QString::fromUtf8(e.what()));
        return;
    }
    // Time is counted from here, after the microphone has opened, so a slow start does not shift
    // the spike times. Levels that arrive earlier are ignored, because the phase is not yet
    // recording.
    _armedAt = _clock.now();
    _shotHeard = false;
    _stopping = false;
    _phase = ChronoPhase::recording;
    redraw();
    _elapsedS = 0;
    cancelTimer(_tickTimer);
    scheduleTick();
    if (_live && spikesWanted) {
        const ChronoModels *models = nullptr;
        // Without usable models the pointer stays null and the tracker is built without them.
        // Otherwise it points into the _models member and not at a local copy, so it remains good
        // after this block.
        if (std::optional<ChronoModels> *m = liveModels(); m && *m)
            models = &**m;
        // Distance, temperature and arrow length are handed over as they stand when arming.
        // Changing a field while recording affects the final analysis but not the live watcher.
        MultibandLiveTracker tracker(arrowLengthM(), models, distance, temperatureC());
        const std::optional<ExpectedSpeed> expected = expectedSpeed();
        _watcher = std::make_unique<LiveShotWatcher>(std::move(tracker), distance, temperatureC(),
                                                     expected ? std::optional<double>(expected->expectedFps)
                                                              : std::nullopt);
        cancelTimer(_liveTimer);
        scheduleLive();
    }
    if (!_live && spikesWanted) {
        // With file recording the levels come through the recorder's signal instead of the capture
        // callback. The old connection is removed first, since a second one would feed each level
        // to the spike detector twice.
        QObject::disconnect(_amplitudeSub);
        _amplitudeSub = connect(&_recorder, &Microphone::amplitude, this, [this](double db) { onLevel(db); });
    }
    QPointer<ChronoScreenState> self(this);
    // The pressure may arrive much later, or not at all. An empty answer clears the stored density
    // altitude, and launchSpeedFor then estimates it from the temperature alone.
    _n.pressureHpa([self](std::optional<double> hpa) {
        if (!self || !self->_mounted)
            return;
        self->_baroDensityAltitudeFt =
            hpa ? std::optional<double>(DeviceSensors::densityAltitudeFt(*hpa, self->temperatureC())) : std::nullopt;
    });
}

void ChronoScreenState::failStart(const QString &error)
{
    // The phase is still idle when this runs, so the user can arm again at once; no state has to
    // be rolled back here.
    _n.reportBug(QStringLiteral("Chrono start"), error);
    _error = QStringLiteral("Couldn't start the microphone. Check that no other app is using it, then tap Arm again.");
    redraw();
}

void ChronoScreenState::scheduleTick()
{
    // A chain of single timers in which each tick orders the next. The id is cleared first,
    // because the timer it names has already fired.
    _tickTimer = _timers.schedule(tickMs, [this] {
        _tickTimer = 0;
        if (_phase != ChronoPhase::recording || !_mounted)
            return;
        ++_elapsedS;
        redraw();
        if (_elapsedS >= maxTicks) {
            // The reason must be in place before stop is called, or the time-out would be logged
            // as a manual stop.
            _stopReason = QStringLiteral("timeout");
            show(QStringLiteral("Stopped listening after a minute. Tap Arm when you are ready to shoot."));
            stop();
            return;
        }
        scheduleTick();
    });
}

void ChronoScreenState::scheduleLive()
{
    _liveTimer = _timers.schedule(liveCheckMs, [this] {
        _liveTimer = 0;
        // The next check is scheduled before this one runs. liveCheck may call stop, which cancels
        // _liveTimer; in the opposite order a new timer would be started after the recording had
        // ended.
        scheduleLive();
        liveCheck();
    });
}

void ChronoScreenState::onLevel(double level)
{
    if (_phase != ChronoPhase::recording || !_spikes)
        return;
    const SpikeEvent event = _spikes->feed(sinceArmMs(), level);
    if (event == SpikeEvent::release && _mounted) {
        _shotHeard = true;
        redraw();
    } else if (event == SpikeEvent::pair) {
        // A pair does not stop the recording at once: it runs on for pairWaitMs, so that the sound
        // after the second spike is captured too. Another pair within that time starts the wait
        // again.
        cancelTimer(_pairTimer);
        _pairTimer = _timers.schedule(pairWaitMs, [this] {
            _pairTimer = 0;
            if (_phase == ChronoPhase::recording) {
                _stopReason = QStringLiteral("auto (level spikes)");
                stop();
            }
        });
    }
    // The detector has given up the release it was holding, so the sign that a shot was heard is
    // taken back and the screen returns to plain listening.
    if (_shotHeard && !_spikes->releaseAtMs() && _mounted) {
        _shotHeard = false;
        redraw();
    }
}

void ChronoScreenState::liveCheck()
{
    // A check can still be called when the recording is already ending or when only a file is
    // being written. Neither case has anything to examine here.
    if (!_live || !_watcher || _phase != ChronoPhase::recording || _stopping)
        return;
    const LiveVerdict verdict = _watcher->check(_live->snapshot());
    // The log is limited to liveLogLines entries. Checks with a reading are recorded while there
    // is room, the others only one time in eight, so that a long quiet start does not use up the
    // lines needed for the shot.
    if (_liveLog.size() < liveLogLines && (verdict.reading || _watcher->checks() % 8 == 0)) {
        // The time is the sample count over the sample rate: 88200 samples are logged as 2.0s.
        _liveLog.append(fixed(double(_live->snapshot().size()) / 44100.0, 1) + QStringLiteral("s: ") + verdict.log);
    }
    if (verdict.reading && !_shotHeard && _mounted) {
        _shotHeard = true;
        redraw();
    }
    if (verdict.stop) {
        _stopReason = stopReasonFor(verdict);
        stop();
    }
}

QString ChronoScreenState::stopReasonFor(const LiveVerdict &verdict)
{
    // Flight time is tested first and wins whatever the log says. The other reasons are recognised
    // by how the watcher's log line begins, so rewording those lines also changes the stop reason
    // that is recorded.
    if (verdict.byFlightTime)
        return QStringLiteral("auto (flight time)");
    if (verdict.log.startsWith(QLatin1String("multiband")))
        return QStringLiteral("auto (multiband)");
    if (verdict.log.startsWith(QLatin1String("loudness pair")))
        return QStringLiteral("auto (loudness fallback)");
    return QStringLiteral("auto (live analysis)");
}

void ChronoScreenState::ensureModelSource()
{
    // A separate flag is needed because an empty source is a valid outcome. It is remembered as
    // well, and the load is not repeated for each shot.
    if (_modelSourceLoaded)
        return;
    _modelSource = _n.loadModels();
    _modelSourceLoaded = true;
}

std::optional<ChronoModels> *ChronoScreenState::liveModels()
{
    if (_models)
        return &_models;
    ensureModelSource();
    if (!_modelSource)
        return nullptr;
    // Broken JSON does not throw in Qt but yields a document that is not an object, hence the
    // explicit test. A failure is not remembered: _models stays empty, and the next arming parses
    // the text again.
    try {
        const QJsonDocument b = QJsonDocument::fromJson(_modelSource->bowness.toUtf8());
        const QJsonDocument i = QJsonDocument::fromJson(_modelSource->impactness.toUtf8());
        if (!b.isObject() || !i.isObject())
            return nullptr;
        _models.emplace(BoostedTrees::fromMap(b.object()), LogisticModel::fromMap(i.object()));
        return &_models;
    } catch (const std::exception &) {
        _models.reset();
        return nullptr;
    }
}

void ChronoScreenState::stop()
{
    // The button, the tick limit, the level spikes and the live check can all end a recording,
    // sometimes close together. The first call wins, and the flag stays set until the next start.
    if (_stopping || _phase != ChronoPhase::recording)
        return;
    _stopping = true;
    if (_stopReason.isEmpty())
        _stopReason = QStringLiteral("manual");
    // The timers and the level connection are shut down before the samples are collected, so that
    // none of them acts on a recording that is already being analysed.
    cancelTimer(_pairTimer);
    cancelTimer(_tickTimer);
    cancelTimer(_liveTimer);
    QObject::disconnect(_amplitudeSub);
    _amplitudeSub = {};
    _shotSensor.stop();
    _phase = ChronoPhase::analyzing;
    redraw();
    if (!_live) {
        std::optional<QString> path;
        // An exception from the recorder is treated like a missing path: the partial file is
        // deleted, and the screen goes back to idle with a message.
        try {
            path = _recorder.stop();
        } catch (const std::exception &) {
            path.reset();
        }
        _fileMic.end();
        if (!path) {
            dropRecording();
            _phase = ChronoPhase::idle;
            _error = QStringLiteral("The recording didn't save. Tap Arm and try again.");
            redraw();
            return;
        }
        // The whole file is read into memory and removed before it is parsed, so an unreadable
        // recording does not stay on disk. dropRecording then also deletes the path chosen in
        // start, in case the recorder returned a different one.
        QFile file(*path);
        const bool opened = file.open(QIODevice::ReadOnly);
        const QByteArray bytes = opened ? file.readAll() : QByteArray();
        file.close();
        QFile::remove(*path);
        dropRecording();
        // Tested separately from the content, because a file that did not open and an empty file
        // would otherwise both look like an empty byte array.
        if (!opened) {
            failRead(false, QStringLiteral("the recording file could not be opened"));
            return;
        }
        try {
            WavFile wav = WavFile::parse(bytes);
            analyseSamples(std::move(wav.samples), wav.sampleRate);
        } catch (const std::exception &e) {
            failRead(false, QString::fromUtf8(e.what()));
        }
        return;
    }
    // The capture object is kept after it has stopped: its levels are read next, and the log and
    // the diagnostics later use the pointer to tell whether the shot was captured live.
    std::vector<int16_t> samples = _live->stop();
    _levelTrace = _live->levels();
    if (samples.empty()) {
        failRead(true, QStringLiteral("no audio was captured"));
        return;
    }
    analyseSamples(std::move(samples), LiveCapture::sampleRate);
}

void ChronoScreenState::dropRecording()
{
    // The stored path is emptied in the same step as the removal, so the several clean-up paths
    // can each call this without deleting twice.
    if (!_recordingPath.isEmpty())
        QFile::remove(std::exchange(_recordingPath, QString()));
}

void ChronoScreenState::failRead(bool noAudio, const QString &error)
{
    _n.reportBug(QStringLiteral("Chrono read"), error);
    _phase = ChronoPhase::idle;
    _error = noAudio ? noAudioText : unreadableText;
    redraw();
}

void ChronoScreenState::analyseSamples(std::vector<int16_t> samples, int rate)
{
    // The live path has already tested for this, but a WAV file that parses correctly and holds no
    // samples gets this far.
    if (samples.empty()) {
        failRead(true, QStringLiteral("no audio was captured"));
        return;
    }
    // The default detector is enough here, because the threshold ratio plays no part in building
    // the envelope. Later detections at other sensitivities reuse the same one.
    const OnsetDetector detector;
    // The envelope has to be computed first, since the next line moves the samples away. They are
    // shared as constant data so that the background analysis can keep them alive by itself.
    _envelope = std::make_shared<const Envelope>(detector.envelope(rate, samples));
    _samples = std::make_shared<const std::vector<int16_t>>(std::move(samples));
    _sampleRate = rate;
    _autoMode = true;
    _trimStart.reset();
    _trimEnd.reset();
    redraw();
    autoDetect(true);
}

void ChronoScreenState::dispose()
{
    // The destructor calls dispose as well, so an owner that has already done so passes through
    // here without effect.
    if (!_mounted)
        return;
    // Comes first, so that a reading still waiting for its refinement reaches the history before
    // the screen is marked as gone.
    flushPending();
    _mounted = false;
    QObject::disconnect(_amplitudeSub);
    cancelTimer(_pairTimer);
    cancelTimer(_liveTimer);
    cancelTimer(_tickTimer);
    _shotSensor.dispose();
    _fileMic.end();
    // The live capture was built on the recorder and is therefore released before the recorder is
    // shut down.
    _live.reset();
    _recorder.dispose();
    dropRecording();
    _memory.flush();
    _awake.reset();
}

// ---------------------------------------------------------------- analysis

std::optional<ChronoReading> ChronoScreenState::envelopeAuto(std::optional<double> from, std::optional<double> to) const
{
    if (!_envelope)
        return std::nullopt;
    const std::optional<ExpectedSpeed> expected = expectedSpeed();
    OnsetDetector::AutoOptions options;
    options.scopeStartSec = from;
    options.scopeEndSec = to;
    options.arrowLengthM = arrowLengthM();
    return OnsetDetector::autoAnalyze(*_envelope, expected ? std::optional<double>(expected->expectedFps) : std::nullopt,
                                      distanceM(), temperatureC(), options);
}

std::optional<ChronoReading> ChronoScreenState::detect(std::optional<double> sensitivity, std::optional<double> from,
                                                       std::optional<double> to) const
{
    if (!_envelope)
        return std::nullopt;
    // An empty sensitivity means the automatic search, which also takes the expected speed into
    // account. A number becomes the detector's fixed threshold ratio, and the expected speed is
    // then left out.
    if (!sensitivity)
        return envelopeAuto(from, to);
    const OnsetDetector detector(*sensitivity);
    return detector.analyzeEnvelope(*_envelope, distanceM(), temperatureC(), from, to, arrowLengthM());
}

void ChronoScreenState::autoDetect(bool addToHistory)
{
    if (!_envelope)
        return;
    // A save left over from the previous run is written now, because finish may put a new one in
    // the same slot.
    flushPending();
    // Each run takes a new number, and the callbacks keep theirs. When the numbers differ, the
    // answer belongs to an earlier run and is dropped.
    const int g = ++_generation;
    _aiRefined = false;
    _phase = ChronoPhase::analyzing;
    _refining = false;
    redraw();
    // The envelope reading is calculated at once and carried into the callback, where it is
    // compared with the multiband reading that comes from the background.
    const std::optional<ChronoReading> envelopeReading = envelopeAuto(std::nullopt, std::nullopt);
    QPointer<ChronoScreenState> self(this);
    multibandReading([self, g, addToHistory, envelopeReading](std::optional<ChronoReading> multiband) {
        if (!self || !self->_mounted || self->_generation != g)
            return;
        const std::optional<ExpectedSpeed> expected = self->expectedSpeed();
        const std::optional<ChronoReading> reading = ChronoReconcile::choose(
            envelopeReading, expected ? std::optional<double>(expected->expectedFps) : std::nullopt, multiband);
        // The hosted refinement is asked for only when a reading exists, its confidence is under
        // 70 percent and aiWorthTrying agrees.
        const bool refine = reading && reading->confidencePercent() < 70 && self->aiWorthTrying();
        if (reading && self->_envelope->floor > 0) {
            // Moves the slider to the ratio this reading corresponds to: a threshold of 960 over a
            // floor of 100 gives 9.6 and shows as 10, and a ratio of 45 is held at 30. It happens
            // before finish, whose log entry includes the sensitivity.
            const double ratio = std::clamp(reading->threshold / self->_envelope->floor, 2.0, 30.0);
            self->_sensitivity = double(ChronoPhysics::nearest(ratio));
        }
        self->finish(reading, addToHistory, noShotText, refine);
        if (!refine) {
            self->flushPending();
            return;
        }
        if (!self->_reading) {
            self->flushPending();
            return;
        }
        // Taken from _reading and not from the local value, because finish has added the launch
        // speed in the meantime. Should the refinement bring nothing, this is what gets saved.
        self->_pendingReading = *self->_reading;
        self->_refining = true;
        self->redraw();
        self->refineInBackground(self->_reading, g, addToHistory);
    });
}

void ChronoScreenState::multibandReading(std::function<void(std::optional<ChronoReading>)> done)
{
    if (!_samples) {
        done(std::nullopt);
        return;
    }
    ensureModelSource();
    const int rate = _sampleRate;
    const double distance = distanceM();
    const double celsius = temperatureC();
    const std::optional<double> length = arrowLengthM();
    // The worker gets copies of the inputs and its own share of the samples, so it does not touch
    // the screen, which may change or close while it runs.
    const std::shared_ptr<const std::vector<int16_t>> samples = _samples;
    const std::optional<ChronoModelSource> source = _modelSource;
    _n.background(
        this,
        [rate, distance, celsius, length, samples, source] {
            std::optional<ChronoModels> models;
            if (source) {
                // The models are parsed inside the worker and not taken from _models, which
                // belongs to the live check. If they cannot be read, the analysis goes ahead
                // without them.
                try {
                    models.emplace(ChronoModels::fromJson(source->bowness, source->impactness));
                } catch (const std::exception &) {
                    models.reset();
                }
            }
            return ShotAnalyzer::analyze(length, models ? &*models : nullptr, rate, *samples, distance, celsius);
        },
        [done](std::optional<std::vector<ShotAnalysis>> list) {
            std::optional<ChronoReading> reading;
            // A failed worker, an empty choice and an exception while choosing all come out as no
            // multiband reading. The caller then decides from the envelope reading alone.
            try {
                if (list) {
                    if (const std::optional<ShotAnalysis> best = ShotAnalyzer::best(*list))
                        reading = best->toReading();
                }
            } catch (const std::exception &) {
                reading.reset();
            }
            done(reading);
        });
}

void ChronoScreenState::setScopeAround(const ChronoReading &r)
{
    if (!_envelope)
        return;
    // Half a second is left on both sides, held within the recording: a release at 0.3 s and an
    // impact at 0.55 s give a scope from 0 to 1.05 s.
    _trimStart = std::max(0.0, r.releaseSec - 0.5);
    _trimEnd = std::min(recordingSeconds(), r.impactSec + 0.5);
}

void ChronoScreenState::finish(std::optional<ChronoReading> reading, bool addToHistory, const QString &failure,
                               bool deferSave)
{
    // The launch speed is added before anything else, so that the display, the sanity check, the
    // session list, the log and the saved row all use the same reading.
    if (reading)
        reading = reading->withLaunchSpeed(launchSpeedFor(*reading));
    // Only a newly recorded shot counts as fresh. Corrections of the same shot pass false for
    // addToHistory, and so they neither move the scope nor add a second entry.
    const bool fresh = addToHistory && reading && _envelope;
    if (fresh)
        setScopeAround(*reading);
    _phase = ChronoPhase::idle;
    // A new object is made for each result. refineInBackground compares the address, not the
    // values, to find out whether its reading is still the current one.
    _reading = reading ? std::make_shared<const ChronoReading>(*reading) : nullptr;
    _error = reading ? std::nullopt : std::optional<QString>(failure);
    _sanityNote = reading ? speedSanityCheck(*reading) : std::nullopt;
    // The auto-stop counts as missed when a readable shot had to be ended by hand although the
    // switch was on. A correction without addToHistory leaves the earlier verdict as it was.
    if (addToHistory)
        _autoStopMissed = reading && _stopReason == QLatin1String("manual") ? audioSpikeWanted() : false;
    if (fresh)
        _readings.insert(_readings.begin(), *reading);
    redraw();
    if (reading)
        logReading(*reading, !_autoMode);
    if (!reading || !fresh || !_bowId || !_history)
        return;
    ChronoReadingEntry row;
    row.bowId = *_bowId;
    row.arrowId = _arrowId;
    // The distance is stored as typed, together with its unit, and not in metres; calibration
    // later compares rows on that basis. The inputs are fixed now, so editing a field before a
    // deferred save does not alter the row.
    row.distance = parseNum(distanceText());
    row.metric = metric();
    row.temperatureC = temperatureC();
    QPointer<ChronoScreenState> self(this);
    ChronoReadingRepository *history = _history;
    const Clock *clock = &_clock;
    // The repository and clock are captured directly, so the save does not need the screen to
    // exist. Only the message about a failure does, and it is left out when the screen is gone.
    auto save = [history, row, clock, self](const ChronoReading &r) mutable {
        row.speedFps = r.averageFps;
        row.launchSpeedFps = r.launchSpeedFps;
        row.flightMs = r.flightSec * 1000.0;
        row.recordedAt = clock->now();
        row.acousticsSnr = r.snr;
        try {
            history->add(row);
        } catch (const std::exception &e) {
            ErrorLog::record(QStringLiteral("Chrono save"), e);
            if (self)
                emit self->message(QStringLiteral("Couldn't save this reading to the bow's history."));
        }
    };
    // While a refinement is coming, the save waits, so that the shot ends up as one row with the
    // better values and not as two.
    if (deferSave)
        _pendingSave = save;
    else
        save(*reading);
}

void ChronoScreenState::flushPending(std::optional<ChronoReading> reading)
{
    // Both slots are emptied before the save runs, so a second call writes nothing. A reading
    // passed in replaces the pending one, but without a pending save it is not stored at all.
    auto save = std::exchange(_pendingSave, nullptr);
    const std::optional<ChronoReading> pending = std::exchange(_pendingReading, std::nullopt);
    if (save && pending)
        save(reading ? *reading : *pending);
}

bool ChronoScreenState::aiWorthTrying() const
{
    // The refinement has to name one onset as the release and another as the impact, so fewer than
    // two candidates leave it nothing to choose from.
    if (!_envelope || OnsetDetector::findAllOnsets(*_envelope).size() < 2)
        return false;
    if (!_ai.allows(_clock.now()))
        return false;
    try {
        // If the connection state cannot be determined, the call is attempted; a real failure is
        // then counted by the guard.
        return _n.connected();
    } catch (...) {
        return true;
    }
}

bool ChronoScreenState::isExpectedChronoAiError(std::exception_ptr error)
{
    // Decides only whether a failure is worth a bug report; the back-off counts it either way. The
    // comparison below depends on the exact wording of the refine error, so the two texts have to
    // change together.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ChronoAiUnavailable &) {
        return true;
    } catch (const ChronoRefineError &e) {
        // transport failures (time-outs, sockets, failed function calls) come as refine errors;
        // an answer that could not be read is worth a report
        return QString::fromUtf8(e.what()) != QLatin1String("Unexpected response from server.");
    } catch (...) {
    }
    return false;
}

void ChronoScreenState::refineInBackground(std::shared_ptr<const ChronoReading> first, int g, bool addToHistory)
{
    const std::shared_ptr<const Envelope> envelope = _envelope;
    const std::vector<OnsetCandidate> onsets = OnsetDetector::findAllOnsets(*envelope);
    const double distance = distanceM();
    const double celsius = temperatureC();
    const std::optional<double> length = arrowLengthM();
    QPointer<ChronoScreenState> self(this);
    // Guard, clock and report function are captured apart from self, because the answer still has
    // to be counted when the screen has closed in the meantime.
    ChronoAiGuard *guard = &_ai;
    const Clock *clock = &_clock;
    auto reportBug = _n.reportBug;
    const ChronoVisionService vision(_n.aiCall);
    vision.refine(onsets, *envelope, distance, celsius,
                  [=](std::optional<ChronoRefinement> answer, std::exception_ptr error) {
                      std::optional<ChronoReading> refined;
                      if (error) {
                          guard->failed(clock->now());
                          if (!isExpectedChronoAiError(error))
                              reportBug(QStringLiteral("Chrono AI refinement"), errorText(error));
                      } else {
                          guard->succeeded();
                          // An answer may lack the release or the impact, and then the first
                          // reading stands. The new reading takes over the first one's threshold,
                          // since the refinement picks times and does not measure levels.
                          if (answer && answer->release && answer->impact)
                              refined = OnsetDetector::fromOnsets(*envelope, distance, answer->impact->timeSec,
                                                                  answer->release->timeSec, celsius, first->threshold,
                                                                  length);
                      }
                      // Placed after the guard has been updated: an answer that is out of date for
                      // the screen still shows whether the service is working.
                      if (!self || !self->_mounted || self->_generation != g)
                          return;
                      // A new recording or a manual correction has replaced the reading during the
                      // wait. The newer state is left alone, and the original reading is saved as
                      // it was.
                      if (self->_reading != first) {
                          self->_refining = false;
                          self->redraw();
                          self->flushPending();
                          return;
                      }
                      if (!refined) {
                          self->_refining = false;
                          self->redraw();
                          self->flushPending();
                          return;
                      }
                      const ChronoReading r = refined->withLaunchSpeed(self->launchSpeedFor(*refined));
                      if (addToHistory)
                          self->setScopeAround(r);
                      self->_aiRefined = true;
                      self->_aiReading = std::make_shared<const ChronoReading>(r);
                      self->_refining = false;
                      self->_reading = self->_aiReading;
                      self->_sanityNote = self->speedSanityCheck(r);
                      // The front entry is the one finish inserted for this same shot, so it is
                      // overwritten and the session list does not grow.
                      if (addToHistory && !self->_readings.empty())
                          self->_readings.front() = r;
                      self->redraw();
                      // The deferred row is written with the refined values in place of the first
                      // ones.
                      self->flushPending(r);
                      self->logReading(r, false);
                  });
}

void ChronoScreenState::skipRefine()
{
    // Raising the number makes the callback ignore an answer that is still on its way; the request
    // itself is not cancelled. The first reading is then saved at once.
    ++_generation;
    _refining = false;
    redraw();
    flushPending();
}

void ChronoScreenState::rescope()
{
    if (!_envelope)
        return;
    _autoMode = false;
    const std::optional<ChronoReading> reading = envelopeAuto(_trimStart, _trimEnd);
    // A scope without a shot leaves the previous reading on the screen and only adds the message.
    // finish would have cleared the reading, as it does after a failed reanalyze.
    if (!reading) {
        _error = QStringLiteral("No shot inside this scope -- widen it, or tap Reset to go back to automatic detection.");
        redraw();
        return;
    }
    finish(reading, false, QString());
}

void ChronoScreenState::reanalyze()
{
    if (!_envelope)
        return;
    // The field can have been edited since the recording, and the speed is calculated from it, so
    // it is checked again here.
    if (const std::optional<QString> problem = distanceProblem()) {
        _error = problem;
        redraw();
        return;
    }
    _autoMode = false;
    std::optional<ChronoReading> reading = detect(_sensitivity, _trimStart, _trimEnd);
    bool widened = false;
    // When a scope was set and held no shot, the whole recording is searched with the same
    // sensitivity. The scope is given up only if that search succeeds, so after a failure the
    // user's handles stay where they were.
    if (!reading && (_trimStart || _trimEnd)) {
        reading = detect(_sensitivity, std::nullopt, std::nullopt);
        if (reading) {
            _trimStart.reset();
            _trimEnd.reset();
            widened = true;
        }
    }
    finish(reading, false,
           QStringLiteral("Couldn't pick out both the release and the impact. Try a lower sensitivity value, a quieter "
                          "moment, or move the microphone closer to the bow."));
    if (widened && _mounted)
        show(QStringLiteral("The scope missed the shot -- searched the whole recording instead. Drag Scope yourself "
                            "if it still isn't right."));
}

void ChronoScreenState::resetToAuto()
{
    _autoMode = true;
    _trimStart.reset();
    _trimEnd.reset();
    _error.reset();
    redraw();
    // The shot was already entered when it was recorded, so detecting it again must not add it to
    // the list or the history a second time.
    autoDetect(false);
}

void ChronoScreenState::applyFullscreen(const ChronoFullscreenResult &result)
{
    if (!_mounted)
        return;
    _sensitivity = result.sensitivity;
    _trimStart = result.trimStart;
    _trimEnd = result.trimEnd;
    // A moved sensitivity slider needs detection at that fixed ratio. Otherwise the sensitivity
    // stays automatic, and only the scope decides: with neither end set, the full automatic run
    // with both detectors is repeated; with one, for example 1.2 to 2.0 s, the search is automatic
    // inside it.
    if (result.sensitivityChanged)
        reanalyze();
    else if (!result.trimStart && !result.trimEnd)
        resetToAuto();
    else
        rescope();
}

void ChronoScreenState::logReading(const ChronoReading &reading, bool manualOverride)
{
    if (!_envelope)
        return;
    const std::optional<ExpectedSpeed> expected = expectedSpeed();
    const double speed = reading.launchSpeedFps.value_or(reading.averageFps);
    const std::optional<BowProfile> bow = selectedBow();
    const std::optional<ArrowProfile> arrow = selectedArrow();
    ChronoCapture::ScreenValues screen;
    screen.sensitivityRatio = _sensitivity;
    screen.autoMode = _autoMode;
    screen.stopReason = _stopReason.isEmpty() ? QStringLiteral("none") : _stopReason;
    screen.liveCapture = _live != nullptr;
    screen.liveChecks = _watcher ? _watcher->checks() : 0;
    screen.aiRefined = _aiRefined;
    screen.distanceM = distanceM();
    screen.temperatureC = temperatureC();
    screen.trimStartS = _trimStart;
    screen.trimEndS = _trimEnd;
    // Missing values are written as an explicit null, so each record carries the same keys and a
    // gap can be told from a field that was not logged.
    const auto opt = [](std::optional<double> v) { return v ? QCborValue(*v) : QCborValue(QCborValue::Null); };
    MetricMap extra;
    extra.insert(QStringLiteral("manual_override"), manualOverride);
    // Links a manual correction to the automatic record of the shot, so that the two can be
    // compared later.
    extra.insert(QStringLiteral("parent_id"), manualOverride && _lastAutoRecord ? QCborValue(_lastAutoRecord->clientId)
                                                                               : QCborValue(QCborValue::Null));
    extra.insert(QStringLiteral("arrow_grains"),
                 arrow ? QCborValue(arrow->totalWeightGrains) : QCborValue(parseNum(manualArrowWeight())));
    extra.insert(QStringLiteral("arrow_diameter_in"), arrow ? QCborValue(arrow->diameterIn) : QCborValue(QCborValue::Null));
    extra.insert(QStringLiteral("bow_draw_lbs"), bow ? QCborValue(bow->drawWeightLbs) : QCborValue(QCborValue::Null));
    extra.insert(QStringLiteral("bow_draw_in"), bow ? QCborValue(bow->drawLengthIn) : QCborValue(QCborValue::Null));
    extra.insert(QStringLiteral("bow_rated_fps"), opt(rated()));
    extra.insert(QStringLiteral("expected_fps"), opt(expected ? std::optional(expected->expectedFps) : std::nullopt));
    extra.insert(QStringLiteral("expected_low_fps"), opt(expected ? std::optional(expected->lowFps) : std::nullopt));
    extra.insert(QStringLiteral("expected_high_fps"), opt(expected ? std::optional(expected->highFps) : std::nullopt));
    extra.insert(QStringLiteral("expected_basis"), expected ? QCborValue(expected->basis) : QCborValue(QCborValue::Null));
    // The deviation is a signed fraction: 290 fps against an expected 280 gives about 0.036. An
    // expected speed of zero would divide by zero and is logged as null.
    extra.insert(QStringLiteral("deviation_from_expected"),
                 opt(expected && expected->expectedFps != 0
                         ? std::optional((speed - expected->expectedFps) / expected->expectedFps)
                         : std::nullopt));
    extra.insert(QStringLiteral("source"),
                 reading.provenance ? QCborValue(*reading.provenance) : QCborValue(QCborValue::Null));
    extra.insert(QStringLiteral("other_avg_fps"), opt(reading.otherSpeedFps));
    extra.insert(QStringLiteral("mb_quality"),
                 reading.quality ? QCborValue(shotQualityName(*reading.quality)) : QCborValue(QCborValue::Null));
    const std::optional<ShotAnalysis> &a = reading.analysis;
    extra.insert(QStringLiteral("mb_bow_score"), opt(a ? std::optional(a->bowScore) : std::nullopt));
    extra.insert(QStringLiteral("mb_coincidence"), opt(a ? std::optional(a->coincidence) : std::nullopt));
    extra.insert(QStringLiteral("mb_margin"), opt(a ? std::optional(a->margin) : std::nullopt));
    extra.insert(QStringLiteral("mb_echo"), opt(a ? std::optional(a->echo) : std::nullopt));
    extra.insert(QStringLiteral("mb_metallic"), opt(a ? std::optional(a->metallic) : std::nullopt));
    extra.insert(QStringLiteral("mb_conditional"), a ? QCborValue(a->conditional) : QCborValue(QCborValue::Null));
    extra.insert(QStringLiteral("mb_bow_energy_s"), opt(a ? std::optional(a->energyOnsetSec) : std::nullopt));
    extra.insert(QStringLiteral("mb_bow_lowshape_s"), opt(a ? std::optional(a->lowShapeSec) : std::nullopt));
    extra.insert(QStringLiteral("tip_distance_m"), opt(a ? std::optional(a->tipDistanceM) : std::nullopt));
    const Envelope envelope = *_envelope;
    const std::optional<AnalysisRecord> record = AnalysisLog::instance().capture(
        AnalysisKind::chrono, [&] { return ChronoCapture::metrics(reading, envelope, screen, extra); });
    ++_logCount;
    _lastRecord = record;
    // Manual records do not become parents, so several corrections in a row all refer to the same
    // automatic one.
    if (!manualOverride)
        _lastAutoRecord = record;
}

void ChronoScreenState::sendAutoStopDiagnostics()
{
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QString text;
    text += QStringLiteral("Chrono auto-stop did not stop on a shot that the final analysis read.\n");
    text += QStringLiteral("stop: ") + _stopReason + QStringLiteral("; live capture: ") + flag(_live != nullptr)
            + QStringLiteral("; auto-stop switch: ") + flag(audioSpikeWanted()) + QStringLiteral("; motion assist: ")
            + flag(motionWanted()) + QLatin1Char('\n');
    text += QStringLiteral("distance ") + fixed(distanceM(), 1) + QStringLiteral(" m, temp ") + fixed(temperatureC(), 1)
            + QStringLiteral(" C\n");
    if (!_reading)
        text += QStringLiteral("final reading: none\n");
    else
        text += QStringLiteral("final reading: release %1 s, impact %2 s, %3 fps, snr %4\n")
                    .arg(fixed(_reading->releaseSec, 2), fixed(_reading->impactSec, 2), whole(_reading->averageFps),
                         fixed(_reading->snr, 1));
    text += QStringLiteral("live checks:\n");
    text += _liveLog.join(QLatin1Char('\n')) + QLatin1Char('\n');
    QStringList levels;
    // The trace is filled in stop from the live capture. After a file recording it is empty, and
    // the line ends after its label.
    for (double v : _levelTrace)
        levels << whole(v);
    text += QStringLiteral("level trace (dBFS peak per 50 ms, from arm): ") + levels.join(QLatin1Char(','))
            + QLatin1Char('\n');
    QPointer<ChronoScreenState> self(this);
    _n.sendDiagnostics(text, [self](bool sent) {
        if (!self)
            return;
        if (sent) {
            if (self->_mounted) {
                // Clearing the flag withdraws the offer to send. After a failure it stays set, so
                // the user can try again.
                self->_autoStopMissed = false;
                self->redraw();
            }
            self->show(QStringLiteral("Thanks -- sent. That will help fix the auto-stop."));
        } else {
            self->show(QStringLiteral("Couldn't send that right now. Check your connection and try again."));
        }
    });
}

// ---------------------------------------------------------------- inputs and checks

std::optional<QString> ChronoScreenState::distanceProblem() const
{
    NumberRules rules;
    rules.label = QStringLiteral("Distance to target");
    // The limits apply to the number as typed, whatever the unit: 300 may mean 300 yd, which is
    // 274.32 m, or 300 m.
    rules.unit = metric() ? QStringLiteral("m") : QStringLiteral("yd");
    rules.required = true;
    rules.min = 1;
    rules.max = 300;
    return checkNumber(distanceText(), rules);
}

double ChronoScreenState::temperatureC() const
{
    const double t = parseNum(temperatureText());
    // The detectors expect Celsius, so a Fahrenheit entry is converted here: 50 becomes 10.
    return celsius() ? t : (t - 32.0) * 5.0 / 9.0;
}

double ChronoScreenState::distanceM() const
{
    const double d = parseNum(distanceText());
    return metric() ? d : d * 0.9144;
}

std::optional<double> ChronoScreenState::arrowLengthM() const
{
    double length = 0;
    const std::optional<ArrowProfile> arrow = selectedArrow();
    // A length in the selected arrow's profile goes before the typed one. It is given in inches,
    // so 28 becomes 0.7112 m; zero or less means unknown, and the detectors then use the full
    // distance.
    if (arrow && arrow->lengthIn > 0)
        length = arrow->lengthIn;
    else
        length = parseNum(manualArrowLength());
    return length > 0 ? std::optional<double>(length * 0.0254) : std::nullopt;
}

std::optional<double> ChronoScreenState::rated() const
{
    const std::optional<BowProfile> bow = selectedBow();
    if (!bow)
        return std::nullopt;
    const std::optional<CatalogBow> model = CatalogData::instance().catalogById(bow->catalogId);
    // The result can be empty at three points: no bow, a bow without a catalogue model, or a model
    // without a stated speed. The callers treat them alike.
    return model ? model->speedFps : std::nullopt;
}

std::optional<ExpectedSpeed> ChronoScreenState::expectedSpeed() const
{
    if (!_bowId)
        return std::nullopt;
    const std::optional<BowProfile> bow = selectedBow();
    const std::optional<ArrowProfile> arrow = selectedArrow();
    // A profile without a weight falls back on the typed one. Values that are still missing are
    // passed on as empty and not as zero, so the estimate does not take them for real
    // measurements.
    const double w = arrow && arrow->totalWeightGrains > 0 ? arrow->totalWeightGrains : parseNum(manualArrowWeight());
    return ExpectedSpeed::estimate(w > 0 ? std::optional<double>(w) : std::nullopt,
                                   bow ? std::optional<double>(bow->drawLengthIn) : std::nullopt,
                                   bow ? std::optional<double>(bow->drawWeightLbs) : std::nullopt, rated());
}

QString ChronoScreenState::fletchingGuessKeyFor(const std::optional<ArrowProfile> &arrow) const
{
    if (!arrow)
        return _fletching;
    const QString point = arrow->components.value(QStringLiteral("point"));
    // A broadhead outweighs the number of vanes, so the point is looked up first, including among
    // the active archer's own components.
    if (!point.isEmpty()) {
        QList<CustomComponent> custom;
        if (const ArcherRepository *archers = _services.find<ArcherRepository>()) {
            const std::optional<ArcherProfile> a = archers->active();
            if (a && a->id)
                custom = archers->customComponentsFor(*a->id);
        }
        const std::optional<CatalogComponent> c = CatalogData::instance().componentById(point, custom);
        if (c && c->category == QLatin1String("broadhead"))
            return QStringLiteral("3 x 2 in + fixed broadhead");
    }
    // An unknown vane count is treated as fewer than four. The returned texts are lookup keys: one
    // that fletchingDragCoefficient does not know makes launchSpeedFor use 1.9.
    return arrow->vaneCount.value_or(0) < 4 ? QStringLiteral("3 x 2 in low profile")
                                            : QStringLiteral("4 x 2 in low profile");
}

std::optional<double> ChronoScreenState::launchSpeedFor(const ChronoReading &reading) const
{
    double weight = 0, diameter = 0.246;
    const std::optional<ArrowProfile> arrow = selectedArrow();
    // The typed weight and the standard diameter serve only when no arrow is selected. A selected
    // arrow with missing data gives no launch speed at all, since mixing in typed values would
    // describe a different arrow.
    if (!_arrowId) {
        weight = parseNum(manualArrowWeight());
        if (weight <= 0)
            return std::nullopt;
    } else {
        if (!arrow || arrow->totalWeightGrains <= 0 || arrow->diameterIn <= 0)
            return std::nullopt;
        weight = arrow->totalWeightGrains;
        diameter = arrow->diameterIn;
    }
    std::optional<double> cd;
    for (const SightTape &tape : _profiles.tapes()) {
        // A tape for the same bow and arrow supplies its drag coefficient in preference to the
        // guess from the fletching. The first match in repository order is used, and this is also
        // how a saved chronograph calibration takes effect.
        if (_bowId && tape.bowId == *_bowId && tape.arrowId == _arrowId) {
            cd = tape.dragCoefficient;
            break;
        }
    }
    if (!cd)
        cd = fletchingDragCoefficient(fletchingGuessKeyFor(arrow)).value_or(1.9);
    // The air density comes from the measured pressure when there is one, otherwise from the
    // temperature.
    const double da = _baroDensityAltitudeFt.value_or(TrajectoryEngine::densityAltitudeFrom(temperatureC()));
    // Both detectors measure over the tip's flight, so the launch speed does too.
    const double flightM = ChronoPhysics::flightDistance(distanceM(), arrowLengthM());
    // A multiband reading brings the tip distance it was calculated with; using another one here
    // would not fit its flight time.
    const double distance = reading.analysis ? reading.analysis->tipDistanceM : flightM;
    try {
        const TrajectoryEngine engine(reading.averageFps, weight, diameter, da, *cd, 0, 0);
        // The engine takes the distance in the user's unit along with the flag, so metres are
        // converted back for yards: 18.288 becomes 20. If it throws, the reading keeps only its
        // average speed.
        return engine.launchSpeedFromFlightTime(metric(), metric() ? distance : distance / 0.9144, reading.flightSec);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> ChronoScreenState::speedSanityCheck(const ChronoReading &reading) const
{
    // All the comparisons below belong to a bow. They run from the rated speed through the typical
    // range to the bow's own history, and the first that objects supplies the note.
    if (!_bowId)
        return std::nullopt;
    const double s = reading.launchSpeedFps.value_or(reading.averageFps);
    const std::optional<double> r = rated();
    if (r && *r > 0) {
        // With a rated speed of 300 fps, the first note appears above 345 and the second below
        // 150.
        if (s > 1.15 * *r)
            return QStringLiteral("That's %1 fps -- well above this bow's rated %2 fps. Likely a bad reading (the wrong "
                                  "sounds got picked up as release/impact) rather than a real shot. Check the waveform "
                                  "above and try again.")
                .arg(whole(s), whole(*r));
        if (s < 0.5 * *r)
            return QStringLiteral("That's only %1 fps against this bow's rated %2 fps -- possible for a light poundage "
                                  "or heavy arrow, but also what a mistimed release/impact pair looks like. Worth a "
                                  "reshoot if this seems too slow for your setup.")
                .arg(whole(s), whole(*r));
    }
    if (const std::optional<ExpectedSpeed> e = expectedSpeed(); e && !e->isTypical(s)) {
        const QString p = whole(std::abs(s - e->expectedFps) / e->expectedFps * 100.0);
        // The speed is already known to be outside the typical range, so reaching the lower limit
        // means that it is too fast. At 310 fps against an expected 280, the text says 11 percent
        // over.
        if (s >= e->lowFps)
            return QStringLiteral("That's %1 fps, about %2% over what's typical for this setup (around %3 fps from %4). "
                                  "If it repeats, the distance or the sounds picked up may be off.")
                .arg(whole(s), p, whole(e->expectedFps), e->basis);
        return QStringLiteral("That's %1 fps, about %2% under what's typical for this setup (around %3 fps from %4). "
                              "Worth a quick check of the distance, and the arrow weight and bow details you entered.")
            .arg(whole(s), p, whole(e->expectedFps), e->basis);
    }
    return historyDriftCheck(s);
}

std::optional<QString> ChronoScreenState::historyDriftCheck(double s) const
{
    if (!_bowId || !_history)
        return std::nullopt;
    QList<double> speeds;
    for (const ChronoReadingEntry &e : _history->forBow(*_bowId)) {
        // Without a selected arrow, all readings of the bow are used; with one, only those shot
        // with it.
        if (!_arrowId || e.arrowId == _arrowId)
            speeds << e.launchSpeedFps.value_or(e.speedFps);
    }
    if (speeds.size() < 3)
        return std::nullopt;
    double sum = 0;
    for (double v : speeds)
        sum += v;
    const double m = sum / double(speeds.size());
    double squares = 0;
    for (double v : speeds)
        squares += (v - m) * (v - m);
    const double sd = std::sqrt(squares / double(speeds.size()));
    // With an average of 280 and an sd of 4 the limit is 8 fps, so 288 passes and 289 is reported;
    // the floor of 6 applies to very even histories. finish runs this check before saving, so a
    // new shot is not part of the average it is compared with.
    if (std::abs(s - m) <= std::max(2 * sd, 6.0))
        return std::nullopt;
    const bool faster = s > m;
    return QStringLiteral("That's %1 fps -- %2 than the %3 fps average from your %4 saved readings for this setup "
                          "(typical scatter about %5 fps). %6")
        .arg(whole(s),
             faster ? whole(s - m) + QStringLiteral(" fps faster") : whole(std::abs(s - m)) + QStringLiteral(" fps slower"),
             whole(m), QString::number(speeds.size()), fixed(sd, 1),
             faster ? QStringLiteral("Reshoot to confirm before trusting it.")
                    : QStringLiteral("Worth checking the string/cables for wear, or reshoot to confirm."));
}

std::optional<std::pair<ChronoReadingEntry, ChronoReadingEntry>>
ChronoScreenState::calibrationPairFor(qint64 bowId, std::optional<qint64> arrowId) const
{
    if (!_history)
        return std::nullopt;
    QList<ChronoReadingEntry> readings;
    for (const ChronoReadingEntry &e : _history->forBow(bowId)) {
        if (e.arrowId == arrowId)
            readings << e;
    }
    for (qsizetype i = 0; i < readings.size(); ++i) {
        for (qsizetype j = i + 1; j < readings.size(); ++j) {
            const ChronoReadingEntry &a = readings[i], &b = readings[j];
            // Distances are compared as typed, so readings in yards and in metres cannot form a
            // pair.
            if (a.metric != b.metric)
                continue;
            // The first pair at least 20 units apart is taken: 20 and 40 qualify, 20 and 35 do
            // not. The farther reading is returned first, whereas calibrateFromChronoHistory
            // expects the nearer one first.
            if (std::abs(a.distance - b.distance) >= 20)
                return a.distance > b.distance ? std::pair(a, b) : std::pair(b, a);
        }
    }
    return std::nullopt;
}

void ChronoScreenState::calibrateFromChronoHistory(const BowProfile &bow, const ArrowProfile &arrow,
                                                   const ChronoReadingEntry &nearEntry, const ChronoReadingEntry &farEntry)
{
    const bool m = nearEntry.metric;
    try {
        // This engine supplies the arrow and bow dimensions and a starting point. The speed and
        // drag written to the tape come from the engine that the calibration returns.
        const TrajectoryEngine start(280, arrow.totalWeightGrains, arrow.diameterIn, 0, 2.0, bow.sightRadiusIn,
                                     bow.peepHeightIn);
        const TrajectoryEngine engine = start.calibrateFromChronoFlightTimes(
            m, farEntry.distance, farEntry.flightMs / 1000.0, nearEntry.distance, nearEntry.flightMs / 1000.0);
        std::vector<double> distances;
        // Marks run in steps of 5 to 20 beyond the farther reading: 20 and 40 give nine, from 20
        // to 60. The tiny addition keeps rounding from losing the last one.
        for (double d = nearEntry.distance; d <= farEntry.distance + 20 + 1e-9; d += 5)
            distances.push_back(d);
        const std::vector<TapeMark> marks = engine.tape(distances, m, nearEntry.distance);
        SightTape tape;
        tape.bowId = bow.id.value_or(0);
        tape.arrowId = arrow.id;
        tape.name = QStringLiteral("From chrono (%1/%2 %3)")
                        .arg(whole(nearEntry.distance), whole(farEntry.distance), m ? QStringLiteral("m") : QStringLiteral("yd"));
        tape.densityAltitudeFt = engine.densityAltitudeFt();
        tape.arrowSpeedFps = engine.launchSpeedFps();
        tape.dragCoefficient = engine.dragCoefficient();
        tape.unit = m ? DistanceUnit::meters : DistanceUnit::yards;
        for (const TapeMark &mark : marks)
            tape.marks.append({mark.distance, mark.markIn});
        // Once stored, the tape is found by launchSpeedFor through its bow and arrow ids, which is
        // what the message promises for later readings.
        _profiles.saveTape(tape);
        show(QStringLiteral("Saved: %1 fps, Cd %2 -- future readings for this arrow use it automatically.")
                 .arg(whole(engine.launchSpeedFps()), fixed(engine.dragCoefficient(), 2)));
    } catch (const std::exception &e) {
        ErrorLog::record(QStringLiteral("Chrono calibrate"), e);
        show(QStringLiteral("Couldn't save that. Try again."));
    }
}

void ChronoScreenState::useForBow(const ChronoReading &reading)
{
    const QList<BowProfile> bows = _profiles.bows();
    if (bows.isEmpty()) {
        show(QStringLiteral("Create a bow profile first."));
        return;
    }
    QList<std::pair<qint64, QString>> choices;
    for (const BowProfile &b : bows) {
        // A bow without an id is left out, because the choice comes back as an id.
        if (b.id)
            choices.append({*b.id, b.displayName()});
    }
    if (!_n.chooseBow)
        return;
    // The speed of the reading as it was when "Use" was pressed, whatever shows by the answer.
    const double speed = std::round(reading.launchSpeedFps.value_or(reading.averageFps) * 10.0) / 10.0;
    QPointer<ChronoScreenState> self(this);
    _n.chooseBow(choices, [self, speed](std::optional<qint64> chosen) {
        if (!chosen || !self || !self->_mounted)
            return;
        try {
            // The bow is loaded again when the answer comes, so edits made while the chooser was
            // open are kept. If it has been deleted, the throw leads to the same message as a
            // failed save.
            std::optional<BowProfile> bow = self->_profiles.bowById(chosen);
            if (!bow)
                throw std::runtime_error("the bow is gone");
            bow->arrowSpeedFps = speed;
            self->_profiles.saveBow(*bow);
        } catch (const std::exception &e) {
            ErrorLog::record(QStringLiteral("Chrono use speed"), e);
            self->show(QStringLiteral("Couldn't save that. Try again."));
            return;
        }
        // Tested again, because saving can notify others, and the screen may have closed as a
        // result.
        if (self && self->_mounted)
            self->show(fixed(speed, 1) + QStringLiteral(" fps saved to the bow profile."));
    });
}

void ChronoScreenState::estimateManualWeight()
{
    const double g = parseNum(manualArrowGpi());
    const double l = parseNum(manualArrowLength());
    const double p = parseNum(manualArrowPoint(), 100);
    // The typed weight is replaced only when both the weight per inch and the length are positive;
    // otherwise the entry is left alone.
    if (g > 0 && l > 0) {
        setManualArrowWeight(whole(ArrowProfile::estimateWeight(g, l, p)));
        redraw();
    }
}

void ChronoScreenState::useLiveTemperature(bool silent)
{
    // Set before the request, because the answer may come while the call is still running. It is
    // cleared by the callback, or by the handler below if the request throws.
    _weatherBusy = true;
    redraw();
    QPointer<ChronoScreenState> self(this);
    try {
        _n.currentTemperatureF(this, [self, silent](std::optional<double> fahrenheit) {
            if (!self || !self->_mounted)
                return;
            if (fahrenheit) {
                // The field now reads °F: the unit is remembered with the number.
                self->_memory.setBool(kCelsius, false);
                self->setTemperatureText(whole(*fahrenheit));
            } else if (!silent) {
                // A silent request hides only this message; the field and the busy flag are
                // handled the same way.
                self->show(QStringLiteral("Couldn't get today's conditions. Check that location is allowed and you're "
                                          "online, or type the temperature yourself."));
            }
            self->_weatherBusy = false;
            self->redraw();
        });
    } catch (const std::exception &e) {
        _weatherBusy = false;
        redraw();
        ErrorLog::recordUncaught(QString::fromUtf8(e.what()));
    }
}

/*
 * Turns microphone audio into speech results, decoding on a worker thread. The object's own thread
 * keeps the microphone, the handlers and the current run number; the decoder and the open run are
 * touched only by work passed to post(), which runs in the order it was queued: open, chunks,
 * finish. Outcomes travel back as queued calls and reach the handlers there. initialize() must
 * have completed before listen(), and each listen() raises the run number, so that late work or
 * results of an earlier run are recognised and dropped.
 */
#include "platform/speech/pocketsphinx_speech_recognizer.h"

#include "platform/audio/microphone.h"
#include "platform/audio/microphone_errors.h"
#include "platform/speech/speech_resampler.h"

#include <QPromise>

#include <optional>

namespace {

// Converts a run's limits from milliseconds to samples: at 16000 samples a second it is 16, so a
// pause of 2000 ms is 32000 samples.
constexpr int samplesPerMs = SpeechDecoder::sampleRate / 1000;

QString joined(const QStringList &parts)
{
    QStringList words;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            words.append(part);
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

// What one step of a run gives back to the UI thread.
struct PocketsphinxSpeechRecognizer::Outcome
{
    QList<SpeechResult> results;
    bool ended = false;
};

// What the decoding thread owns: the decoder and the state of the open run.
struct PocketsphinxSpeechRecognizer::Decoding
{
    struct Run
    {
        quint64 id = 0;
        ListenOptions options;
        SpeechResampler resampler;
        qint64 samples = 0;    // audio decoded in this run
        qint64 lastSpeech = 0; // where speech with words was last going on
        // Whether the last decoded chunk was speech; the change from true to false marks the end
        // of a stretch.
        bool inSpeech = false;
        QStringList stretches; // words of the finished stretches of speech
        QString latest;        // the running words of the open stretch
    };

    std::unique_ptr<SpeechDecoder> decoder;
    std::optional<Run> run;

    // Opens run `id`; throws SpeechRecognizerError when its words cannot be used.
    void open(quint64 id, const ListenOptions &options)
    {
        // Dropped first, so that when choosing the words throws, no run is left open and the
        // chunks that follow are ignored.
        run.reset();
        if (options.mode == ListenMode::confirmation)
            decoder->useWordLoop(options.vocabulary, options.commands);
        else
            decoder->useDictation();
        decoder->begin();
        run.emplace();
        run->id = id;
        run->options = options;
    }

    // Decodes the next chunk of microphone bytes of run `id`.
    Outcome take(quint64 id, const QByteArray &chunk)
    {
        Outcome outcome;
        // Chunks still queued when their run ended, or whose run failed to open, stop here.
        if (!run || run->id != id)
            return outcome;
        Run &open = *run;
        const std::vector<int16_t> samples = open.resampler.push(chunk);
        if (samples.empty())
            return outcome;
        const bool inSpeech = decoder->process(samples.data(), samples.size());
        open.samples += qint64(samples.size());
        if (inSpeech) {
            open.inSpeech = true;
            // The voice detector takes the first second of a run for speech while it
            // learns the noise floor: only speech that gives words holds the run open.
            const QString words = decoder->hypothesis();
            if (!words.isEmpty())
                open.lastSpeech = open.samples;
            if (!words.isEmpty() && words != open.latest) {
                open.latest = words;
                // A partial result repeats the whole run so far: with "one two" finished and
                // "three" running, it reads "one two three".
                if (open.options.partialResults)
                    outcome.results.append({joined(open.stretches + QStringList{words}), SpeechResultKind::partial});
            }
        } else if (open.inSpeech) {
            // A stretch of speech is over.
            open.inSpeech = false;
            const QString words = endStretch();
            // endStretch() ended the decoder's current stretch, so a new one must begin before
            // more audio is processed.
            decoder->begin();
            if (!words.isEmpty()) {
                open.stretches.append(words);
                // A confirmation is over at its first stretch with words; dictation reports the
                // stretch and listens on.
                if (open.options.mode == ListenMode::confirmation) {
                    outcome.results.append({joined(open.stretches), SpeechResultKind::final});
                    close();
                    outcome.ended = true;
                    return outcome;
                }
                outcome.results.append({joined(open.stretches), SpeechResultKind::intermediate});
            }
        }
        // Both limits count decoded audio, not clock time. `lastSpeech` starts at 0, so a run that
        // never gives words ends once `pauseForMs` of audio has passed.
        const bool quiet = open.samples - open.lastSpeech >= qint64(open.options.pauseForMs) * samplesPerMs;
        const bool full = open.samples >= qint64(open.options.listenForMs) * samplesPerMs;
        if (quiet || full) {
            // This replaces the results gathered from this chunk; the final result holds the same
            // finished stretches plus any words still open.
            outcome = finish(id, true);
            outcome.ended = true;
        }
        return outcome;
    }

    // Ends run `id`, with what was heard as a final result when `withResult`.
    Outcome finish(quint64 id, bool withResult)
    {
        Outcome outcome;
        if (!run || run->id != id)
            return outcome;
        const QString words = joined(run->stretches + QStringList{endStretch()});
        if (withResult && !words.isEmpty())
            outcome.results.append({words, SpeechResultKind::final});
        close();
        return outcome;
    }

private:
    // Ends the open stretch of speech and gives its words. The final search may come
    // back empty where the running one had words: those count then.
    QString endStretch()
    {
        QString words = decoder->end();
        if (words.isEmpty())
            words = run->latest;
        // Cleared so that these words can't be counted again as the fallback of a later stretch.
        run->latest.clear();
        return words;
    }

    void close()
    {
        decoder->end();
        run.reset();
    }
};

PocketsphinxSpeechRecognizer::PocketsphinxSpeechRecognizer(std::unique_ptr<Microphone> microphone, SpeechModel model,
                                                           QObject *parent)
    : SpeechRecognizer(parent), _microphone(std::move(microphone)), _model(std::move(model)),
      _decoding(std::make_unique<Decoding>())
{
    _thread.setObjectName(QStringLiteral("speech"));
    connect(_microphone.get(), &Microphone::bytes, this, [this](const QByteArray &chunk) {
        if (!_listening)
            return;
        const quint64 run = _run;
        ++_audioInFlight;
        // The chunk takes along the number of the run it was recorded in, as `_run` may have moved
        // on by the time it is decoded.
        post([this, run, chunk](Decoding &decoding) { answer(run, decoding.take(run, chunk), true); });
    });
}

PocketsphinxSpeechRecognizer::~PocketsphinxSpeechRecognizer()
{
    if (_listening)
        stopMicrophone();
    // Posted work uses this object and its decoder, so the thread must have ended before either
    // goes. Its context object is deleted only after that.
    _thread.quit();
    _thread.wait();
    delete _threadContext;
}

void PocketsphinxSpeechRecognizer::stopMicrophone()
{
    try {
        _microphone->stop();
    } catch (const MicrophoneError &) {
        // The run is over either way.
    }
}

void PocketsphinxSpeechRecognizer::post(std::function<void(Decoding &)> work)
{
    // The context object lives in the worker thread, so a queued call on it runs there.
    // initialize() creates it, so nothing may be posted earlier.
    QMetaObject::invokeMethod(_threadContext, [this, work = std::move(work)] { work(*_decoding); }, Qt::QueuedConnection);
}

QFuture<bool> PocketsphinxSpeechRecognizer::initialize(QObject *owner, ErrorHandler onError, StatusHandler onStatus)
{
    _owner = owner;
    _onError = std::move(onError);
    _onStatus = std::move(onStatus);
    // The model is loaded on the first call only; later calls replace the owner and the handlers
    // and build on the same future.
    if (!_loaded) {
        _threadContext = new QObject;
        _threadContext->moveToThread(&_thread);
        _thread.start();
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        _loaded = promise->future();
        post([promise, model = _model](Decoding &decoding) {
            try {
                decoding.decoder = std::make_unique<SpeechDecoder>(model);
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    }
    // Skipped when loading failed: `_ready` then stays false, listen() keeps throwing, and the
    // returned future carries the exception.
    return _loaded->then(this, [this] {
        _ready = true;
        return _microphone->hasPermission();
    });
}

bool PocketsphinxSpeechRecognizer::isAvailable() const
{
    return _ready && _microphone->hasPermission();
}

void PocketsphinxSpeechRecognizer::listen(ResultHandler onResult, const ListenOptions &options)
{
    if (!_ready)
        throw SpeechRecognizerError("Speech recognition is not initialised.");
    if (_listening)
        throw SpeechRecognizerError("Speech recognition is already listening.");
    try {
        // Started before any state changes, so when it throws there is no new run and the previous
        // handler stays.
        _microphone->startStream(std::nullopt, MicrophoneSource::standard);
    } catch (const NoMicrophoneError &e) {
        throw NoMicrophoneSpeechError(e.what());
    } catch (const MicrophoneError &e) {
        throw SpeechRecognizerError(e.what());
    }
    const quint64 run = ++_run;
    _listening = true;
    _onResult = std::move(onResult);
    post([this, run, options](Decoding &decoding) {
        try {
            decoding.open(run, options);
        } catch (const SpeechRecognizerError &e) {
            const QString message = QString::fromUtf8(e.what());
            QMetaObject::invokeMethod(this, [this, run, message] { runFailed(run, message); }, Qt::QueuedConnection);
        }
    });
    // Queued so that the status comes after listen() has returned, and left out if the run was
    // stopped or replaced by then.
    QMetaObject::invokeMethod(this, [this, run] {
        if (run == _run && _listening && _owner && _onStatus)
            _onStatus(SpeechStatus::listening);
    }, Qt::QueuedConnection);
}

void PocketsphinxSpeechRecognizer::stop()
{
    finish(true);
}

void PocketsphinxSpeechRecognizer::cancel()
{
    finish(false);
}

void PocketsphinxSpeechRecognizer::finish(bool withResult)
{
    if (!_listening)
        return;
    // Cleared before the microphone stops, so a chunk that still arrives is ignored. The run
    // number stays as it is, which lets the final result through unless another listen() comes
    // first.
    _listening = false;
    stopMicrophone();
    const quint64 run = _run;
    post([this, run, withResult](Decoding &decoding) {
        Outcome outcome = decoding.finish(run, withResult);
        // Set even when the worker no longer has this run open, so that the end is still reported.
        outcome.ended = true;
        answer(run, outcome);
    });
}

void PocketsphinxSpeechRecognizer::answer(quint64 run, const Outcome &outcome, bool tookAudio)
{
    // A chunk reports back even without results; otherwise `_audioInFlight` would never count down
    // again.
    if (outcome.results.isEmpty() && !outcome.ended && !tookAudio)
        return;
    QMetaObject::invokeMethod(this, [this, run, outcome, tookAudio] {
        if (tookAudio)
            --_audioInFlight;
        for (const SpeechResult &result : outcome.results)
            deliverResult(run, result);
        if (outcome.ended)
            runEnded(run);
    }, Qt::QueuedConnection);
}

void PocketsphinxSpeechRecognizer::deliverResult(quint64 run, const SpeechResult &result)
{
    if (run == _run && _owner && _onResult)
        _onResult(result);
}

void PocketsphinxSpeechRecognizer::runEnded(quint64 run)
{
    if (run != _run)
        return; // a newer run has started; its own end reports
    // Still set when the decoder ended the run by itself, through a pause, the length limit or a
    // confirmation; after stop() or cancel() the microphone is already off.
    if (_listening) {
        _listening = false;
        stopMicrophone();
    }
    for (const QString &status : {SpeechStatus::notListening, SpeechStatus::done}) {
        // Checked before each status because a handler may start a new run: if it calls listen()
        // on notListening, the old run's done is not sent.
        if (!_owner || !_onStatus || run != _run)
            return;
        _onStatus(status);
    }
}

void PocketsphinxSpeechRecognizer::runFailed(quint64 run, const QString &message)
{
    // A run that was stopped or replaced in the meantime reports no error. A failed one reports
    // only the error, without the notListening and done statuses.
    if (run != _run || !_listening)
        return;
    _listening = false;
    stopMicrophone();
    if (_owner && _onError)
        _onError(SpeechError{message, true});
}

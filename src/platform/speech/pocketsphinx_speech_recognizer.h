#pragma once

#include "platform/speech/speech_decoder.h"
#include "platform/speech/speech_recognizer.h"

#include <QPointer>
#include <QThread>

#include <memory>

class Microphone;

// The recogniser over pocketsphinx and the en-us model. Microphone audio is taken in
// on the UI thread, decoded on a thread of its own and the results come back through
// the event loop. Run lengths count audio, not wall time. Nothing heard is kept.
class PocketsphinxSpeechRecognizer final : public SpeechRecognizer
{
    Q_OBJECT
public:
    PocketsphinxSpeechRecognizer(std::unique_ptr<Microphone> microphone, SpeechModel model = SpeechModel::installed(),
                                 QObject *parent = nullptr);
    ~PocketsphinxSpeechRecognizer() override;

    QFuture<bool> initialize(QObject *owner, ErrorHandler onError, StatusHandler onStatus) override;
    bool isAvailable() const override;
    bool isListening() const override { return _listening; }
    void listen(ResultHandler onResult, const ListenOptions &options) override;
    void stop() override;
    void cancel() override;

    // Chunks of microphone audio on their way through the decoder: taken in, not yet
    // answered on this thread. 0 once the recogniser has caught up with the microphone.
    int audioInFlight() const { return _audioInFlight; }

private:
    struct Decoding;
    struct Outcome;
    void post(std::function<void(Decoding &)> work);
    void stopMicrophone();
    void finish(bool withResult);
    void answer(quint64 run, const Outcome &outcome, bool tookAudio = false);
    void deliverResult(quint64 run, const SpeechResult &result);
    void runEnded(quint64 run);
    void runFailed(quint64 run, const QString &message);

    std::unique_ptr<Microphone> _microphone;
    SpeechModel _model;
    QThread _thread;
    QObject *_threadContext = nullptr;       // lives on `_thread`
    std::unique_ptr<Decoding> _decoding;     // used on `_thread` only
    std::optional<QFuture<void>> _loaded;    // the model load, once started
    bool _ready = false;
    QPointer<QObject> _owner;
    ErrorHandler _onError;
    StatusHandler _onStatus;
    ResultHandler _onResult;
    quint64 _run = 0; // the latest run
    bool _listening = false;
    int _audioInFlight = 0;
};

#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// How far a recognition result has come: `partial` while the speaker is still
// talking, `intermediate` when a stretch of speech ended but the run goes on, and
// `final` when the run is over.
enum class SpeechResultKind { partial, intermediate, final };

struct SpeechResult
{
    QString words; // lower-case words separated by single blanks
    SpeechResultKind kind = SpeechResultKind::final;

    bool isFinal() const { return kind == SpeechResultKind::final; }
    bool operator==(const SpeechResult &) const = default;
};

// The texts a status handler receives.
namespace SpeechStatus {
inline const QString listening = QStringLiteral("listening");
inline const QString notListening = QStringLiteral("notListening");
inline const QString done = QStringLiteral("done");
} // namespace SpeechStatus

// A failure while a run was open; the run is over.
struct SpeechError
{
    QString message;
    bool permanent = false;
};

// The recogniser cannot start (no model), or a run cannot be opened.
class SpeechRecognizerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A run cannot be opened because there is no microphone to listen with: recognition
// cannot be used here until one is connected.
class NoMicrophoneSpeechError : public SpeechRecognizerError
{
public:
    using SpeechRecognizerError::SpeechRecognizerError;
};

enum class ListenMode {
    confirmation, // short commands: only the words of `ListenOptions::vocabulary`; one stretch of speech per run
    dictation,    // free English text; the run gathers every stretch of speech until the pause
};

struct ListenOptions
{
    ListenMode mode = ListenMode::dictation;
    // Texts whose words a confirmation run listens for; words the dictionary does not
    // know are left out. The words of `commands` are listened for too, and expected
    // more often than the rest.
    QStringList vocabulary;
    QStringList commands;
    bool partialResults = true;
    int pauseForMs = 4000;    // silence that ends a run
    int listenForMs = 300000; // the longest run
};

// Speech to text from the microphone, one instance for the process. Everything is
// called and calls back on the UI thread. A run starts with `listen` and ends by
// itself after `pauseForMs` of silence (or `listenForMs`), or with `stop`/`cancel`;
// each end reports "notListening" and then "done" to the status handler.
class SpeechRecognizer : public QObject
{
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(const SpeechError &)>;
    using StatusHandler = std::function<void(const QString &)>;
    using ResultHandler = std::function<void(const SpeechResult &)>;

    using QObject::QObject;

    // Prepares recognition (once; later calls answer at once) and hands the error and
    // status handlers over to `owner`: they replace an earlier caller's and are called
    // only while `owner` lives. Answers false when recognition cannot be used here (no
    // microphone); fails with SpeechRecognizerError when the recogniser cannot start.
    virtual QFuture<bool> initialize(QObject *owner, ErrorHandler onError, StatusHandler onStatus) = 0;
    virtual bool isAvailable() const = 0;
    virtual bool isListening() const = 0;
    // Opens a run whose results go to `onResult` (while the handlers' owner lives).
    // Throws SpeechRecognizerError when not initialised, already listening, or the
    // microphone refuses; NoMicrophoneSpeechError when there is no microphone.
    virtual void listen(ResultHandler onResult, const ListenOptions &options) = 0;
    // Ends the run; what was heard so far arrives as a final result first.
    virtual void stop() = 0;
    // Ends the run without a result.
    virtual void cancel() = 0;
};

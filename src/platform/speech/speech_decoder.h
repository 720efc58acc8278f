#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// Where the recogniser's en-us model lives: acoustic model folder, pronouncing
// dictionary and the general language model used for dictation.
struct SpeechModel
{
    QString acousticModel;
    QString dictionary;
    QString languageModel;

    // The model the system's package installs.
    static SpeechModel installed();
};

// One pocketsphinx decoder, used from one thread at a time. It listens either for a
// loop of known words (commands and the narration they are spoken over) or for free
// text, and splits the audio into stretches of speech with its voice detector.
class SpeechDecoder
{
public:
    static constexpr int sampleRate = 16000;

    // Loads the model; throws SpeechRecognizerError when it cannot.
    explicit SpeechDecoder(const SpeechModel &model);
    ~SpeechDecoder();
    SpeechDecoder(const SpeechDecoder &) = delete;
    SpeechDecoder &operator=(const SpeechDecoder &) = delete;

    // The distinct lower-case words of `texts` that the dictionary knows, in first-use order.
    QStringList knownWords(const QStringList &texts) const;
    // Listens for any sequence of the words of `texts` and `commands`, each word of
    // `commands` taken as 30 times as likely as any other (the loop is kept for the next
    // call with the same words). Throws SpeechRecognizerError when no word is known.
    void useWordLoop(const QStringList &texts, const QStringList &commands = {});
    // Listens for free text; the language model is loaded on first use.
    void useDictation();

    // Starts a stretch of audio (the previous one, if any, is dropped).
    void begin();
    // Decodes the next samples; answers whether speech is going on.
    bool process(const int16_t *samples, std::size_t count);
    // The words heard so far in the current stretch.
    QString hypothesis() const;
    // Ends the current stretch and gives its words; `begin` starts the next.
    QString end();
    bool started() const { return _started; }

private:
    struct Handle;
    std::unique_ptr<Handle> _handle;
    QString _languageModel;
    QString _loopKey;
    std::vector<float> _meanBefore; // cepstral mean when the stretch began
    bool _dictationReady = false;
    bool _started = false;
};

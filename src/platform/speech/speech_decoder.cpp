#include "platform/speech/speech_decoder.h"

#include "platform/speech/speech_recognizer.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/fsg_model.h>

namespace {

const char *wordLoopSearch = "words";
// Weight of the word loop's word probabilities against the acoustic scores, as the
// decoder's language weight does for a grammar read from a file.
constexpr double loopLanguageWeight = 7.5;
// How much likelier a command word is than any other word of the loop.
constexpr double commandWeight = 30;
const char *dictationSearch = "dictation";

// Lower-case words of a text: letters and apostrophes; everything else separates.
QStringList splitWords(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[^a-z']+"));
    QStringList words = text.toLower().split(separators, Qt::SkipEmptyParts);
    for (QString &word : words) {
        while (word.startsWith(QLatin1Char('\'')))
            word.remove(0, 1);
        while (word.endsWith(QLatin1Char('\'')))
            word.chop(1);
    }
    words.removeAll(QString());
    return words;
}

// The decoder's hypothesis as plain words: no fillers, no pronunciation variants.
QString cleanHypothesis(const char *hypothesis)
{
    if (!hypothesis)
        return {};
    static const QRegularExpression variant(QStringLiteral("\\(\\d+\\)$"));
    QStringList words;
    for (QString word : QString::fromUtf8(hypothesis).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1Char('<')) || word.startsWith(QLatin1Char('[')) || word.startsWith(QLatin1Char('+')))
            continue;
        word.remove(variant);
        words.append(word.toLower());
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

SpeechModel SpeechModel::installed()
{
    const QString root = QStringLiteral(QUIVORA_SPEECH_MODEL_DIR);
    return {root + QStringLiteral("/en-us/en-us"), root + QStringLiteral("/en-us/cmudict-en-us.dict"),
            root + QStringLiteral("/en-us/en-us.lm.bin")};
}

struct SpeechDecoder::Handle
{
    cmd_ln_t *config = nullptr;
    ps_decoder_t *decoder = nullptr;

    ~Handle()
    {
        if (decoder)
            ps_free(decoder);
        if (config)
            cmd_ln_free_r(config);
    }
};

SpeechDecoder::SpeechDecoder(const SpeechModel &model) : _handle(std::make_unique<Handle>()), _languageModel(model.languageModel)
{
    if (!QFileInfo(model.acousticModel + QStringLiteral("/mdef")).isFile() || !QFileInfo(model.dictionary).isFile())
        throw SpeechRecognizerError("The speech model is not installed.");
    const QByteArray hmm = model.acousticModel.toLocal8Bit();
    const QByteArray dict = model.dictionary.toLocal8Bit();
    // Digital silence between words needs a little dither; the log goes nowhere.
    _handle->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                                  "-dither", "yes", "-logfn", "/dev/null", nullptr);
    if (_handle->config)
        _handle->decoder = ps_init(_handle->config);
    if (!_handle->decoder)
        throw SpeechRecognizerError("The speech model could not be loaded.");
}

SpeechDecoder::~SpeechDecoder()
{
    if (_started)
        ps_end_utt(_handle->decoder);
}

QStringList SpeechDecoder::knownWords(const QStringList &texts) const
{
    QStringList known;
    QSet<QString> seen;
    for (const QString &text : texts) {
        for (const QString &word : splitWords(text)) {
            if (seen.contains(word))
                continue;
            seen.insert(word);
            char *phones = ps_lookup_word(_handle->decoder, word.toUtf8().constData());
            if (phones) {
                ckd_free(phones);
                known.append(word);
            }
        }
    }
    return known;
}

void SpeechDecoder::useWordLoop(const QStringList &texts, const QStringList &commands)
{
    const QStringList preferred = knownWords(commands);
    QStringList words = preferred;
    for (const QString &word : knownWords(texts)) {
        if (!preferred.contains(word))
            words.append(word);
    }
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash((preferred.join(QLatin1Char(' ')) + QLatin1Char('|') + words.join(QLatin1Char(' '))).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex());
    if (key != _loopKey) {
        if (words.isEmpty())
            throw SpeechRecognizerError("None of the words to listen for is known.");
        // One state that every word leaves and re-enters: any sequence of the words;
        // fillers (breath, noise, silence) come with the search.
        logmath_t *logmath = ps_get_logmath(_handle->decoder);
        fsg_model_t *loop = fsg_model_init(wordLoopSearch, logmath, float(loopLanguageWeight), 2);
        loop->start_state = 0;
        loop->final_state = 1;
        const double total = double(words.size() - preferred.size()) + commandWeight * double(preferred.size());
        const auto weight = [&](double share) { return int32(loopLanguageWeight * logmath_log(logmath, share / total)); };
        const int32 plain = weight(1);
        const int32 command = weight(commandWeight);
        for (qsizetype i = 0; i < words.size(); ++i) {
            fsg_model_trans_add(loop, 0, 0, i < preferred.size() ? command : plain,
                                fsg_model_word_add(loop, words[i].toUtf8().constData()));
        }
        fsg_model_null_trans_add(loop, 0, 1, 0);
        const int set = ps_set_fsg(_handle->decoder, wordLoopSearch, loop);
        fsg_model_free(loop);
        if (set < 0)
            throw SpeechRecognizerError("The word list could not be prepared.");
        _loopKey = key;
    }
    if (ps_set_search(_handle->decoder, wordLoopSearch) < 0)
        throw SpeechRecognizerError("The word list could not be used.");
}

void SpeechDecoder::useDictation()
{
    if (!_dictationReady) {
        if (ps_set_lm_file(_handle->decoder, dictationSearch, _languageModel.toLocal8Bit().constData()) < 0)
            throw SpeechRecognizerError("The language model could not be loaded.");
        _dictationReady = true;
    }
    if (ps_set_search(_handle->decoder, dictationSearch) < 0)
        throw SpeechRecognizerError("The language model could not be used.");
}

void SpeechDecoder::begin()
{
    if (_started)
        end();
    // Noise that the voice detector lets through (it takes the first second for
    // speech while it learns the noise floor) would pull the cepstral mean towards
    // silence and spoil the next words: a stretch without words leaves the mean as
    // it found it.
    cmn_t *cmn = ps_get_feat(_handle->decoder)->cmn_struct;
    _meanBefore.resize(std::size_t(cmn->veclen));
    cmn_live_get(cmn, _meanBefore.data());
    _started = ps_start_utt(_handle->decoder) >= 0;
}

bool SpeechDecoder::process(const int16_t *samples, std::size_t count)
{
    if (!_started)
        begin();
    ps_process_raw(_handle->decoder, samples, count, FALSE, FALSE);
    return ps_get_in_speech(_handle->decoder) != 0;
}

QString SpeechDecoder::hypothesis() const
{
    return _started ? cleanHypothesis(ps_get_hyp(_handle->decoder, nullptr)) : QString();
}

QString SpeechDecoder::end()
{
    if (!_started)
        return {};
    ps_end_utt(_handle->decoder);
    _started = false;
    const QString words = cleanHypothesis(ps_get_hyp(_handle->decoder, nullptr));
    if (words.isEmpty())
        cmn_live_set(ps_get_feat(_handle->decoder)->cmn_struct, _meanBefore.data());
    return words;
}

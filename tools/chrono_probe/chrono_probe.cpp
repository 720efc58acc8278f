// Prints what the chronograph reads in a WAV file: the envelope reading, the
// multiband reading and the reconciled one, for a distance, temperature and arrow length.
//
//   chrono_probe recording.wav [--distance 20] [--metres] [--temperature 65] [--celsius] [--arrow-length 29]

#include "features/chrono/capture/wav_file.h"
#include "features/chrono/chrono_reconcile.h"
#include "features/chrono/classify/chrono_models.h"
#include "features/chrono/onset_detector.h"
#include "features/chrono/shot_analyzer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <optional>

namespace {

// Runs one WAV recording through two independent analyses and prints both results with the one
// chosen between them. The options are converted to metres and Celsius first, and unusable values
// end the run before the file is parsed. The envelope path reads a single envelope of the samples;
// the multiband path analyses the samples themselves, with the classifier models if they load, and
// keeps the best shot. Either path may yield nothing, which prints as "none" and is still passed
// on to the reconciling step. Errors go to stderr, results to stdout.
QString describe(const std::optional<ChronoReading> &r)
{
    if (!r)
        return QStringLiteral("none");
    // The last percent sign is printed as it stands, because no digit follows it. Flight time is
    // held in seconds and shown in milliseconds: 0.2154 prints as 215.4.
    QString text = QStringLiteral("%1 fps (release %2 s, impact %3 s, flight %4 ms, snr %5, confidence %6%)")
                       .arg(r->averageFps, 0, 'f', 1)
                       .arg(r->releaseSec, 0, 'f', 3)
                       .arg(r->impactSec, 0, 'f', 3)
                       .arg(r->flightSec * 1000, 0, 'f', 1)
                       .arg(r->snr, 0, 'f', 1)
                       .arg(r->confidencePercent(), 0, 'f', 0);
    if (r->provenance)
        text += QStringLiteral(" from ") + *r->provenance;
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reads a chronograph recording"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("WAV recording"));
    parser.addOption({QStringLiteral("distance"), QStringLiteral("Distance to the target (default 20)"),
                      QStringLiteral("number"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("metres"), QStringLiteral("The distance is in metres, not yards")});
    parser.addOption({QStringLiteral("temperature"), QStringLiteral("Air temperature (default 65)"),
                      QStringLiteral("number"), QStringLiteral("65")});
    parser.addOption({QStringLiteral("celsius"), QStringLiteral("The temperature is in °C, not °F")});
    parser.addOption({QStringLiteral("arrow-length"), QStringLiteral("Arrow length in inches"), QStringLiteral("number")});
    parser.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Exit code 2 means the arguments can't be used, 1 that the file can't be opened or parsed.
    if (parser.positionalArguments().size() != 1) {
        err << "Give one WAV file.\n";
        return 2;
    }
    QFile file(parser.positionalArguments().first());
    if (!file.open(QIODevice::ReadOnly)) {
        err << "Cannot open " << file.fileName() << "\n";
        return 1;
    }
    bool ok = true;
    const double d = parser.value(QStringLiteral("distance")).toDouble(&ok);
    const double t = parser.value(QStringLiteral("temperature")).toDouble(&ok) ;
    // Everything below works in metres and Celsius. The defaults, 20 yards and 65 °F, become
    // 18.288 m and about 18.3 °C.
    const double distanceM = parser.isSet(QStringLiteral("metres")) ? d : d * 0.9144;
    const double celsius = parser.isSet(QStringLiteral("celsius")) ? t : (t - 32.0) * 5.0 / 9.0;
    // Stays empty when the option is not given, which keeps an unknown length apart from a length
    // of zero. 29 inches becomes 0.7366 m.
    std::optional<double> arrowM;
    if (parser.isSet(QStringLiteral("arrow-length")))
        arrowM = parser.value(QStringLiteral("arrow-length")).toDouble() * 0.0254;
    // Written as a negated comparison so that NaN is refused too. A distance that isn't a number
    // converts to 0 and also stops here.
    if (!(distanceM > 0) || !ChronoPhysics::usable(distanceM, celsius)) {
        err << "The distance and temperature allow no reading.\n";
        return 2;
    }
    WavFile wav;
    try {
        wav = WavFile::parse(file.readAll());
    } catch (const WavFormatError &e) {
        err << e.what() << "\n";
        return 1;
    }
    const OnsetDetector detector;
    const Envelope envelope = detector.envelope(wav.sampleRate, wav.samples);
    out << "recording: " << wav.samples.size() << " samples at " << wav.sampleRate << " Hz, envelope "
        << envelope.frames() << " frames, floor " << envelope.floor << "\n";
    OnsetDetector::AutoOptions options;
    options.arrowLengthM = arrowM;
    const std::optional<ChronoReading> env = OnsetDetector::autoAnalyze(envelope, std::nullopt, distanceM, celsius, options);
    out << "envelope:   " << describe(env) << "\n";
    // Stays empty if no model source is found or its JSON is rejected; the analysis then gets a
    // null pointer and the run goes on. It is declared out here because the analyzer is given a
    // pointer into it.
    std::optional<ChronoModels> models;
    if (const std::optional<ChronoModelSource> source = ChronoModels::loadSource()) {
        try {
            models.emplace(ChronoModels::fromJson(source->bowness, source->impactness));
        } catch (const std::exception &) {
        }
    }
    const std::vector<ShotAnalysis> analyses =
        ShotAnalyzer::analyze(arrowM, models ? &*models : nullptr, wav.sampleRate, wav.samples, distanceM, celsius);
    std::optional<ChronoReading> multiband;
    if (const std::optional<ShotAnalysis> best = ShotAnalyzer::best(analyses))
        multiband = best->toReading();
    out << "multiband:  " << describe(multiband) << " (" << analyses.size() << " shots analysed)\n";
    // A recording without any reading is still a completed run: it prints "none" and exits with 0.
    out << "reconciled: " << describe(ChronoReconcile::choose(env, std::nullopt, multiband)) << "\n";
    return 0;
}

// Help content: reading every content file, the Terms tab's filter and sort, and
// finding the terms a text names. QUIVORA_HELP_DIR points at another content folder.
#include "help/glossary.h"
#include "help/help_library.h"
#include "help/ui/screens/glossary_screen.h"

#include <benchmark/benchmark.h>

namespace {

QString contentDir()
{
    const QString dir = qEnvironmentVariable("QUIVORA_HELP_DIR");
    return dir.isEmpty() ? HelpLibrary::builtInDir() : dir;
}

void useContent(benchmark::State &state)
{
    static const auto library = HelpLibrary::load(contentDir());
    HelpLibrary::install(library);
    state.counters["terms"] = double(library->allTerms().size());
}

void BM_HelpReadAllContent(benchmark::State &state)
{
    const QString dir = contentDir();
    for (auto _ : state)
        benchmark::DoNotOptimize(HelpLibrary::load(dir));
}
BENCHMARK(BM_HelpReadAllContent)->Unit(benchmark::kMillisecond);

// One keystroke of the Terms tab: filter every term by the query and sort by title.
void BM_HelpTermsFilter(benchmark::State &state, const char *query)
{
    useContent(state);
    TermsModel model;
    const QString q = QString::fromUtf8(query);
    for (auto _ : state) {
        model.setFilter(q, std::nullopt, std::nullopt);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["listed"] = model.rowCount();
}
BENCHMARK_CAPTURE(BM_HelpTermsFilter, oneLetter, "s")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HelpTermsFilter, fourLetters, "peep")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HelpTermsFilter, empty, "")->Unit(benchmark::kMicrosecond);

void BM_HelpTermsIn(benchmark::State &state)
{
    useContent(state);
    QString text;
    const QString sentence = QStringLiteral("Hold the anchor, let the back tension build, and watch the peep height "
                                            "and the cam timing while the pin floats on the spot. ");
    while (text.size() < 2000)
        text += sentence;
    text.truncate(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(termsIn(text));
    state.counters["found"] = double(termsIn(text).size());
}
BENCHMARK(BM_HelpTermsIn)->Unit(benchmark::kMicrosecond);

} // namespace

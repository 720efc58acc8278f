// Standings over 10,000 finished rounds of 4 archers, and the PDF scorecard of a
// 60-target 3D round with 8 archers.
#include "features/scoring/results/pdf/scorecard_pdf.h"
#include "features/scoring/results/standings.h"
#include "features/scoring/round_format.h"

#include <benchmark/benchmark.h>

namespace {

// Builds rounds purely in memory, with no store or database, and times the two result builders on
// them. Standings get a long list of small rounds in mixed formats, while the PDF gets one large
// round. Both inputs are complete before the timed loop starts and are not changed in it.
QList<ShootRound> manyRounds()
{
    QList<ShootRound> rounds;
    const QStringList formats{QStringLiteral("vegas"), QStringLiteral("wa18"), QStringLiteral("3d")};
    const QDateTime start(QDate(2020, 1, 1), QTime(9, 0));
    for (int r = 0; r < 10000; ++r) {
        ShootRound round;
        round.id = r + 1;
        // Three formats and two scoring systems alternate independently, so the combinations
        // repeat every six rounds.
        round.format = formats[r % formats.size()];
        round.scoringSystem = r % 2 ? QStringLiteral("asa") : QStringLiteral("ibo");
        round.targetCount = 20;
        round.startedAt = start.addSecs(qint64(r) * 3600);
        round.finishedAt = round.startedAt.addSecs(3000);
        // Looked up after the format is assigned, since its ends and arrows per end decide how
        // many shots are filled in below.
        const RoundFormat &format = RoundFormat::byId(round.format);
        for (int a = 0; a < 4; ++a) {
            RoundArcher archer;
            // Forty names rotate, four neighbours to a round: round 39 has archers 39, 0, 1 and 2.
            // Over 10,000 rounds each name appears 1,000 times.
            archer.name = QStringLiteral("Archer %1").arg((r + a) % 40);
            // 3D rounds keep a score per target, the others shots per end and arrow, so only the
            // matching container is filled.
            if (round.isThreeD()) {
                for (int t = 0; t < 20; ++t)
                    archer.scores[t] = (r + a + t) % 3 ? 10 : 8;
            } else {
                for (int e = 0; e < format.ends(); ++e)
                    for (int i = 0; i < format.arrowsPerEnd(); ++i)
                        archer.ends[e][i] = ArrowShot{(r + a + e + i) % 4 + 7, i == 0, std::nullopt, std::nullopt};
            }
            round.archers.append(archer);
        }
        rounds.append(round);
    }
    return rounds;
}

void BM_Standings10kRounds(benchmark::State &state)
{
    const QList<ShootRound> rounds = manyRounds();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildStandings(rounds, 5, StandingsOrder::average, std::nullopt));
}
BENCHMARK(BM_Standings10kRounds)->Unit(benchmark::kMillisecond);

void BM_ScorecardPdf60Targets8Archers(benchmark::State &state)
{
    ShootRound round;
    round.name = QStringLiteral("Long course");
    round.format = QStringLiteral("3d");
    round.scoringSystem = QStringLiteral("asa");
    round.targetCount = 60;
    round.startedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
    for (int a = 0; a < 8; ++a) {
        RoundArcher archer;
        archer.name = QStringLiteral("Archer %1").arg(a + 1);
        // The limit has to match targetCount. Every fourth target scores 5, so each archer has 15
        // fives and 45 tens, adding up to 525.
        for (int t = 0; t < 60; ++t)
            archer.scores[t] = (a + t) % 4 ? 10 : 5;
        round.archers.append(archer);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(buildScorecardPdf(round, std::nullopt, PageFormat::letter()));
}
BENCHMARK(BM_ScorecardPdf60Targets8Archers)->Unit(benchmark::kMillisecond);

} // namespace

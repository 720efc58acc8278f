/*
 * Ranks arrow shafts by how well their stiffness suits a bow's draw weight. A chart lookup gives
 * the spine wanted; each shaft then offers its nearest listed spine, and from that spine's weight
 * per inch follow the finished weight, balance point and, where a reference shot is known, speed.
 * The functions keep no state, so the result depends on the arguments alone.
 */
#include "ballistics/spine.h"

#include "ballistics/arrow_build.h"
#include "ballistics/arrow_estimates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Pairs of draw weight and spine. The weights must stay strictly ascending: the lookup stops at
// the first one not below the request and divides by the gap between neighbours.
constexpr std::array<std::pair<double, double>, 9> spineChart = {{
    {35, 700}, {42, 600}, {50, 500}, {58, 400}, {66, 340}, {74, 300}, {82, 250}, {92, 200}, {105, 150},
}};

constexpr double rearGrains = 26; // 8 grain nock and three 6 grain vanes

} // namespace

double SpineSolver::recommendedSpine(double drawWeightLb)
{
    if (drawWeightLb <= spineChart.front().first)
        return spineChart.front().second;
    for (size_t i = 1; i < spineChart.size(); ++i) {
        const auto [w1, s1] = spineChart[i];
        // Example: 46 lb stops at {50, 500} with {42, 600} before it, giving 600 - 100 * 4 / 8 =
        // 550.
        if (w1 >= drawWeightLb) {
            const auto [w0, s0] = spineChart[i - 1];
            return s0 + (s1 - s0) * (drawWeightLb - w0) / (w1 - w0);
        }
    }
    return spineChart.back().second;
}

std::vector<SpineMatch> SpineSolver::rank(const std::vector<SpineShaft> &arrows, const std::optional<QString> &category,
                                          std::optional<double> knownSpeedFps, std::optional<double> knownWeightGrains,
                                          double arrowLengthIn, double drawWeightLb, double insertGrains,
                                          double pointGrains)
{
    const double recommended = recommendedSpine(drawWeightLb);
    std::vector<SpineMatch> matches;
    for (size_t i = 0; i < arrows.size(); ++i) {
        const SpineShaft &arrow = arrows[i];
        // The empty check also protects the dereference of begin() below.
        if ((category && arrow.category != *category) || arrow.gpiBySpine.empty())
            continue;
        // Listed spines ascending; the nearest wins, the smaller one on a tie.
        auto chosen = arrow.gpiBySpine.begin();
        for (auto it = arrow.gpiBySpine.begin(); it != arrow.gpiBySpine.end(); ++it)
            if (std::abs(it->first - recommended) < std::abs(chosen->first - recommended))
                chosen = it;
        const double gpi = chosen->second;

        SpineMatch m;
        // Index into the unfiltered input, so it stays valid for the caller when a category skips
        // shafts.
        m.arrowIndex = int(i);
        m.spine = chosen->first;
        m.spineError = chosen->first - recommended;
        // The nock and vane weights here add up to rearGrains; change both together or weight and
        // balance disagree.
        m.totalGrains = estimateArrowWeight(gpi, arrowLengthIn, pointGrains,
                                            {.insertGrains = insertGrains, .nockGrains = 8, .vaneGrains = 6,
                                             .vaneCount = 3});
        m.focPercent = ArrowBuild::focOf(gpi, arrowLengthIn, insertGrains + pointGrains, rearGrains);
        // Scales the known speed by weight: 300 fps at 400 grains becomes about 285 fps at 450.
        // Without both known values the speed stays unset.
        if (knownSpeedFps && knownWeightGrains && *knownWeightGrains > 0)
            m.speedFps = *knownSpeedFps * std::pow(*knownWeightGrains / m.totalGrains, 0.45);
        matches.push_back(m);
    }
    // An error of +40 costs 52 and one of -50 costs 50, so the latter ranks first.
    auto penalty = [](const SpineMatch &m) { return std::abs(m.spineError) * (m.spineError > 0 ? 1.3 : 1.0); };
    // Stable, so shafts with equal penalties keep their input order.
    std::stable_sort(matches.begin(), matches.end(),
                     [&](const SpineMatch &a, const SpineMatch &b) { return penalty(a) < penalty(b); });
    return matches;
}

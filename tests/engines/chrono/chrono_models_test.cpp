/*
 * Checks how the two classifier models load, score and affect the chain. Small JSON models are
 * built by helpers, parsed, and scored against sums worked out by hand; damaged ones must throw
 * either while loading or while scoring. The last test extracts the features the models are fed
 * with and shows that a doubtful release model removes the multiband reading, while a confident
 * one keeps it.
 */
#include "engines/chrono/chrono_chain.h"
#include "common/chrono_shot_generator.h"
#include "features/chrono/classify/chrono_models.h"
#include "features/chrono/classify/classifier_features.h"
#include "common/test_support.h"

#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
QString json(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson()); }

// A tree is five parallel arrays with one entry per node. Node i compares its feature with its
// threshold and moves to left[i] or right[i]; a feature of -1 marks a leaf, whose value joins the
// sum.
QJsonObject tree(QJsonArray feature, QJsonArray threshold, QJsonArray left, QJsonArray right, QJsonArray value)
{
    return {{"feature", feature}, {"threshold", threshold}, {"left", left}, {"right", right}, {"value", value}};
}

// An inputDim of 242 matches the length of the release features checked in the last test. With no
// trees the score is the sigmoid of the baseline alone, which lets a test dial in a constant
// answer.
QJsonObject trees(QJsonArray list, double baseline = 0.0)
{
    return {{"trees", list}, {"version", "t"}, {"inputDim", 242}, {"baseline", baseline}, {"threshold", 0.5}};
}

// The bias is fixed at 0.5, so each expected logistic score below starts from that term.
QJsonObject logistic(QJsonArray means, QJsonArray stds, QJsonArray weights, QJsonObject thresholds = {})
{
    return {{"version", "t"}, {"bias", 0.5}, {"means", means}, {"stds", stds}, {"weights", weights},
            {"thresholds", thresholds}};
}

double sigmoid(double z) { return 1.0 / (1.0 + std::exp(-z)); }

// Writes a model pair to files as an installer would and reads it back.
ChronoModels writtenModels(const QJsonObject &bow, const QJsonObject &impact)
{
    TempDataDir dir;
    QFile a(dir.file("bowness_v2.json")), b(dir.file("impactness.json"));
    EXPECT_TRUE(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    a.write(json(bow).toUtf8());
    b.write(json(impact).toUtf8());
    // Closing flushes the buffered bytes and lets the same QFile objects be opened again for
    // reading.
    a.close();
    b.close();
    EXPECT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    return ChronoModels::fromJson(QString::fromUtf8(a.readAll()), QString::fromUtf8(b.readAll()));
}
} // namespace

TEST(ChronoEngineModels, TreesAndLogisticScore)
{
    // The root sends feature 0 at or below 0.5 to node 1 (value -1) and the rest to node 2 (value
    // 2). The left index is written as 1.9 to show that fractions are cut off to 1, not rounded to
    // 2.
    const QJsonObject split = tree({0, -1, -1}, {0.5, 0, 0}, {1.9, 0, 0}, {2, 0, 0}, {0, -1.0, 2.0});
    const ChronoModels m = writtenModels(
        trees({split, tree({-1}, {0}, {0}, {0}, {0.25})}, 0.1),
        logistic({1.0, 2.0}, {0.0, 2.0}, {1.0, 0.5}, {{"recall99", 0.3}}));
    const BoostedTrees &t = m.bowness();
    struct Case
    {
        double x;
        double sum;
    };
    // The boundary value 0.5 goes left and NaN goes right. For 0.5 the sum is 0.1 - 1.0 + 0.25 =
    // -0.65, a score of about 0.343.
    for (const Case &c : {Case{0.5, -1.0}, Case{0.2, -1.0}, Case{0.6, 2.0}, Case{std::nan(""), 2.0}})
        EXPECT_NEAR(t.score({c.x}), sigmoid(0.1 + c.sum + 0.25), 1e-12) << c.x;
    EXPECT_NEAR(BoostedTrees::fromJson(json(trees({}, 0.7))).score({}), sigmoid(0.7), 1e-12);

    const LogisticModel &l = m.impactness();
    EXPECT_EQ(l.thresholds.value("recall99"), 0.3);
    EXPECT_NEAR(l.score({3.0, 4.0}), sigmoid(0.5 + 1.0 * 2.0 + 0.5 * 1.0), 1e-12); // std 0 standardises with 1
    // Features beyond the weights are ignored, and in the next check a missing one simply adds
    // nothing: 0.5 + 2.0 = 2.5 before the sigmoid.
    EXPECT_NEAR(l.score({3.0, 4.0, 99.0}), l.score({3.0, 4.0}), 1e-15);
    EXPECT_NEAR(l.score({3.0}), sigmoid(0.5 + 2.0), 1e-12);
    EXPECT_FALSE(LogisticModel::fromJson(json(logistic({}, {}, {}))).thresholds.contains("recall99"));
}

// Each case damages one thing in an otherwise valid pair, so the throw can only come from that.
// The looping tree at the end bounces between nodes 0 and 1 and must stop on node 1, whose value
// is 0.25.
TEST(ChronoEngineModels, BadFilesAndIndicesThrow)
{
    const QJsonObject good = trees({});
    const QString goodImpact = json(logistic({}, {}, {}));
    std::vector<std::pair<const char *, QString>> badTrees = {
        {"not json", "{"},
        {"array", "[]"},
    };
    QJsonObject o = good;
    o["version"] = 2;
    badTrees.push_back({"version not text", json(o)});
    o = good;
    o.remove("baseline");
    badTrees.push_back({"no baseline", json(o)});
    o = good;
    o["inputDim"] = "242";
    badTrees.push_back({"inputDim text", json(o)});
    badTrees.push_back({"tree arrays differ", json(trees({tree({0}, {0, 1}, {0}, {0}, {0})}))});
    badTrees.push_back({"feature text", json(trees({tree({"a"}, {0}, {0}, {0}, {0})}))});
    // 1e12 does not fit a 32-bit index, so it has to be refused before any conversion.
    badTrees.push_back({"huge index", json(trees({tree({1e12}, {0}, {0}, {0}, {0})}))});
    for (const auto &[name, text] : badTrees)
        EXPECT_THROW(ChronoModels::fromJson(text, goodImpact), ChronoModelError) << name;

    QJsonObject imp = logistic({}, {}, {});
    imp["thresholds"] = QJsonObject{{"recall99", "high"}};
    EXPECT_THROW(ChronoModels::fromJson(json(good), json(imp)), ChronoModelError);
    imp = logistic({}, {}, {});
    imp["weights"] = 3;
    EXPECT_THROW(ChronoModels::fromJson(json(good), json(imp)), ChronoModelError);

    // Indices that load but point outside their arrays fail while scoring.
    EXPECT_THROW(BoostedTrees::fromJson(json(trees({tree({5}, {0}, {0}, {0}, {0})}))).score({1.0}),
                 ChronoModelError);
    // -1.0 is below the threshold 0, so the walk goes to node 7 of a tree with a single node.
    EXPECT_THROW(BoostedTrees::fromJson(json(trees({tree({0}, {0}, {7}, {7}, {0})}))).score({-1.0}),
                 ChronoModelError);
    // The second weight has no mean or deviation to standardise its feature with.
    EXPECT_THROW(LogisticModel::fromJson(json(logistic({1.0}, {1.0}, {1.0, 1.0}))).score({1.0, 2.0}),
                 ChronoModelError);
    // A walk that never reaches a leaf stops after its bound.
    EXPECT_NEAR(BoostedTrees::fromJson(json(trees({tree({0, 0}, {0, 0}, {1, 0}, {1, 0}, {0.5, 0.25})})))
                    .score({-1.0}),
                sigmoid(0.25), 1e-12);
}

TEST(ChronoEngineModels, NoModelsShipAndLowBownessRejectsTheShot)
{
    EXPECT_FALSE(ChronoModels::loadSource());

    ChronoShotGenerator gen;
    gen.addShot(2.6, 18.288, 20, 300);
    const auto samples = gen.samples();
    const auto window = BownessFeatures::extract(samples, 44100, 2.602);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->features.size(), 242u);
    EXPECT_NEAR(window->peakTime, 2.602, 0.01);
    const auto impact = EventFeatures::vector(samples, 44100, 2.85);
    ASSERT_TRUE(impact);
    EXPECT_EQ(impact->size(), 239u);
    const auto patch = EventFeatures::melPatch(samples, 44100, 2.85);
    // The patch is relative to its loudest cell: the peak sits at 0 and nothing falls below -10.
    EXPECT_EQ(*std::max_element(patch->begin(), patch->end()), 0.0);
    EXPECT_GE(*std::min_element(patch->begin(), patch->end()), -10.0);
    // Windows that do not fit give nothing.
    EXPECT_FALSE(BownessFeatures::extract(samples, 44100, 0.2));
    EXPECT_FALSE(BownessFeatures::extract(samples, 44100, 4.85));
    EXPECT_FALSE(EventFeatures::vector(samples, 44100, 0.08));
    EXPECT_FALSE(EventFeatures::vector(samples, 44100, 4.95));
    // This window would fit; it is the silence that yields nothing.
    EXPECT_FALSE(BownessFeatures::extract(gen.silence(), 44100, 2.6));

    // A release model answering 0.4 everywhere turns the release down.
    const ChronoModels doubtful = ChronoModels::fromJson(json(trees({}, std::log(0.4 / 0.6))),
                                                          json(logistic({}, {}, {}, {{"recall99", 0.1}})));
    // The impact model scores sigmoid(0.5), about 0.62, well above its 0.1 threshold, so the
    // release model alone causes the rejection.
    EXPECT_FALSE(runChronoChain(samples, 18.288, 20, std::nullopt, &doubtful).multiband);
    // sigmoid(8) is about 0.9997, so this model accepts any release.
    const ChronoModels sure = ChronoModels::fromJson(json(trees({}, 8.0)), json(logistic({}, {}, {}, {})));
    const auto withModels = runChronoChain(samples, 18.288, 20, std::nullopt, &sure);
    ASSERT_TRUE(withModels.multiband);
    EXPECT_NEAR(withModels.multiband->averageFps, 300.0, 1.5);
}

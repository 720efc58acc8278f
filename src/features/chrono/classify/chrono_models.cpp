/*
 * Decodes two classifiers from JSON and scores moments of a recording with them. Decoding rejects
 * missing keys, wrong types and non-finite numbers, while index ranges and the logistic array
 * lengths are checked during scoring. Both models add up a raw sum and turn it into a value from 0
 * to 1 with the same sigmoid. The sample-based calls extract features first and give no result
 * when extraction gives none.
 */
#include "features/chrono/classify/chrono_models.h"

#include "features/chrono/classify/classifier_features.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {
QJsonObject parseObject(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ChronoModelError("model text is not a JSON object");
    return doc.object();
}

// A missing key yields an undefined value, whose type matches none of the types asked for here, so
// one comparison covers both cases.
QJsonValue required(const QJsonObject &map, const char *key, QJsonValue::Type type)
{
    const QJsonValue value = map.value(QLatin1String(key));
    if (value.type() != type)
        throw ChronoModelError(std::string("model key missing or of the wrong type: ") + key);
    return value;
}

double real(const QJsonValue &v)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throw ChronoModelError("model value is not a finite number");
    return v.toDouble();
}

// Truncates toward zero, so 3.9 becomes 3. The range check must precede the cast, because
// converting an out-of-range double to an integer is undefined behaviour.
int32_t integer(const QJsonValue &v)
{
    const double t = std::trunc(real(v));
    if (t < -2147483648.0 || t > 2147483647.0)
        throw ChronoModelError("model index out of range");
    return static_cast<int32_t>(t);
}

// One element that fails to convert abandons the whole list through its exception; an empty array
// gives an empty vector.
template <typename T, typename F> std::vector<T> list(const QJsonObject &map, const char *key, F convert)
{
    std::vector<T> out;
    for (const QJsonValue &v : required(map, key, QJsonValue::Array).toArray())
        out.push_back(convert(v));
    return out;
}

// A sum of 0 gives 0.5. For a very negative sum the exponential overflows to infinity and the
// result is 0.
double sigmoid(double z) { return 1.0 / (1.0 + std::exp(-z)); }
} // namespace

BoostedTrees BoostedTrees::fromJson(const QString &text) { return fromMap(parseObject(text)); }

BoostedTrees BoostedTrees::fromMap(const QJsonObject &map)
{
    BoostedTrees model;
    const QJsonArray trees = required(map, "trees", QJsonValue::Array).toArray();
    // The version, input dimension and threshold must be present with the right type, but their
    // values are not kept.
    required(map, "version", QJsonValue::String);
    required(map, "inputDim", QJsonValue::Double);
    model.baseline = real(required(map, "baseline", QJsonValue::Double));
    required(map, "threshold", QJsonValue::Double);
    for (const QJsonValue &t : trees) {
        if (!t.isObject())
            throw ChronoModelError("tree is not an object");
        const QJsonObject o = t.toObject();
        // The initializers follow the field order of BoostedTree. The five arrays are parallel,
        // with one entry per node.
        BoostedTree tree{list<int32_t>(o, "feature", integer), list<double>(o, "threshold", real),
                         list<int32_t>(o, "left", integer), list<int32_t>(o, "right", integer),
                         list<double>(o, "value", real)};
        // Equal lengths let score use one node index for all five arrays.
        const size_t n = tree.feature.size();
        if (tree.threshold.size() != n || tree.left.size() != n || tree.right.size() != n || tree.value.size() != n)
            throw ChronoModelError("tree arrays differ in length");
        model.trees.push_back(std::move(tree));
    }
    return model;
}

// Each tree is walked from node 0 to a node with a negative feature index, the leaf, whose value
// joins the sum. With baseline 0.2 and a root that tests feature 0 against 5, an input of 4 goes
// left; a leaf value of 0.3 there makes the sum 0.5 and the score about 0.62.
double BoostedTrees::score(const std::vector<double> &x) const
{
    double s = baseline;
    for (const BoostedTree &tree : trees) {
        const auto nodes = static_cast<long long>(tree.feature.size());
        // The walk reads node 0 before any other check, so an empty tree has to be refused here.
        if (nodes == 0)
            throw ChronoModelError("tree has no nodes");
        long long node = 0;
        // The step limit ends the walk if the child links form a cycle. A proper tree reaches its
        // leaf in fewer moves than it has nodes.
        for (long long step = 0; step <= nodes; ++step) {
            const int32_t f = tree.feature[static_cast<size_t>(node)];
            if (f < 0)
                break;
            if (static_cast<size_t>(f) >= x.size())
                throw ChronoModelError("feature index outside the vector");
            const double v = x[static_cast<size_t>(f)];
            // A value equal to the threshold goes left; a NaN fails the comparison and goes right.
            const long long next = v <= tree.threshold[static_cast<size_t>(node)] ? tree.left[static_cast<size_t>(node)]
                                                                                 : tree.right[static_cast<size_t>(node)];
            if (next < 0 || next >= nodes)
                throw ChronoModelError("child index outside the tree");
            node = next;
        }
        s += tree.value[static_cast<size_t>(node)];
    }
    return sigmoid(s);
}

LogisticModel LogisticModel::fromJson(const QString &text) { return fromMap(parseObject(text)); }

LogisticModel LogisticModel::fromMap(const QJsonObject &map)
{
    LogisticModel model;
    required(map, "version", QJsonValue::String);
    model.bias = real(required(map, "bias", QJsonValue::Double));
    // The lengths of these three lists are not compared here; score checks them against the number
    // of terms it uses.
    model.means = list<double>(map, "means", real);
    model.stds = list<double>(map, "stds", real);
    model.weights = list<double>(map, "weights", real);
    const QJsonObject th = required(map, "thresholds", QJsonValue::Object).toObject();
    for (auto it = th.begin(); it != th.end(); ++it) {
        if (!it.value().isDouble())
            throw ChronoModelError("threshold is not a number");
        model.thresholds.insert(it.key(), real(it.value()));
    }
    return model;
}

double LogisticModel::score(const std::vector<double> &x) const
{
    double z = bias;
    // Only the common length is scored: 10 features with 8 weights use the first 8 features.
    const size_t n = std::min(x.size(), weights.size());
    if (means.size() < n || stds.size() < n)
        throw ChronoModelError("means or deviations shorter than the weights used");
    for (size_t i = 0; i < n; ++i) {
        // A deviation at or near zero, as a constant feature would have, is replaced by 1 to keep
        // the division from blowing up. Otherwise weight 2, input 7, mean 5 and deviation 4 add 1
        // to the sum.
        const double s = stds[i] > 1e-12 ? stds[i] : 1.0;
        z += weights[i] * (x[i] - means[i]) / s;
    }
    return sigmoid(z);
}

std::optional<ChronoModelSource> ChronoModels::loadSource()
{
    QFile bow(QStringLiteral(":/assets/chrono/bowness_v2.json"));
    QFile imp(QStringLiteral(":/assets/chrono/impactness.json"));
    // Both texts are needed, so one file that does not open means no source at all.
    if (!bow.open(QIODevice::ReadOnly) || !imp.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ChronoModelSource{QString::fromUtf8(bow.readAll()), QString::fromUtf8(imp.readAll())};
}

ChronoModels ChronoModels::fromJson(const QString &bowness, const QString &impactness)
{
    // Both models are decoded before the object is built, so an error in either text throws and
    // leaves no half-filled instance.
    BoostedTrees trees = BoostedTrees::fromJson(bowness);
    LogisticModel logistic = LogisticModel::fromJson(impactness);
    return ChronoModels(std::move(trees), std::move(logistic));
}

std::optional<BownessVerdict> ChronoModels::bownessAt(std::span<const int16_t> samples, int sampleRate,
                                                      double timeSec) const
{
    // An empty result means no features could be extracted at this time, which differs from a low
    // score. A model whose indexes do not fit the features throws from score instead.
    const auto window = BownessFeatures::extract(samples, sampleRate, timeSec);
    if (!window)
        return std::nullopt;
    return BownessVerdict{_bowness.score(window->features), window->peakTime, window->dipRatio};
}

std::optional<double> ChronoModels::impactnessAt(std::span<const int16_t> samples, int sampleRate,
                                                 double timeSec) const
{
    const auto features = EventFeatures::vector(samples, sampleRate, timeSec);
    if (!features)
        return std::nullopt;
    return _impactness.score(*features);
}

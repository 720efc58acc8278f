#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

// Raised when a model text does not decode, or a model's arrays do not fit together.
class ChronoModelError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct BoostedTree
{
    std::vector<int32_t> feature;
    std::vector<double> threshold;
    std::vector<int32_t> left;
    std::vector<int32_t> right;
    std::vector<double> value;
};

struct BoostedTrees
{
    double baseline = 0.0;
    std::vector<BoostedTree> trees;

    static BoostedTrees fromJson(const QString &text);
    static BoostedTrees fromMap(const QJsonObject &map);
    // Probability for a feature vector; throws ChronoModelError on an index outside its array.
    double score(const std::vector<double> &features) const;
};

struct LogisticModel
{
    double bias = 0.0;
    std::vector<double> means;
    std::vector<double> stds;
    std::vector<double> weights;
    QMap<QString, double> thresholds;

    static LogisticModel fromJson(const QString &text);
    static LogisticModel fromMap(const QJsonObject &map);
    double score(const std::vector<double> &features) const;
};

struct BownessVerdict
{
    double score = 0.0;
    double peakTime = 0.0;
    double dipRatio = 0.0;
};

struct ChronoModelSource
{
    QString bowness;
    QString impactness;
};

// The release and impact classifiers, immutable once built.
class ChronoModels
{
public:
    ChronoModels(BoostedTrees bowness, LogisticModel impactness)
        : _bowness(std::move(bowness)), _impactness(std::move(impactness)) {}

    // The installed model texts; none ship, so this finds nothing and callers
    // run on the hand rules.
    static std::optional<ChronoModelSource> loadSource();
    static ChronoModels fromJson(const QString &bowness, const QString &impactness);

    std::optional<BownessVerdict> bownessAt(std::span<const int16_t> samples, int sampleRate, double timeSec) const;
    std::optional<double> impactnessAt(std::span<const int16_t> samples, int sampleRate, double timeSec) const;

    const BoostedTrees &bowness() const { return _bowness; }
    const LogisticModel &impactness() const { return _impactness; }

private:
    BoostedTrees _bowness;
    LogisticModel _impactness;
};

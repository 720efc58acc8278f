#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct BowProfile;
class CatalogData;

// A document a tuning system's entry rests on. `url` stays empty where no address
// could be checked; opening an empty address takes the "couldn't open" path.
struct TuningSource
{
    QString title{};
    QString url{};
    bool fromMaker = false;
};

// How far an entry rests on the maker's own documents.
enum class TuningConfidence { official, partial, community };
QString tuningConfidenceLabel(TuningConfidence confidence);
QString tuningConfidenceName(TuningConfidence confidence); // "TuningConfidence.official"

// Which drawing shows a system's mechanism.
enum class SystemDiagram { camSpacers, limbShift, deadlock, pocketTilt, xtsBolts, yokeTwist, pocketScrew, cableTwist, none };
QString systemDiagramName(SystemDiagram diagram); // "SystemDiagram.camSpacers"

struct HorizontalAdvice
{
    QString nockLeft;
    QString nockRight;
};
struct VerticalAdvice
{
    QString nockHigh;
    QString nockLow;
};
struct TimingAdvice
{
    QString bottomFirst;
    QString topFirst;
};

// One bow maker's mechanism for moving the cams, with the advice written in its terms.
struct BowTuningSystem
{
    QString id{};
    QString name{};
    QString brand{};
    QString models{};
    QString summary{};
    HorizontalAdvice horizontal{};
    std::optional<VerticalAdvice> vertical{};
    QString howItWorks{};
    QStringList steps{};
    QString tool{};
    std::optional<QString> range{};
    QStringList cautions{};
    QStringList unconfirmed{};
    QList<TuningSource> sources{};
    SystemDiagram diagram = SystemDiagram::none;
    TuningConfidence confidence = TuningConfidence::community;
    std::optional<QString> camTiming{};
    std::optional<QString> limbBolts{};
    bool usesRest = true;
    std::optional<TimingAdvice> timing{};
    std::optional<double> centreShotIn{};
    std::optional<QString> centreShotNote{};
    bool needsPress = false;

    // The built-in catalog of systems, in order.
    static const QList<BowTuningSystem> &all();
    static std::optional<BowTuningSystem> byId(const std::optional<QString> &id);
    // An assignment of the catalog bow in the catalog's bow-to-system map wins; otherwise
    // the first tuning rule matching brand, model and year.
    static std::optional<BowTuningSystem> forBow(const std::optional<QString> &brand,
                                                 const std::optional<QString> &model,
                                                 const std::optional<QString> &catalogBowId,
                                                 std::optional<int> year,
                                                 const CatalogData &catalog);
    static std::optional<BowTuningSystem> forBow(const std::optional<QString> &brand,
                                                 const std::optional<QString> &model,
                                                 const std::optional<QString> &catalogBowId,
                                                 std::optional<int> year);
    // The systems whose lower-cased brand is contained in the lower-cased text.
    static QList<BowTuningSystem> ofBrand(const QString &brand);
};

// The bow's maker, model and year as the tuning notes read them: the bow's own text
// first, the catalog bow's otherwise.
struct BowIdentity
{
    std::optional<QString> make;
    std::optional<QString> model;
    std::optional<int> year;

    static BowIdentity of(const BowProfile &bow, const CatalogData &catalog);
};

// The tuning system of a saved bow (the guide screen forwards to this).
std::optional<BowTuningSystem> systemForBow(const BowProfile &bow, const CatalogData &catalog);
std::optional<BowTuningSystem> systemForBow(const BowProfile &bow);

/*
 * Plain value structs for the items of the equipment catalogs, with a static fromJson and a toJson
 * on the types that are exchanged as JSON. readCatalogList calls Entry::fromJson on one item
 * object at a time, so a type read as a list must keep that static function. Fields held in
 * std::optional keep "not given" apart from a real zero, false or empty text, while plain fields
 * start from the defaults written here. BrandFinishes nests BowFinish values, and a
 * CatalogRangeTarget can be turned into a CatalogTarget.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <map>
#include <optional>

// Immutable values of the equipment catalogs and their JSON items. Readers throw
// CatalogFormatError (catalog_json.h) on a missing required key or a value of the
// wrong type; writers emit the keys in the order of the catalog file format.

enum class Tier { flagship, enthusiast, budget };
enum class FinishPattern { solid, blotch, cloud, angular, bark };

QString tierName(Tier tier);
QString finishPatternName(FinishPattern pattern);

// Lower-cases text and turns every run of characters outside a-z and 0-9 into one "_".
QString normalizedCatalogName(const QString &text);

struct CatalogBow
{
    QString brand;
    // Has no separate empty state. For an unknown year, tuningSystemIdFor needs nullopt and not
    // this 0, which it would compare as a real year and which fails any lower limit such as 2020.
    int year = 0;
    QString model;
    std::optional<double> ataIn;
    std::optional<double> braceIn;
    std::optional<double> speedFps;
    std::optional<double> massWeightOz;
    std::optional<double> centerShotIn;
    bool target = false;
    Tier tier = Tier::flagship;
    bool verified = false;
    std::optional<QString> note;
    std::optional<double> msrpUsd;
    std::optional<QString> url;

    QString id() const;
    QString label() const;

    static CatalogBow fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct CatalogArrow
{
    QString brand;
    QString model;
    QString category = QStringLiteral("hunting");
    double diameterIn = 0;
    // Keyed by spine, so each spine has one weight and iteration runs from the lowest spine number
    // to the highest, whatever order the items were added in.
    std::map<int, double> gpiBySpine;
    bool verified = false;
    std::optional<double> msrpUsd;
    std::optional<QString> url;

    QString id() const;
    QList<int> spines() const;

    static CatalogArrow fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct CatalogComponent
{
    QString url;
    QString brand;
    QString model;
    QString category;
    double grains = 0;
    std::optional<QString> fits;
    bool verified = false;
    std::optional<QString> explicitId;

    QString id() const;
    QString label() const;

    static CatalogComponent fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct CatalogTarget
{
    QString brand;
    QString model;
    QString animal;
    std::optional<QString> sizeClass;
    std::optional<double> lengthIn;
    std::optional<double> heightIn;
    bool asaRings = false;
    bool iboRings = false;
    bool replaceableCore = false;
    QString url;
    bool verified = false;

    QString id() const;

    static CatalogTarget fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct CatalogRangeTarget
{
    QString brand;
    QString model;
    QString kind = QStringLiteral("range");
    std::optional<double> widthIn;
    std::optional<double> heightIn;
    QString url;
    QString notes;
    bool verified = false;

    // CatalogTarget has no field for kind, widthIn or notes, so these have no direct counterpart
    // in the result; this struct in turn has no animal, sizeClass or lengthIn to supply.
    CatalogTarget asCatalogTarget() const;

    static CatalogRangeTarget fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct CatalogSight
{
    // Three states: true, false and not given. Test has_value() before reading it, since an empty
    // optional and a stored false both fail a careless check.
    std::optional<bool> dial;
    std::optional<double> wheelDiameterIn;
    std::optional<double> wheelTurnsPerInch;
    std::optional<double> zeroMark;
    std::optional<double> markPitch;
    std::optional<int> markDivisions;
    std::optional<bool> clickNotation;
    std::optional<double> dialRatio;
    std::optional<double> inverseSlope;
    std::optional<double> tapeWidthIn;
    std::optional<double> tapeLengthIn;
    QString brand;
    QString model;
    QString type;
    std::optional<int> pins;
    std::optional<QString> pinSizes;
    bool dovetail = false;
    std::optional<double> weightOz;
    bool axisAdjust = false;
    QString url;
    bool verified = false;

    QString summary() const;

    static CatalogSight fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct CatalogGear
{
    QString image;
    std::optional<double> tapeWidthIn;
    std::optional<double> weightG;
    QString category;
    QString brand;
    QString model;
    QString url;
    std::optional<double> priceUsd;
    bool verified = false;

    static CatalogGear fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct BowFinish
{
    QString name;
    // The top byte is alpha: 0xFF336699 is opaque with red 0x33, green 0x66 and blue 0x99, while
    // 0x00336699 is the same color fully transparent.
    QList<quint32> colors; // 0xAARRGGBB
    double scale = 0;
    FinishPattern pattern = FinishPattern::solid;

    static BowFinish fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct BrandFinishes
{
    // A key with a capital letter can never be found, because the text searched has none.
    QString brand; // lower-case key looked for inside a bow's lower-cased brand
    QList<BowFinish> finishes;

    static BrandFinishes fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// Has no JSON reader or writer, unlike the catalog items above, so it cannot be read through
// readCatalogList.
struct DiscoveredEventSource
{
    QString host;
    QString name;
    QString state;
};

#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "data/catalog/catalog_entries.h"

struct GearItem;

// Model space is in inches: y along the bow (top cam at +y), z toward the string
// (z = 0 at the grip), x across the bow (riser centre plane at x = 0).
struct Vec3
{
    double x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    Vec3 operator+(const Vec3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double f) const { return {x * f, y * f, z * f}; }
    double dot(const Vec3 &o) const { return x * o.x + y * o.y + z * o.z; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    // A zero vector comes back unchanged.
    Vec3 normalized() const
    {
        const double l = length();
        return l == 0 ? *this : *this * (1.0 / l);
    }
    Vec3 cross(const Vec3 &v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    bool operator==(const Vec3 &) const = default;
};

// Which piece of the bow a triangle or segment belongs to (colour and picking).
enum class Part {
    riser, limb, cam, accent, string, cable, serving, servingTop, servingBottom, peep, pin, dimension, accessory
};
constexpr int partCount = 13;
QString partName(Part part); // "Part.riser"

using Argb = quint32;

struct Tri
{
    Vec3 a, b, c;
    Part part = Part::riser;
    std::optional<std::array<Argb, 3>> colors; // per corner; none: the part's colour
    bool smooth = true;
};

struct Segment
{
    Vec3 from, to;
    Part part = Part::string;
    double radius = 0.06;
};

using TriList = std::vector<Tri>;
using SegmentList = std::vector<Segment>;

// One row of a side silhouette: spans [z1, z2] from the target side to the string side.
struct ProfileRow
{
    double y = 0;
    std::vector<std::pair<double, double>> spans;
};

struct CamProfile
{
    std::vector<ProfileRow> top;
    std::vector<ProfileRow> bottom;
};

enum class AccessoryKind { sight, scope, rest, frontStabilizer, rearStabilizer, quiver };
QString accessoryKindName(AccessoryKind kind); // "AccessoryKind.sight"

struct AccessorySpec
{
    AccessoryKind kind = AccessoryKind::sight;
    std::optional<double> sizeIn;

    // "frontStabilizer:10.0", or "sight:" without a size.
    QString key() const;

    // The accessory a gear row draws, or none for a category that is not drawn.
    static std::optional<AccessorySpec> fromGear(const GearItem &item);
    // At most one accessory per kind, the first met.
    static QList<AccessorySpec> fromGearList(const QList<GearItem> &items);
    // The length in inches a text names ("10 in", "8.5\"", "30 inch"), or none.
    static std::optional<double> sizeFromText(const QString &text);
};

struct RiserDesign;
struct TracedRiser;
struct BowProfile;

// Everything a bow model is built from. Equal specs (see operator==) give the same
// cached mesh; cable and end-serving colours are left out, as they only colour it.
struct BowSpec
{
    bool showMeasurements = false;
    QList<Argb> stringColors;
    std::optional<Argb> servingColor;
    std::optional<Argb> cableColor;
    std::optional<Argb> limbColor;
    std::optional<Argb> servingColorTop;
    std::optional<Argb> servingColorBottom;
    QList<AccessorySpec> accessories;
    double ataIn = 33;
    double braceIn = 6.5;
    std::optional<double> speedFps;
    std::optional<double> sightRadiusIn;
    std::optional<double> peepHeightIn;
    std::optional<QString> make;
    std::optional<QString> model;
    std::optional<BowFinish> finish;
    std::optional<BowFinish> limbFinish;

    // A bow row's own values, its finishes looked up by name in the current catalog,
    // axle-to-axle 33 and brace height 6.5 where the row has none.
    static BowSpec fromProfile(const BowProfile &bow, const QList<AccessorySpec> &accessories = {});

    bool operator==(const BowSpec &other) const;
    // Accessory keys, "|", string colours, "|", centre serving colour (or "null").
    QString accKey() const;
    size_t hash() const;

    // Lookups of the riser tables (repeated on every call).
    const TracedRiser *traced() const;
    RiserDesign design() const;
    double axleZ() const;
    double camRadius() const;
    Argb accentColor() const;
    QString brandKey() const; // make in lower case, empty without one
};

template<>
struct std::hash<BowSpec>
{
    size_t operator()(const BowSpec &spec) const { return spec.hash(); }
};

struct BowMesh
{
    std::shared_ptr<const TriList> tris;
    std::shared_ptr<const SegmentList> segments;
    BowSpec spec;

    Vec3 topAxle() const { return {0, spec.ataIn / 2, spec.axleZ()}; }
    Vec3 bottomAxle() const { return {0, -spec.ataIn / 2, spec.axleZ()}; }
};

#pragma once

#include "bow3d/bow_types.h"

#include <optional>
#include <vector>

enum class CamStyle { twin, hybrid, crosscentric, binaryFlat };
enum class GuardStyle { rod, roller, riserMount };
enum class PocketStyle { block, tall, rocker };

// A design point: y in units of 0.35 x axle-to-axle, z in units of 0.1 x axle-to-axle.
struct RPt
{
    double yFactor = 0, zFactor = 0, depthFactor = 1.0;
};

// An extra riser member (arch, brace, accent plate).
struct Bar
{
    std::vector<RPt> points;
    double widthFactor = 0.5;
    double barDepth = 0.45;
    double xFactor = 0;
    int struts = 0;
    bool crossed = false;
    bool level = false;
    bool accented = false;
};

// A maker's parametric riser.
struct RiserDesign
{
    std::vector<RPt> spine;
    double spineWidth = 1.0;
    double depth = 1.3;
    std::vector<Bar> bars;
    bool round = false;
    CamStyle cam = CamStyle::twin;
    GuardStyle guard = GuardStyle::rod;
    PocketStyle pocket = PocketStyle::block;
    double limbSpread = 0.55;
    bool inlays = false;
    bool badge = false;
    bool deepGrip = false;
    double width = 1.0;

    RiserDesign copyWith(std::optional<CamStyle> cam, std::optional<bool> round) const;
};

// The ten built-in designs by name: "Hoyt", "Mathews", ..., "Default".
const RiserDesign &riserDesignNamed(const QString &name);
// Never fails: a make no design names gets the default one.
RiserDesign riserDesignFor(const std::optional<QString> &make, const std::optional<QString> &model);

namespace bow3d {

// A sweep section: depth d (side view), width w (along x), centre (y, z).
struct Section
{
    double d = 0, w = 0, y = 0, z = 0;
};
struct PathPoint
{
    double y = 0, z = 0;
};

double zAt(const std::vector<PathPoint> &path, double y);
std::vector<Section> smoothPath(const std::vector<Section> &sections);
void sweep(TriList &tris, std::vector<Section> sections, Part part, bool round, double x = 0);

} // namespace bow3d

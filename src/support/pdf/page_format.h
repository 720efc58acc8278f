#pragma once

#include <QString>

#include <optional>

// Paper in points, 72 to the inch.
struct PageFormat
{
    double width = 612;
    double height = 792;

    bool isLetter() const { return width == 612 && height == 792; }
    static PageFormat letter() { return {612, 792}; }
    static PageFormat a4() { return {595.275590551181, 841.8897637795275}; }
    bool operator==(const PageFormat &) const = default;
};

// US Letter for the Americas' letter countries and for no code, A4 for every other.
PageFormat scorecardPageFormat(const std::optional<QString> &regionCode);
// The territory code of the operating system's locale (not the program's own locale).
QString systemRegionCode();

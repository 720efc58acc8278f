#pragma once

#include "bow3d/bow_types.h"

#include <array>
#include <optional>

struct ColorScheme;

// How a known bow model looks in the maker's photographs.
struct PhotoLook
{
    Argb riserArgb = 0;
    Argb limbArgb = 0;
    Argb stringArgb = 0;
    Argb camArgb = 0;
    std::optional<QString> riserFinishName;
    std::optional<QString> limbFinishName; // "same", "black" or another finish's name
};

// The look stored under "make|model" (lower case), or none.
std::optional<PhotoLook> photoLookFor(const std::optional<QString> &make, const std::optional<QString> &model);
// The look keys in stored order.
const QStringList &photoLookKeys();

// One colour per part, indexed by Part; a part without one is drawn grey.
using PartColors = std::array<std::optional<Argb>, partCount>;

// The part colours of a bow: the archer's own colours first, then the photo look,
// the maker's accent, the riser design and fixed defaults; peep, pin and
// dimension lines take the theme's secondary, primary and tertiary colours.
PartColors bowColors(const ColorScheme &scheme, const BowSpec &spec);

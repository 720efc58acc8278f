#pragma once
// Walks that switch the theme live while each place of the program shows. A switch
// repolishes every widget of the program, by far the dearest step of such a walk, so
// the places take turns at the two directions: each opens in the theme the one before
// it was switched into and is switched into the other, one switch a place.

#include <cstddef>

// The theme place `index` of a walk is switched into (true: dark); the first place is
// switched into dark when `firstIntoDark`, and opens in the other theme.
inline bool switchedIntoDark(std::size_t index, bool firstIntoDark)
{
    return (index % 2 == 0) == firstIntoDark;
}

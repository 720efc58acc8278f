#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Small text and layout rules shared by the edit forms.

// "Still needed: Name, Bow and Arrows." for the labels still blocking a save;
// nothing for an empty list.
std::optional<QString> stillNeeded(const QStringList &labels);

// The distance of an optional distance field in yards: a number above 0 and at
// most 200, else nothing (callers then assume `assumedDistanceYd`).
std::optional<double> distanceYdFrom(const QString &text);
inline constexpr int assumedDistanceYd = 20;

// Options, in list order, whose lower-cased text contains the lower-cased text
// and differs from it; none for blank text.
QStringList autocompleteSuggestions(const QStringList &options, const QString &text);

// Index of the first section of the right column when sections of the given
// view counts are split into two columns (balancing the number of views).
// `splitAt` overrides the balance; the result is clamped to 1 .. sections - 1.
int sectionSplitIndex(const std::vector<int> &sectionSizes, std::optional<int> splitAt = std::nullopt);

// The message of a text field that must not be blank: "Required" for blank
// text and, for a person's name, a rejection of anything holding "@".
std::optional<QString> checkRequiredText(const QString &text, bool nameMode = false);

// Columns of a field grid: as many cells of at least `minCellWidth` (grown with
// the text scale, taken within 1 .. 2) as fit with `gap` between them, at least
// one and at most one per child, sharing the width equally. An unbounded width
// (none) puts every child in one run at its own width.
struct FieldGridColumns
{
    int columns = 0;
    std::optional<double> cellWidth; // none: each child keeps its own width
};
FieldGridColumns fieldGridColumns(int children, std::optional<double> width, double minCellWidth, double textScale,
                                  double gap = 12);

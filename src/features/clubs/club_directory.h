#pragma once

#include "cloud/club_repository.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// What the club directory shows of the shared directory, without any window:
// the kind, search and distance filter, the distances and the order.
namespace clubs {

enum class KindFilter { all, clubs, shops };

using Position = std::pair<double, double>; // latitude, longitude in degrees

struct DirectoryQuery
{
    QString query;
    KindFilter kind = KindFilter::all;
    bool nearOnly = false;
    std::optional<Position> home;
    int radiusMiles = 0;
};

// One visible entry: its place in the directory's list and its distance from home.
struct Listing
{
    qsizetype index = 0;
    std::optional<double> miles;
};

// The entries that pass the filter, in the order the page lists them: the
// directory's order without a home; with one, nearest first, then those without a
// distance by name (character codes).
std::vector<Listing> visibleClubs(const QList<ArcheryClub> &clubs, const DirectoryQuery &query);

// "Location · Indoor, 3D · 12 mi away", empty parts left out; a shop shows no range types.
QString clubSubtitle(const ArcheryClub &club, std::optional<double> miles);

// Where the lookup of the archer's place stands.
enum class HomeLookup {
    found,     // coordinates are known
    lookingUp, // a lookup runs
    notFound,  // the lookup answered that there is no such place
    noAnswer,  // the lookup got no answer (no network, a time-out)
};

// The filter chip's label: "Within 50 mi of Columbus, OH", also while the place is
// looked up; when it could not be found, the label says so.
QString nearChipLabel(int radiusMiles, const QString &location, HomeLookup lookup = HomeLookup::found);

inline constexpr const char *nothingMatchesText =
    "Nothing matches -- try widening the search or turning off the distance filter.";
inline constexpr const char *emptyDirectoryText = "Nothing in the directory yet -- be the first to add one.";

} // namespace clubs

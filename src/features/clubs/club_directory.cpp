/*
 * Turns the shared directory and a query into the rows a page lists, and builds the subtitle and
 * the filter chip's label. visibleClubs() tests kind, then search, then distance, and sorts only
 * when a home position is known. Its results hold indexes into the list passed in, so they are
 * valid only together with that same, unchanged list.
 */
#include "features/clubs/club_directory.h"

#include "features/events/geocoder.h"

#include <algorithm>
#include <cmath>

namespace clubs {

namespace {

bool kindPasses(KindFilter filter, ClubKind kind)
{
    switch (filter) {
    case KindFilter::clubs:
        return kind == ClubKind::club;
    case KindFilter::shops:
        return kind == ClubKind::shop;
    case KindFilter::all:
        break;
    }
    return true;
}

// Whether the search is in "name location", without joining the two: it lies inside
// one of them, or it runs across the blank between them, its part before one of its
// own blanks ending the name and its part after it starting the location.
bool searchMatches(const ArcheryClub &club, const QString &search)
{
    if (club.name.contains(search, Qt::CaseInsensitive) || club.location.contains(search, Qt::CaseInsensitive))
        return true;
    const QStringView text(search);
    // Each blank of the search is tried as the seam. For "bow club dayton" with name "Bow Club"
    // and location "Dayton", the first blank fails because the name does not end in "bow"; the
    // second splits into "bow club" and "dayton" and matches.
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank >= 0; blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
        if (club.name.endsWith(text.left(blank), Qt::CaseInsensitive)
            && club.location.startsWith(text.mid(blank + 1), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

std::vector<Listing> visibleClubs(const QList<ArcheryClub> &clubs, const DirectoryQuery &query)
{
    const QString search = query.query.trimmed().toLower();
    // All three are needed. Without a home or with radius 0 the switch has no effect and the
    // entries stay listed.
    const bool distanceFilter = query.nearOnly && query.radiusMiles > 0 && query.home;
    std::vector<Listing> out;
    out.reserve(std::size_t(clubs.size()));
    for (qsizetype i = 0; i < clubs.size(); ++i) {
        const ArcheryClub &club = clubs.at(i);
        if (!kindPasses(query.kind, club.kind))
            continue;
        if (!search.isEmpty() && !searchMatches(club, search))
            continue;
        std::optional<double> miles;
        if (query.home && club.lat && club.lon)
            miles = Geocoder::miles(query.home->first, query.home->second, *club.lat, *club.lon);
        // An entry without coordinates has no distance and drops out while the filter is on; one
        // exactly at the radius stays.
        if (distanceFilter && (!miles || *miles > query.radiusMiles))
            continue;
        out.push_back({i, miles});
    }
    if (query.home) {
        // The sort is stable, so entries at equal distance keep the directory's order. The middle
        // case puts an entry with a distance before one without.
        std::stable_sort(out.begin(), out.end(), [&clubs](const Listing &a, const Listing &b) {
            if (a.miles && b.miles)
                return *a.miles < *b.miles;
            if (a.miles || b.miles)
                return bool(a.miles);
            return clubs.at(a.index).name < clubs.at(b.index).name;
        });
    }
    return out;
}

QString clubSubtitle(const ArcheryClub &club, std::optional<double> miles)
{
    QStringList parts;
    if (!club.location.isEmpty())
        parts << club.location;
    if (club.kind == ClubKind::club && !club.rangeTypes.isEmpty())
        parts << club.rangeTypes.join(QStringLiteral(", "));
    if (miles)
        parts << QString::number(std::llround(*miles)) + QStringLiteral(" mi away");
    return parts.join(QStringLiteral(" · "));
}

QString nearChipLabel(int radiusMiles, const QString &location, HomeLookup lookup)
{
    const QString quoted = QLatin1Char('"') + location + QLatin1Char('"');
    switch (lookup) {
    case HomeLookup::found:
    case HomeLookup::lookingUp: break;
    case HomeLookup::notFound: return QStringLiteral("Couldn't find ") + quoted;
    case HomeLookup::noAnswer: return QStringLiteral("Couldn't find ") + quoted + QStringLiteral(": no answer");
    }
    // The location is filled in last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("Within %1 mi of %2").arg(radiusMiles).arg(location);
}

} // namespace clubs

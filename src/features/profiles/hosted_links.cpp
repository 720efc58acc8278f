/*
 * Adapts the club directory, the analysis log and the funnel to the interfaces the profile screens
 * use. Reads and writes go straight through, and the first two relay their source's changed
 * signal, so those sources must outlive their links.
 */
#include "features/profiles/hosted_links.h"

#include "cloud/club_repository.h"
#include "cloud/funnel.h"
#include "feedback/analysis_log.h"

ClubRepositoryLink::ClubRepositoryLink(ClubRepository &clubs) : _clubs(clubs)
{
    connect(&clubs, &ClubRepository::changed, this, &ClubsLink::changed);
}

std::vector<profiles::ClubEntry> ClubRepositoryLink::clubs() const
{
    std::vector<profiles::ClubEntry> entries;
    // An entry without an id is left out, because preferred clubs are matched by id.
    for (const ArcheryClub &club : _clubs.clubs())
        if (club.id)
            entries.push_back({*club.id, club.name, club.location, club.kind == ClubKind::shop});
    return entries;
}

AnalysisSharingLink::AnalysisSharingLink(AnalysisLog &log) : _log(log)
{
    connect(&log, &AnalysisLog::changed, this, &SharingLink::changed);
}

bool AnalysisSharingLink::sharing() const
{
    return _log.sharing();
}

void AnalysisSharingLink::setSharing(bool on)
{
    _log.setSharing(on);
}

void FunnelLink::log(const QString &event, const QJsonObject &properties)
{
    Funnel::instance().log(event, properties);
}

#pragma once

#include "features/profiles/profile_links.h"

class AnalysisLog;
class ClubRepository;

// The loaded club directory for the profile screens.
class ClubRepositoryLink final : public ClubsLink
{
    Q_OBJECT
public:
    explicit ClubRepositoryLink(ClubRepository &clubs);
    std::vector<profiles::ClubEntry> clubs() const override;

private:
    ClubRepository &_clubs;
};

// The analysis log's sharing switch for the profile screens.
class AnalysisSharingLink final : public SharingLink
{
    Q_OBJECT
public:
    explicit AnalysisSharingLink(AnalysisLog &log);
    bool sharing() const override;
    void setSharing(bool on) override;

private:
    AnalysisLog &_log;
};

// The usage funnel for the screens: every event goes to the process-wide funnel.
class FunnelLink final : public FunnelSink
{
public:
    void log(const QString &event, const QJsonObject &properties = {}) override;
};

#pragma once

#include "data/models/archer_profile.h"
#include "data/models/bow_profile.h"
#include "data/models/coaching_log_entry.h"
#include "data/models/photo_group_session.h"
#include "data/models/practice_session_entry.h"
#include "data/models/shoot_round.h"
#include "data/models/tuning_session.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ArcherRepository;
class Clock;
class CoachingLogRepository;
class PhotoGroupRepository;
class PracticeSessionRepository;
class ProfileRepository;
class ServiceRegistry;
class ShootRepository;
class TuningRepository;

// What the AI coach is told about an archer, read from the stores' in-memory lists.
struct CoachSummaryData
{
    std::optional<ArcherProfile> archer;
    std::optional<BowProfile> bow;
    QList<ShootRound> rounds;              // finished rounds, newest first
    QList<TuningSession> tuning;           // the bow's sessions, newest start first
    QList<PracticeSessionEntry> sessions;  // the archer's, newest start first
    std::function<QList<PhotoGroupSession>(qint64 practiceSessionId)> photosFor;
    QList<CoachingLogEntry> log;           // newest first
    QDateTime now;
};

// The summary text: lines joined by line feeds, never empty.
QString writeCoachSummary(const CoachSummaryData &data);

// The stores the summary reads; none of them is watched.
struct CoachSummaryStores
{
    const ArcherRepository &archers;
    const ProfileRepository &profiles;
    const ShootRepository &rounds;
    const TuningRepository &tuning;
    const PracticeSessionRepository &practice;
    const PhotoGroupRepository &photos;
    const CoachingLogRepository &log;

    static CoachSummaryStores of(const ServiceRegistry &registry);
};

CoachSummaryData gatherCoachSummary(const CoachSummaryStores &stores, const QDateTime &now);
QString buildCoachSummary(const CoachSummaryStores &stores, const Clock &clock);

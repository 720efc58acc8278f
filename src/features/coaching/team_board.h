#pragma once

#include "cloud/coach_link_repository.h"
#include "data/practice/leaderboard.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// The coach-link and team-board rules of the coaching section, without a window.
namespace team {

// The rounds of one athlete's summary reply. `readable` is false when a value could
// not be read; the rounds read before it are kept.
struct AthleteRounds
{
    QList<LeaderboardEntry> entries;
    bool readable = true;
};
AthleteRounds readAthleteRounds(const QJsonObject &reply);

// "1 athlete couldn't be loaded this time, ..." for a count above 0.
QString incompleteLine(int failedAthletes);

// The subtitle of one of the athlete's own invites.
QString inviteSubtitle(const CoachLink &link);
// The coach's row title of an athlete: the loaded name, else "Athlete " and the
// first 6 characters of the athlete's uuid.
QString athleteTitle(const CoachLink &link, const QHash<QString, QString> &names);
QString linkedSince(const CoachLink &link);
// The name a summary reply gives, "Athlete" without one.
QString athleteName(const QJsonObject &reply);

struct RevokeQuestion
{
    QString title;
    QString message;
    QString action;
};
RevokeQuestion revokeQuestion(const CoachLink &link);

QString inviteShareText(const QString &code);

} // namespace team

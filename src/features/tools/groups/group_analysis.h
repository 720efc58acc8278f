#pragma once

#include "data/models/bow_profile.h"
#include "data/models/photo_group_session.h"
#include "data/models/shoot_round.h"
#include "data/models/sight_mark_entry.h"
#include "features/scoring/round_format.h"
#include "features/tools/groups/group_stats.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

// Every marked group of an archer, pooled on the standard face: the groups read
// from scored rounds and from photo or tapped groups, the window of recent ones,
// the plain-language reading and the sight suggestion from the latest group.
namespace groups {

enum class Window { last5, last10, all };
// Whether the 3D hits of a round took their distance from the course.
enum class CourseDistances { none, some, all };

// The yards set for a course's target, or nothing (no course, no such target, no yards).
using YardsLookup = std::function<std::optional<double>(std::optional<qint64> courseId, int targetIndex)>;

// One group as the analysis handles it.
struct GroupSession
{
    QDateTime date;
    QString label;
    QList<QPointF> nativePoints;   // units of the face shot at (3D: vitals radius)
    QList<QPointF> standardPoints; // the same positions on the standard face
    std::optional<RoundFormat> format; // none for a 3D group
    std::optional<qint64> photoId;
    std::optional<QString> score;
    std::optional<QString> systemId; // scoring system of a 3D group
    std::optional<double> distanceYd; // entered for a 3D photo group
    CourseDistances courseDistances = CourseDistances::none;
    GroupStats stats;       // of `standardPoints`
    GroupStats nativeStats; // of `nativePoints`

    bool isThreeD() const { return !format.has_value(); }
    // How this group counts on the standard face, in a sentence or two.
    QString trendNote() const;
};

struct GatherInput
{
    const QList<ShootRound> &rounds;          // store order
    YardsLookup yardsFor;
    std::optional<qint64> profileId;          // none: every round archer, no photo groups
    bool thisRoundOnly = false;
    std::optional<qint64> roundId;
    const QList<PhotoGroupSession> &photoGroups; // the archer's, newest first
};

// Every group, newest first.
QList<GroupSession> gatherSessions(const GatherInput &input);

// A position on `format`'s face at its distance, moved to the standard face.
QPointF ringToStandard(QPointF position, const RoundFormat &format);

// The window of recent groups and its pooled figures.
struct GroupWindow
{
    QList<GroupSession> groups; // newest first
    GroupStats pooled;
    double typical = 0.0;
    GroupTrend trend;
    int qualifying = 0;

    const GroupSession *latest() const { return groups.isEmpty() ? nullptr : &groups.first(); }
    // The qualifying groups (4 or more arrows), oldest first, as trend points.
    QList<GroupPoint> trendPoints() const;
};

GroupWindow windowOf(const QList<GroupSession> &sessions, Window window);

// The reading under the big figures: sentences separated by a blank line.
QString readingText(const GroupWindow &window);

struct SightSuggestion
{
    std::optional<BowProfile> bow;
    double distanceYd = 20.0;
    QString advice;
};

// The logged mark nearest to `distanceYd` (metres converted), or none beyond 5 yd.
std::optional<SightMarkEntry> nearestMark(const QList<SightMarkEntry> &marks, double distanceYd);

// How far to move the pin for the latest group (`stats` in units of its own face,
// `format` none for 3D). `marks` are the bow's logged marks.
SightSuggestion sightMove(const GroupStats &stats, const std::optional<RoundFormat> &format, int count,
                          const std::optional<BowProfile> &bow, const QList<SightMarkEntry> &marks);

} // namespace groups

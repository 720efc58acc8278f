/*
 * Loads the nudge settings, holds the payload of a tapped nudge, and condenses the active archer's
 * stored data into a snapshot. attach has to come before checkLaunch, which does nothing until a
 * source is set and the service is ready. Payloads from a launch and from a direct tap both pass
 * through handleTap to setTapped, which signals only real changes. buildNudgeSnapshot stands apart
 * from the service: it reads the given stores and leaves the service's state alone, and replan is
 * what stores a snapshot.
 */
#include "notifications/nudge_service.h"

#include "data/analysis/draw_cycle_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/form_check_repository.h"
#include "data/practice/achievements.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "data/tuning_repository.h"

#include <algorithm>
#include <array>

namespace {

// Finds the enum value by an exact, case-sensitive match. Unknown text gives none, which leaves
// the fallback to the caller.
template<class Enum, std::size_t N>
std::optional<Enum> byName(const QString &text, const std::array<std::pair<Enum, const char *>, N> &names)
{
    for (const auto &[value, name] : names) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// These strings are compared with the stored settings, so renaming one makes choices saved under
// the old name unrecognised. The order here is also the order of the loaded types.
const std::array<std::pair<NudgeType, const char *>, 5> typeNames{{{NudgeType::practice, "practice"},
                                                                  {NudgeType::tuning, "tuning"},
                                                                  {NudgeType::events, "events"},
                                                                  {NudgeType::progress, "progress"},
                                                                  {NudgeType::tips, "tips"}}};
const std::array<std::pair<NudgeFrequency, const char *>, 3> frequencyNames{
    {{NudgeFrequency::light, "light"}, {NudgeFrequency::normal, "normal"}, {NudgeFrequency::frequent, "frequent"}}};
const std::array<std::pair<NudgeTime, const char *>, 3> timeNames{
    {{NudgeTime::morning, "morning"}, {NudgeTime::afternoon, "afternoon"}, {NudgeTime::evening, "evening"}}};

} // namespace

NudgeService &NudgeService::instance()
{
    static NudgeService service;
    return service;
}

NudgeSettings NudgeService::loadSettings(AppDatabase &db)
{
    NudgeSettings settings;
    // Only a stored "0" switches nudges off; a setting that was never saved compares unequal and
    // leaves them on.
    settings.enabled = db.getSetting(QStringLiteral("nudge_enabled")) != QStringLiteral("0");
    if (const auto types = db.getSetting(QStringLiteral("nudge_types"))) {
        const QStringList pieces = types->split(QLatin1Char(','));
        // A stored list replaces the defaults, while a missing one keeps all five. Walking
        // typeNames rather than the pieces drops unknown names and duplicates and fixes the order:
        // "tips,practice,tips,x" loads as practice, tips.
        settings.types.clear();
        for (const auto &[value, name] : typeNames) {
            if (pieces.contains(QLatin1String(name)))
                settings.types.append(value);
        }
    }
    // A stored but unknown name falls back to the same value as a missing setting.
    if (const auto text = db.getSetting(QStringLiteral("nudge_frequency")))
        settings.frequency = byName(*text, frequencyNames).value_or(NudgeFrequency::normal);
    if (const auto text = db.getSetting(QStringLiteral("nudge_time")))
        settings.time = byName(*text, timeNames).value_or(NudgeTime::evening);
    return settings;
}

void NudgeService::attach(AppDatabase *db, NotificationLaunchSource *source, bool ready)
{
    _db = db;
    _source = source;
    _ready = ready;
    // Without a database the settings keep their previous values, yet changed() is still emitted
    // below.
    if (db)
        _settings = loadSettings(*db);
    emit changed();
}

void NudgeService::checkLaunch()
{
    if (!_ready || !_source)
        return;
    try {
        if (_source->launchedByNotification())
            handleTap(_source->launchPayload());
    } catch (...) {
        // A failed launch query routes nothing.
    }
}

void NudgeService::handleTap(const std::optional<QString> &payload)
{
    // Payloads without the prefix are ignored and leave an already waiting tap in place.
    if (payload && payload->startsWith(QLatin1String("nudge:")))
        setTapped(payload);
}

void NudgeService::setTapped(const std::optional<QString> &payload)
{
    // The same payload arriving twice signals once, unless clearTapped empties it in between.
    // Clearing a held payload signals as well, so listeners must expect an empty value.
    if (_tapped == payload)
        return;
    _tapped = payload;
    emit tappedChanged();
}

std::optional<NudgeSnapshot> buildNudgeSnapshot(const NudgeStores &stores, const QDateTime &now)
{
    const auto archer = stores.archers.active();
    // An archer without an id has no key to look up the other stores with, so it counts as none.
    if (!archer || !archer->id)
        return std::nullopt;
    const qint64 archerId = *archer->id;
    NudgeSnapshot snapshot;
    snapshot.now = now;
    const AchievementStats stats =
        AchievementStats::compute(archerId, stores.draws, stores.forms, stores.practice, stores.profiles,
                                  stores.programs, stores.rounds, stores.tuning, now);
    // Rounds and practice are joined unsorted, hence the search for the latest date. With neither,
    // lastActivity stays empty.
    QList<QDateTime> activity = stats.roundDates;
    activity.append(stats.practiceDates);
    if (!activity.isEmpty())
        snapshot.lastActivity = *std::max_element(activity.begin(), activity.end());
    snapshot.streak = stats.streak.current;

    if (const auto enrollment = stores.programs.activeFor(archerId)) {
        if (const auto program = enrollment->program()) {
            const QSet<int> done = stores.programs.completedDaysFor(enrollment->id.value_or(0));
            const QList<ProgramDay> days = program->allDays();
            // Picks the first day not yet completed, even if later ones are done. Completed days
            // are zero-based indexes and the shown number is one-based: with 0, 1 and 3 done out
            // of five, i stops at 2 and gives day 3 of 5. Once all are done, the program fields
            // stay empty.
            for (int i = 0; i < days.size(); ++i) {
                if (done.contains(i))
                    continue;
                snapshot.programTitle = program->title;
                snapshot.programDayNumber = i + 1;
                snapshot.programDayCount = int(days.size());
                snapshot.programDayTitle = days.at(i).title;
                break;
            }
        }
    }

    for (const BowProfile &bow : stores.profiles.bows()) {
        // Sessions refer to a bow by id, so one without an id could not be matched.
        if (!bow.id)
            continue;
        NudgeBow entry;
        entry.name = bow.displayName();
        for (const TuningSession &session : stores.tuning.sessions()) {
            // Unfinished sessions count neither for the last tuning date nor as a paper tune.
            if (session.bowId != *bow.id || !session.finishedAt)
                continue;
            if (!entry.lastTuned || *session.finishedAt > *entry.lastTuned)
                entry.lastTuned = session.finishedAt;
            // Any finished paper session sets this, not just the most recent session.
            if (session.workflow == QLatin1String("paper"))
                entry.hasPaperTune = true;
        }
        snapshot.bows.append(entry);
    }

    if (stores.events) {
        for (const UpcomingEvent &event : stores.events->upcoming(30, now))
            snapshot.events.append(
                NudgeEvent{event.key, event.title, event.location, event.start, stores.events->isMarked(event.key)});
    }

    // The order of achievements() decides which unearned one is next; if all are earned, both
    // fields stay empty.
    for (const Achievement &achievement : achievements()) {
        if (!achievement.earnedAt(stats)) {
            snapshot.nextAchievementTitle = achievement.title;
            snapshot.nextAchievementDescription = achievement.description;
            break;
        }
    }
    return snapshot;
}

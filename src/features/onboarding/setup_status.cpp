/*
 * Derives the setup checklist from the visible gear and the active archer. Everything is computed
 * in from(), which fills a fixed list of four steps; the counting methods only read that list.
 * Nothing is cached or observed, so a change to the gear needs a new SetupStatus.
 */
#include "features/onboarding/setup_status.h"

#include <algorithm>

namespace {

// An empty id matches nothing, and an id whose profile is not in the list counts as not picked.
template<class Profile>
bool listed(const QList<Profile> &profiles, const std::optional<qint64> &id)
{
    return id && std::any_of(profiles.begin(), profiles.end(), [&](const Profile &p) { return p.id == id; });
}

} // namespace

QString toString(SetupAction action)
{
    switch (action) {
    case SetupAction::profile: return QStringLiteral("SetupAction.profile");
    case SetupAction::addBow: return QStringLiteral("SetupAction.addBow");
    case SetupAction::addArrow: return QStringLiteral("SetupAction.addArrow");
    case SetupAction::selectGear: return QStringLiteral("SetupAction.selectGear");
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast.
    return {};
}

// An active id that is no longer among the arrows falls through to the first arrow, just like no
// id at all.
std::optional<ArrowProfile> SetupStatus::referenceArrow(const QList<ArrowProfile> &arrows,
                                                        const std::optional<ArcherProfile> &archer)
{
    if (archer && archer->activeArrowId)
        for (const ArrowProfile &arrow : arrows)
            if (arrow.id == archer->activeArrowId)
                return arrow;
    if (arrows.isEmpty())
        return std::nullopt;
    return arrows.first();
}

SetupStatus SetupStatus::from(const QList<ArrowProfile> &arrows, const QList<BowProfile> &bows,
                              const std::optional<ArcherProfile> &archer)
{
    // Trimmed first, so a style or location made of spaces counts as missing. Without an archer
    // the step is open.
    const bool profileDone =
        archer && !archer->style.trimmed().isEmpty() && !archer->location.trimmed().isEmpty();
    const bool gearPicked = archer && listed(bows, archer->activeBowId) && listed(arrows, archer->activeArrowId);
    std::optional<QString> vaneHint;
    // With no arrows there is no reference, hence no hint; a hint therefore appears only when the
    // arrows step is done.
    if (const std::optional<ArrowProfile> reference = referenceArrow(arrows, archer); reference && !reference->vaneStyle())
        vaneHint = QStringLiteral(
            "Set the vane count and style (straight, offset or helical) so paper tears are read correctly.");

    // The order matters, because next() offers the first open step: with gear added but an empty
    // profile, the profile still comes first.
    return SetupStatus({
        {SetupAction::profile, QStringLiteral("Finish your profile"),
         QStringLiteral("Your shooting style and location tailor the coaching, the tuning workflows you see and the "
                        "events near you."),
         profileDone, std::nullopt},
        {SetupAction::addBow, QStringLiteral("Add your bow"),
         QStringLiteral("Tuning sessions, sight tapes and chrono readings are saved against your bow, and its maker's "
                        "own tuning steps are used."),
         !bows.isEmpty(), std::nullopt},
        {SetupAction::addArrow, QStringLiteral("Add your arrows"),
         QStringLiteral("Your arrow's weight, spine and vanes drive the speed maths, the paper-tear reading and the "
                        "coaching advice."),
         !arrows.isEmpty(), vaneHint},
        {SetupAction::selectGear, QStringLiteral("Pick the bow and arrow you shoot"),
         QStringLiteral("Each session is tied to the bow and arrow selected when you start it, so choose the ones "
                        "you're using now."),
         gearPicked, std::nullopt},
    });
}

double SetupStatus::fraction() const
{
    // Two of four steps give 0.5. An empty list counts as complete, which avoids dividing zero by
    // zero and agrees with complete().
    return _items.isEmpty() ? 1.0 : double(doneCount()) / double(_items.size());
}

int SetupStatus::doneCount() const
{
    return int(std::count_if(_items.begin(), _items.end(), [](const SetupItem &item) { return item.done; }));
}

// Returns a copy of the first open step in list order; an empty result is what complete() tests
// for.
std::optional<SetupItem> SetupStatus::next() const
{
    for (const SetupItem &item : _items)
        if (!item.done)
            return item;
    return std::nullopt;
}

#pragma once

#include "cloud/club_repository.h"

#include <QString>
#include <QStringList>

#include <optional>

// The club editor's values and the rules a listing must meet before it is saved:
// every entry needs a name; a new one also a street address and a website or phone,
// so that the directory can check it automatically.
namespace clubs {

// The range types offered as chips, in order.
QStringList offeredRangeTypes();
// Holds a decimal digit anywhere ("12 Oak Rd" yes, "Columbus, OH" no).
bool looksLikeStreetAddress(const QString &text);

struct ClubDraft
{
    bool isNew = true;
    ClubKind kind = ClubKind::club;
    QString name, location, website, phone, email, notes;
    // In the order the types entered the set: the stored ones first, then the ticks.
    QStringList rangeTypes;

    static ClubDraft from(const std::optional<ArcheryClub> &existing);

    void toggleRange(const QString &type);
    bool nameMissing() const;
    bool addressMissing() const;
    bool contactMissing() const;
    bool complete() const { return !nameMissing() && !addressMissing() && !contactMissing(); }
    // "Still needed: a name, a website or phone number." or empty when nothing is missing.
    QString stillNeededText() const;
    // The entry to store: fields trimmed, range types only for a club, id and creator
    // of the entry being edited.
    ArcheryClub toClub(const std::optional<ArcheryClub> &existing) const;
};

inline constexpr const char *saveFailedText = "Couldn't save that to the directory. Check your connection and try again.";

} // namespace clubs

/*
 * Holds the values of the club editor between loading and saving. from() fills a draft from a
 * stored entry or leaves it blank for a new one, the ...Missing() checks decide what blocks
 * saving, and toClub() builds the entry to store. The flag isNew, set in from(), switches on the
 * address and contact rules, so an existing entry needs only a name.
 */
#include "features/clubs/club_draft.h"

#include <algorithm>

namespace clubs {

QStringList offeredRangeTypes()
{
    return {QStringLiteral("Indoor"), QStringLiteral("Outdoor"), QStringLiteral("3D"),
            QStringLiteral("Field"),  QStringLiteral("Target"),  QStringLiteral("Hunter")};
}

bool looksLikeStreetAddress(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); });
}

ClubDraft ClubDraft::from(const std::optional<ArcheryClub> &existing)
{
    ClubDraft draft;
    draft.isNew = !existing;
    if (!existing)
        return draft;
    draft.kind = existing->kind;
    draft.name = existing->name;
    draft.location = existing->location;
    draft.website = existing->website;
    draft.phone = existing->phone;
    draft.email = existing->email;
    draft.notes = existing->notes;
    // Stored duplicates are dropped here, because toggleRange() removes a single occurrence and a
    // second one would stay ticked.
    for (const QString &type : existing->rangeTypes)
        if (!draft.rangeTypes.contains(type))
            draft.rangeTypes << type;
    return draft;
}

void ClubDraft::toggleRange(const QString &type)
{
    // removeOne() returns false when the type is absent, and only then is it added. Unticking and
    // ticking again therefore moves a type to the end.
    if (!rangeTypes.removeOne(type))
        rangeTypes << type;
}

bool ClubDraft::nameMissing() const
{
    return name.trimmed().isEmpty();
}

bool ClubDraft::addressMissing() const
{
    return isNew && !looksLikeStreetAddress(location);
}

bool ClubDraft::contactMissing() const
{
    // Either one is enough; a field holding only blanks counts as empty. The e-mail address does
    // not count as contact here.
    return isNew && website.trimmed().isEmpty() && phone.trimmed().isEmpty();
}

QString ClubDraft::stillNeededText() const
{
    QStringList items;
    if (nameMissing())
        items << QStringLiteral("a name");
    if (addressMissing())
        items << QStringLiteral("a full street address (not just a city)");
    if (contactMissing())
        items << QStringLiteral("a website or phone number");
    if (items.isEmpty())
        return {};
    return QStringLiteral("Still needed: ") + items.join(QStringLiteral(", ")) + QLatin1Char('.');
}

ArcheryClub ClubDraft::toClub(const std::optional<ArcheryClub> &existing) const
{
    ArcheryClub club;
    // Without the stored id and creator the result would be an entry with no link to the one being
    // edited.
    if (existing) {
        club.id = existing->id;
        club.createdBy = existing->createdBy;
    }
    club.name = name.trimmed();
    club.location = location.trimmed();
    club.website = website.trimmed();
    club.phone = phone.trimmed();
    club.email = email.trimmed();
    club.notes = notes.trimmed();
    club.kind = kind;
    // The draft itself keeps its ticks while the kind is shop, so switching back to club before
    // saving brings them back.
    if (kind == ClubKind::club)
        club.rangeTypes = rangeTypes;
    club.reviewStatus = ClubReviewStatus::approved;
    return club;
}

} // namespace clubs

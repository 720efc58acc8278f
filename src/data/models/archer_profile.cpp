/*
 * Converts an archer profile between its database row and its struct, derives changed copies and
 * works out the age. fromRow() and toRow() name the same columns and have to be kept in step, with
 * shared helpers handling the sync columns on both sides. copyWith() leaves the original untouched
 * and stores nothing itself.
 */
#include "data/models/archer_profile.h"

#include "data/models/model_support.h"

ArcherProfile ArcherProfile::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    ArcherProfile a;
    a.id = r.integer(QStringLiteral("id"));
    a.name = r.text(QStringLiteral("name"));
    a.avatar = r.text(QStringLiteral("avatar"));
    a.birthDate = readOptTime(r, QStringLiteral("birth_date"));
    a.sex = r.text(QStringLiteral("sex"));
    a.email = r.text(QStringLiteral("email"));
    a.location = r.text(QStringLiteral("location"));
    a.style = r.text(QStringLiteral("style"));
    a.goals = r.text(QStringLiteral("goals"));
    a.activeBowId = r.optInteger(QStringLiteral("active_bow_id"));
    a.activeArrowId = r.optInteger(QStringLiteral("active_arrow_id"));
    // A row without a radius gets 250, the same default as a newly built profile.
    a.eventRadiusMiles = int(r.optInteger(QStringLiteral("event_radius_miles")).value_or(250));
    a.experience = r.textOr(QStringLiteral("experience"));
    // An empty level is replaced, so a loaded profile always has an experience, as a new one does.
    if (a.experience.isEmpty())
        a.experience = QStringLiteral("beginner");
    a.rightHanded = r.flag(QStringLiteral("right_handed"), true);
    readSyncColumns(a, r);
    return a;
}

SqlRow ArcherProfile::toRow(const Clock &clock) const
{
    // The id is not among the columns, so the caller has to select the row to update by other
    // means.
    SqlRow row{
        {QStringLiteral("name"), name},
        {QStringLiteral("avatar"), avatar},
        {QStringLiteral("event_radius_miles"), eventRadiusMiles},
        {QStringLiteral("experience"), experience},
        {QStringLiteral("birth_date"), sqlTime(birthDate)},
        {QStringLiteral("sex"), sex},
        {QStringLiteral("email"), email},
        {QStringLiteral("location"), location},
        {QStringLiteral("style"), style},
        {QStringLiteral("goals"), goals},
        {QStringLiteral("active_bow_id"), sqlValue(activeBowId)},
        {QStringLiteral("active_arrow_id"), sqlValue(activeArrowId)},
        {QStringLiteral("right_handed"), rightHanded ? 1 : 0},
    };
    writeSyncColumns(*this, row, clock);
    return row;
}

ArcherProfile ArcherProfile::copyWith(const ArcherProfileChanges &changes, const Clock &clock) const
{
    ArcherProfile copy = *this;
    if (changes.id)
        copy.id = changes.id;
    // An empty optional already means "no change", so emptying a field needs a flag of its own.
    // With clearActiveBow set and activeBowId 7, the copy has no active bow.
    if (changes.clearActiveBow)
        copy.activeBowId.reset();
    else if (changes.activeBowId)
        copy.activeBowId = changes.activeBowId;
    if (changes.clearActiveArrow)
        copy.activeArrowId.reset();
    else if (changes.activeArrowId)
        copy.activeArrowId = changes.activeArrowId;
    if (changes.clearBirthDate)
        copy.birthDate.reset();
    else if (changes.birthDate)
        copy.birthDate = changes.birthDate;
    // Generic because the fields differ in type. An empty string still counts as a change, which
    // is how a text field is emptied.
    const auto take = [](auto &field, const auto &change) {
        if (change)
            field = *change;
    };
    take(copy.name, changes.name);
    take(copy.avatar, changes.avatar);
    take(copy.sex, changes.sex);
    take(copy.email, changes.email);
    take(copy.location, changes.location);
    take(copy.style, changes.style);
    take(copy.goals, changes.goals);
    take(copy.eventRadiusMiles, changes.eventRadiusMiles);
    take(copy.experience, changes.experience);
    take(copy.rightHanded, changes.rightHanded);
    // The copy is a live version: copying a deleted profile removes the deletion mark, while the
    // uuid is kept.
    copy.updatedAt = clock.now();
    copy.deletedAt.reset();
    return copy;
}

std::optional<int> ArcherProfile::age(const Clock &clock) const
{
    if (!birthDate)
        return std::nullopt;
    const QDate today = clock.now().date();
    const QDate born = birthDate->date();
    int years = today.year() - born.year();
    // The difference in years is one too high until the birthday comes round. Born 15 June 2000,
    // an archer is 24 - 1 = 23 on 14 June 2024 and 24 the day after.
    if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
        --years;
    return years;
}

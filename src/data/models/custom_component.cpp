/*
 * Maps a typed-in arrow component to and from a database row. Of the two conversions, only writing
 * needs a clock: toRow hands it to stampOrNow together with createdAt.
 */
#include "data/models/custom_component.h"

#include "data/models/model_support.h"

CustomComponent CustomComponent::fromRow(const SqlRow &row)
{
    const RowReader r(row);
    CustomComponent c;
    c.id = r.integer(QStringLiteral("id"));
    c.archerId = r.integer(QStringLiteral("archer_id"));
    c.category = r.text(QStringLiteral("category"));
    c.brand = r.textOr(QStringLiteral("brand"));
    c.model = r.text(QStringLiteral("model"));
    c.grains = r.real(QStringLiteral("grains"));
    c.createdAt = readOptTime(r, QStringLiteral("created_at"));
    return c;
}

SqlRow CustomComponent::toRow(const Clock &clock) const
{
    SqlRow row{
        {QStringLiteral("archer_id"), archerId},
        {QStringLiteral("category"), category},
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("grains"), grains},
        {QStringLiteral("created_at"), stampOrNow(createdAt, clock)},
    };
    // A component without an id produces a row with no "id" key at all, rather than one holding
    // null.
    if (id)
        row.insert(QStringLiteral("id"), *id);
    return row;
}

CustomComponent CustomComponent::copyWith(qint64 newId) const
{
    CustomComponent copy = *this;
    // Only the id differs; createdAt is carried over, so the copy keeps the first component's
    // creation time.
    copy.id = newId;
    return copy;
}

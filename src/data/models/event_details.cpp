/*
 * Reads and writes the text fields of an event's details as JSON, taking a missing or non-text
 * value as "" instead of failing.
 */
#include "data/models/event_details.h"

#include "data/row_reader.h"

EventDetails EventDetails::fromJson(const QJsonObject &json)
{
    const auto text = [&](const char *key) { return json.value(QLatin1String(key)).toString(); };
    // Filled by position, so this order must match the field order in the struct.
    return {text("description"), text("address"), text("organizer"), text("contact"), text("registrationUrl")};
}

QJsonObject EventDetails::toJson() const
{
    return {{QStringLiteral("description"), description},
            {QStringLiteral("address"), address},
            {QStringLiteral("organizer"), organizer},
            {QStringLiteral("contact"), contact},
            {QStringLiteral("registrationUrl"), registrationUrl}};
}

QString EventDetails::encode() const
{
    // QJsonObject keeps its keys sorted, so the wanted order has to be listed here.
    return orderedJsonText(toJson(), {"description", "address", "organizer", "contact", "registrationUrl"});
}

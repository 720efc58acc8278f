#pragma once

#include <QJsonObject>
#include <QString>

// Details of a calendar event, kept as JSON with its event mark.
struct EventDetails
{
    QString description;
    QString address;
    QString organizer;
    QString contact;
    QString registrationUrl;

    // Missing keys read as "".
    static EventDetails fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // toJson as stored text, its five keys in the order of the fields above.
    QString encode() const;

    bool operator==(const EventDetails &) const = default;
};

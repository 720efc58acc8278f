#pragma once

#include "features/events/event_source.h"

// Eight trade shows known by name, place and page; only their dates are read, one
// page after another. A show whose page fails yields nothing; the source never fails.
class ExpoSource final : public EventSource
{
public:
    struct Show
    {
        QString title;
        QString series;
        QString location;
        QString site; // key of the site table
        QString path;
    };

    QString id() const override { return QStringLiteral("expos"); }
    QString name() const override { return QStringLiteral("Expos & trade shows"); }
    void fetch(Done done) const override;

    static const QList<Show> &shows();
    // The show's event read from its page at `now`, or nothing.
    static std::optional<ArcheryEvent> parse(const Show &show, const QString &html, const QUrl &page, const QDateTime &now);
};

// The four dated events of the NorthEast Championship Series; nothing is downloaded.
class NecsSource final : public EventSource
{
public:
    QString id() const override { return QStringLiteral("necs"); }
    QString name() const override { return QStringLiteral("NorthEast Championship Series"); }
    void fetch(Done done) const override;
    static QList<ArcheryEvent> events();
};

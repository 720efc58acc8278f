#pragma once

#include "features/events/event_source.h"

#include <QJsonDocument>

// The World Archery competitions API, read page by page (up to 12 pages of 50).
class WorldArcherySource final : public EventSource
{
public:
    QString id() const override { return QStringLiteral("worldarchery"); }
    QString name() const override { return QStringLiteral("World Archery"); }
    void fetch(Done done) const override;

    // One page's list; throws on a shape that is not a list. Adds the page's events to
    // `events` and answers whether the next page should be read.
    static bool readPage(const QJsonDocument &document, const QDateTime &fetchStart, QList<ArcheryEvent> &events);
};

// One site running the common events-calendar plug-in, read through its REST API.
class TribeEventsSource final : public EventSource
{
public:
    TribeEventsSource(QString id, QString name, QString series, QString host)
        : _id(std::move(id)), _name(std::move(name)), _series(std::move(series)), _host(std::move(host)) {}

    // The built-in Wisconsin Archery site.
    static TribeEventsSource wisconsin();

    QString id() const override { return _id; }
    QString name() const override { return _name; }
    QString series() const { return _series; }
    QString host() const { return _host; }
    void fetch(Done done) const override;

    QList<ArcheryEvent> parse(const QByteArray &json) const;

private:
    QString _id;
    QString _name;
    QString _series;
    QString _host;
};

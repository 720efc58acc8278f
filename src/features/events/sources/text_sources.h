#pragma once

#include "features/events/event_source.h"

class HtmlElement;

// The IBO schedule: tournament headings with their date paragraphs, and the series
// sections (triple crown, world championship) with their legs.
class IboSource final : public EventSource
{
public:
    QString id() const override { return QStringLiteral("ibo"); }
    QString name() const override { return QStringLiteral("IBO"); }
    void fetch(Done done) const override;
    static QList<ArcheryEvent> parse(const QString &html, const QUrl &page, const QDate &today);

    // The element's text lines: line breaks kept, tags removed, references decoded.
    static QStringList lines(const HtmlElement &element);
    // The first line naming a state (", XX"), without a trailing ZIP code.
    static QString place(const QStringList &lines);
};

// The IBO 3D Challenge and Bullseye championships page: NATIONAL and WORLD lines.
class IboChallengeSource final : public EventSource
{
public:
    QString id() const override { return QStringLiteral("ibo_challenge"); }
    QString name() const override { return QStringLiteral("IBO 3D Challenge"); }
    void fetch(Done done) const override;
    static QList<ArcheryEvent> parse(const QString &html, const QUrl &page, const QDate &today);
};

// The Lancaster Archery Classic schedule: one event from its first to its last weekday line.
class LancasterClassicSource final : public EventSource
{
public:
    QString id() const override { return QStringLiteral("lancaster"); }
    QString name() const override { return QStringLiteral("Lancaster Archery Classic"); }
    void fetch(Done done) const override;
    static QList<ArcheryEvent> parse(const QString &html, const QUrl &page);
};

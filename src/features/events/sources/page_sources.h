/*
 * Declares six event sources, each joining a fixed id and display name to a fetch, which reports
 * through Done, and a static parse, which turns one page's HTML into a list of events. Since parse
 * is static and is handed the page address, and in five of the six classes the current day, it can
 * be called on stored HTML without a source object or a download.
 */
#pragma once

#include "features/events/event_source.h"

// Organiser pages read with selectors. `parse` reads a stored page: `page` is the
// listing page's own address (links resolve against it), `today` gives the year to
// dates that have none.

class UsaArcherySource final : public EventSource
{
public:
    QString id() const override { return QStringLiteral("usarchery"); }
    QString name() const override { return QStringLiteral("USA Archery"); }
    void fetch(Done done) const override;
    // A date without a year depends on `today`, so the same stored page can give other dates when
    // it is read with another day.
    static QList<ArcheryEvent> parse(const QString &html, const QUrl &page, const QDate &today);
};

class NfaaSource final : public EventSource
{
public:
    QString id() const override { return QStringLiteral("nfaa"); }
    QString name() const override { return QStringLiteral("NFAA"); }
    void fetch(Done done) const override;
    static QList<ArcheryEvent> parse(const QString &html, const QUrl &page, const QDate &today);
};

class AsaSource final : public EventSource
{
public:
    QString id() const override { return QStringLiteral("asa"); }
    QString name() const override { return QStringLiteral("ASA"); }
    void fetch(Done done) const override;
    static QList<ArcheryEvent> parse(const QString &html, const QUrl &page, const QDate &today);
};

class AsaQualifiersSource final : public EventSource
{
public:
    // The id and the shown name differ in more than case here, so neither can be worked out from
    // the other.
    QString id() const override { return QStringLiteral("asa_qualifiers"); }
    QString name() const override { return QStringLiteral("ASA clubs"); }
    void fetch(Done done) const override;
    // Takes no `today`, unlike the other parse methods here: both cell forms that clubDate reads
    // carry their own year.
    static QList<ArcheryEvent> parse(const QString &html, const QUrl &page);
    // "m/d/yy" or "m/d/yyyy" alone in the cell; two-digit years are 20xx.
    static std::optional<QDate> clubDate(const QString &cell);
};

class VncSource final : public EventSource
{
public:
    QString id() const override { return QStringLiteral("vnc"); }
    QString name() const override { return QStringLiteral("Vornel Challenge"); }
    void fetch(Done done) const override;
    static QList<ArcheryEvent> parse(const QString &html, const QUrl &page, const QDate &today);
};

class R100Source final : public EventSource
{
public:
    QString id() const override { return QStringLiteral("r100"); }
    QString name() const override { return QStringLiteral("R100 National Archery Tour"); }
    void fetch(Done done) const override;
    static QList<ArcheryEvent> parse(const QString &html, const QUrl &page, const QDate &today);
};

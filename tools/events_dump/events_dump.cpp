// Serves the event fixtures on loopback, refreshes a temporary database from every
// event source as of a given day and prints the merged calendar.
// Usage: events_dump [yyyy-MM-dd]   (default 2027-03-01)

#include "data/app_database.h"
#include "data/event_repository.h"
#include "events/events_test_support.h"
#include "features/events/source_event_feed.h"

#include <QCoreApplication>
#include <QTextStream>

// Fills an in-memory database from the fixture sites through the event repository, then prints
// failed sources, one line per event and a total. The refresh reports its end through a callback,
// so the program waits for that before reading any results. The harness is built first, because
// the repository takes its clock from it.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QDate day = args.size() > 1 ? QDate::fromString(args.at(1), Qt::ISODate) : QDate(2027, 3, 1);
    QTextStream out(stdout);
    if (!day.isValid()) {
        QTextStream(stderr) << "events_dump: the day must read yyyy-MM-dd\n";
        return 2;
    }
    const QDateTime now(day, QTime(10, 0));
    EventSitesHarness sites(nullptr, now);
    std::unique_ptr<AppDatabase> db = AppDatabase::openFile(QStringLiteral(":memory:"));
    SourceEventFeed feed;
    EventCollaborators collaborators;
    // The repository is handed the feed by address, so the feed is declared before it and outlives
    // it.
    collaborators.feed = &feed;
    EventRepository repository(*db, collaborators, sites.clock);
    bool done = false;
    repository.refresh([&] { done = true; });
    if (!waitUntil([&] { return done; }, 120000)) {
        QTextStream(stderr) << "events_dump: the refresh did not finish\n";
        return 1;
    }
    for (const SourceFailures::Failure &failure : repository.sourceErrors())
        out << "FAILED " << failure.source << ": " << failure.text << "\n";
    for (const ArcheryEvent &event : repository.events()) {
        // An event without an end date shows one date; otherwise both are joined, as in
        // "2027-03-06 – 2027-03-07".
        const QString dates = event.startDate.date().toString(Qt::ISODate)
                              + (event.endDate ? QStringLiteral(" – ") + event.endDate->date().toString(Qt::ISODate) : QString());
        out << dates << " | " << event.source << " | " << event.series << " | " << event.title << " | " << event.location << " | "
            << event.kind << " | " << event.url << "\n";
    }
    out << repository.events().size() << " events\n";
    // One failed source is enough for exit code 1, even though the events that did arrive have
    // been printed.
    return repository.sourceErrors().isEmpty() ? 0 : 1;
}

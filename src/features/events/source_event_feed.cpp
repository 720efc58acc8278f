/*
 * Builds the list of event sources to read and runs them all at once, gathering one outcome per
 * source. fetchAll takes the list from runList, starts each fetch and calls done once, when the
 * last source has answered. A source's error stays in its own outcome, so the others still
 * deliver.
 */
#include "features/events/source_event_feed.h"

#include "features/events/event_source.h"
#include "features/events/sources/json_sources.h"

QList<std::shared_ptr<const EventSource>> SourceEventFeed::runList(const QList<DiscoveredEventSource> &discovered)
{
    QList<std::shared_ptr<const EventSource>> list;
    QStringList builtInHosts;
    for (const EventSource *source : eventSources()) {
        // The list from eventSources() keeps these objects, so the deleter does nothing; a normal
        // one would free them while they are still in use.
        list.append(std::shared_ptr<const EventSource>(source, [](const EventSource *) {}));
        if (const auto *tribe = dynamic_cast<const TribeEventsSource *>(source))
            builtInHosts.append(tribe->host());
    }
    for (const DiscoveredEventSource &site : discovered) {
        // A built-in source already reads this host; a second one would list its events twice.
        if (builtInHosts.contains(site.host))
            continue;
        const QString series = site.state.isEmpty() ? QStringLiteral("Club shoots") : site.state + QStringLiteral(" shoots");
        list.append(std::make_shared<TribeEventsSource>(QStringLiteral("tribe:") + site.host,
                                                        site.name.isEmpty() ? site.host : site.name, series, site.host));
    }
    return list;
}

void SourceEventFeed::fetchAll(const QList<DiscoveredEventSource> &discovered, std::function<void(QList<Outcome>)> done)
{
    struct Run
    {
        QList<std::shared_ptr<const EventSource>> sources;
        QList<Outcome> outcomes;
        int left = 0;
        std::function<void(QList<Outcome>)> done;
    };
    auto run = std::make_shared<Run>();
    run->sources = runList(discovered);
    run->left = int(run->sources.size());
    run->done = std::move(done);
    // Slots exist before the first fetch because callbacks write by index; answers may come in any
    // order.
    for (const auto &source : run->sources)
        run->outcomes.append(Outcome{source->id(), source->name(), {}, std::nullopt});
    // Without sources no callback would run, so done is called here.
    if (run->left == 0)
        return run->done({});
    for (qsizetype i = 0; i < run->sources.size(); ++i) {
        run->sources.at(i)->fetch([run, i](FetchOutcome outcome) {
            run->outcomes[i].events = std::move(outcome.events);
            run->outcomes[i].error = std::move(outcome.error);
            if (--run->left == 0)
                run->done(run->outcomes);
        });
    }
}

/*
 * Builds the list of built-in event sources on the first call and returns that same list
 * afterwards. Its order is also the order in which SourceEventFeed reports the built-in outcomes.
 * The objects last until the program ends, so callers hold plain pointers and must not delete
 * them.
 */
#include "features/events/sources/fixed_sources.h"
#include "features/events/sources/json_sources.h"
#include "features/events/sources/page_sources.h"
#include "features/events/sources/text_sources.h"

const QList<const EventSource *> &eventSources()
{
    static const WorldArcherySource worldArchery;
    static const TribeEventsSource wisconsin = TribeEventsSource::wisconsin();
    static const ExpoSource expos;
    static const NecsSource necs;
    // The lambda runs once; it can take the addresses above without a capture because they are
    // static.
    static const QList<const EventSource *> list = [] {
        return QList<const EventSource *>{&worldArchery,
                                          new UsaArcherySource,
                                          new NfaaSource,
                                          new AsaSource,
                                          new AsaQualifiersSource,
                                          new IboSource,
                                          new IboChallengeSource,
                                          new VncSource,
                                          new LancasterClassicSource,
                                          &wisconsin,
                                          &expos,
                                          &necs,
                                          new R100Source};
    }();
    return list;
}

// The events calendar's heavy paths: reading the largest fixture page (about 3 MB,
// 5,933 rows), a crafted 10 MiB page (under 1 s), applying a refresh of 3,000
// events from every source to the store, and the free-text date reader on short
// texts and on a 2,000-character text.
#include "build_config.h"
#include "data/app_database.h"
#include "data/event_repository.h"
#include "features/events/event_text.h"
#include "features/events/html/html_document.h"
#include "features/events/sources/page_sources.h"
#include "support/clock.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {

QString largestPage()
{
    QFile file(QString::fromUtf8(BuildConfig::sourceDir) + QStringLiteral("/tests/fixtures/events/usarchery/find-an-event-full.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

void BM_EventsReadLargestPage(benchmark::State &state)
{
    const QString html = largestPage();
    const QUrl page(QStringLiteral("https://www.usarchery.org/events/find-an-event"));
    qsizetype events = 0;
    for (auto _ : state)
        events = UsaArcherySource::parse(html, page, QDate(2027, 3, 1)).size();
    state.counters["events"] = double(events);
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_EventsReadLargestPage)->Unit(benchmark::kMillisecond);

// The HTML parse of the same page alone (gumbo's share of the read, with our
// nesting guard and the text's UTF-8 form).
void BM_EventsParseLargestPageHtml(benchmark::State &state)
{
    const QString html = largestPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlDocument::parse(html).body().isNull());
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_EventsParseLargestPageHtml)->Unit(benchmark::kMillisecond);

// A crafted page of 10 MiB (paragraphs of option groups, elements closed by end tags
// of another name, then blocks inside formatting that its end tag cannot close): read
// in well under a second, whatever its nesting.
void BM_EventsParseHostilePage(benchmark::State &state)
{
    QByteArray page = "<p>";
    const qsizetype third = 10 * 1024 * 1024 / 3;
    while (page.size() < third)
        page += "<optgroup>";
    while (page.size() < 2 * third)
        page += "<div></span>";
    page += "</div></p>";
    while (page.size() < 10 * 1024 * 1024 - 12)
        page += "<b><div></b>";
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlDocument::parse(page).documentElement().text().size());
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_EventsParseHostilePage)->Unit(benchmark::kMillisecond);

class InstantFeed final : public EventFeed
{
public:
    void fetchAll(const QList<DiscoveredEventSource> &, std::function<void(QList<Outcome>)> done) override { done(outcomes); }
    QList<Outcome> outcomes;
};

void BM_EventsApplyRefresh(benchmark::State &state)
{
    const QStringList ids = {"worldarchery", "usarchery", "nfaa", "asa", "asa_qualifiers", "ibo", "ibo_challenge", "vnc",
                             "lancaster", "wiarchery", "expos", "necs", "r100", "tribe:club.example.org"};
    InstantFeed feed;
    for (const QString &id : ids)
        feed.outcomes.append({id, id, {}, std::nullopt});
    for (int i = 0; i < 3000; ++i) {
        ArcheryEvent event;
        event.source = ids.at(i % ids.size());
        event.series = QStringLiteral("Series");
        event.title = QStringLiteral("Event %1").arg(i);
        event.startDate = QDateTime(QDate(2027, 1, 1).addDays(i % 700), QTime(0, 0));
        event.endDate = event.startDate.addDays(2);
        event.location = QStringLiteral("Town %1, PA").arg(i % 50);
        event.url = QStringLiteral("https://example.org/events/%1").arg(i);
        feed.outcomes[i % ids.size()].events.append(event);
    }
    std::unique_ptr<AppDatabase> db = AppDatabase::openFile(QStringLiteral(":memory:"));
    EventCollaborators collaborators;
    collaborators.feed = &feed;
    EventRepository repository(*db, collaborators);
    for (auto _ : state)
        repository.refresh();
    state.counters["events"] = double(repository.events().size());
}
BENCHMARK(BM_EventsApplyRefresh)->Unit(benchmark::kMillisecond);

void BM_EventsParseDateRange(benchmark::State &state)
{
    const QStringList texts = {"6/7/2027", "6/7/2027 - 6/9/2027", "Registration opens 1/5/2027, shoot 6/7/2027",
                               "June 7\u20139, 2027", "Jun 7th - Jun 9th", "May 30 - June 2, 2027", "Dec 30, 2026 - Jan 2, 2027",
                               "Dec 30 - Jan 2", "Dec 30 - Jan 2, 2027", "Saturday, March 14th", "Dec 30 - 2", "3/14/27", "TBD"};
    const QDate today(2027, 3, 1);
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseDateRange(texts.at(i), today));
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventsParseDateRange);

void BM_EventsParseDateRangeLong(benchmark::State &state)
{
    QString text;
    while (text.size() < 2000)
        text += QStringLiteral("Join the club for a weekend of targets, food and friends near the lake; ");
    text = text.left(1980) + QStringLiteral(" Sept 10-12");
    const QDate today(2027, 3, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDateRange(text, today));
}
BENCHMARK(BM_EventsParseDateRangeLong)->Unit(benchmark::kMicrosecond);

} // namespace


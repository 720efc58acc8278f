/*
 * Feeds damaged pages and random date text to the event readers to show that they neither crash
 * nor hang. Page results are discarded, so surviving is the whole test there, while dates that do
 * parse must also be valid. Inputs come from mutate or a token list, driven by a generator seeded
 * through fuzzSeed, and a Watchdog around the reading aborts the process if it takes too long.
 */
#include "common/sanitizer_slowdown.h"
#include "events/events_test_support.h"
#include "features/events/event_details_scraper.h"
#include "features/events/event_text.h"
#include "features/events/sources/fixed_sources.h"
#include "features/events/sources/json_sources.h"
#include "features/events/sources/page_sources.h"
#include "features/events/sources/text_sources.h"

#include <QRandomGenerator>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Seeded so that a failure can be replayed: QUIVORA_EVENTS_FUZZ_SEED=<seed>.
quint32 fuzzSeed()
{
    // An unset or non-numeric variable leaves ok false and selects the fixed default, so ordinary
    // runs all use the same seed.
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("QUIVORA_EVENTS_FUZZ_SEED").toUInt(&ok);
    return ok ? seed : 20270301u;
}

// Aborts the run, naming the seed, when one input takes longer than twenty seconds: that
// is a hang, not a slow page, even on two busy cores (the benchmarks time the pages
// themselves).
constexpr std::chrono::seconds hangLimit{20 * sanitizerSlowdown};

// Guards the scope it lives in: the constructor starts a thread that waits for the destructor's
// signal, and aborts the process if the limit passes first. Aborting is the way out because a
// stuck parser on the test's own thread cannot be interrupted.
class Watchdog
{
public:
    Watchdog(quint32 seed, QString what)
        : _thread([this, seed, what = std::move(what)] {
            std::unique_lock lock(_mutex);
            // The predicate covers spurious wakeups and a scope that ends before the thread starts
            // waiting. The result is false only if the time ran out with _finished still unset.
            if (!_done.wait_for(lock, hangLimit, [this] { return _finished; })) {
                std::fprintf(stderr, "Events fuzz input hung: %s (QUIVORA_EVENTS_FUZZ_SEED=%u)\n", qPrintable(what), seed);
                std::abort();
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(_mutex);
            _finished = true;
        }
        _done.notify_one();
        // The thread uses the members of this object, so it must end before they are destroyed.
        // Destroying a joinable std::thread would also terminate the program.
        _thread.join();
    }

private:
    std::mutex _mutex;
    std::condition_variable _done;
    bool _finished = false;
    // Must stay the last member: members are initialized in order of declaration, and the thread
    // uses the mutex, condition and flag as soon as it starts.
    std::thread _thread;
};

// Applies one to eight random edits to its own copy of the input, each working on the result of
// the one before.
QByteArray mutate(QByteArray input, QRandomGenerator &random)
{
    static const QList<QByteArray> pieces = {"<", ">", "</div>", "<p>", "<br>", "&amp;", "&#", "&nbsp;", "\xC3", "\xFF\xFE",
                                             "\xED\xA0\x80", "\xF0\x9F", "Dec 30 - ", "13/45/2027", "Saturday, ", "-",
                                             "\xE2\x80\x93", "<h2>TRIPLE CROWN</h2>", "<h5>", "NATIONAL\n", "<script>",
                                             "<!--", "]]>", "\0", "<td>", "<tr class=\"grey\">"};
    const int steps = 1 + int(random.bounded(8));
    for (int i = 0; i < steps; ++i) {
        // An earlier cut at 0 can leave nothing, and then position 0 is used because there is no
        // range to draw from.
        const qsizetype at = input.isEmpty() ? 0 : qsizetype(random.bounded(quint32(input.size())));
        switch (random.bounded(4)) {
        case 0: // cut
            input.truncate(at);
            break;
        case 1: // insert a piece
            input.insert(at, pieces.at(random.bounded(quint32(pieces.size()))));
            break;
        case 2: // flip a byte
            if (!input.isEmpty())
                input[at] = char(random.bounded(256));
            break;
        case 3: // repeat a stretch
            // Doubles up to 199 bytes in place: with "abcdef", position 2 and length 3 the result
            // is "abcdecdef". Near the end, mid returns just what is left.
            input.insert(at, input.mid(at, qsizetype(random.bounded(200))));
            break;
        }
    }
    return input;
}

// Runs every reader on the same bytes, whichever site they came from. Decoding as UTF-8 replaces
// invalid sequences, while Latin-1 turns each byte into one character, so the readers see two
// different texts.
void readEverything(const QByteArray &bytes)
{
    const QUrl page(QStringLiteral("https://fuzz.example/events/"));
    const QDate today(2027, 3, 1);
    for (const QString &text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        UsaArcherySource::parse(text, page, today);
        NfaaSource::parse(text, page, today);
        AsaSource::parse(text, page, today);
        AsaQualifiersSource::parse(text, page);
        VncSource::parse(text, page, today);
        R100Source::parse(text, page, today);
        IboSource::parse(text, page, today);
        IboChallengeSource::parse(text, page, today);
        LancasterClassicSource::parse(text, page);
        ExpoSource::parse(ExpoSource::shows().first(), text, page, QDateTime(today, QTime(10, 0)));
        EventDetailsScraper::readPage(text, page);
        EventDetailsScraper::candidates(text);
        // The JSON reader may reject broken input by throwing a standard exception. The page
        // readers have no such allowance, so an exception from them fails the test.
        try {
            TribeEventsSource::wisconsin().parse(bytes);
        } catch (const std::exception &) {
        }
    }
}

TEST(EventsFuzz, PageReadersSurviveCutAndMutatedPages)
{
    const quint32 seed = fuzzSeed();
    QRandomGenerator random(seed);
    const QStringList fixtures = {"usarchery/find-an-event.html", "nfaa/national-tournaments.html", "asa/events.html",
                                  "asa/qualifier-champ-dates.html", "ibo/schedule.html", "ibo/challenge.html", "vnc/events.html",
                                  "r100/events.html", "lancaster/schedule.html", "pages/event.html", "wiarchery/events.json"};
    for (const QString &fixture : fixtures) {
        const QByteArray original = eventsFixture(fixture);
        for (int round = 0; round < 8; ++round) {
            // Each round starts again from the intact fixture, but the generator runs on across
            // all of them. A seed therefore replays the same inputs only while the fixture list,
            // its order and the round count stay unchanged.
            const QByteArray input = mutate(original, random);
            Watchdog watchdog(seed, fixture);
            readEverything(input);
        }
    }
    // Deep nesting and a page of 5 MB.
    QByteArray deep;
    // Opens 100,000 tags and closes none, one <b> for every two <div>, to catch readers whose
    // recursion or run time grows badly with depth.
    for (int i = 0; i < 100000; ++i)
        deep += i % 3 ? "<div class=\"event__details\">" : "<b>";
    {
        Watchdog watchdog(seed, QStringLiteral("deep nesting"));
        readEverything(deep + "<h3 class=\"event__title\">x</h3>");
    }
    QByteArray big;
    const QByteArray usa = eventsFixture("usarchery/find-an-event.html");
    // Each pass appends a differently damaged copy until 5,242,880 bytes are reached. A copy that
    // was cut to nothing just costs another pass.
    while (big.size() < 5 * 1024 * 1024)
        big += mutate(usa, random);
    {
        Watchdog watchdog(seed, QStringLiteral("5 MB page"));
        UsaArcherySource::parse(QString::fromLatin1(big), QUrl(QStringLiteral("https://x.example/")), QDate(2027, 3, 1));
    }
}

TEST(EventsFuzz, DateParserTakesAnyText)
{
    const quint32 seed = fuzzSeed();
    QRandomGenerator random(seed);
    QStringList tokens;
    for (const char *token : {"Jan", "February", "Sept.", "Mayfield", "Dec", "30", "2", "7th", "2027", "0000", "9999", "99", "/", "-",
                              "\u2013", "\u2014", ",", " ", "\u00a0", "\t", "\u0663", "TBD", "1/5/", "\xF0\x9F\x8F\xB9", "13/45/2027",
                              "0/0/0001"})
        tokens.append(QString::fromUtf8(token));
    // A lone surrogate is added directly as a QChar, since valid UTF-8 cannot express one.
    tokens.append(QString(QChar(0xD800)));
    // One watchdog covers the whole test, so the limit applies to all 3000 strings and the long
    // number together.
    Watchdog watchdog(seed, QStringLiteral("date parser"));
    for (int i = 0; i < 3000; ++i) {
        QString text;
        // The upper bound is exclusive, giving 1 to 13 tokens.
        const int count = int(random.bounded(1, 14));
        for (int j = 0; j < count; ++j)
            text += tokens.at(random.bounded(quint32(tokens.size())));
        const std::optional<DateRange> range = parseDateRange(text, QDate(2027, 3, 1));
        // Finding no date is an acceptable answer. A returned range must have a valid start, and
        // its end must be either absent or valid.
        if (range) {
            ASSERT_TRUE(range->start.isValid()) << text.toStdString();
            ASSERT_TRUE(!range->end || range->end->isValid()) << text.toStdString();
        }
    }
    // A first number of 1,048,576 digits overflows any integer type; the call only has to return.
    parseDateRange(QString(1 << 20, QLatin1Char('9')) + QStringLiteral("/1/2027"), QDate(2027, 3, 1));
}

} // namespace

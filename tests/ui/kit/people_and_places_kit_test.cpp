/*
 * Exercises avatars, catalogue photos and the location field against a loopback server, a fake
 * position source and hand-driven clocks. Network replies arrive through waitUntil, while typing
 * delays and request time-outs pass when a test advances a ManualScheduler. The fixtures hold the
 * shared services, and each test creates its widgets on top of them, so routes and source modes
 * must be set before the widget that needs them starts its lookup. Screenshots are taken in both
 * themes, and some are also checked at single pixels.
 */
#include "common/loopback_http_server.h"
#include "data/catalog/catalog_data.h"
#include "frame/manual_scheduler.h"
#include "platform/position_source.h"
#include "support/http_client.h"
#include "sensors/location_lookup.h"
#include "support/picture_cache.h"
#include "ui/kit/kit_test_support.h"
#include "widgets/archer_avatar.h"
#include "widgets/catalog_photo.h"
#include "widgets/location_field.h"

#include <QBuffer>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

// Fields other than the name and the avatar keep their defaults, so a case depends on these two
// strings alone.
ArcherProfile archer(const QString &name, const QString &avatar)
{
    ArcherProfile profile;
    profile.name = name;
    profile.avatar = avatar;
    return profile;
}

// Encodes a solid picture in memory, so one helper serves both files on disk and server replies.
// The buffer must be open before save() can write to it.
QByteArray pngOf(QColor color, QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(KitAvatars, PresetAndInitialRules)
{
    TempDataDir dir;
    const QString photo = dir.file("me.png");
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngOf(Qt::blue));
    file.close();

    struct Case
    {
        QString name;
        QString avatar;
        int preset;
        QString initial;
        bool photo;
    };
    // Preset numbers wrap within ten, also below zero: 13 gives 3 and -1 gives 9, where a bare C++
    // remainder would give -1. An unreadable number or a missing file falls back to preset 0. The
    // initial is the first letter in upper case, accents included, or "?" for an empty name.
    const Case cases[] = {
        {"robin", "preset:13", 3, "R", false},
        {"Robin", "preset:-1", 9, "R", false},
        {"Robin", "preset:7", 7, "R", false},
        {"Robin", "preset:x", 0, "R", false},
        {"Robin", "file:" + dir.file("gone.png"), 0, "R", false},
        {"Robin", "file:" + photo, 0, "R", true},
        {"", "preset:2", 2, "?", false},
        {"émile", "", 0, "É", false},
    };
    for (const Case &c : cases) {
        ArcherAvatar avatar(archer(c.name, c.avatar), 20);
        EXPECT_EQ(avatar.presetIndex(), c.preset) << c.avatar.toStdString();
        EXPECT_EQ(avatar.initial(), c.initial) << c.name.toStdString();
        EXPECT_EQ(!avatar.photoPath().isEmpty(), c.photo) << c.avatar.toStdString();
    }
    // The free function must wrap in the same way as the widget, so 13 and 3 share a colour and -1
    // lands on the last preset.
    EXPECT_EQ(avatarPreset(13).color, avatarPreset(3).color);
    EXPECT_EQ(avatarPreset(-1).color, 0xFF2E2E33u);
}

TEST(KitAvatars, PresetsScreenshot)
{
    for (const bool dark : {false, true}) {
        // Created without a parent: kitHost adds the row to its layout, which makes the host its
        // owner, so nothing here deletes it.
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        for (int i = 0; i < 10; ++i)
            layout->addWidget(new PresetAvatar(i, QString(QChar('A' + i)), 22));
        auto host = kitHost(dark, row);
        const QImage shot = kitShot(host.get(), QStringLiteral("avatars"), dark);
        // Preset 0's disc colour left of its initial; the badge overhangs the corner by 2 px.
        auto *first = static_cast<PresetAvatar *>(layout->itemAt(0)->widget());
        // A radius of 22 gives a 44 px disc, and the 2 px overhang of the badge makes 46.
        EXPECT_EQ(first->size(), QSize(46, 46));
        // The screenshot covers the whole host, so points inside the avatar are mapped to host
        // coordinates first.
        const QPoint disc = first->mapTo(host.get(), QPoint(6, 22));
        EXPECT_TRUE(nearArgb(shot.pixelColor(disc), QColor::fromRgba(0xFF2F6B4F), 4));
        const QPoint badge = first->mapTo(host.get(), QPoint(46 - 3, 46 - 7)); // the badge rim, surface coloured
        EXPECT_FALSE(nearArgb(shot.pixelColor(badge), QColor::fromRgba(0xFF2F6B4F), 20));
    }
}

class KitCatalogPhoto : public ::testing::Test
{
protected:
    // Tapping to enlarge is switched on for every photo, so a null result from enlarge() comes
    // from the photo's state and not from this option.
    CatalogPhoto::Options options(std::optional<QString> url, std::optional<QString> id = {})
    {
        CatalogPhoto::Options o;
        o.url = std::move(url);
        o.catalogId = std::move(id);
        o.width = 72;
        o.height = 54;
        o.fallbackIcon = QStringLiteral("image");
        o.enlargeOnTap = true;
        return o;
    }

    // Order matters: the picture cache is built from the HTTP client and the cache folder, so both
    // must come before it. Destruction runs in reverse, so the cache goes while they still exist.
    LoopbackHttpServer server;
    HttpClient http;
    TempDataDir cache;
    PictureCache pictures{http, cache.path()};
    CatalogData catalog;
};

TEST_F(KitCatalogPhoto, StatesAndOneDownload)
{
    server.route("/bow.png", pngOf(QColor(200, 30, 30)));
    const QString url = server.baseUrl().toString() + "/bow.png";

    CatalogPhoto photo(options(url), nullptr, &pictures, &catalog);
    EXPECT_EQ(photo.state(), CatalogPhoto::State::loading);
    ASSERT_TRUE(waitUntil([&] { return photo.state() != CatalogPhoto::State::loading; }));
    EXPECT_EQ(photo.state(), CatalogPhoto::State::picture);
    EXPECT_TRUE(QFile::exists(cache.file(PictureCache::fileNameFor(url))));
    // A second widget with the same address must be served from what the first one fetched; the
    // request count of 1 below proves that no new download took place.
    CatalogPhoto again(options(url), nullptr, &pictures, &catalog);
    ASSERT_TRUE(waitUntil([&] { return again.state() == CatalogPhoto::State::picture; }));
    EXPECT_EQ(server.requestCount("/bow.png"), 1);
    QDialog *dialog = again.enlarge();
    ASSERT_NE(dialog, nullptr);
    dialog->close();

    struct Case
    {
        const char *name;
        std::optional<QString> url;
    };
    // Four ways to end without a picture: a path with no route, a reply that does not decode as an
    // image, and two address schemes that are not web addresses. Each still reports its address,
    // but has nothing to enlarge.
    const Case fallbacks[] = {
        {"missing picture", server.baseUrl().toString() + "/none.png"},
        {"not an image", server.baseUrl().toString() + "/text"},
        {"file address", QStringLiteral("file:///etc/passwd")},
        {"script address", QStringLiteral("javascript:alert(1)")},
    };
    server.route("/text", "hello");
    for (const Case &c : fallbacks) {
        CatalogPhoto failing(options(c.url), nullptr, &pictures, &catalog);
        // The result is not checked here. After a time-out the state is still loading, and the
        // next line then reports it with the name of the case.
        waitUntil([&] { return failing.state() != CatalogPhoto::State::loading; });
        EXPECT_EQ(failing.state(), CatalogPhoto::State::fallback) << c.name;
        EXPECT_TRUE(failing.address().has_value()) << c.name;
        EXPECT_EQ(failing.enlarge(), nullptr) << c.name;
    }
    // The file address must not have been turned into a request to the server either.
    EXPECT_EQ(server.requests().filter("passwd").size(), 0);

    // No url and an unknown id: no address, no taps; an empty url counts as absent.
    CatalogPhoto none(options(QString(), QStringLiteral("no-such-id")), nullptr, &pictures, &catalog);
    EXPECT_FALSE(none.address().has_value());
    EXPECT_EQ(none.state(), CatalogPhoto::State::fallback);
    EXPECT_EQ(none.enlarge(), nullptr);
}

TEST_F(KitCatalogPhoto, Screenshot)
{
    server.route("/bow.png", pngOf(QColor(200, 30, 30), QSize(80, 40)));
    // Both rounds share the server and the picture cache, so what the first round leaves behind is
    // still there in the second.
    for (const bool dark : {false, true}) {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        auto *loaded = new CatalogPhoto(options(server.baseUrl().toString() + "/bow.png"), nullptr, &pictures, &catalog);
        // Its picture in before the server holds what comes next: the next one stays loading.
        ASSERT_TRUE(waitUntil([&] { return loaded->state() == CatalogPhoto::State::picture; }));
        // From here replies are withheld, which keeps the loading photo in its state long enough
        // for layout and the grab.
        server.hold();
        // A picture of its own per theme: the first one's answer stays with the pictures.
        const QString slow = server.baseUrl().toString() + (dark ? "/slow-dark.png" : "/slow-light.png");
        auto *loading = new CatalogPhoto(options(slow), nullptr, &pictures, &catalog);
        auto *failed = new CatalogPhoto(options(QStringLiteral("ftp://x/y.png")), nullptr, &pictures, &catalog);
        auto *empty = new CatalogPhoto(options(std::nullopt), nullptr, &pictures, &catalog);
        // The casts give the braced list a single element type; without them the loop has no type
        // to deduce.
        for (QWidget *w : {static_cast<QWidget *>(loaded), static_cast<QWidget *>(loading), static_cast<QWidget *>(failed),
                           static_cast<QWidget *>(empty)})
            layout->addWidget(w);
        auto host = kitHost(dark, row);
        EXPECT_EQ(loading->state(), CatalogPhoto::State::loading);
        const QImage shot = kitShot(host.get(), QStringLiteral("catalog_photos"), dark);
        // The two empty-handed states look different. A photo with an address that failed keeps a
        // white frame even in the dark theme, while one with no address does not.
        EXPECT_EQ(shot.pixelColor(failed->mapTo(host.get(), QPoint(4, 4))), QColor(Qt::white));
        EXPECT_NE(shot.pixelColor(empty->mapTo(host.get(), QPoint(4, 4))), QColor(Qt::white));
        // Lets the held reply go, so the next round starts with a server that answers.
        server.release();
    }
}

class KitLocationField : public ::testing::Test
{
protected:
    KitLocationField()
    {
        LocationServices services;
        // All three services share one server, so a test tells them apart by path: /search for
        // places, /us/ for postcodes and /json/ for the address-based location.
        services.geocoderUrl = services.postcodeUrl = services.ipLocationUrl = server.baseUrl();
        lookup = std::make_unique<LocationLookup>(http, positions, services);
    }

    std::unique_ptr<LocationField> field(LocationField::Options options = {})
    {
        return std::make_unique<LocationField>(std::move(options), nullptr, lookup.get(), &debounce);
    }

    // QLineEdit::setText does not emit textEdited, which Qt reserves for the user's typing, so the
    // signal is sent by hand to imitate a key press.
    void type(LocationField &f, const QString &text)
    {
        f.editor()->setText(text);
        emit f.editor()->textEdited(text);
    }

    // Two separate clocks: one runs the HTTP time-outs, the other the pause after typing, so
    // advancing one leaves the other alone. The client takes the address of its scheduler, which
    // is therefore declared first. The lookup comes last, so it is destroyed before the client and
    // the positions it refers to.
    LoopbackHttpServer server;
    ManualScheduler timeouts;
    HttpClient http{&timeouts};
    FakePositionSource positions;
    ManualScheduler debounce;
    std::unique_ptr<LocationLookup> lookup;
};

// The repeated Tacoma must be listed once. It takes "WA" from its ISO code, while Fife has no such
// code and no city, so it shows its town and the full state name.
constexpr const char *twoPlaces = R"([{"address":{"city":"Tacoma","ISO3166-2-lvl4":"US-WA","country_code":"us"}},
{"address":{"city":"Tacoma","ISO3166-2-lvl4":"US-WA","country_code":"us"}},
{"address":{"town":"Fife","state":"Washington","country_code":"us"}}])";

TEST_F(KitLocationField, WhatEachTextAsks)
{
    server.route("/search", twoPlaces);
    server.route("/us/98402", R"({"places":[{"place name":"Tacoma","state abbreviation":"WA"}]})");
    auto f = field();
    struct Case
    {
        QString text;
        QString path;
        QString query;
    };
    // Exactly five digits go to the postcode service. Four digits, six digits or five characters
    // with a space inside go to the place search. Outer spaces are trimmed, and an inner one is
    // sent as %20.
    const Case cases[] = {
        {"98402", "/us/98402", ""},
        {"1234", "/search", "format=jsonv2&addressdetails=1&limit=5&q=1234"},
        {"123456", "/search", "format=jsonv2&addressdetails=1&limit=5&q=123456"},
        {"12 45", "/search", "format=jsonv2&addressdetails=1&limit=5&q=12%2045"},
        {" tacoma ", "/search", "format=jsonv2&addressdetails=1&limit=5&q=tacoma"},
    };
    for (const Case &c : cases) {
        server.clearRequests();
        type(*f, c.text);
        // The search starts at 500 ms after the last key: nothing at 499, running one millisecond
        // later.
        debounce.advance(499);
        EXPECT_FALSE(f->isSearching());
        debounce.advance(1);
        EXPECT_TRUE(f->isSearching());
        ASSERT_TRUE(waitUntil([&] { return !f->isSearching(); })) << c.text.toStdString();
        // Requests were cleared for this case, so a count of 1 also shows that one pause sends one
        // request. It is asserted because the first entry is read next.
        ASSERT_EQ(server.recorded().size(), 1) << c.text.toStdString();
        EXPECT_EQ(server.recorded()[0].path, c.path) << c.text.toStdString();
        EXPECT_EQ(server.recorded()[0].query, c.query) << c.text.toStdString();
    }
    EXPECT_EQ(f->suggestions(), (QStringList{"Tacoma, WA", "Fife, Washington"}));

    // Two characters clear the list at once and ask nothing.
    server.clearRequests();
    // Three characters are the least that searches, as "abc" does in the next test. Waiting twice
    // the usual pause shows that nothing was queued.
    type(*f, "ab");
    EXPECT_TRUE(f->suggestions().isEmpty());
    debounce.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.recorded().isEmpty());
}

TEST_F(KitLocationField, FailuresAndDroppedReplies)
{
    auto f = field();
    // One reply is well formed but has an error status, the other has a good status but broken
    // JSON. Both must end the search and leave the list empty.
    for (const auto &[body, status] : {std::pair<QByteArray, int>{"[]", 500}, {"[{", 200}}) {
        server.route("/search", body, status);
        type(*f, "abc");
        debounce.advance(500);
        ASSERT_TRUE(waitUntil([&] { return !f->isSearching(); }));
        EXPECT_TRUE(f->suggestions().isEmpty());
    }
    // A time-out.
    server.hold();
    type(*f, "abcd");
    debounce.advance(500);
    // Two requests came before, so the third is this one. The clock is moved after the server has
    // seen it, since a request not yet sent would have no time-out running.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 3; }));
    timeouts.advance(8000);
    ASSERT_TRUE(waitUntil([&] { return !f->isSearching(); }));
    EXPECT_TRUE(f->suggestions().isEmpty());
    server.release();

    // The reply for older text is dropped; the progress line ends with it when nothing newer runs.
    server.route("/search", twoPlaces);
    server.hold();
    type(*f, "tacoma");
    debounce.advance(500);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 4; }));
    // The text no longer matches the search in flight, and the pause clock is not advanced, so
    // that search remains the sole one.
    f->editor()->setText("tacoma wa"); // typed on, no new search yet
    server.release();
    ASSERT_TRUE(waitUntil([&] { return !f->isSearching(); }));
    EXPECT_TRUE(f->suggestions().isEmpty());
}

TEST_F(KitLocationField, DeviceLookups)
{
    server.route("/json/", R"({"city":"Seattle","region_code":"WA","postal":"98101","country_code":"US"})");
    // In silent mode the position source gives no answer until timeOut() is called, after which
    // the lookup falls back to /json/.
    positions.setMode(FakePositionSource::Mode::silent);

    // Silent start-up: typed text survives, nothing picked, no message.
    QStringList picked;
    LocationField::Options options;
    options.autoLocate = true;
    options.onPicked = [&](const QString &place) { picked << place; };
    auto typedOver = field(options);
    auto host = kitHost(false, new QWidget, QSize(300, 200));
    EXPECT_TRUE(typedOver->isLocating());
    // Set while the lookup is still running. The answer must neither replace this text nor call
    // onPicked.
    typedOver->editor()->setText("Spokane");
    positions.timeOut();
    ASSERT_TRUE(waitUntil([&] { return !typedOver->isLocating(); }));
    EXPECT_EQ(typedOver->text(), "Spokane");
    EXPECT_TRUE(picked.isEmpty());

    // Same options and same list, but the field is left empty, so the place is filled in and
    // reported once. The text joins city, region code and postal code.
    auto filled = field(options);
    positions.timeOut();
    ASSERT_TRUE(waitUntil([&] { return !filled->isLocating(); }));
    EXPECT_EQ(filled->text(), "Seattle, WA 98101");
    EXPECT_EQ(picked, QStringList{"Seattle, WA 98101"});

    // A start-up lookup that finds nothing says nothing; the button says so for 4 s.
    server.route("/json/", "{}", 500);
    positions.setMode(FakePositionSource::Mode::denied);
    // Parented to the host, because the message bar is searched for beneath it. Here the position
    // is denied and the fallback answers 500, so both sources fail.
    auto *quiet = new LocationField(options, host.get(), lookup.get(), &debounce);
    ASSERT_TRUE(waitUntil([&] { return !quiet->isLocating(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(host->findChild<QLabel *>("messageBar"), nullptr);
    // The same failing lookup, now asked for explicitly, has to put up the message and leave the
    // text empty.
    quiet->_useMyLocation(false);
    ASSERT_TRUE(waitUntil([&] { return !quiet->isLocating(); }));
    auto *message = host->findChild<QLabel *>("messageBar");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), LocationField::failureMessage);
    EXPECT_EQ(quiet->text(), "");

    // Gone before the answer: nothing happens.
    positions.setMode(FakePositionSource::Mode::silent);
    auto gone = field(options);
    // Destroyed in the middle of a lookup. The late time-out and the events after it must not
    // reach the deleted field; coming through without a crash is the check.
    gone.reset();
    positions.timeOut();
    QCoreApplication::processEvents();
}

TEST_F(KitLocationField, RequiredAndScreenshot)
{
    server.route("/search", twoPlaces);
    for (const bool dark : {false, true}) {
        QStringList picked;
        LocationField::Options options;
        options.required = true;
        options.hint = QStringLiteral("ZIP/postal code or City, State");
        options.onPicked = [&](const QString &place) { picked << place; };
        auto *f = new LocationField(options, nullptr, lookup.get(), &debounce);
        auto host = kitHost(dark, f, QSize(420, 300));
        // The field is still empty, so validation fails and sets the error. The first edit then
        // clears it, before any search has run.
        EXPECT_FALSE(f->validate());
        EXPECT_EQ(f->error(), "Required");
        type(*f, "tacoma");
        EXPECT_FALSE(f->error());
        debounce.advance(500);
        ASSERT_TRUE(waitUntil([&] { return !f->isSearching(); }));
        kitShot(host.get(), QStringLiteral("location_field"), dark);
        // Index 1 is Fife because the repeated Tacoma has already been dropped. Picking sets the
        // text, empties the list and reports the place once.
        f->pick(1);
        EXPECT_EQ(f->text(), "Fife, Washington");
        EXPECT_TRUE(f->suggestions().isEmpty());
        EXPECT_EQ(picked, QStringList{"Fife, Washington"});
    }
}

} // namespace

/*
 * Gives each test a complete set of services with no main window. One backend serves a device that
 * is signed up on request, and the club and feedback services share that device's client, while
 * events come from the local database. All are entered in the profile's registry, from which the
 * screens under test are built. The account in the profile is set by hand, separately from the
 * device's sign-up, and both follow the same flag so that they agree.
 */
#pragma once
// The stores the club pages and the feedback form read, over a database file and
// a signed-in device of the stand-in backend, with a recording link opener.

#include "cloud/club_repository.h"
#include "cloud/feedback_service.h"
#include "cloud/hosted/hosted_test_support.h"
#include "data/event_repository.h"
#include "platform/url_opener.h"
#include "ui/profiles/profiles_test_support.h"
#include "widgets/page_builders.h"

#include <QJsonArray>

struct NewcomerWorld
{
    explicit NewcomerWorld(bool signIn = true) : device(backend)
    {
        if (signIn)
            device.device.signUp(backend, email);
        events = std::make_unique<EventRepository>(*profile.database);
        events->load();
        // The registry gets a reference only; this struct stays the owner, so a screen must not
        // outlive it.
        profile.registry.addExternal(*events);
        clubs = std::make_unique<ClubRepository>(device.client());
        profile.registry.addExternal(*clubs);
        feedback = std::make_unique<FeedbackService>(&device.client());
        profile.registry.addExternal(*feedback);
        profile.registry.addExternal<UrlOpener>(opener);
        profile.registry.add(std::make_unique<PageBuilders>());
        profile.withAccount();
        profile.account.signedInNow = signIn;
        profile.account.userEmail = signIn ? email : QString();
    }

    ServiceRegistry &registry() { return profile.registry; }
    QString userId() { return device.device.userId(); }

    // Stores rows in `clubs` as another user would have them (the stand-in's own table).
    void addClubs(const QJsonArray &rows)
    {
        TestDevice other(backend);
        // The counter goes up before use, so every call signs up a fresh user: other1, then
        // other2.
        other.signUp(backend, QStringLiteral("other%1@example.test").arg(++_others));
        awaitResult(other.client->from(QStringLiteral("clubs")).insert(rows));
    }
    void loadClubs()
    {
        clubs->load();
        // load() finishes later, so the rows may be read only once loading() is false.
        waitUntil([&] { return !clubs->loading(); });
    }
    // An active archer with a home place and radius.
    ArcherProfile addArcher(const QString &location = {}, int radius = 250)
    {
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archer.style = QStringLiteral("Compound");
        archer.location = location;
        archer.eventRadiusMiles = radius;
        const ArcherProfile saved = profile.archers().save(archer);
        // The id comes from the saved copy; the local archer was never given one.
        profile.archers().setActive(*saved.id);
        return saved;
    }

    const QString email = QStringLiteral("newcomer@example.test");
    // The backend must be declared before the device, which is built from it. In reverse, the
    // stores are destroyed before the client and database they use.
    DevBackend backend;
    HostedDevice device;
    ProfileServices profile;
    std::unique_ptr<EventRepository> events;
    std::unique_ptr<ClubRepository> clubs;
    std::unique_ptr<FeedbackService> feedback;
    RecordingUrlOpener opener;

private:
    int _others = 0;
};

inline QJsonObject clubRow(const QString &name, const QString &location = {}, const QString &kind = QStringLiteral("club"))
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("kind"), kind}, {QStringLiteral("location"), location}};
}

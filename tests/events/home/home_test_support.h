/*
 * Gives the Home tests a controllable world: HomeWorld builds a database in memory, a fake clock,
 * the stores and a registry that screens take their services from. Requests for event details and
 * place positions are parked in queues, so a test decides when an answer arrives. The add, put and
 * cache helpers write through the repositories or the database, and screens built on the registry
 * then see that state. The free functions below work on the widgets instead: they find visible
 * children, send mouse events, catch modal windows and save pictures. A QApplication must exist
 * before the widget helpers are used.
 */
#pragma once
// A registry with every store the Home section reads, over one database and one
// clock, with stand-ins for the event feed, the details reader and the place lookup.

#include "common/practice_stores.h"
#include "common/stand_in_event_feed.h"
#include "common/test_support.h"
#include "features/profiles/ui/profile_widgets.h"
#include "data/app_database.h"
#include "data/event_repository.h"
#include "data/reminder_repository.h"
#include "features/events/geocoder.h"
#include "platform/recording_share_sheet.h"
#include "platform/share_sheet.h"
#include "platform/url_opener.h"
#include "support/service_registry.h"
#include "widgets/page_builders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QImage>
#include <QWidget>

#include <memory>

// Keeps each callback instead of answering it, so a test can look at the state in which details
// were asked for but have not come.
class HomeDetails final : public EventDetailsFetcher
{
public:
    void fetch(const ArcheryEvent &, std::function<void(EventDetails)> done) override { waiting.append(std::move(done)); }
    void answer(const EventDetails &details)
    {
        // The oldest request is answered first. It leaves the queue before its callback runs, so a
        // callback that fetches again adds a new entry and is not answered by the same call. With
        // nothing waiting, the call does nothing.
        if (!waiting.isEmpty())
            waiting.takeFirst()(details);
    }
    QList<std::function<void(EventDetails)>> waiting;
};

// Answers place lookups from a table the test fills, but not before answerAll() is called.
class HomePlaces final : public PlaceLookup
{
public:
    void resolve(const QString &place, std::function<void(std::optional<LatLon>, bool)> done) override
    {
        // `asked` keeps the names after they are answered, repeats included, so a test can count
        // lookups; `waiting` holds just the open ones.
        asked.append(place);
        waiting.append({place, std::move(done)});
    }
    void answerAll()
    {
        // The queue is emptied before any callback runs. A callback may therefore call resolve()
        // again without changing the list being walked; that new request waits for the next
        // answerAll().
        const auto batch = std::exchange(waiting, {});
        for (const auto &[place, done] : batch)
            done(known.value(place), true);
    }
    double miles(const LatLon &a, const LatLon &b) const override
    {
        return Geocoder::miles(a.first, a.second, b.first, b.second);
    }
    QHash<QString, std::optional<LatLon>> known;
    QStringList asked;
    QList<std::pair<QString, std::function<void(std::optional<LatLon>, bool)>>> waiting;
};

// Columbus, Ohio: the archer's home in these tests.
inline const LatLon columbus{39.96, -83.00};

struct HomeWorld
{
    explicit HomeWorld(QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0)))
        : clock(std::move(now))
        , db(AppDatabase::openFile(QStringLiteral(":memory:")))
        , stores(*db, clock)
    {
        // The stores stay owned by `stores` and are registered by reference. The repositories
        // further down are handed over as unique_ptr, and this struct keeps plain pointers to
        // them.
        registry.addExternal(*db);
        registry.addExternal(*stores.archers);
        registry.addExternal(*stores.profiles);
        registry.addExternal(*stores.rounds);
        registry.addExternal(*stores.practice);
        registry.addExternal(*stores.tuning);
        registry.addExternal(*stores.forms);
        registry.addExternal(*stores.draws);
        registry.addExternal(*stores.programs);
        events = &registry.add(std::make_unique<EventRepository>(
            *db, EventRepository::Collaborators{&feed, &details, &places, nullptr, {}}, clock));
        events->load();
        reminders = &registry.add(std::make_unique<ReminderRepository>(*db, clock));
        reminders->load();
        registry.addExternal<UrlOpener>(opener);
        registry.addExternal<ShareSheet>(share);
        pages = &registry.add(std::make_unique<PageBuilders>());
    }

    ArcherRepository &archers() { return *stores.archers; }
    ProfileRepository &profiles() { return *stores.profiles; }
    QDate today() const { return clock.now().date(); }

    // A saved, active archer.
    ArcherProfile addArcher(const QString &name = QStringLiteral("Robin"), const QString &style = QStringLiteral("Compound"),
                            const QString &location = QStringLiteral("43215"), int radius = 250)
    {
        ArcherProfile archer;
        archer.name = name;
        archer.style = style;
        archer.location = location;
        archer.eventRadiusMiles = radius;
        // save() returns the stored profile with its id, which setActive() needs; the local
        // `archer` has none. The result is read back from the repository, so it is the profile the
        // screens will see.
        const ArcherProfile saved = archers().save(archer);
        archers().setActive(*saved.id);
        return *archers().active();
    }
    BowProfile addBow(const QString &name, double weight = 0, double draw = 0, double speed = 0)
    {
        BowProfile bow;
        bow.name = name;
        bow.drawWeightLbs = weight;
        bow.drawLengthIn = draw;
        bow.arrowSpeedFps = speed;
        return profiles().saveBow(bow);
    }
    // Without a vaneStyle the components get no such key at all, which is the state that brings up
    // the vane hint in the setup checklist.
    ArrowProfile addArrow(const QString &name, std::optional<QString> vaneStyle = std::nullopt)
    {
        ArrowProfile arrow;
        arrow.name = name;
        if (vaneStyle)
            arrow.components.insert(QStringLiteral("vaneStyle"), *vaneStyle);
        return profiles().saveArrow(arrow);
    }
    // Needs an active archer, since active() is dereferenced. An empty id also sets the matching
    // clear flag: selectGear(std::nullopt, 7) picks arrow 7 and clears the bow.
    void selectGear(std::optional<qint64> bowId, std::optional<qint64> arrowId)
    {
        ArcherProfileChanges changes;
        changes.activeBowId = bowId;
        changes.clearActiveBow = !bowId;
        changes.activeArrowId = arrowId;
        changes.clearActiveArrow = !arrowId;
        archers().save(archers().active()->copyWith(changes, clock));
    }

    static ArcheryEvent event(const QString &title, const QDate &start, std::optional<QDate> end = std::nullopt,
                              const QString &location = QStringLiteral("Columbus, OH"),
                              const QString &source = QStringLiteral("asa"))
    {
        ArcheryEvent e;
        e.source = source;
        e.title = title;
        e.series = QStringLiteral("ASA");
        e.startDate = QDateTime(start, QTime(0, 0));
        if (end)
            e.endDate = QDateTime(*end, QTime(0, 0));
        e.location = location;
        return e;
    }
    // Stores the events as a refresh would and reloads.
    void putEvents(const QList<ArcheryEvent> &list)
    {
        // The rows go straight into the table, past the feed, so the repository doesn't know of
        // them until load() runs. Earlier rows are not removed here.
        for (const ArcheryEvent &e : list)
            db->db().insert(QStringLiteral("events"), e.toRow(clock.now()));
        events->load();
    }
    // Caches a place's coordinates (as an earlier lookup would have).
    void cachePlace(const QString &place, std::optional<LatLon> position)
    {
        // The order counts: the position must be in `known` before answerAll() looks it up, and
        // resolvePlace() must have queued the request. An empty position stands for a place that
        // was looked up and not found. Other lookups still waiting are answered too.
        places.known.insert(place, position);
        events->resolvePlace(place, [](std::optional<LatLon>) {});
        places.answerAll();
    }
    MaintenanceReminder addReminder(const QString &title, int interval, const QDate &due,
                                    std::optional<qint64> bowId = std::nullopt)
    {
        MaintenanceReminder reminder;
        reminder.title = title;
        reminder.intervalDays = interval;
        reminder.nextDate = QDateTime(due, QTime(0, 0));
        reminder.bowId = bowId;
        reminders->save(reminder);
        // The stored reminder is found by its title, so titles should differ within a test; with
        // two alike, the first in the repository's list is returned.
        for (const MaintenanceReminder &r : reminders->reminders())
            if (r.title == title)
                return r;
        return reminder;
    }

    FakeClock clock;
    std::unique_ptr<AppDatabase> db;
    PracticeStoreSet stores;
    StandInEventFeed feed;
    HomeDetails details;
    HomePlaces places;
    RecordingUrlOpener opener;
    RecordingShareSheet share;
    ServiceRegistry registry;
    EventRepository *events = nullptr;
    ReminderRepository *reminders = nullptr;
    PageBuilders *pages = nullptr;
};

// Saves `widget` as test-artifacts/<name>.png.
inline void saveHomeShot(QWidget *widget, const QString &name)
{
    // Lets pending layout and theme changes take effect before the picture is taken.
    QApplication::processEvents();
    widget->grab().save(testArtifactDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

#include <QTimer>

// Acts on the next modal window (a sheet or dialog) once it shows, polling the event
// loop, so that it also reaches windows opened inside a local event loop. Stops with
// the object.
class OnModal
{
public:
    explicit OnModal(std::function<void(QWidget *)> act) : _act(std::move(act))
    {
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == _skip || !modal->isVisible())
                return;
            // The timer stops before the action runs, because the action may spin an event loop of
            // its own, where another tick would run it a second time.
            _timer.stop();
            done = true;
            _act(modal);
        });
        // A modal window that is already open is remembered and passed over, so only a different
        // one triggers the action.
        _skip = QApplication::activeModalWidget();
        _timer.start(10);
    }
    bool done = false;

private:
    std::function<void(QWidget *)> _act;
    QWidget *_skip = nullptr;
    QTimer _timer;
};

// Clicks a widget the way the platform delivers a tap.
inline void tap(QWidget *widget, QPoint at = QPoint(-1, -1))
{
    // A negative x, as in the default point, means the centre of the widget; other points are in
    // the widget's own coordinates.
    if (at.x() < 0)
        at = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // On release the left button is the one that changed but is no longer held, hence NoButton for
    // the held buttons.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The first visible child of `root` of type T named `name` (any name when empty).
template<class T>
T *visibleChild(QWidget *root, const QString &name = {})
{
    // isVisible() is false while any ancestor is hidden, so this finds nothing until the window
    // itself has been shown.
    for (T *child : root->findChildren<T *>(name))
        if (child->isVisible())
            return child;
    return nullptr;
}

// The visible button with that text.
inline QAbstractButton *buttonText(QWidget *root, const QString &text)
{
    // The accessible name is compared as well, which reaches buttons that show no text. Both must
    // match exactly.
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->isVisible() && (button->text() == text || button->accessibleName() == text))
            return button;
    return nullptr;
}

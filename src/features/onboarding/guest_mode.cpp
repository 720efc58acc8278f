/*
 * Tracks whether the program is used without an account and when to ask the guest about making
 * one. State is changed in memory first, then written to the settings, and a failed write is
 * ignored, so the running program keeps its choice. A relevant change in a watched store makes the
 * prompt pending, and markPrompted ends that for good. A sign-in reported by the account link ends
 * guest mode through chooseAccount.
 */
#include "features/onboarding/guest_mode.h"

#include "data/app_database.h"
#include "data/event_repository.h"
#include "data/profile_repository.h"
#include "features/profiles/profile_links.h"
#include "support/clock.h"
#include "support/service_registry.h"

namespace {

// Converts to UTC first, so 10:00 at +02:00 is stored as 08:00:00.000Z.
QString isoText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Missing and unreadable text both give an empty result, so load treats a damaged start time like
// one never stored.
std::optional<QDateTime> parseIso(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

} // namespace

std::unique_ptr<GuestMode> GuestMode::load(AppDatabase &database, AccountLink *auth, FunnelSink *funnel,
                                           const Clock *clock)
{
    const Clock &time = clock ? *clock : Clock::system();
    bool guest = false;
    bool prompted = false;
    std::optional<QDateTime> startedAt;
    // One try block covers all the reads, so an exception at one setting also skips those after
    // it.
    try {
        guest = database.getSetting(QString::fromLatin1(modeKey)) == QStringLiteral("1");
        prompted = database.getSetting(QString::fromLatin1(promptedKey)) == QStringLiteral("1");
        startedAt = parseIso(database.getSetting(QString::fromLatin1(startedKey)));
        // A guest without a usable start time gets the current one, which is written back so later
        // loads find the same value.
        if (guest && !startedAt) {
            startedAt = time.now().toUTC();
            database.setSetting(QString::fromLatin1(startedKey), isoText(*startedAt));
        }
    } catch (const std::exception &) {
        // What was read stays; the rest keeps its default.
    }
    // The resolved clock is kept by reference, so a clock passed in has to outlive the returned
    // object.
    auto mode = std::make_unique<GuestMode>(database, auth, guest, startedAt, funnel, &time);
    mode->_prompted = prompted;
    return mode;
}

GuestMode::GuestMode(AppDatabase &database, AccountLink *auth, bool guest, std::optional<QDateTime> startedAt,
                     FunnelSink *funnel, const Clock *clock, QObject *parent)
    : QObject(parent),
      _database(database),
      _auth(auth),
      _funnel(funnel),
      _clock(clock ? *clock : Clock::system()),
      _guest(guest),
      _startedAt(std::move(startedAt))
{
    if (_auth)
        connect(_auth, &AccountLink::changed, this, &GuestMode::_onAuthChanged);
}

// Disconnects while the members still exist; QObject's own cleanup would run only after they are
// destroyed.
GuestMode::~GuestMode()
{
    for (const QMetaObject::Connection &connection : std::as_const(_watchConnections))
        disconnect(connection);
}

// Null entries are skipped. The two special stores are tested before the general case, since each
// needs a filter on its changed signal.
void GuestMode::watch(const std::vector<Repository *> &stores)
{
    for (Repository *store : stores) {
        if (!store)
            continue;
        if (auto *events = qobject_cast<EventRepository *>(store)) {
            // The last seen marks live on the heap, shared with the lambda, so they persist from
            // one signal to the next.
            auto marks = std::make_shared<QMap<QString, EventMark>>(events->marks());
            _watchConnections.append(connect(events, &Repository::changed, this, [this, events, marks] {
                if (events->marks() == *marks)
                    return;
                *marks = events->marks();
                _onDataChanged();
            }));
        } else if (auto *gear = qobject_cast<ProfileRepository *>(store)) {
            // Works like the marks, but with a counter: a change signal with loads still at 3 is
            // ignored, one with 4 counts.
            auto loads = std::make_shared<quint64>(gear->loads());
            _watchConnections.append(connect(gear, &Repository::changed, this, [this, gear, loads] {
                if (gear->loads() == *loads)
                    return;
                *loads = gear->loads();
                _onDataChanged();
            }));
        } else {
            _watchConnections.append(connect(store, &Repository::changed, this, &GuestMode::_onDataChanged));
        }
        _watched.append(store);
    }
}

// The account pointer becomes null if the link is destroyed, which counts as nobody signed in.
bool GuestMode::active() const
{
    return _guest && !(_auth && _auth->signedIn());
}

void GuestMode::start()
{
    if (_guest)
        return;
    _guest = true;
    // An earlier start time is kept, so turning guest mode on again does not restart the count.
    if (!_startedAt)
        _startedAt = _clock.now().toUTC();
    _save(QStringLiteral("1"));
    writeQuietly(startedKey, isoText(*_startedAt));
    if (_funnel)
        _funnel->log(QStringLiteral("guest_started"));
    emit changed();
}

bool GuestMode::decided() const
{
    try {
        return _database.getSetting(QString::fromLatin1(modeKey)).has_value();
    } catch (const std::exception &) {
        return false;
    }
}

void GuestMode::chooseAccount()
{
    // The choice is stored for a non-guest too, which makes decided() true, but no signal is sent
    // because the guest state did not change.
    if (!_guest) {
        _save(QStringLiteral("0"));
        return;
    }
    _guest = false;
    _promptPending = false;
    _save(QStringLiteral("0"));
    emit changed();
}

void GuestMode::markPrompted()
{
    if (_prompted)
        return;
    _prompted = true;
    _promptPending = false;
    if (_funnel)
        _funnel->log(QStringLiteral("guest_prompt_shown"));
    writeQuietly(promptedKey, QStringLiteral("1"));
    emit changed();
}

GuestMode *GuestMode::maybeOf(const ServiceRegistry &registry)
{
    return registry.find<GuestMode>();
}

void GuestMode::_save(const QString &value)
{
    writeQuietly(modeKey, value);
}

void GuestMode::writeQuietly(const char *key, const QString &value)
{
    try {
        _database.setSetting(QString::fromLatin1(key), value);
    } catch (const std::exception &) {
        // The choice holds in memory all the same.
    }
}

// Only the first change while active makes the prompt pending and emits. The pending state is not
// stored, so after a restart it takes another change to raise it.
void GuestMode::_onDataChanged()
{
    if (!active() || _promptPending || _prompted)
        return;
    _promptPending = true;
    emit changed();
}

// Reacts to signing in only. Signing out later does not bring guest mode back, because
// chooseAccount has cleared the flag.
void GuestMode::_onAuthChanged()
{
    if (_auth && _auth->signedIn() && _guest)
        chooseAccount();
}

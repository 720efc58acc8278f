/*
 * Asks the session bus to hold off the screen saver and later gives that hold back with the cookie
 * from the reply. As the reply comes later, _wanted keeps the caller's latest wish and _waiting
 * tells that a request is under way. Repeated calls do not stack: one release() ends the hold
 * however often inhibit() was called.
 */
#include "platform/dbus_screen_saver_inhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

constexpr int callTimeoutMs = 5000;

} // namespace

void DBusScreenSaverInhibitor::inhibit()
{
    _wanted = true;
    // Calling inhibit, release and inhibit again before the reply sends one request and keeps its
    // cookie.
    if (_cookie || _waiting)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << QStringLiteral("A screen that is watched without touching is open");
    _waiting = true;
    // The watcher's parent and the connection's context are both _context, so a reply arriving
    // after this object is gone reaches nothing.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs), &_context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &_context, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // Cleared before the error check, so that a later inhibit() can ask again after a failed
        // or timed-out call.
        _waiting = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return; // no idle inhibitor on this desktop
        _cookie = reply.value();
        if (!_wanted) // released while the answer was on its way
            unInhibit();
    });
}

void DBusScreenSaverInhibitor::release()
{
    _wanted = false;
    if (_cookie)
        unInhibit();
}

void DBusScreenSaverInhibitor::unInhibit()
{
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << *_cookie;
    // Emptied without waiting for an answer, so the next inhibit() requests a new cookie.
    _cookie.reset();
    QDBusConnection::sessionBus().asyncCall(call, callTimeoutMs); // the answer is not needed
}

/*
 * Watches the native X11 events for a close request that a modal dialog would block. The
 * constructor looks up the two atoms that identify such a request and installs the filter only if
 * both are found. For each event `nativeEventFilter` narrows down by type, atoms, target window
 * and modal state; a false answer leaves the event to Qt, a true one consumes it.
 */
#include "platform/ui/blocked_window_close.h"

#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

quint32 internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    // The reply is allocated by xcb and freed here; a failed request gives 0, which the
    // constructor takes as no atom.
    return reply ? reply->atom : 0;
}

} // namespace

BlockedWindowClose::BlockedWindowClose(QWidget &window, std::function<void()> onClose)
    : _window(&window), _onClose(std::move(onClose))
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    _atoms = {internAtom(x11->connection(), "WM_PROTOCOLS"), internAtom(x11->connection(), "WM_DELETE_WINDOW")};
    if (!_atoms.protocols || !_atoms.deleteWindow)
        return;
    qApp->installNativeEventFilter(this);
    _installed = true;
}

BlockedWindowClose::~BlockedWindowClose()
{
    // The application object may already be gone when this is destroyed.
    if (_installed && qApp)
        qApp->removeNativeEventFilter(this);
}

bool BlockedWindowClose::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message || !_window || !_atoms.protocols)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks an event sent by another client: 161 & 0x7f gives 33, a client
    // message.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *request = static_cast<const xcb_client_message_event_t *>(message);
    if (request->format != 32 || request->type != _atoms.protocols || request->data.data32[0] != _atoms.deleteWindow)
        return false;
    // Only a close Qt would drop: of the program's window, while a modal window blocks it.
    if (!_window->windowHandle() || request->window != _window->winId() || !QGuiApplication::modalWindow())
        return false;
    // Out of the window system's event handling: the answer may close dialogs.
    QTimer::singleShot(0, _window.data(), _onClose);
    // Consumed, so Qt does not handle the same request too.
    return true;
}

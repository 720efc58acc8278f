#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

// Runs `call` on a later turn of the event loop, once the event being handled now has been
// delivered in full; dropped unrun when `context` is destroyed first. For a handler whose
// work would delete or rebuild the widget that delivers its signal (an item view still
// inside its mouse event, a field inside its key event), or would open a dialog with an
// event loop of its own while that widget is still on the stack below it.
template<typename Call>
void afterThisEvent(QObject *context, Call &&call)
{
    QMetaObject::invokeMethod(context, std::forward<Call>(call), Qt::QueuedConnection);
}

#include "platform/modal_stand_in.h"

#include <QCoreApplication>
#include <QEventLoop>

void runModalStandInLoop()
{
    QEventLoop loop;
    // Queued after everything waiting now: what the caller queued runs inside the loop.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec(QEventLoop::DialogExec);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

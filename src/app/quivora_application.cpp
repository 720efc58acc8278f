/*
 * Runs every event delivery inside deliverLoggingErrors and returns its result.
 */
#include "app/quivora_application.h"

#include "support/error_log.h"

bool QuivoraApplication::notify(QObject *receiver, QEvent *event)
{
    return deliverLoggingErrors([&] { return QApplication::notify(receiver, event); });
}

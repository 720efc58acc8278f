/*
 * Shows notifications as tray messages through an icon that setUp creates and this object owns, so
 * setUp must succeed before show is called.
 */
#include "platform/ui/tray_notifier.h"

#include <QApplication>
#include <QSystemTrayIcon>

TrayNotifier::TrayNotifier() = default;
TrayNotifier::~TrayNotifier() = default;

bool TrayNotifier::setUp(const Registration &registration)
{
    // Tested before the icon is made: after a failed first set-up _tray stays null and show
    // throws.
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return false;
    _tray = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
    _tray->setToolTip(registration.appName);
    _tray->show();
    return true;
}

void TrayNotifier::show(quint64, const QString &title, const QString &body, const NotificationChannel &)
{
    if (!_tray)
        throw NotifierError("notifications are not set up");
    _tray->showMessage(title, body, QSystemTrayIcon::Information);
}

#pragma once

#include "platform/notifier.h"

#include <memory>

class QSystemTrayIcon;

// Notifications as system tray messages. Without a system tray set-up fails.
class TrayNotifier final : public Notifier
{
public:
    TrayNotifier();
    ~TrayNotifier() override;

    bool setUp(const Registration &registration) override;
    void show(quint64 id, const QString &title, const QString &body, const NotificationChannel &channel) override;

private:
    std::unique_ptr<QSystemTrayIcon> _tray;
};

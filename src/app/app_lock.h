#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;

// What the app lock needs from the settings store and the device.
struct AppLockInputs
{
    // The lock setting, read once when the lock starts.
    std::function<bool()> enabled;
    // Whether the device offers any authentication (none on a plain desktop).
    std::function<bool()> deviceAuthAvailable;
    // Asks the device to authenticate the user; true when it did. Throws on a device error.
    std::function<bool(const QString &reason)> authenticate;
};

// Shows a lock page in front of its child until the device's own authentication
// succeeds; unlocked at once when the lock is off or the device has none.
class AppLock : public QWidget
{
    Q_OBJECT
public:
    AppLock(AppLockInputs inputs, QWidget *child, QWidget *parent = nullptr);

    bool isUnlocked() const { return _unlocked; }
    QWidget *child() const { return _child; }
    void attemptUnlock();

private:
    void setUnlocked(bool unlocked);

    AppLockInputs _inputs;
    QWidget *_child;
    QWidget *_lockPage;
    QStackedLayout *_layers;
    QLabel *_error;
    QPushButton *_unlock;
    bool _unlocked = false;
    bool _busy = false;
};

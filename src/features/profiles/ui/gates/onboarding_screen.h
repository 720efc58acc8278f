#pragma once

#include "support/coalesced_call.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AccountCard;
class AccountLink;
class ArcherForm;
class HostLookup;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ServiceRegistry;
class TimerScheduler;

// The page shown instead of the shell until an archer exists and the user is
// signed in or a guest: the signed-out flow (tour or account gate), the wait for
// the first sync after a sign-in, and the first-profile gate.
class OnboardingScreen : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingScreen(ServiceRegistry &services, QWidget *parent = nullptr);
    ~OnboardingScreen() override;

    // The gate now shown.
    QWidget *current() const { return _current; }
    void rebuild();

private:
    ServiceRegistry &_services;
    std::unique_ptr<TimerScheduler> _ownTimers;
    std::unique_ptr<HostLookup> _ownLookup;
    QVBoxLayout *_column;
    QPointer<QWidget> _current;
    CoalescedCall _rebuildSoon{this, [this] { rebuild(); }};
};

// Signed out, no guest: decides between the preview tour and the account gate.
class SignedOutFlow : public QWidget
{
    Q_OBJECT
public:
    SignedOutFlow(ServiceRegistry &services, TimerScheduler &timers, HostLookup &lookup, QWidget *parent = nullptr);
    bool decided() const { return _decided; }
    QString arm() const { return _arm; }
    // The preview tour while it is shown.
    QWidget *tour() const { return _tour; }
    void _decide();

private:
    ServiceRegistry &_services;
    TimerScheduler &_timers;
    HostLookup &_lookup;
    bool _decided = false;
    bool _showTour = false;
    QPointer<QWidget> _tour;
    QString _arm = QStringLiteral("control");
};

// The welcome with the account card when the web host resolves, else the offline page.
class AccountGate : public QWidget
{
    Q_OBJECT
public:
    AccountGate(ServiceRegistry &services, HostLookup &lookup, QString arm, QWidget *parent = nullptr);
    bool checking() const { return _checking; }
    bool online() const { return _online; }
    void _checkConnectivity();

private:
    void redraw();
    static QWidget *signedOutNotice(AccountLink &account);
    // What the last sign-out could not send, on the welcome and the offline page alike.
    QLabel *unsentAtSignOutNotice() const;

    ServiceRegistry &_services;
    HostLookup &_lookup;
    QString _arm;
    bool _checking = true;
    bool _online = false;
    QWidget *_body = nullptr;
    std::shared_ptr<int> _generation = std::make_shared<int>(0);
};

// Signed in: waits for the first sync to bring the archers down.
class AfterSignIn : public QWidget
{
    Q_OBJECT
public:
    static constexpr int slowMs = 30000;
    AfterSignIn(ServiceRegistry &services, TimerScheduler &timers, QWidget *parent = nullptr);
    ~AfterSignIn() override;
    bool slow() const { return _slow; }
    void retry();
    void startNew() { _startNew = true; redraw(); }
    void redraw();

private:
    void startTimer();

    ServiceRegistry &_services;
    TimerScheduler &_timers;
    std::optional<quint64> _timer;
    bool _slow = false;
    bool _startNew = false;
    QWidget *_body = nullptr;
};

// The waiting page of AfterSignIn.
class GettingReady : public QWidget
{
    Q_OBJECT
public:
    GettingReady(bool failed, bool slow, std::function<void()> onRetry, std::function<void()> onNewProfile,
                 std::function<void()> onSignOut, QWidget *parent = nullptr);
};

// The first archer profile: the first-run archer form under a welcome.
class ProfileGate : public QWidget
{
    Q_OBJECT
public:
    ProfileGate(ServiceRegistry &services, bool forGuest, QWidget *parent = nullptr);
    ArcherForm *form() const { return _form; }

private:
    ArcherForm *_form;
};

#pragma once

#include "support/coalesced_call.h"

#include <QWidget>

class AccountCard;
class QVBoxLayout;
class ServiceRegistry;

// The Profile section's page: account, archers, gear summary, preferred clubs,
// shooting partners, appearance, sharing, data sources, feedback and About.
// It keeps no state; any change of a watched store rebuilds the list. The account
// card lives across rebuilds: it holds what the user is typing and redraws itself.
class ProfilesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ProfilesScreen(ServiceRegistry &services, QWidget *parent = nullptr);

    // The current list (rebuilt on every change).
    QWidget *list() const { return _list; }
    void rebuild();

private:
    std::vector<QWidget *> sections();

    ServiceRegistry &_services;
    QWidget *_holder;
    QVBoxLayout *_holderLayout;
    QWidget *_list = nullptr;
    AccountCard *_account = nullptr;
    CoalescedCall _rebuild{this, [this] { rebuild(); }};
};

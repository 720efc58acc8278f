#pragma once

#include "support/coalesced_call.h"

#include <QWidget>

class QVBoxLayout;
class RebuiltBody;
class ServiceRegistry;

// The active archer's streak and the built-in achievements, earned (newest first)
// and not yet. Keeps no state: any change of the eight stores behind the statistics
// rebuilds its body, which keeps its scroll.
class AchievementsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AchievementsScreen(ServiceRegistry &services, QWidget *parent = nullptr);

    // One build from the stores as they are now.
    void rebuild();

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *body();

    ServiceRegistry &_services;
    QVBoxLayout *_layout;
    RebuiltBody *_body = nullptr;
    CoalescedCall _rebuild{this, [this] { rebuild(); }};
};

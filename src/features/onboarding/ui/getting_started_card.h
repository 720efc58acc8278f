#pragma once

#include "features/onboarding/ui/setup_checklist.h"
#include "support/coalesced_call.h"

#include <QObject>
#include <QWidget>

#include <optional>

class AppDatabase;
class QVBoxLayout;
class ServiceRegistry;

// A process-wide counter that says when it changed.
class RestoreCounter : public QObject
{
    Q_OBJECT
public:
    int value() const { return _value; }
    void increment()
    {
        ++_value;
        emit changed(_value);
    }

signals:
    void changed(int value);

private:
    int _value = 0;
};

// The Home card that leads through the setup checklist until the gear setup is
// complete, then shows the selected bow's tuning-path card until that path is done.
// The archer can hide it; "getting_started_hidden" = "1" keeps it hidden.
class GettingStartedCard : public QWidget
{
    Q_OBJECT
public:
    GettingStartedCard(ServiceRegistry &services, std::optional<SetupChecklist::ChooseGear> chooseGear,
                       QWidget *parent = nullptr);

    // Shows a hidden card again: stores "0", then every card that is shown reloads.
    // Throws when the setting cannot be written.
    static void bringBack(AppDatabase &db);
    // Counts the calls of bringBack.
    static RestoreCounter &restored();

    bool loaded() const { return _loaded; }
    bool hidden() const { return _hidden; }
    // The "Hide" button: stores "1", hides the card and says where to bring it back.
    void hideCard();

private:
    void load();
    void rebuild();
    QWidget *setupCard(const SetupStatus &status);
    QWidget *tuningCard(qint64 activeBowId);

    ServiceRegistry &_services;
    std::optional<SetupChecklist::ChooseGear> _chooseGear;
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
    bool _hidden = false;
    bool _loaded = false;
    CoalescedCall _rebuildSoon{this, [this] { rebuild(); }};
};

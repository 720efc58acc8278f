#pragma once

#include "data/models/archer_profile.h"
#include "data/models/arrow_profile.h"
#include "data/models/bow_profile.h"
#include "features/onboarding/setup_status.h"
#include "support/coalesced_call.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class ServiceRegistry;

// The four setup steps of the active archer with a button for the next one. Rebuilds
// whenever the archer or profile store changes; shows nothing without an archer.
class SetupChecklist : public QWidget
{
    Q_OBJECT
public:
    using ChooseGear = std::function<void()>;

    SetupChecklist(ServiceRegistry &services, std::optional<ChooseGear> chooseGear, QWidget *parent = nullptr);

    // The label of the next step's button.
    static QString actionLabel(SetupAction action, qsizetype bowCount, qsizetype arrowCount);

    // Runs one step: the form it needs, the automatic pick of the only bow and arrow,
    // or the gear-choosing action. `bows` and `arrows` are the visible ones at the press.
    void run(SetupAction action, const std::optional<ArcherProfile> &archer, const QList<BowProfile> &bows,
             const QList<ArrowProfile> &arrows);

    // Puts the keys on the next step's button once the turn is over (and a dialog
    // open then has closed), unless another window has them by then. A card that builds a new list in place of one that held
    // them (a step done in its sheet) asks its new list for this.
    void handKeysToNextStep();
    // The next step's button; none once every step is done.
    QWidget *nextStepButton() const;

private:
    void rebuild();
    QWidget *row(const SetupItem &item, bool isNext, const std::optional<ArcherProfile> &archer,
                 const QList<BowProfile> &bows, const QList<ArrowProfile> &arrows);
    void openVaneDetails(const std::optional<ArcherProfile> &archer, const QList<ArrowProfile> &arrows);
    // Runs `step` once the click that asked for it has returned, unless a step asked for
    // earlier is still pending or has its sheet open: one press opens one sheet.
    void startStep(std::function<void()> step);

    ServiceRegistry &_services;
    std::optional<ChooseGear> _chooseGear;
    QVBoxLayout *_layout;
    QPointer<QWidget> _content;
    // A step is pending or its sheet is open.
    bool _stepUnderway = false;
    CoalescedCall _rebuildSoon{this, [this] { rebuild(); }};
};

#pragma once

#include "support/coalesced_call.h"
#include "widgets/kept_widgets.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class AccountCard;
class AdaptiveSections;
class QVBoxLayout;
class ServiceRegistry;
struct ArcherProfile;

// The Profile section's page: account, archers, gear summary, preferred clubs,
// shooting partners, appearance, sharing, data sources, feedback and About.
// It keeps no state; any change of a watched store builds the list again around the
// parts that still show what they showed (an archer's tile and the Data section are
// updated in place), so that a part that did not change keeps its controls and the
// keys. The account card lives across rebuilds: it holds what the user is typing and
// redraws itself.
class ProfilesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ProfilesScreen(ServiceRegistry &services, QWidget *parent = nullptr);

    // The list of the page's parts (laid out again on every change).
    QWidget *list() const;
    void rebuild();

private:
    std::vector<QWidget *> sections();
    QWidget *archerTile(const ArcherProfile &archer, bool isActive);
    std::optional<ArcherProfile> archerById(qint64 id) const;

    ServiceRegistry &_services;
    QWidget *_holder;
    QVBoxLayout *_holderLayout;
    QPointer<AdaptiveSections> _list;
    AccountCard *_account = nullptr;
    KeptWidgets _parts; // the parts of the last build but the card, under what each shows
    CoalescedCall _rebuild{this, [this] { rebuild(); }};
};

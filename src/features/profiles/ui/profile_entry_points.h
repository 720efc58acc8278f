#pragma once

#include "data/models/archer_profile.h"
#include "data/models/arrow_profile.h"
#include "data/models/bow_profile.h"
#include "data/models/gear_item.h"
#include "data/models/roster_friend.h"

#include <functional>
#include <optional>

class QWidget;
class ServiceRegistry;

// The ways other screens open the profile editors, each in an adaptive sheet over
// `context` (closed unanswered when `context` goes).

// The saved bow, or nothing when the sheet was dismissed or the bow deleted: returns
// once the sheet has closed.
std::optional<BowProfile> showBowForm(QWidget *context, ServiceRegistry &services, const std::optional<BowProfile> &bow);
// These return at once, with the sheet open: a list row that asks for one may be
// rebuilt away while it is open.
void openBowForm(QWidget *context, ServiceRegistry &services, const std::optional<BowProfile> &bow);
void showArrowForm(QWidget *context, ServiceRegistry &services, const std::optional<ArrowProfile> &arrow);
void showGearForm(QWidget *context, ServiceRegistry &services, const ArcherProfile &archer,
                  const std::optional<GearItem> &item, std::optional<qint64> defaultBowId = std::nullopt);
void showFriendForm(QWidget *context, ServiceRegistry &services, const ArcherProfile &archer,
                    const std::optional<RosterFriend> &partner);
// A new bow or arrow for a picker: the form opens over `context` and these return at
// once; `added` gets the new item's id once it is saved, unless `context` has gone by
// then. `context` is the page that keeps what was added (the picker that asked may be
// rebuilt while the form is open): the keys go back to the control that had them when
// the form opened, or its twin. The bow form starts from `start`'s details when given.
void addBowFromPicker(QWidget *context, ServiceRegistry &services, std::function<void(qint64 id)> added,
                      const std::optional<BowProfile> &start = std::nullopt);
void addArrowFromPicker(QWidget *context, ServiceRegistry &services, std::function<void(qint64 id)> added);

// The bow's own page, as a detail of `context`.
void openBowPage(QWidget *context, ServiceRegistry &services, const BowProfile &bow);

// The "Help improve the analyses" card and the About card of the Profile list.
QWidget *makeAnalysisSharingCard(ServiceRegistry &services);
QWidget *makeAboutCard(ServiceRegistry &services);

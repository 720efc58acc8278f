#pragma once

#include "data/models/archer_profile.h"
#include "data/models/custom_component.h"
#include "data/models/gear_item.h"
#include "data/models/preferred_club.h"
#include "data/models/roster_friend.h"
#include "data/repository.h"

#include <QList>
#include <QStringList>

#include <optional>

// The store of archer profiles with their gear, roster friends, custom arrow
// components and preferred clubs. It also keeps which archer is active, in the
// setting "active_archer_id".
class ArcherRepository : public Repository
{
    Q_OBJECT
public:
    static constexpr const char *activeArcherKey = "active_archer_id";

    explicit ArcherRepository(AppDatabase &db, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    const QList<ArcherProfile> &archers() const { return _archers; }
    const QList<GearItem> &gear() const { return _gear; }
    const QList<RosterFriend> &roster() const { return _roster; }
    const QList<CustomComponent> &customComponents() const { return _customComponents; }
    const QList<PreferredClub> &preferredClubs() const { return _preferredClubs; }
    std::optional<qint64> activeId() const { return _activeId; }

    // The archer named by `activeId`, else the oldest; nothing without archers.
    std::optional<ArcherProfile> active() const;
    bool hasProfiles() const { return !_archers.isEmpty(); }
    // With a bow, only that bow's items and the items on no bow.
    QList<GearItem> gearFor(qint64 archerId, std::optional<qint64> bowId = std::nullopt) const;
    QList<RosterFriend> rosterFor(qint64 archerId) const;
    QList<CustomComponent> customComponentsFor(qint64 archerId) const;
    // Newest marked first.
    QStringList preferredClubIdsFor(qint64 archerId) const;
    bool isPreferredClub(qint64 archerId, const QString &clubId) const;

    void load() override;
    // Returns the profile with its new id when it was inserted. The first archer becomes active.
    ArcherProfile save(const ArcherProfile &profile);
    // Applies `changes` to the archer as stored at the moment of the call, not as a
    // form read it when it opened, so that fields the caller does not change keep
    // what another device wrote meanwhile. Returns the stored archer; a change that
    // alters nothing leaves the row and its stamp as they were. Throws
    // StoreError::Kind::Deleted when the archer is no longer live.
    ArcherProfile change(qint64 archerId, const ArcherProfileChanges &changes);
    // A form's edit (see RowEdit) put onto the archer as stored now. Returns the stored
    // archer; throws StoreError::Kind::Deleted when the archer is no longer live.
    ArcherProfile change(qint64 archerId, const RowEdit &edit);
    // Stores and then changes the active archer and notifies, without a reload. A failed
    // write throws and leaves the active archer as it was.
    void setActive(qint64 archerId);
    // Deletes the archer with its gear, partners, coaching log and preferred clubs,
    // removes its custom components and leaves its bows and arrows to nobody.
    void remove(qint64 archerId);
    void saveGear(const GearItem &item);
    // A form's edit (see RowEdit) put onto the gear item as stored now.
    void changeGear(qint64 gearId, const RowEdit &edit);
    void deleteGear(qint64 gearId);
    void saveRosterFriend(const RosterFriend &friendRow);
    // A form's edit (see RowEdit) put onto the partner as stored now.
    void changeRosterFriend(qint64 friendId, const RowEdit &edit);
    void deleteRosterFriend(qint64 friendId);
    CustomComponent saveCustomComponent(const CustomComponent &component);
    void togglePreferredClub(qint64 archerId, const QString &clubId);

signals:
    // After `remove` committed: stores that hold the archer's bows and arrows reload.
    void archerRemoved(qint64 archerId);

private:
    qint64 saveRow(const QString &table, const SqlRow &row, std::optional<qint64> id);

    QList<ArcherProfile> _archers;
    QList<GearItem> _gear;
    QList<RosterFriend> _roster;
    QList<CustomComponent> _customComponents;
    QList<PreferredClub> _preferredClubs;
    std::optional<qint64> _activeId;
};

#pragma once

#include "data/models/arrow_profile.h"
#include "data/models/archer_profile.h"
#include "data/models/bow_profile.h"
#include "data/models/sight_tape.h"
#include "data/repository.h"

#include <QList>

#include <optional>

class ArcherRepository;

// The store of bows, arrow set-ups and sight tapes. It hands out the equipment of
// the active archer (plus unowned equipment and the archer's selected bow and
// arrows) and notifies when the active archer changes.
class ProfileRepository : public Repository
{
    Q_OBJECT
public:
    ProfileRepository(AppDatabase &db, ArcherRepository &archers, const Clock &clock = Clock::system(),
                      QObject *parent = nullptr);

    QList<BowProfile> bows() const;
    QList<ArrowProfile> arrows() const;
    // The tapes of the bows in `bows`.
    QList<SightTape> tapes() const;
    // Whoever owns it.
    std::optional<BowProfile> bowById(std::optional<qint64> bowId) const;
    std::optional<ArrowProfile> arrowById(std::optional<qint64> arrowId) const;

    void load() override;
    // How often the stored gear was read; a switch of the active archer notifies
    // without a read.
    quint64 loads() const { return _loads; }
    // A new bow or arrow set-up belongs to the active archer; returns it with its id.
    BowProfile saveBow(const BowProfile &bow);
    ArrowProfile saveArrow(const ArrowProfile &arrow);
    // A form's edit (see RowEdit) put onto the bow or arrow as stored now; `settle` brings
    // the arrow's values that follow others into line. Return the stored row; throw
    // StoreError::Kind::Deleted when it is no longer live.
    BowProfile changeBow(qint64 bowId, const RowEdit &edit);
    ArrowProfile changeArrow(qint64 arrowId, const RowEdit &edit,
                             const std::function<void(ArrowProfile &, const ArrowProfile &)> &settle = {});
    void saveTape(const SightTape &tape);
    // Deletes the bow with its tapes, reminders, tuning sessions, sight marks and
    // chronograph readings; its gear stays, on no bow, and no archer keeps it as the
    // active bow.
    void deleteBow(qint64 bowId);
    // Deletes the arrow set-up; tapes and chronograph readings that named it stay, on
    // no arrow, and no archer keeps it as the active arrow set-up.
    void deleteArrow(qint64 arrowId);
    void deleteTape(qint64 tapeId);
    // Stops listening to the archer store.
    void dispose();

private:
    void onArcherChanged();
    bool mine(std::optional<qint64> archerId) const;
    // The equipment the active archer sees: its own, unowned, and its selected one.
    template<class Model>
    QList<Model> shown(const QList<Model> &all, std::optional<qint64> ArcherProfile::*selectedField) const;
    qint64 saveOwned(const QString &table, SqlRow row, std::optional<qint64> id);

    ArcherRepository &_archers;
    QList<BowProfile> _allBows;
    QList<ArrowProfile> _allArrows;
    QList<SightTape> _allTapes;
    std::optional<qint64> _lastActiveId;
    quint64 _loads = 0;
    QList<QMetaObject::Connection> _connections;
};

#pragma once

#include "data/models/bow_profile.h"
#include "data/models/tuning_session.h"
#include "features/tuning/tuning_path.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class AppDatabase;
class QVBoxLayout;
class TuningRepository;

// Called with the current stage's id and the bow's unfinished session of it, if any.
using TuningPathOpen = std::function<void(const QString &workflowId, const std::optional<TuningSession> &session)>;

// The four-stage path of one saved bow with a button that starts or continues the
// next stage. Redrawn whenever the tuning sessions change.
class TuningPathCard : public QFrame
{
    Q_OBJECT
public:
    TuningPathCard(TuningRepository &repository, BowProfile bow, BowKind kind, TuningPathOpen onOpen,
                   QWidget *trailing = nullptr, QWidget *parent = nullptr);

private:
    void rebuild();

    TuningRepository &_repository;
    BowProfile _bow;
    BowKind _kind;
    TuningPathOpen _onOpen;
    QPointer<QWidget> _trailing;
    QVBoxLayout *_column;
    QWidget *_body = nullptr;
};

// The path card with a close button that hides it, per bow, until the number of
// done stages changes ("tuning_path_dismissed:<bow id>").
class DismissibleTuningPathCard : public QWidget
{
    Q_OBJECT
public:
    DismissibleTuningPathCard(TuningRepository &repository, AppDatabase &db, BowProfile bow, TuningPathOpen onOpen,
                              QWidget *parent = nullptr);

    void setBow(const BowProfile &bow);
    // The stages count as clean by the steps of this kind of bow (a compound until set).
    void setBowKind(BowKind kind);
    bool cardShown() const { return _card != nullptr; }
    // Hides the card at the current done count.
    void dismiss();

private:
    void readSetting();
    void rebuild();
    QString key() const;

    TuningRepository &_repository;
    AppDatabase &_db;
    BowProfile _bow;
    BowKind _kind = BowKind::compound;
    TuningPathOpen _onOpen;
    bool _loaded = false;
    std::optional<int> _dismissedCount;
    QVBoxLayout *_column;
    QPointer<TuningPathCard> _card;
};

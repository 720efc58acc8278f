#pragma once

#include "data/models/shoot_round.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class BrandAppBar;
class CourseRepository;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class ServiceRegistry;
class ShootRepository;

// The actions of a Score page's top bar, gathered while the page builds and then
// handed to the kit's bar (Back or the brand mark, the title, these actions).
class ScoreBarActions
{
public:
    explicit ScoreBarActions(QWidget *owner) : _owner(owner) {}
    QToolButton *addAction(const QString &text, const QString &tooltip, const std::function<void()> &run);
    // A "⋮" button opening `menu`; the button owns the menu.
    QToolButton *addMenu(QMenu *menu);
    BrandAppBar *makeBar(const QString &title, QWidget *parent) const;

private:
    QWidget *_owner;
    QList<QWidget *> _actions;
};

// What both scorecards share: they watch the round store, rebuild their body from
// the stored round on every change, close themselves when the round is gone, hand
// over to the recap, and move on by themselves after a short pause.
class CardFrame : public QWidget
{
    Q_OBJECT
public:
    qint64 roundId() const { return _roundId; }
    // The pending move to the next end or target (tests read it instead of waiting).
    QTimer *advanceTimer() { return &_advance; }
    // The round's menu of the current build.
    QMenu *menu() const { return _menu; }
    BrandAppBar *bar() const { return _bar; }

protected:
    CardFrame(ServiceRegistry &registry, qint64 roundId, int advanceMs, QWidget *parent);

    // Builds the bar's actions, the menu and the body for the round.
    virtual void build(const ShootRound &round, ScoreBarActions *bar, QMenu *menu, QVBoxLayout *body) = 0;
    // Moves on by itself to the next end or target, or stays when there is none.
    virtual void stepForward() = 0;
    // The index of the shown end or target.
    virtual int shownStep() const = 0;
    // Whether `archer` still has to score on the shown end or target.
    virtual bool archerOpen(const ShootRound &round, const RoundArcher &archer) const = 0;
    // Whether there is an end or target to move on to from the shown one.
    virtual bool hasStepAfter(const ShootRound &round) const = 0;
    // Whether the move on has to wait (a question about the shown end is open).
    virtual bool moveWaits() const { return false; }

    void rebuild();
    // Stores an entry on the shown end or target with `write`. When it leaves no archer
    // open there, the card moves on after its pause; the build the write brings
    // already shows the card on its way (see movingOn).
    void storeEntry(const std::function<void()> &write);
    // The card is on its way to the next end or target: its pause runs, or the move
    // waits for what holds it.
    bool movingOn() const { return _advance.isActive() || _moveHeld; }
    // What held the move has gone: the pause starts again when the card still moves on.
    void moveMayGo();
    // Asked by the header's "previous" and "next" buttons before they move: whether the
    // user's step goes ahead. Any step drops a pending move on. The first step forward
    // from an end or target the card moved to by itself, before anything more was scored
    // there, was aimed at what the card showed before, however late it comes: the move
    // has already made it, so that press does nothing. A second press goes ahead.
    bool userStepGoesAhead(bool forward);
    // Replaces this card with the round's recap.
    void replaceWithRecap();
    // Closes the card when its stack can close it.
    void closeCard();
    void syncWhenShared(qint64 roundId);
    std::optional<ShootRound> round() const;
    // "Reopen for edits": asks, then puts the round back in progress.
    void askReopen();
    // "Delete round": asks ("… and all its <what> will be removed."), deletes with undo;
    // the card then closes itself as its round is gone.
    void askDelete(const QString &what);
    // The live-share button of the bar.
    void addLiveButton(ScoreBarActions *bar, const ShootRound &round);

    ServiceRegistry &_registry;
    ShootRepository &_rounds;

private:
    // The pause is over: moves on to the next end or target (a pause whose end or
    // target was made incomplete again has been stopped by the rebuild), unless the
    // move waits.
    void moveOn();
    bool anyArcherOpen(const ShootRound &round) const;
    // The control the keys are on, when it is on an archer's card: its name and text.
    struct KeysOnCard
    {
        QString name;
        QString text;
    };
    std::optional<KeysOnCard> keysOnCard() const;
    // Starts the pause for an entry that left nobody open, or drops the move when the
    // round went or someone is open again.
    void settleMove(const std::optional<ShootRound> &round);
    // After a move on, or a build that left the keys' control behind: keys left on the
    // card of an archer who is done at the end or target now shown go to the first
    // archer still open there, to the control like `name` and `text` (a value button
    // of the same value), so that Enter scores that archer rather than changing a
    // stored score.
    void keysToAnOpenArcher(const ShootRound &round, const QString &name, const QString &text);

    qint64 _roundId;
    QTimer _advance;
    bool _moveHeld = false; // the pause is over, the move waits
    bool _storing = false; // an entry on the shown step is being stored
    // The end or target the card last moved to by itself, with what was scored there
    // then, until the user's next step.
    struct MovedOn
    {
        int step = 0;
        int scored = 0;
    };
    std::optional<MovedOn> _movedOn;
    QVBoxLayout *_layout;
    QPointer<QWidget> _page;
    BrandAppBar *_bar = nullptr;
    QMenu *_menu = nullptr;
};

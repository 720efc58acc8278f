#include "features/scoring/ui/cards/card_frame.h"

#include "data/shoot_repository.h"
#include "features/scoring/rounds/round_rules.h"
#include "features/scoring/rounds/round_share_status.h"
#include "support/service_registry.h"
#include "support/sync_trigger.h"
#include "theme/ui/theme_follower.h"
#include "features/scoring/ui/score_dialogs.h"
#include "widgets/brand_app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/focus_memory.h"
#include "widgets/keyboard/focus_ring.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The archer's card `control` is on inside `page`: its nearest ancestor naming an archer.
QWidget *archerCardOf(QWidget *control, const QWidget *page)
{
    for (QWidget *w = control; w && w != page; w = w->parentWidget())
        if (w->property("archerId").isValid())
            return w;
    return nullptr;
}

QWidget *archerCardIn(QWidget *page, qint64 archerId)
{
    for (QWidget *w : page->findChildren<QWidget *>())
        if (const QVariant id = w->property("archerId"); id.isValid() && id.toLongLong() == archerId)
            return w;
    return nullptr;
}

// Among the controls of `card` that take the keys: the one named `name` that reads
// `text`, else the first one named `name`, else the first one.
QWidget *likeControl(QWidget *card, const QString &name, const QString &text)
{
    if (!card)
        return nullptr;
    QWidget *sameName = nullptr;
    QWidget *first = nullptr;
    for (QWidget *w : card->findChildren<QWidget *>()) {
        if (!w->isEnabled() || !w->isVisibleTo(w->window()) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        first = first ? first : w;
        if (w->objectName() != name)
            continue;
        const auto *button = qobject_cast<QAbstractButton *>(w);
        if ((button ? button->text() : QString()) == text)
            return w;
        sameName = sameName ? sameName : w;
    }
    return sameName ? sameName : first;
}

} // namespace

QToolButton *ScoreBarActions::addAction(const QString &text, const QString &tooltip, const std::function<void()> &run)
{
    auto *button = new QToolButton(_owner);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, button, run);
    _actions << button;
    return button;
}

QToolButton *ScoreBarActions::addMenu(QMenu *menu)
{
    auto *button = new QToolButton(_owner);
    button->setText(QStringLiteral("⋮"));
    button->setToolTip(QStringLiteral("More"));
    button->setAccessibleName(QStringLiteral("More"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    menu->setParent(button, menu->windowFlags());
    button->setMenu(menu);
    _actions << button;
    return button;
}

BrandAppBar *ScoreBarActions::makeBar(const QString &title, QWidget *parent) const
{
    BrandAppBar::Options options;
    options.title = title;
    options.actions = _actions;
    options.showBackAtRoot = true;
    auto *bar = new BrandAppBar(options, parent);
    bar->setObjectName(QStringLiteral("scoreBar"));
    return bar;
}

CardFrame::CardFrame(ServiceRegistry &registry, qint64 roundId, int advanceMs, QWidget *parent)
    : QWidget(parent)
    , _registry(registry)
    , _rounds(registry.get<ShootRepository>())
    , _roundId(roundId)
{
    _advance.setSingleShot(true);
    _advance.setInterval(advanceMs);
    connect(&_advance, &QTimer::timeout, this, &CardFrame::moveOn);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    connect(&_rounds, &ShootRepository::changed, this, &CardFrame::rebuild);
    // Its colours are taken from the theme at build time.
    rebuildOnThemeChange(this, [this] { rebuild(); });
}

void CardFrame::moveOn()
{
    _advance.stop(); // also when the move is made ahead of its time
    if (moveWaits()) {
        _moveHeld = true;
        return;
    }
    _moveHeld = false;
    const std::optional<KeysOnCard> keys = keysOnCard();
    const int before = shownStep();
    stepForward();
    const std::optional<ShootRound> current = round();
    if (!current || shownStep() == before)
        return;
    _movedOn = MovedOn{shownStep(), RoundRules::scoredAt(*current, shownStep())};
    if (keys)
        keysToAnOpenArcher(*current, keys->name, keys->text);
}

std::optional<CardFrame::KeysOnCard> CardFrame::keysOnCard() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !_page || !_page->isAncestorOf(focus) || !archerCardOf(focus, _page))
        return std::nullopt;
    const auto *button = qobject_cast<QAbstractButton *>(focus);
    return KeysOnCard{focus->objectName(), button ? button->text() : QString()};
}

void CardFrame::keysToAnOpenArcher(const ShootRound &round, const QString &name, const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    QWidget *card = focus && _page && _page->isAncestorOf(focus) ? archerCardOf(focus, _page) : nullptr;
    const RoundArcher *archer = card ? round.archerById(card->property("archerId").toLongLong()) : nullptr;
    if (!archer || archerOpen(round, *archer))
        return;
    for (const RoundArcher &other : round.archers) {
        QWidget *control = archerOpen(round, other) ? likeControl(archerCardIn(_page, other.id), name, text) : nullptr;
        if (control) {
            control->setFocus(FocusRing::isShownAround(focus) ? Qt::OtherFocusReason : Qt::MouseFocusReason);
            return;
        }
    }
}

std::optional<ShootRound> CardFrame::round() const
{
    return _rounds.byId(_roundId);
}

bool CardFrame::anyArcherOpen(const ShootRound &round) const
{
    return std::any_of(round.archers.begin(), round.archers.end(),
                       [&](const RoundArcher &archer) { return archerOpen(round, archer); });
}

void CardFrame::settleMove(const std::optional<ShootRound> &round)
{
    // A round gone, or an end or target made incomplete again while the move waited:
    // the card stays where it is.
    if (!round || anyArcherOpen(*round)) {
        _advance.stop();
        _moveHeld = false;
    } else if (_storing && !movingOn() && hasStepAfter(*round)) {
        _advance.start();
    }
}

void CardFrame::storeEntry(const std::function<void()> &write)
{
    const QPointer<CardFrame> self(this);
    _storing = true;
    const auto stored = qScopeGuard([&] {
        if (self)
            _storing = false;
    });
    write();
    // A store that told nobody still moves the card on.
    if (self)
        settleMove(round());
}

void CardFrame::moveMayGo()
{
    if (!std::exchange(_moveHeld, false))
        return;
    if (const std::optional<ShootRound> current = round(); current && !anyArcherOpen(*current))
        _advance.start();
}

void CardFrame::rebuild()
{
    // The keys stay where they were: a value button scores and keeps the focus.
    const FocusMemory focus = FocusMemory::take(_page);
    const std::optional<KeysOnCard> keys = keysOnCard();
    // The old page may be the sender of the click that led here: it goes later.
    if (_page) {
        _page->hide();
        _layout->removeWidget(_page);
        _page->deleteLater();
    }
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::optional<ShootRound> current = round();
    // Known before the build: the controls of a card on its way stay as they are.
    settleMove(current);
    ScoreBarActions actions(page);
    _menu = nullptr;
    if (current) {
        _menu = new QMenu(page);
        build(*current, &actions, _menu, column);
        actions.addMenu(_menu);
    }
    _bar = actions.makeBar(current ? current->name : QStringLiteral("Round"), page);
    column->insertWidget(0, _bar);
    // The build may have chosen the end or target shown.
    settleMove(current);
    if (!current) {
        column->addStretch();
        QTimer::singleShot(0, this, &CardFrame::closeCard);
    }
    _page = page;
    _layout->addWidget(page);
    page->show();
    focus.restore(page);
    // A value button of an archer who is now done at the shown end takes no more: the
    // keys go to the same value of an archer still open, rather than to a control of
    // the done archer's card that would change a stored score.
    if (keys && current && !focus.sameControl(page))
        keysToAnOpenArcher(*current, keys->name, keys->text);
}

bool CardFrame::userStepGoesAhead(bool forward)
{
    const std::optional<MovedOn> movedOn = std::exchange(_movedOn, std::nullopt);
    if (movingOn()) {
        // The user's own step takes the place of the pending one.
        _advance.stop();
        _moveHeld = false;
        return true;
    }
    if (!forward || !movedOn || movedOn->step != shownStep())
        return true;
    const std::optional<ShootRound> current = round();
    return current && RoundRules::scoredAt(*current, shownStep()) != movedOn->scored;
}

void CardFrame::syncWhenShared(qint64 roundId)
{
    if (const auto current = _rounds.byId(roundId); current && RoundShareStatus::isSharedLive(*current))
        requestSyncNow(_registry);
}

void CardFrame::addLiveButton(ScoreBarActions *bar, const ShootRound &round)
{
    const bool shared = RoundShareStatus::isSharedLive(round);
    QToolButton *live = bar->addAction(QString(),
                                       shared ? QStringLiteral("Live scoring shared")
                                              : QStringLiteral("Share live scoring"),
                                       [this] {
                                           if (const auto current = this->round())
                                               PageBuilders::of(_registry).runShowLiveShareSheet(this, *current);
                                       });
    // A drawn icon, filled in the primary colour while shared: a glyph the fonts may
    // lack shows as an empty box.
    live->setIcon(shared ? stockIcon(QStringLiteral("sensors"), &ColorScheme::primary)
                         : stockIcon(QStringLiteral("sensors_outlined"), QPalette::ButtonText));
}

void CardFrame::replaceWithRecap()
{
    QWidget *recap = PageBuilders::of(_registry).makeShootRecap(_roundId);
    NavigationStack *stack = NavigationStack::of(this);
    if (stack && stack->indexOf(this) > 0) {
        stack->push(recap);
        stack->removeWidget(this);
        hide();
        deleteLater();
        return;
    }
    openDetail(this, recap);
}

void CardFrame::closeCard()
{
    NavigationStack *stack = NavigationStack::of(this);
    if (stack && stack->indexOf(this) > 0 && stack->top() == this)
        stack->pop();
}

void CardFrame::askReopen()
{
    confirmAction(this, QStringLiteral("Reopen this round?"),
                  QStringLiteral("It goes back to In progress so you can change scores. Finish it again when you "
                                 "are done."),
                  QStringLiteral("Reopen"), [this](bool confirmed) {
                      if (confirmed)
                          _rounds.reopenRound(_roundId);
                  });
}

void CardFrame::askDelete(const QString &what)
{
    const auto current = round();
    if (!current)
        return;
    confirmDelete(this, QStringLiteral("Delete round?"),
                  quotedName(*current) + QStringLiteral(" and all its ") + what + QStringLiteral(" will be removed."),
                  [this, id = current->id, label = quotedName(*current)](bool confirmed) {
                      if (confirmed)
                          deleteRoundsWithUndo(this, _rounds, {id}, label);
                  });
}

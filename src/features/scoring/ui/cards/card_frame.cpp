#include "features/scoring/ui/cards/card_frame.h"

#include "data/shoot_repository.h"
#include "features/scoring/rounds/round_share_status.h"
#include "support/service_registry.h"
#include "support/sync_trigger.h"
#include "features/scoring/ui/score_dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

ScoreBar::ScoreBar(const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scoreBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    _back = new QToolButton(this);
    _back->setText(QStringLiteral("←"));
    _back->setToolTip(QStringLiteral("Back"));
    _back->setAutoRaise(true);
    _back->hide();
    connect(_back, &QToolButton::clicked, this, [this] {
        if (NavigationStack *stack = NavigationStack::of(this))
            stack->pop();
    });
    row->addWidget(_back);
    _title = new QLabel(title, this);
    QFont font = _title->font();
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setWeight(QFont::DemiBold);
    _title->setFont(font);
    row->addWidget(_title, 1);
}

void ScoreBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const NavigationStack *stack = NavigationStack::of(this);
    _back->setVisible(stack && stack->canPop() && stack->top() != stack->root());
}

QToolButton *ScoreBar::addAction(const QString &text, const QString &tooltip, const std::function<void()> &run)
{
    auto *button = new QToolButton(this);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, run);
    layout()->addWidget(button);
    return button;
}

QToolButton *ScoreBar::addMenu(QMenu *menu)
{
    auto *button = new QToolButton(this);
    button->setText(QStringLiteral("⋮"));
    button->setToolTip(QStringLiteral("More"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    menu->setParent(button, menu->windowFlags());
    button->setMenu(menu);
    layout()->addWidget(button);
    return button;
}

CardFrame::CardFrame(ServiceRegistry &registry, qint64 roundId, int advanceMs, QWidget *parent)
    : QWidget(parent), _registry(registry), _rounds(registry.get<ShootRepository>()), _roundId(roundId)
{
    _advance.setSingleShot(true);
    _advance.setInterval(advanceMs);
    connect(&_advance, &QTimer::timeout, this, [this] { stepForward(); });
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    connect(&_rounds, &ShootRepository::changed, this, &CardFrame::rebuild);
}

std::optional<ShootRound> CardFrame::round() const
{
    return _rounds.byId(_roundId);
}

void CardFrame::rebuild()
{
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
    _bar = new ScoreBar(current ? current->name : QStringLiteral("Round"), page);
    column->addWidget(_bar);
    _menu = nullptr;
    if (current) {
        _menu = new QMenu(_bar);
        build(*current, _bar, _menu, column);
        _bar->addMenu(_menu);
    } else {
        column->addStretch();
        _advance.stop();
        QTimer::singleShot(0, this, &CardFrame::closeCard);
    }
    _page = page;
    _layout->addWidget(page);
    page->show();
}

void CardFrame::scheduleAdvance()
{
    _advance.start();
}

void CardFrame::syncWhenShared(qint64 roundId)
{
    if (const auto current = _rounds.byId(roundId); current && RoundShareStatus::isSharedLive(*current))
        requestSyncNow(_registry);
}

void CardFrame::addLiveButton(ScoreBar *bar, const ShootRound &round)
{
    const bool shared = RoundShareStatus::isSharedLive(round);
    QToolButton *live = bar->addAction(shared ? QStringLiteral("◉") : QStringLiteral("◎"),
                                       shared ? QStringLiteral("Live scoring shared")
                                              : QStringLiteral("Share live scoring"),
                                       [this] {
                                           if (const auto current = this->round())
                                               PageBuilders::of(_registry).runShowLiveShareSheet(this, *current);
                                       });
    if (shared) {
        QPalette pal = live->palette();
        pal.setColor(QPalette::ButtonText, pal.color(QPalette::Highlight));
        live->setPalette(pal);
    }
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
    const QPointer<CardFrame> self(this);
    if (confirmAction(this, QStringLiteral("Reopen this round?"),
                      QStringLiteral("It goes back to In progress so you can change scores. Finish it again when you "
                                     "are done."),
                      QStringLiteral("Reopen")) &&
        self)
        _rounds.reopenRound(_roundId);
}

void CardFrame::askDelete(const QString &what)
{
    const auto current = round();
    if (!current)
        return;
    const QPointer<CardFrame> self(this);
    if (!confirmDelete(this, QStringLiteral("Delete round?"),
                       quotedName(*current) + QStringLiteral(" and all its ") + what + QStringLiteral(" will be removed.")) ||
        !self)
        return;
    deleteRoundsWithUndo(this, _rounds, {current->id}, quotedName(*current));
}

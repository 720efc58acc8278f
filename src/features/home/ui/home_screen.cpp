/*
 * Keeps the Home page in step with the data stores. A store's change signal marks the affected
 * parts, and a zero-delay timer then rebuilds all marked parts in one pass. The 3D bow and the
 * event items that still show the same are carried over; other widgets of a marked part are
 * replaced. Around the swap, the scroll position and the keyboard focus are saved and put back,
 * with row keys used to find the same control among the new widgets. Callbacks given to event
 * items hold the page weakly.
 */
#include "features/home/ui/home_screen.h"

#include "bow3d/ui/bow_viewer.h"
#include "data/analysis/draw_cycle_repository.h"
#include "data/archer_repository.h"
#include "data/event_repository.h"
#include "data/form_check_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "data/tuning_repository.h"
#include "features/events/reminder_service.h"
#include "features/events/ui/event_sheet.h"
#include "features/home/achievement_stores.h"
#include "features/home/dashboard_rules.h"
#include "features/home/events_column.h"
#include "features/home/ui/achievements_screen.h"
#include "features/home/ui/active_gear_dialog.h"
#include "features/home/ui/home_events_column.h"
#include "features/home/ui/month_calendar.h"
#include "features/home/ui/profile_switcher.h"
#include "features/onboarding/ui/getting_started_card.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sections.h"
#include "widgets/archer_avatar.h"
#include "widgets/box_layouts.h"
#include "widgets/brand_app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/frame_pacer.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/focus_memory.h"
#include "widgets/keyboard/focus_ring.h"
#include "widgets/kit/equipment_icons.h"
#include "widgets/layout_now.h"
#include "widgets/master_detail.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"
#include "widgets/keyboard/tap_keys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// The streak button's flame: outlined at 0, filled with a number badge from 1 on.
class StreakIcon : public QWidget
{
public:
    // Lets the mouse through, so that a click on the flame reaches the button around it.
    explicit StreakIcon(int streak) : _streak(streak)
    {
        setFixedSize(30, 30);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme s = schemeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintStockIcon(p,
                       _streak > 0 ? QStringLiteral("local_fire_department")
                                   : QStringLiteral("local_fire_department_outlined"),
                       QRectF(3, 3, 24, 24), QColor::fromRgba(_streak > 0 ? s.tertiary : s.onSurfaceVariant));
        // A streak of 0 has the outlined flame and no badge.
        if (_streak <= 0)
            return;
        QFont font = this->font();
        font.setPixelSize(9);
        font.setWeight(QFont::Bold);
        const QString text = QString::number(_streak);
        // At least as wide as it is high, so a single digit sits in a circle. A text 20 px wide
        // gives a badge of 26 px, which grows to the left from the lower right corner.
        const double w = std::max(14.0, QFontMetricsF(font).horizontalAdvance(text) + 6);
        const QRectF badge(width() - w, height() - 14, w, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(s.primary));
        p.drawRoundedRect(badge, 7, 7);
        p.setPen(QColor::fromRgba(s.onPrimary));
        p.setFont(font);
        p.drawText(badge, Qt::AlignCenter, text);
    }

private:
    int _streak;
};

// Puts a widget of its own into a tool button in place of an icon. The tooltip is the accessible
// name too, as the button has no text.
QToolButton *barButton(QWidget *content, const QString &tooltip, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    auto *inner = new QHBoxLayout(button);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(content, 0, Qt::AlignCenter);
    // Without this the content would take the click, and the button would not see it.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

// A card that is tappable as a whole.
class TapCard : public QFrame
{
public:
    explicit TapCard(std::function<void()> onTap) : _onTap(std::move(onTap))
    {
        setStyleRole(this, "card");
        setCursor(Qt::PointingHandCursor);
        // Keys and mouse run the same callback, so the card can be used without a mouse.
        TapKeys::install(this, [this] {
            if (_onTap)
                _onTap();
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Counts only when the release is still inside the card, so moving off it before letting
        // go cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

} // namespace

HomeScreen::HomeScreen(ServiceRegistry &services, QWidget *parent)
    : QWidget(parent)
    , _services(services)
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("homeScreen"));
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    const QDate now = today();
    // Held as the first of the month: on 17 May this is 1 May.
    _monthShown = QDate(now.year(), now.month(), 1);
    // A store that is not registered is skipped. The others name the parts that show their data,
    // so that a change rebuilds no more than it must.
    const auto watch = [this](Repository *store, unsigned parts) {
        if (store)
            connect(store, &Repository::changed, this, [this, parts] { queueRebuild(parts); });
    };
    watch(services.find<ArcherRepository>(), AllParts);
    watch(services.find<ProfileRepository>(), AllParts);
    // A round counts for the streak in the title bar and appears among the recent scores.
    watch(services.find<ShootRepository>(), TitlePart | DashboardPart);
    watch(services.find<EventRepository>(), EventsPart);
    watch(services.find<ReminderRepository>(), EventsPart);
    // The rest count for the streak only.
    watch(services.find<PracticeSessionRepository>(), TitlePart);
    watch(services.find<TuningRepository>(), TitlePart);
    watch(services.find<FormCheckRepository>(), TitlePart);
    watch(services.find<DrawCycleRepository>(), TitlePart);
    watch(services.find<ProgramRepository>(), TitlePart);
    // Built at once and not queued, so the page has its content before it is first shown.
    rebuild();
}

QDate HomeScreen::today() const
{
    // Uses the same time source as the streak, so the calendar and the streak agree on the current
    // day.
    return homeNow(_services).date();
}

// Gathers changes until control returns to the event loop: an events change followed by a title
// change ends in one build of both parts. The delay also lets a click handler finish before its
// own widget is replaced.
void HomeScreen::queueRebuild(unsigned parts)
{
    _dirty |= parts;
    if (_queued)
        return;
    _queued = true;
    // The marks are emptied before the build starts, so those set while it runs belong to the next
    // one.
    QTimer::singleShot(0, this, [this] { rebuildParts(std::exchange(_dirty, 0u)); });
}

void HomeScreen::rebuild()
{
    // A build already queued still fires, but finds no part marked unless something has changed
    // since.
    _dirty = 0;
    rebuildParts(AllParts);
}

// Replaces the whole page by an empty one. The cleared pointers make rebuildParts create
// everything again, so the caller must go on to build all parts.
void HomeScreen::newPage()
{
    if (_page) {
        // The 3D bow may move into the new page; it must not go with the old one.
        if (_viewer)
            _viewer->setParent(nullptr);
        // Hidden now but deleted from the event loop, so a handler still running in one of its
        // widgets does not lose it midway.
        _page->hide();
        _page->deleteLater();
    }
    // The kept event items belong to the old page and carry its colours, so none may be taken
    // over.
    _keptEvents.forget();
    _title = nullptr;
    _list = nullptr;
    _gettingStarted = nullptr;
    _dashboard.clear();
    _events.clear();
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _page = page;
    _layout->addWidget(page);
}

// Works in a fixed order: note the focus and the scroll position, replace the marked parts, lay
// the page out, then restore the scroll position and last the focus. Notes must be taken before
// any widget goes, and positions are only valid after the layout.
void HomeScreen::rebuildParts(unsigned parts)
{
    // Cleared first, so a change that arrives during this build queues another one and is not
    // lost.
    _queued = false;
    ++_builds;
    // The keys stay on the control they were on when it is made anew (an event
    // marked, a reminder done, a day picked), not on whatever follows it.
    FocusMemory keys = FocusMemory::take(this);
    const QPointer<QWidget> keyHolder = keys.isEmpty() ? nullptr : QApplication::focusWidget();
    // Remembers whether the focus ring was showing, so that the focus is given back in the same
    // manner.
    bool byKeyboard = keyHolder && FocusRing::isShownAround(keyHolder);
    std::optional<RowControl> keysRow = rowControlOf(keyHolder);
    if (_keysToGiveBack) {
        // An Undo of the message bar: back to the Done it undid.
        keysRow = _keysToGiveBack->first;
        byKeyboard = _keysToGiveBack->second;
    }
    _keysToGiveBack.reset();
    // Used for one build only; a later one must not scroll to a control pressed long ago.
    const std::optional<PressedPlace> pressed = std::exchange(_pressed, std::nullopt);
    // Read from the grid itself while it still exists; the cast relies on the object name.
    // Otherwise the day is dropped, so that a later build does not pull the focus into the
    // calendar.
    if (keyHolder && _list && _list->isAncestorOf(keyHolder) && keyHolder->objectName() == QLatin1String("monthGrid"))
        _calendarFocus = static_cast<MonthGrid *>(keyHolder.data())->focusDay();
    else
        _calendarFocus.reset();
    // The items after the one holding the keys, then those before it, nearest first:
    // when that item goes, the first of them still shown takes the keys.
    std::vector<QPointer<QWidget>> neighbours;
    if (keyHolder) {
        const auto holding = std::find_if(_items.begin(), _items.end(), [&](const QPointer<QWidget> &item) {
            return item && (item == keyHolder || item->isAncestorOf(keyHolder));
        });
        if (holding != _items.end()) {
            // With items A, B, C, D and the keys in C, the order becomes D, B, A.
            neighbours.assign(holding + 1, _items.end());
            neighbours.insert(neighbours.end(), std::make_reverse_iterator(holding), _items.rend());
        }
        // Parked while the page changes: a focused control that the build hides,
        // moves or deletes would hand the keys to the next control of the chain (the
        // calendar) and scroll the page to it.
        keyHolder->clearFocus();
    }
    // Taken before a new page can replace the list.
    const int scroll = _list ? _list->verticalScrollBar()->value() : 0;

    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    // Another archer, a theme switch or a missing list calls for a new page. All parts are then
    // built whatever was marked, as the new page is empty.
    if (!archer || !_list || archer->id != _archerId || _freshPage) {
        _freshPage = false;
        newPage();
        parts = AllParts;
    }
    if (!archer) {
        _archerId.reset();
        // newPage has taken the bow view out of the page, so no parent would delete it.
        delete _viewer;
        _viewerSpec.reset();
        _keptEvents.sweep();
        _items.clear();
        return;
    }
    _archerId = archer->id;
    auto *column = static_cast<QVBoxLayout *>(_page->layout());
    // The list and the getting-started card are made once for each page and stay through builds of
    // single parts.
    if (!_list) {
        QPointer<HomeScreen> self(this);
        _gettingStarted = new GettingStartedCard(_services, SetupChecklist::ChooseGear([self] {
                                                     if (self)
                                                         self->pickGear();
                                                 }));
        AdaptiveSectionsOptions options;
        options.padding = QMargins(16, 8, 16, 32);
        options.splitAt = 2;
        options.leftFlex = 5;
        options.rightFlex = 4;
        options.breakpoint = 900;
        _list = new AdaptiveSections({}, options);
        _list->setObjectName(QStringLiteral("homeList"));
        column->addWidget(_list, 1);
    }

    auto &events = _services.get<EventRepository>();
    // Must come before rightItems, which reads the place and its state. An answer that arrives
    // later queues a build of the events alone.
    _place.resolve(events, archer->location, [self = QPointer<HomeScreen>(this)] {
        if (self)
            self->queueRebuild(EventsPart);
    });
    if (parts & TitlePart) {
        // An archer without an id has no stored history to count, so the streak is 0.
        _streak = archer->id ? achievementStatsFor(_services, *archer->id, homeNow(_services)).streak.current : 0;
        delete _title;
        _title = titleBar(*archer, _streak);
        column->insertWidget(0, _title);
    }
    std::vector<QPointer<QWidget>> oldDashboard;
    if (parts & DashboardPart) {
        // The old items are set aside and not deleted yet, since the list still shows them until
        // setChildren swaps them.
        oldDashboard = std::move(_dashboard);
        _dashboard.clear();
        for (QWidget *item : leftItems(*archer))
            _dashboard.emplace_back(item);
    }
    if (parts & EventsPart)
        _events = rightItems(*archer);

    // The order on the page: getting-started card, gear and scores, then events. Parts that were
    // not marked go in again with their present widgets.
    std::vector<QWidget *> items{_gettingStarted};
    for (const QPointer<QWidget> &item : _dashboard)
        items.push_back(item);
    items.insert(items.end(), _events.begin(), _events.end());
    _list->setChildren(items);
    _items.assign(items.begin(), items.end());
    // Safe to remove only here: the list has its new children, and activeGear has already moved a
    // kept bow view into the new card, so the old card does not take it along.
    for (const QPointer<QWidget> &old : oldDashboard)
        delete old.data();
    // Tied to an events build, since only then were items taken from the kept ones.
    if (parts & EventsPart)
        _keptEvents.sweep();

    // Laid out at once, so that the page keeps its place from this frame on: where it
    // was, or with the row whose control was pressed where it was in the view.
    if (QWidget *listPage = _list->widget(); listPage && _list->isVisible()) {
        // Sent directly and not posted, so that the positions and the scroll range used below are
        // already up to date.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(listPage, &request);
        layOutPageNow(_list);
    }
    // Without a pressed control the old scroll value stands. A control pressed at 300 in the view
    // that now lies at 1100 on the page gives 1100 - 300 = 800, so it stays under the pointer.
    int place = scroll;
    if (pressed)
        if (const QWidget *control = findRowControl(pressed->control))
            place = control->mapTo(_list->widget(), QPoint(0, 0)).y() - pressed->viewY;
    QScrollBar *bar = _list->verticalScrollBar();
    bar->setValue(place);
    // The bar limits a value to its range. If the range is still too short, the place is set once
    // more after the pending layout work.
    if (place > 0 && bar->value() != place)
        QTimer::singleShot(0, _list, [list = _list, place] { list->verticalScrollBar()->setValue(place); });

    // The focus was parked above, so even a calendar that was kept needs it back.
    if (_calendarFocus)
        if (auto *grid = _list->findChild<MonthGrid *>(); grid && !grid->hasFocus())
            grid->setFocus();
    // Nothing on the page had the keys and no Undo asks for them, so the focus is left as it is.
    if (keys.isEmpty() && !keysRow)
        return;
    // True once a real control of this page has the focus; then nothing more is to be done.
    const auto keysPlaced = [this] {
        const QWidget *focus = QApplication::focusWidget();
        return focus && isAncestorOf(focus) && FocusLanding::isControl(focus);
    };
    if (keysPlaced())
        return;
    // The mouse reason stands for a focus that showed no ring before.
    const Qt::FocusReason reason = byKeyboard ? Qt::OtherFocusReason : Qt::MouseFocusReason;
    // For a keyed row only its own control will do. If that is gone, the general restore is
    // skipped and the neighbours below are tried.
    if (keysRow) {
        // The same control of the same row, made anew.
        if (QWidget *control = findRowControl(*keysRow); control && FocusLanding::isControl(control)) {
            control->setFocus(reason);
            return;
        }
    } else if (keys.restore(this)) {
        return;
    }
    // The control and its row went: the keys go to what took their place, its
    // control of the same kind (the next card's Done) when it has one.
    for (const QPointer<QWidget> &near : neighbours) {
        // An item that was replaced, hidden or left out of the new list cannot take the keys.
        if (!near || !near->isVisible() || std::find(items.begin(), items.end(), near.data()) == items.end())
            continue;
        QWidget *control = nullptr;
        if (keysRow)
            if (QWidget *alike = near->findChild<QWidget *>(keysRow->controlName); alike && alike->isVisible())
                control = alike;
        // A neighbour without such a control offers its first one that can take the focus.
        if (!control)
            control = FocusLanding::firstControl(near);
        if (control) {
            control->setFocus(reason);
            return;
        }
    }
    if (keys.isEmpty())
        return;
    // Nothing shown yet to take them (the page is hidden): once the new parts show.
    QTimer::singleShot(0, this, [this, keys, keysPlaced] {
        // By now the user may have moved on: a focus already placed here, or one in another
        // window, is not taken away.
        const QWidget *focus = QApplication::focusWidget();
        if (keysPlaced() || (focus && focus->window() != window()))
            return;
        keys.restore(this);
    });
}

QWidget *HomeScreen::titleBar(const ArcherProfile &archer, int streak)
{
    auto *streakButton = barButton(new StreakIcon(streak), home::streakTooltip(streak), QStringLiteral("streakButton"));
    // Each click opens a newly made screen, which reads the stores as they are then.
    connect(streakButton, &QToolButton::clicked, this, [this] {
        openDetail(this, new AchievementsScreen(_services));
    });
    auto *profileButton = barButton(new ArcherAvatar(archer, 16), QStringLiteral("Switch profile"),
                                    QStringLiteral("profileButton"));
    connect(profileButton, &QToolButton::clicked, this, [this] { switchProfile(); });
    // Keeps the last button off the window's edge.
    auto *gap = new QWidget;
    gap->setFixedWidth(8);
    BrandAppBar::Options options;
    options.title = QStringLiteral("Home");
    options.icon = QStringLiteral("house_outlined");
    options.actions = {streakButton, profileButton, gap};
    return new BrandAppBar(options);
}

std::vector<QWidget *> HomeScreen::leftItems(const ArcherProfile &archer)
{
    std::vector<QWidget *> items;
    auto *change = profiles::textButton(QStringLiteral("Change"));
    change->setObjectName(QStringLiteral("changeGear"));
    // Opened from the event loop, once the click has been handled. The timer is bound to the page
    // and does not fire after the page is gone.
    connect(change, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { pickGear(); }); });
    items.push_back(new SectionHeader(QStringLiteral("Active gear"), change));
    items.push_back(activeGear(archer));
    items.push_back(new SectionHeader(QStringLiteral("Recent scores")));
    items.push_back(recentScores(archer));
    return items;
}

// Makes a new card in each dashboard build but moves the existing bow view into it when the bow
// looks the same. An id that is empty or names no stored bow leads to the "No active bow" state.
QWidget *HomeScreen::activeGear(const ArcherProfile &archer)
{
    const auto &profiles = _services.get<ProfileRepository>();
    const std::optional<BowProfile> bow = profiles.bowById(archer.activeBowId);
    if (!bow) {
        // The spec goes with the view, so the next active bow starts with a new one.
        delete _viewer;
        _viewerSpec.reset();
        EmptyStateOptions options;
        auto *icon = new BowIcon(56, &ColorScheme::onSurfaceVariant);
        options.iconWidget = icon;
        options.title = QStringLiteral("No active bow");
        options.message = QStringLiteral("Add a bow under Profile > Gear, then pick it here to see it on your home screen.");
        auto *empty = new EmptyState(options);
        empty->setObjectName(QStringLiteral("noActiveBow"));
        return empty;
    }
    const std::optional<ArrowProfile> arrow = profiles.arrowById(archer.activeArrowId);
    // Gear is stored by archer, so one without an id has none.
    const QList<GearItem> gear = archer.id ? _services.get<ArcherRepository>().gearFor(*archer.id, bow->id)
                                           : QList<GearItem>();
    const BowSpec spec = home::specFor(*bow, gear);
    const ColorScheme scheme = currentScheme();
    // Judged by the surface colour: a lightness below 128, on a scale to 255, counts as dark.
    const bool dark = QColor::fromRgba(scheme.surface).lightness() < 128;
    // The model is kept while its spec is unchanged, so the turned view stays.
    if (!_viewer || !_viewerSpec || !(*_viewerSpec == spec)) {
        delete _viewer;
        _viewer = new BowViewer(spec, scheme);
        _viewer->setPanelHeight(220);
        _viewer->setObjectName(QStringLiteral("homeBowViewer"));
        _viewerSpec = spec;
        _viewerDark = dark;
    } else if (_viewerDark != dark) {
        // Same bow, other brightness: the view is recoloured in place and keeps its angle.
        _viewer->setScheme(scheme);
        _viewerDark = dark;
    }
    // Only the id is kept and the bow is looked up at the tap. The page thus opens with the bow as
    // stored then, and nothing happens if it has been deleted.
    const qint64 bowId = bow->id.value_or(0);
    auto *card = new TapCard([this, bowId] {
        if (const std::optional<BowProfile> tapped = _services.get<ProfileRepository>().bowById(bowId))
            openBowPage(this, _services, *tapped);
    });
    card->setObjectName(QStringLiteral("activeBowCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Adding it to this layout gives the view its new parent, which takes a kept one out of the
    // old card.
    column->addWidget(_viewer);
    auto *row = new profiles::CardRow(nullptr, bow->displayName(), home::bowSubtitle(*bow, arrow),
                                      new StockIconBox(QStringLiteral("chevron_right"), 20), {});
    // The row is there to be seen; clicks on it must reach the card, which opens the bow.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->setObjectName(QStringLiteral("activeBowRow"));
    row->setStyleSheet(QStringLiteral("profiles--CardRow { border: none; background: transparent; }"));
    column->addWidget(row);
    return card;
}

QWidget *HomeScreen::recentScores(const ArcherProfile &archer)
{
    // An archer with no finished rounds gets a note in place of an empty card.
    const QList<ShootRound> rounds = home::recentRounds(_services.get<ShootRepository>().historyFor(archer.id));
    if (rounds.isEmpty()) {
        auto *note = new SectionNote(QStringLiteral("No finished rounds yet -- score one on the Score tab."));
        note->setObjectName(QStringLiteral("noRounds"));
        return note;
    }
    const ColorScheme s = currentScheme();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("recentRounds"));
    setStyleRole(card, "card");
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    for (const ShootRound &round : rounds) {
        auto *score = styledText(QString::number(home::roundScore(round, archer.id)), nullptr, 1.5, 600);
        score->setObjectName(QStringLiteral("roundScore"));
        score->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(s.primary).name()));
        // The handler keeps the id and not the round, which is gone after the loop.
        const qint64 roundId = round.id;
        const QString subtitle = home::roundSubtitle(round, archer.id);
        auto *row = new profiles::CardRow(nullptr, round.name, subtitle, score, [this, roundId] {
            // Outside a navigation stack the tap does nothing.
            if (NavigationStack *stack = NavigationStack::of(this))
                stack->push(PageBuilders::of(_services).makeShootRecap(roundId));
        });
        row->setObjectName(QStringLiteral("recentRound"));
        row->setStyleSheet(QStringLiteral("profiles--CardRow { border: none; background: transparent; }"));
        row->layout()->setContentsMargins(16, 8, 16, 8);
        column->addWidget(row);
    }
    return card;
}

// Collects the present state and the callbacks for the events column. The callbacks change the
// page's state and queue a build; none of them rebuilds directly, because the widget that called
// is still in use.
std::vector<QWidget *> HomeScreen::rightItems(const ArcherProfile &archer)
{
    const EventsColumnInput in{_services.get<EventRepository>(),
                               _services.get<ReminderRepository>(),
                               _place.home(),
                               archer.eventRadiusMiles,
                               archer.location,
                               _place.resolving(),
                               _selectedDay,
                               today(),
                               _place.state()};
    EventsColumnActions actions;
    // Weak, since the column's widgets copy these callbacks and may run them later than this
    // build.
    QPointer<HomeScreen> self(this);
    actions.showMonth = [self](const QDate &month) {
        if (!self)
            return;
        self->_monthShown = month;
        self->queueRebuild(EventsPart);
    };
    actions.tapDay = [self](const QDate &day) {
        if (!self)
            return;
        // A second tap on the selected day removes the day filter.
        if (self->_selectedDay == day)
            self->_selectedDay.reset();
        else
            self->_selectedDay = day;
        self->queueRebuild(EventsPart);
    };
    actions.focusDay = [self](const QDate &day) {
        // Remembered without a build, as moving through the grid changes no data.
        if (self)
            self->_calendarFocus = day;
    };
    actions.openEvent = [self](const ArcheryEvent &event) {
        if (self)
            showEventSheet(self, self->_services, event);
    };
    actions.toggleMark = [self](const ArcheryEvent &event, QWidget *pressed) {
        if (self)
            self->toggleMark(event, pressed);
    };
    actions.markDone = [self](const MaintenanceReminder &reminder, QWidget *pressed) {
        if (self)
            self->markDone(reminder, pressed);
    };
    actions.openReminder = [self](const MaintenanceReminder &reminder) {
        if (!self)
            return;
        // The form opens after the tap has been handled, by which time the page may be gone, hence
        // the second check.
        QTimer::singleShot(0, self, [self, reminder] {
            if (!self)
                return;
            ReminderFormOptions options;
            options.bowId = reminder.bowId;
            options.category = reminder.category;
            options.existing = reminder;
            PageBuilders::of(self->_services).runShowReminderForm(self, options);
        });
    };
    actions.retryPlace = [self] {
        if (!self)
            return;
        // Two builds may follow: the one queued below shows that the lookup is under way, and the
        // one in the callback shows its result.
        self->_place.retry(self->_services.get<EventRepository>(), [self] {
            if (self)
                self->queueRebuild(EventsPart);
        });
        self->queueRebuild(EventsPart);
    };
    actions.refresh = [self] {
        if (self)
            self->_services.get<EventRepository>().refresh();
    };
    actions.timers = FrameTime::of(_services).timers;
    return buildEventsColumn(in, _monthShown, _services.get<ProfileRepository>(), actions, _calendarFocus, _keptEvents);
}

// Describes a control by names and not by pointer, so that it can be found again after its widget
// was replaced. Climbs from the control to the first parent with a row key; a control outside the
// list or in no keyed row gives nothing.
std::optional<HomeScreen::RowControl> HomeScreen::rowControlOf(const QWidget *control) const
{
    const QWidget *page = _list ? _list->widget() : nullptr;
    if (!control || !page || !page->isAncestorOf(control))
        return std::nullopt;
    for (const QWidget *row = control; row && row != page; row = row->parentWidget()) {
        const QVariant key = row->property(homeRowKey);
        if (key.isValid())
            return RowControl{row->objectName(), key.toString(), control->objectName()};
    }
    return std::nullopt;
}

// The reverse of rowControlOf. Rows share an object name, so the key picks the right one, and
// hidden rows are skipped.
QWidget *HomeScreen::findRowControl(const RowControl &place) const
{
    QWidget *page = _list ? _list->widget() : nullptr;
    if (!page)
        return nullptr;
    for (QWidget *row : page->findChildren<QWidget *>(place.rowName)) {
        if (!row->isVisible() || row->property(homeRowKey).toString() != place.rowKey)
            continue;
        QWidget *control = row->objectName() == place.controlName ? row : row->findChild<QWidget *>(place.controlName);
        // A row that no longer has the control stands in for it, which still gives a place to
        // scroll to.
        return control && control->isVisible() ? control : row;
    }
    return nullptr;
}

void HomeScreen::notePressed(QWidget *pressed)
{
    if (const std::optional<RowControl> control = rowControlOf(pressed))
        _pressed = PressedPlace{*control, pressed->mapTo(_list->viewport(), QPoint(0, 0)).y()};
}

void HomeScreen::toggleMark(const ArcheryEvent &event, QWidget *pressed)
{
    // Noted before the store changes, while the pressed control is still in its place.
    notePressed(pressed);
    auto &events = _services.get<EventRepository>();
    if (events.isMarked(event)) {
        events.unmark(event);
        return;
    }
    events.mark(event, 7);
    // Reached only after marking, as unmarking has returned above. A hidden page gives no warning.
    if (isVisible())
        warnIfRemindersBlocked(this);
}

void HomeScreen::markDone(const MaintenanceReminder &reminder, QWidget *pressed)
{
    notePressed(pressed);
    // Both are held weakly, because the store's change signal runs other code before the message
    // is shown.
    const QPointer<QWidget> messages = messageArea(this);
    const QPointer<HomeScreen> self(this);
    auto &reminders = _services.get<ReminderRepository>();
    // The Done pressed takes the keys back when the Done is undone.
    std::optional<std::pair<RowControl, bool>> keys;
    // Absent when the button is not in a keyed row; Undo then restores the reminder but does not
    // direct the focus.
    if (const std::optional<RowControl> done = rowControlOf(pressed))
        keys.emplace(*done, FocusRing::isShownAround(pressed));
    reminders.markDone(reminder);
    if (!self || !messages)
        return;
    ReminderRepository *store = &reminders;
    showMessageBar(messages, home::markDoneMessage(reminder), 4000,
                   MessageAction{QStringLiteral("Undo"), [store, reminder, self, keys] {
                                     // Set before the save, so that the build which the save sets
                                     // off finds it.
                                     if (self)
                                         self->_keysToGiveBack = keys;
                                     // Saves the copy from before Done, which brings back the old
                                     // due date. It works without the page, but the store must
                                     // outlive the message bar.
                                     store->save(reminder);
                                 }});
}

void HomeScreen::pickGear()
{
    // The archer is read again at this moment, so the dialog starts from the gear as stored now.
    if (const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active())
        pickActiveGear(this, _services, *archer);
}

// The leading "::" calls the free function of the same name; without it this method would be
// meant.
void HomeScreen::switchProfile()
{
    ::switchProfile(this, _services);
}

void HomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first time the page is shown can start a refresh; coming back to it does not.
    if (_shownOnce)
        return;
    _shownOnce = true;
    // After the first frame: the first events refresh, when nothing was ever loaded.
    QTimer::singleShot(0, this, [this] { startFirstRefresh(); });
}

void HomeScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme switch: the page's own colours are taken at build time.
    if (event->type() == QEvent::PaletteChange) {
        // Part builds would carry kept widgets over in the old colours, so a whole new page is
        // asked for. Several palette events in a row still end in one build.
        _freshPage = true;
        queueRebuild(AllParts);
    }
}

void HomeScreen::startFirstRefresh()
{
    // The page may have been hidden again before the timer ran.
    if (!isVisible())
        return;
    auto &events = _services.get<EventRepository>();
    // Starts only if no refresh is recorded, no events are held and none is running, so stored
    // events are not fetched again just because the page opens.
    if (!events.lastRefresh() && events.events().isEmpty() && !events.refreshing())
        events.refresh();
}

// Null while there is no active archer or no active bow. A change of the bow's spec replaces the
// view, so callers should not hold on to the pointer.
BowViewer *HomeScreen::bowViewer() const
{
    return _viewer;
}

/*
 * Runs the practice page with a shot clock, an arrow counter, shot placement and a session
 * history. User actions change _clock or _counter first and then call showClock() or showCounts(),
 * which copy the whole state into the widgets. While an end runs, a timer that re-arms itself
 * feeds the current time to the clock. Changes in the watched repositories refresh the counts and
 * rebuild the history. The sections have to be built before the first refresh, since the refresh
 * methods write to widgets from several of them.
 */
#include "features/practice/ui/timer/practice_timer_screen.h"

#include "data/analysis/photo_group_repository.h"
#include "data/archer_repository.h"
#include "data/practice/practice_session_repository.h"
#include "features/practice/ui/player/practice_icons.h"
#include "features/practice/ui/practice_rows.h"
#include "features/practice/ui/practice_services.h"
#include "features/scoring/round_format.h"
#include "features/scoring/ui/group_photo/group_photo_capture_screen.h"
#include "features/scoring/ui/tap_plot/tap_plot_screen.h"
#include "features/tools/ui/tool_parts.h"
#include "platform/haptics.h"
#include "support/clock.h"
#include "support/service_registry.h"
#include "support/timer_scheduler.h"
#include "theme/ui/style_properties.h"
#include "widgets/drawn_icon.h"
#include "widgets/form_controls.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/option_picker.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// QColor::name() gives #rrggbb, so any transparency in the two colours is dropped. The label rule
// also reaches the labels inside the card, which keeps the time and status readable on the
// coloured background.
QString cardSheet(const QColor &background, const QColor &text)
{
    return QStringLiteral("QFrame[role=\"card\"] { background: %1; } QLabel { color: %2; }")
        .arg(background.name(), text.name());
}

// Delay between two ticks in milliseconds, so two a second at most. A tick passes the clock the
// current time, not a count of ticks, so this value sets how often the page looks at the clock.
constexpr int tickMs = 500;

// Adds an "s" for every number but one: 1 gives "1 arrow", 0 gives "0 arrows" and 3 gives "3
// arrows". Words with an irregular plural do not fit.
QString plural(int n, const QString &word)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(word, n == 1 ? QString() : QStringLiteral("s"));
}

QString presetChoice(const ShotClockPreset &preset)
{
    return preset.label + QStringLiteral(" \u00b7 ") + clockText(preset.seconds);
}

// Makes a centred number at twice the normal font size and also stores it in `slot`, so a loop can
// fill different member pointers. It shows 0 until showCounts() writes the real value.
QLabel *figure(QLabel **slot)
{
    auto *l = new QLabel(QStringLiteral("0"));
    QFont font = l->font();
    font.setPointSizeF(font.pointSizeF() * 2.0);
    font.setWeight(QFont::DemiBold);
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    *slot = l;
    return l;
}

} // namespace

// Builds the page from top to bottom, then fills it. _services has to exist before _counter, which
// is given its clock.
PracticeTimerScreen::PracticeTimerScreen(ServiceRegistry &registry, QWidget *parent)
    : QWidget(parent), _registry(registry), _services(std::make_unique<PracticeServices>(registry))
{
    setObjectName(QStringLiteral("PracticeTimerScreen"));
    // The counter gets functions instead of values, so it can ask for the archer and the format at
    // the moment it needs them. A preset or archer changed later is then seen without telling the
    // counter.
    _counter = std::make_unique<ArrowCounter>(
        registry.get<PracticeSessionRepository>(), [this] { return activeArcher(); },
        [this] {
            return ArrowCounter::SessionFormat{_clock.preset().label, _clock.endSeconds(), _clock.preset().arrowsPerEnd};
        },
        _services->clock());
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Shot clock & counter");
    bar.iconWidget = practiceIconLabel(QStringLiteral("timer"));
    bar.showBackAtRoot = true;
    bar.helpKey = QStringLiteral("Shot clock & counter");
    const tool_parts::PageFrame frame = tool_parts::makePage(this, bar);
    _column = frame.column;
    _column->addWidget(new SectionHeader(QStringLiteral("Shot clock")));
    _column->addWidget(clockSection());
    _column->addWidget(new SectionHeader(QStringLiteral("Arrow counter")));
    _column->addWidget(counterSection());
    _column->addWidget(new SectionHeader(QStringLiteral("Shot placement")));
    _column->addWidget(placementSection());
    // An empty container that keeps its place at the end of the column, so rebuildHistory() can
    // replace the content without touching the rest of the page.
    _history = new QWidget;
    _history->setObjectName(QStringLiteral("history"));
    new QVBoxLayout(_history);
    _history->layout()->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_history);
    for (Repository *store : watchedStores()) {
        connect(store, &Repository::changed, this, [this] {
            showCounts();
            rebuildHistory();
        });
    }
    // showClock() also sets the icon of the Undo button in the counter section, so it cannot run
    // before all three sections exist.
    showClock();
    showCounts();
    rebuildHistory();
    // Set last, because a palette change can arrive during construction, when the widgets that
    // showClock() writes to may not exist yet.
    _built = true;
}

PracticeTimerScreen::~PracticeTimerScreen()
{
    // The pending callback captures this page, so it must not fire once the page is gone. Zero
    // means that no tick is pending.
    if (_ticker)
        _services->timers().cancel(_ticker);
    // The row is closed after the page stopped listening: its change must not rebuild a
    // page that is half gone.
    for (Repository *store : watchedStores())
        disconnect(store, nullptr, this, nullptr);
    _counter->close();
}

// The constructor connects to this list and the destructor disconnects from the same one, so a
// store added here is covered by both. The archers decide whose figures are shown, the sessions
// supply the totals and cards, and the photo groups decide which cards carry a camera icon.
std::array<Repository *, 3> PracticeTimerScreen::watchedStores() const
{
    return {&_registry.get<ArcherRepository>(), &_registry.get<PracticeSessionRepository>(),
            &_registry.get<PhotoGroupRepository>()};
}

// An active archer without an id counts as no archer, so callers have one empty case to handle.
std::optional<qint64> PracticeTimerScreen::activeArcher() const
{
    const std::optional<ArcherProfile> archer = _registry.get<ArcherRepository>().active();
    return archer ? archer->id : std::nullopt;
}

QWidget *PracticeTimerScreen::clockSection()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // The picker's options are positions in shotClockPresets(), not the presets themselves;
    // labelOf looks the text up again by position. The chosen number can therefore go straight to
    // selectPreset().
    std::vector<int> indices;
    for (int i = 0; i < shotClockPresets().size(); ++i)
        indices.push_back(i);
    OptionPickerFieldBase::Options fieldOptions;
    fieldOptions.label = QStringLiteral("Format");
    fieldOptions.helpTerm = QStringLiteral("shot clock");
    OptionPickerField<int>::Items presets;
    presets.options = indices;
    presets.labelOf = [](const int &i) { return presetChoice(shotClockPresets()[i]); };
    presets.value = 0;
    // An empty choice is ignored, so the clock keeps its preset.
    presets.onChanged = [this](const std::optional<int> &i) {
        if (i)
            selectPreset(*i);
    };
    auto *format = new OptionPickerField<int>(fieldOptions, std::move(presets));
    format->setObjectName(QStringLiteral("presetField"));
    _format = format;
    column->addWidget(format);

    _customRow = new QWidget;
    auto *custom = new QHBoxLayout(_customRow);
    custom->setContentsMargins(0, 0, 0, 0);
    _slider = new QSlider(Qt::Horizontal);
    _slider->setObjectName(QStringLiteral("customSlider"));
    // The slider counts in steps, not seconds: position n stands for n * customStep seconds, so
    // dragging can only produce multiples of the step.
    _slider->setRange(ShotClock::customMinSeconds / ShotClock::customStep, ShotClock::customMaxSeconds / ShotClock::customStep);
    _slider->setPageStep(1);
    // Connected after setRange(), which may move the value up to the new minimum and signal it.
    // Had the connection been made earlier, that signal would reach showClock() before its labels
    // exist.
    connect(_slider, &QSlider::valueChanged, this, [this](int steps) { setCustomSeconds(steps * ShotClock::customStep); });
    _sliderLabel = new QLabel;
    custom->addWidget(_slider, 1);
    custom->addWidget(_sliderLabel);
    column->addWidget(_customRow);

    _clockCard = tool_parts::card();
    _clockCard->setObjectName(QStringLiteral("clockCard"));
    // The cast relies on tool_parts::card() giving its frame a QVBoxLayout; the other sections
    // rely on it too.
    auto *cardColumn = static_cast<QVBoxLayout *>(_clockCard->layout());
    _clockTime = new QLabel;
    _clockTime->setObjectName(QStringLiteral("clockTime"));
    QFont big = _clockTime->font();
    big.setPointSizeF(big.pointSizeF() * 4.0);
    big.setWeight(QFont::DemiBold);
    big.setStyleHint(QFont::Monospace);
    _clockTime->setFont(big);
    _clockTime->setAlignment(Qt::AlignCenter);
    _clockStatus = new QLabel;
    _clockStatus->setObjectName(QStringLiteral("clockStatus"));
    _clockStatus->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(_clockTime);
    cardColumn->addWidget(_clockStatus);
    column->addWidget(_clockCard);

    auto *controls = new QHBoxLayout;
    _startStop = new QPushButton;
    _startStop->setObjectName(QStringLiteral("startStop"));
    // One button serves both ways, so the clock is asked at the moment of the click.
    connect(_startStop, &QPushButton::clicked, this, [this] { _clock.running() ? stop() : start(); });
    // Left without text because showClock() writes the arrow count of the current preset, as in
    // "+3 arrows" for a preset of three.
    _logEnd = new QPushButton(practiceIcon(QStringLiteral("add")), QString());
    _logEnd->setObjectName(QStringLiteral("logEnd"));
    setButtonVariant(_logEnd, "outlined");
    connect(_logEnd, &QPushButton::clicked, this, &PracticeTimerScreen::logEnd);
    _undoIcon = new QToolButton;
    _undoIcon->setObjectName(QStringLiteral("undoIcon"));
    _undoIcon->setIcon(practiceIcon(QStringLiteral("undo")));
    _undoIcon->setToolTip(QStringLiteral("Undo the last count"));
    connect(_undoIcon, &QToolButton::clicked, this, &PracticeTimerScreen::undoLast);
    controls->addWidget(_startStop, 1);
    controls->addWidget(_logEnd, 1);
    controls->addWidget(_undoIcon);
    column->addLayout(controls);
    _endNote = tool_parts::text(QString(), true, true);
    column->addWidget(_endNote);
    return box;
}

QWidget *PracticeTimerScreen::counterSection()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tool_parts::text(
        QStringLiteral("A separate running tally for counting outside a timed end -- warm-up shots, odd counts, anything "
                       "that doesn't fit a preset. These don't set an expected count for marking placement below."),
        true, true));
    QFrame *card = tool_parts::card();
    auto *figures = new QHBoxLayout;
    // Pairs the address of a member with its caption. figure() writes the new label through that
    // address, so _sessionFigure and _todayFigure are unset until this loop has run, and the
    // object names can only be given after it.
    for (auto [slot, caption] : {std::pair{&_sessionFigure, QStringLiteral("this session")},
                                 std::pair{&_todayFigure, QStringLiteral("today")}}) {
        auto *cell = new QVBoxLayout;
        cell->addWidget(figure(slot));
        auto *under = tool_parts::text(caption, true, true);
        under->setAlignment(Qt::AlignCenter);
        cell->addWidget(under);
        figures->addLayout(cell, 1);
    }
    _sessionFigure->setObjectName(QStringLiteral("sessionCount"));
    _todayFigure->setObjectName(QStringLiteral("todayCount"));
    static_cast<QVBoxLayout *>(card->layout())->addLayout(figures);
    column->addWidget(card);

    auto *buttons = new QHBoxLayout;
    for (int n : {1, 3, 5, 6}) {
        auto *b = new QPushButton(QStringLiteral("+%1").arg(n));
        b->setObjectName(b->text());
        setButtonVariant(b, "elevated");
        // `n` is captured by value, so each button keeps its own amount after the loop variable is
        // gone.
        connect(b, &QPushButton::clicked, this, [this, n] { count(n); });
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    // The corrections on a row of their own, so the page fits a narrow window.
    buttons = new QHBoxLayout;
    auto *minus = new QPushButton(QStringLiteral("\u22121"));
    minus->setObjectName(QStringLiteral("minusOne"));
    setButtonVariant(minus, "outlined");
    // The correction takes the same path as the additions, with a negative delta.
    connect(minus, &QPushButton::clicked, this, [this] { count(-1); });
    buttons->addWidget(minus);
    _undoButton = new QPushButton(practiceIcon(QStringLiteral("undo")), QStringLiteral("Undo"));
    _undoButton->setObjectName(QStringLiteral("Undo"));
    setButtonVariant(_undoButton, "outlined");
    connect(_undoButton, &QPushButton::clicked, this, &PracticeTimerScreen::undoLast);
    buttons->addWidget(_undoButton);
    auto *fresh = new QPushButton(QStringLiteral("New session"));
    fresh->setObjectName(QStringLiteral("New session"));
    setButtonVariant(fresh, "text");
    connect(fresh, &QPushButton::clicked, this, &PracticeTimerScreen::newSession);
    buttons->addWidget(fresh);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addWidget(tool_parts::text(
        QStringLiteral("Daily totals are kept per archer; volume over time is the simplest predictor of scores going up."),
        true, true));
    return box;
}

QWidget *PracticeTimerScreen::placementSection()
{
    QFrame *card = tool_parts::card();
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    // Starts empty; showCounts() fills it with the counter's own wording.
    _placementStatus = tool_parts::text(QString(), true);
    _placementStatus->setObjectName(QStringLiteral("placementStatus"));
    column->addWidget(_placementStatus);
    auto *row = new QHBoxLayout;
    auto *photo = new QPushButton(practiceIcon(QStringLiteral("camera_alt")), QStringLiteral("Log a group photo"));
    photo->setObjectName(QStringLiteral("Log a group photo"));
    auto *tap = new QPushButton(practiceIcon(QStringLiteral("touch_app")), QStringLiteral("Tap arrow locations"));
    tap->setObjectName(QStringLiteral("Tap arrow locations"));
    for (QPushButton *b : {photo, tap}) {
        setButtonVariant(b, "outlined");
        row->addWidget(b, 1);
    }
    // Both buttons run the same logGroup() checks and storing; the argument only selects the page
    // that collects the hits.
    connect(photo, &QPushButton::clicked, this, [this] { logGroup(Placement::photo); });
    connect(tap, &QPushButton::clicked, this, [this] { logGroup(Placement::tap); });
    column->addLayout(row);
    return card;
}

// Forgetting _cardState makes showClock() see a changed state and write the style sheet again.
// Without that, a card coloured for shooting would keep the old theme's colours until the clock's
// next change of state.
void PracticeTimerScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && _built) {
        _cardState.reset(); // the card's colours come from the new theme
        showClock();
    }
}

// Copies the clock's whole state into the widgets, so callers need not know what changed and may
// call it repeatedly. The preset field and the slider are locked while the clock runs, which keeps
// the length of an end fixed during it. _clockRedraws counts the calls.
void PracticeTimerScreen::showClock()
{
    ++_clockRedraws;
    const bool running = _clock.running();
    const ShotClock::State state = _clock.state();
    _clockTime->setText(clockText(_clock.remaining()));
    _clockStatus->setText(_clock.statusText());
    // The card's colours follow the clock: error colours in the last 30 s and at time up,
    // the primary container while shooting, the plain card otherwise.
    if (state != _cardState) {
        // The style sheet is written only when the state differs from the last one shown, so the
        // ordinary ticks of an end do not restyle the card.
        _cardState = state;
        const QPalette &base = palette();
        QString sheet;
        if (state == ShotClock::State::finishing || state == ShotClock::State::timeUp)
            sheet = cardSheet(errorContainerColor(base), onErrorContainerColor(base));
        else if (state == ShotClock::State::shooting)
            sheet = cardSheet(tool_parts::primaryContainer(base), tool_parts::onPrimaryContainer(base));
        // For the remaining states `sheet` is still empty, which removes the earlier colours and
        // brings back the plain card.
        _clockCard->setStyleSheet(sheet);
    }
    const int arrows = _clock.preset().arrowsPerEnd;
    _startStop->setText(running ? QStringLiteral("Stop") : QStringLiteral("Start end"));
    // Icons in the buttons' own text colours, which follow the theme.
    const ColorScheme &colors = themeColors(this);
    _startStop->setIcon(practiceIcon(running ? QStringLiteral("stop") : QStringLiteral("play_arrow"), rgba(colors.onPrimary)));
    _logEnd->setIcon(practiceIcon(QStringLiteral("add"), rgba(colors.primary)));
    _undoButton->setIcon(practiceIcon(QStringLiteral("undo"), rgba(colors.primary)));
    _logEnd->setText(QStringLiteral("+%1 arrows").arg(arrows));
    _endNote->setText(QStringLiteral("Start end times one end on the clock; once you stop, tap +%1 arrows to log exactly "
                                     "what you shot in it -- that count is what Shot placement below expects you to mark.")
                          .arg(arrows));
    _format->setEnabled(!running);
    const bool custom = _clock.presetIndex() == ShotClock::customPreset;
    _customRow->setVisible(custom);
    _slider->setEnabled(!running);
    {
        // Moving the slider from code would emit valueChanged and call setCustomSeconds(), turning
        // a display update into a change of the clock. The division drops any remainder: were the
        // step 10 s, an end of 125 s would sit at position 12 and come back as 120 s. The label
        // below shows the exact seconds.
        const QSignalBlocker block(_slider);
        _slider->setValue(_clock.endSeconds() / ShotClock::customStep);
    }
    _sliderLabel->setText(QStringLiteral("%1 s").arg(_clock.endSeconds()));
}

// Refreshes whatever depends on the counter: both figures, both undo controls and the placement
// line. The session figure comes from the counter, while today's total is read from the repository
// for the active archer and is 0 without one.
void PracticeTimerScreen::showCounts()
{
    _sessionFigure->setText(QString::number(_counter->sessionCount()));
    const std::optional<qint64> archer = activeArcher();
    _todayFigure->setText(QString::number(archer ? _registry.get<PracticeSessionRepository>().todayTotal(*archer) : 0));
    _undoButton->setEnabled(_counter->canUndo());
    _undoIcon->setEnabled(_counter->canUndo());
    _placementStatus->setText(_counter->placementStatus());
}

// Throws the old cards away and builds new ones, so no card has to be matched to its entry.
// Without an archer or without sessions the container stays empty, heading included.
void PracticeTimerScreen::rebuildHistory()
{
    tool_parts::clear(_history->layout());
    const std::optional<qint64> archer = activeArcher();
    if (!archer)
        return;
    const QList<PracticeSessionEntry> sessions = _registry.get<PracticeSessionRepository>().forArcher(*archer);
    if (sessions.isEmpty())
        return;
    auto *column = static_cast<QVBoxLayout *>(_history->layout());
    column->addWidget(new SectionHeader(QStringLiteral("History")));
    const PhotoGroupRepository &groups = _registry.get<PhotoGroupRepository>();
    for (const PracticeSessionEntry &entry : sessions) {
        QFrame *card = tool_parts::card();
        card->setObjectName(QStringLiteral("historyCard"));
        auto *row = new QHBoxLayout;
        row->addWidget(new IconView(practiceIcon(QStringLiteral("timer")), 20));
        auto *texts = new QVBoxLayout;
        auto *title = tool_parts::text(entry.formatLabel + QStringLiteral(" -- ") + plural(entry.totalArrows, QStringLiteral("arrow")));
        title->setObjectName(QStringLiteral("historyTitle"));
        texts->addWidget(title);
        // The fixed US English locale keeps month names and AM/PM the same whatever the system
        // language is.
        texts->addWidget(tool_parts::text(QLocale(QLocale::English, QLocale::UnitedStates)
                                              .toString(entry.startedAt, QStringLiteral("MMM d, yyyy h:mm AP")),
                                          true, true));
        row->addLayout(texts, 1);
        // An entry without an id cannot be looked up among the photo groups, so it gets no camera
        // icon.
        if (entry.id && !groups.forPracticeSession(*entry.id).isEmpty()) {
            // In the primary colour, the palette's highlight.
            auto *camera = new IconView(practiceIcon(QStringLiteral("camera_alt"), QPalette::Highlight), 16);
            camera->setObjectName(QStringLiteral("groupCamera"));
            row->addWidget(camera);
        }
        auto *remove = new QToolButton;
        remove->setIcon(practiceIcon(QStringLiteral("delete"), QPalette::BrightText)); // the error colour
        remove->setToolTip(QStringLiteral("Delete this session"));
        DestructiveControls::mark(remove);
        // `entry` refers into a list that ends with this method, while the click and the
        // confirmation come later, so the handlers carry their own copy.
        const PracticeSessionEntry kept = entry;
        connect(remove, &QToolButton::clicked, this, [this, kept] {
            confirmDelete(this, QStringLiteral("Delete this session?"),
                          QStringLiteral("The %1 logged in it come off your daily total too.")
                              .arg(plural(kept.totalArrows, QStringLiteral("arrow"))),
                          [this, kept](bool confirmed) {
                              // Only the repository is touched here. The cards follow when a
                              // watched store signals a change, which runs rebuildHistory().
                              if (confirmed && kept.id)
                                  _registry.get<PracticeSessionRepository>().remove(*kept.id);
                          });
        });
        row->addWidget(remove);
        static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
        column->addWidget(card);
    }
}

// The clock has the final say on the index: if it returns false, neither the field nor the display
// is updated from here.
void PracticeTimerScreen::selectPreset(int index)
{
    if (!_clock.selectPreset(index))
        return;
    _format->setValue(index);
    showClock();
}

// Reached from the slider. The redraw sets the slider again with its signals blocked, so the call
// does not loop back.
void PracticeTimerScreen::setCustomSeconds(int seconds)
{
    if (_clock.setCustomSeconds(seconds))
        showClock();
}

// Begins an end at the current time. The display is refreshed before the first tick, so the new
// state shows at once and not half a second later.
void PracticeTimerScreen::start()
{
    // A tick left pending would re-arm itself beside the new one, and two chains would then run
    // with only one handle to cancel them.
    if (_ticker) {
        _services->timers().cancel(_ticker);
        _ticker = 0;
    }
    _clock.start(_services->clock().now());
    showClock();
    Haptics::mediumImpact();
    // Asks for the session entry when the end starts. logGroup() makes the same call and takes the
    // entry's id from it.
    _counter->ensureEntry();
    scheduleTick();
}

// Cancels the pending tick before stopping the clock, so no callback is left to fire afterwards.
// No arrows are counted here; logging the end is a separate tap on the button handled by logEnd().
void PracticeTimerScreen::stop()
{
    if (_ticker) {
        _services->timers().cancel(_ticker);
        _ticker = 0;
    }
    _clock.stop();
    showClock();
}

// Arms a single tick, which arms the next one while the clock still runs. Once tick() has brought
// the clock to a stop, the chain ends by itself.
void PracticeTimerScreen::scheduleTick()
{
    _ticker = _services->timers().schedule(tickMs, [this] {
        // The handle is spent once the callback runs. Clearing it first keeps start(), stop() and
        // the destructor from cancelling a timer that has already fired.
        _ticker = 0;
        tick();
        if (_clock.running())
            scheduleTick();
    });
}

// Hands the current time to the clock and acts on what it reports. If nothing changed there is no
// redraw, vibration or sound; otherwise the signals for the archer go out before the display is
// refreshed.
void PracticeTimerScreen::tick()
{
    const ShotClock::Tick tick = _clock.tick(_services->clock().now());
    if (!tick.changed)
        return;
    if (tick.lightImpulse)
        Haptics::lightImpact();
    if (tick.endReached) {
        Haptics::heavyImpact();
        Haptics::alertSound();
    }
    showClock();
}

// Takes additions and the -1 correction alike. The figures are refreshed here directly, so they do
// not depend on a repository signalling a change.
void PracticeTimerScreen::count(int delta)
{
    _counter->count(delta);
    showCounts();
}

// Logs one end with the preset's number of arrows: a preset of 3 adds 3 and reports "Logged 3
// arrows". It goes through the counter's logEnd() and not count(), because the page ties the
// expected number of marks to logged ends, not to the free tally.
void PracticeTimerScreen::logEnd()
{
    const int arrows = _clock.preset().arrowsPerEnd;
    _counter->logEnd(arrows);
    showCounts();
    // The bar offers Undo for 5000 ms, and the page may be closed in that time. The QPointer then
    // reads as null and the tap does nothing.
    showMessageBar(this, QStringLiteral("Logged %1 arrows").arg(arrows), 5000,
                   MessageAction{QStringLiteral("Undo"), [guard = QPointer<PracticeTimerScreen>(this)] {
                                     if (guard)
                                         guard->undoLast();
                                 }});
}

void PracticeTimerScreen::undoLast()
{
    _counter->undoLast();
    showCounts();
}

// The counter supplies the message itself. The figures are refreshed first, so they are already up
// to date when the bar appears.
void PracticeTimerScreen::newSession()
{
    const QString message = _counter->newSession();
    showCounts();
    showMessageBar(this, message);
}

// Opens a page that collects arrow positions and stores the result as a group of the current
// session. It needs an archer and a session entry with an id; without an archer it says so, and
// without an entry it returns quietly.
void PracticeTimerScreen::logGroup(Placement placement)
{
    const std::optional<qint64> archer = activeArcher();
    if (!archer) {
        showMessageBar(this, QStringLiteral("Set up an archer profile first (Profile tab), so the group has someone to "
                                            "belong to."),
                       4000);
        return;
    }
    const std::optional<PracticeSessionEntry> entry = _counter->ensureEntry();
    if (!entry || !entry->id)
        return;
    // Stays empty when the preset names no round format; both pages are given the optional as it
    // is.
    std::optional<RoundFormat> format;
    if (const std::optional<QString> id = _clock.preset().roundFormat)
        format = RoundFormat::byId(*id);
    const qint64 sessionId = *entry->id;
    const qint64 archerId = *archer;
    // The page calls `store` later, when this screen may be gone. The ids are therefore copied,
    // which also keeps the group with the archer who opened the page even if another becomes
    // active meanwhile. The registry is held by reference and has to outlive the callback.
    QPointer<PracticeTimerScreen> self(this);
    const auto store = [self, sessionId, archerId, &registry = _registry](const PhotoGroupResult &result) {
        // A result without hits stores nothing, so no empty group is attached to the session.
        if (result.hits.isEmpty())
            return;
        PhotoGroupSession group;
        group.archerId = archerId;
        group.formatId = result.formatId;
        group.hits = result.hits;
        group.distanceYd = result.distanceYd;
        // The clock comes from the registry and not from _services, which is destroyed together
        // with this screen.
        group.recordedAt = PracticeServices::clockOf(registry).now();
        group.notes = QString();
        group.practiceSessionId = sessionId;
        registry.get<PhotoGroupRepository>().add(group);
        // The group is stored either way; only the counter and the figures need a living screen.
        if (self) {
            self->_counter->groupStored();
            self->showCounts();
        }
    };
    // The cast gives both branches the common type QWidget *, without which the conditional would
    // not compile. Both pages receive the counter's last end and the same `store` callback.
    QWidget *page = placement == Placement::tap
                        ? static_cast<QWidget *>(new TapPlotScreen(format, _counter->lastEnd(), store))
                        : new GroupPhotoCaptureScreen(format, _counter->lastEnd(), ArrowFinders::fromRegistry(_registry), store);
    // The page was created without a parent. With no navigation stack to push it on, it has to be
    // deleted here or it would leak.
    if (NavigationStack *stack = NavigationStack::of(this))
        stack->push(page);
    else
        page->deleteLater();
}

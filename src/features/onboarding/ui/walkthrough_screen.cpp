/*
 * Runs a paged introduction as a screen on the outermost navigation stack; its last button can
 * lead on to the tuning page of the archer's active bow. Buttons and keys ask the slider to move,
 * its signal sets the page number, and a refresh fits the dots and buttons to it. Repository
 * changes instead request a coalesced call that builds the setup page anew, refreshes the buttons
 * and hands the keyboard focus on. The badge keeps its own time: a start time gives its eased
 * position, and frames are asked for when the drawn step is due to change.
 */
#include "features/onboarding/ui/walkthrough_screen.h"

#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/onboarding/ui/page_slider.h"
#include "features/onboarding/ui/setup_checklist.h"
#include "features/onboarding/ui/walkthrough_setup.h"
#include "features/profiles/ui/profile_widgets.h"
#include "platform/accessibility_settings.h"
#include "support/service_registry.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/brand/brand_marks.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/kit/analysis_progress.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using namespace profiles;

namespace {

// The pointers refer to string literals, so nothing here is owned or freed. The icon name is read
// as Latin-1, the other texts as UTF-8.
struct InfoPageText
{
    const char *icon;
    const char *title;
    const char *text;
    // May be empty: the page then has neither rows nor the gap above them.
    std::vector<const char *> bullets;
};

// One entry for each page before the setup page. The constructor asks for the indexes 0 to
// pageCount - 2, and infoPage looks them up with at(), which throws past the end: a change of
// pageCount needs a matching change here.
const std::array<InfoPageText, 6> &infoPages()
{
    static const std::array<InfoPageText, 6> pages{{
        {"info", "Welcome to Quivora",
         "Your pocket coach for tuning, practice and form. Here's a short tour of what it can do, then you'll add your "
         "bow and arrows so the advice fits you.",
         {}},
        {"tips_and_updates", "Your gear drives everything",
         "Add your bow and arrows once and keep them current -- it's what makes the advice fit you.",
         {"Tuning follows your bow maker's own steps", "Paper tears are read for your arrow's vanes",
          "Speeds, sight tapes and coaching use your arrow", "Every session is tied to the bow and arrow you pick"}},
        {"timeline", "Tune your bow, step by step",
         "The Tuning tool leads you through it in order, and tells you what to do next.",
         {"Start with initial setup, then paper tuning", "Then bare-shaft and walk-back tuning to fine-tune",
          "Photograph your tear, bare shafts or walk-back target -- it's read for you straight away"}},
        {"accessibility_new", "See what your form is doing",
         "Take a photo or video of your draw and every phase is scored, with coaching notes written for your experience "
         "level.",
         {}},
        {"speed", "Know your numbers",
         "Measure arrow speed from the sound of the shot, score rounds, follow a practice program, and earn achievements "
         "as you go.",
         {}},
        {"timer", "Stay in the loop",
         "Reminders for events you mark, and friendly nudges toward your next practice. You choose what you get and how "
         "often, in Profile > Notifications.",
         {"Measurements from your analyses help us improve them -- numbers only, never your photos, audio, name or "
          "email. You can switch this off in Profile.",
          "See a result that looks wrong? Tap its small flag to tell us."}},
    }};
    return pages;
}

// The scale multiplies the label's own point size, so a 10 pt font at 1.45 becomes 14.5 pt and the
// text keeps following the application's font. Without a role the label keeps its plain style.
QLabel *centredText(const QString &text, double scale, bool bold, const char *role = nullptr)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    if (role)
        setStyleRole(label, role);
    return label;
}

// Calls `fill` before it returns, so the callers' lambdas may capture their locals by reference.
// The stretch added after the content keeps short pages at the top.
QWidget *pageColumn(const std::function<void(QVBoxLayout *)> &fill)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 8);
    column->setSpacing(12);
    fill(column);
    column->addStretch();
    // The width limit needs this outer widget: the holder takes the full width of the scrolling
    // area, while the content inside stops at 560 and stands in the middle.
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    content->setMaximumWidth(560);
    centre->addWidget(content);
    return scrolling(holder);
}

QWidget *infoPage(int index, FrameTime time)
{
    const InfoPageText &page = infoPages().at(std::size_t(index));
    // Capturing the page by reference holds because infoPages() returns a static table.
    return pageColumn([&page, index, time](QVBoxLayout *column) {
        auto *picture = new QWidget;
        // As tall as the badge with its shadow, so that nothing of it is cut off.
        picture->setFixedHeight(std::max(150, HeroBadge::extent(96)));
        auto *pictureColumn = new QVBoxLayout(picture);
        pictureColumn->setContentsMargins(0, 0, 0, 0);
        pictureColumn->setSpacing(8);
        if (index == 0) {
            pictureColumn->addWidget(new BrandMark(72), 0, Qt::AlignHCenter);
            AnalysisProgress::Options waiting;
            waiting.message = QStringLiteral(" ");
            waiting.compact = true;
            // One, two and three days in seconds, far longer than anyone stays on this page.
            waiting.firstAsideSeconds = 86400;
            waiting.secondAsideSeconds = 172800;
            waiting.thirdAsideSeconds = 259200;
            // The arrow flies in once each time the page shows, then stays in the target.
            waiting.flights = 1;
            waiting.time = time;
            pictureColumn->addWidget(new AnalysisProgress(waiting), 0, Qt::AlignHCenter);
        } else {
            pictureColumn->addWidget(new HeroBadge(QString::fromLatin1(page.icon), 96, time), 0, Qt::AlignCenter);
        }
        column->addWidget(picture);
        column->addWidget(centredText(QString::fromUtf8(page.title), 1.45, true));
        QLabel *text = centredText(QString::fromUtf8(page.text), 1.1, false, "muted");
        column->addWidget(text);
        if (!page.bullets.empty())
            column->addSpacing(18);
        for (const char *bullet : page.bullets) {
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(new StockIconBox(QStringLiteral("check_outlined"), 20, &ColorScheme::primary),
                           0, Qt::AlignTop);
            auto *line = new QLabel(QString::fromUtf8(bullet));
            line->setWordWrap(true);
            row->addWidget(line, 1);
            column->addLayout(row);
        }
    });
}

} // namespace

// One flag for all walkthrough screens, made at the first call. It outlives each of them, so the
// destructor's delayed call can still clear it.
OnScreenFlag &WalkthroughScreen::onScreen()
{
    static OnScreenFlag flag;
    return flag;
}

WalkthroughScreen::WalkthroughScreen(ServiceRegistry &services, QWidget *parent) : QWidget(parent), _services(services)
{
    setObjectName(QStringLiteral("WalkthroughScreen"));
    // The keys sit on its buttons, never on the screen as a whole; the arrows page
    // from wherever they are (a field keeps its own).
    turnPagesByArrows(this, [this](int step) {
        if (step > 0)
            _next();
        else
            _slider->slideTo(_page - 1);
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 20);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->addStretch();
    _skip = textButton(QStringLiteral("Skip"));
    _skip->setObjectName(QStringLiteral("walkthroughSkip"));
    connect(_skip, &QPushButton::clicked, this, [this] { _finish(false); });
    top->addWidget(_skip);
    column->addLayout(top);

    QList<QWidget *> pages;
    // The information pages take the indexes 0 to 5 and the setup page follows as 6. _last()
    // counts on the setup page being the last one in the list.
    for (int i = 0; i < pageCount - 1; ++i)
        pages << infoPage(i, FrameTime::of(services));
    // The slider keeps this holder for good; rebuildSetupPage changes only what is inside it, so
    // the setup page keeps its index.
    _setupHolder = new QWidget;
    auto *setupColumn = new QVBoxLayout(_setupHolder);
    setupColumn->setContentsMargins(0, 0, 0, 0);
    pages << _setupHolder;
    _slider = new PageSlider(pages, slideMs, QEasingCurve::OutCubic);
    // The only place that changes _page. Everything else asks the slider to move and lets this
    // signal bring the number and the buttons up to date.
    connect(_slider, &PageSlider::currentChanged, this, [this](int index) {
        _page = index;
        refresh();
    });
    column->addWidget(_slider, 1);
    _dots = new PageDots(pageCount);
    column->addWidget(_dots, 0, Qt::AlignHCenter);
    _main = filledButton(QStringLiteral("Next"));
    _main->setObjectName(QStringLiteral("walkthroughMain"));
    _main->setMinimumHeight(48);
    connect(_main, &QPushButton::clicked, this, [this] {
        // Decided at the click, so that one button serves both to page on and to finish.
        if (_last())
            _finish(true);
        else
            _next();
    });
    column->addWidget(_main);

    // Connected before the checklist is built, so that this page is built anew
    // before the checklist would rebuild itself.
    const auto queue = [this] { _refreshSoon.request(); };
    // Either repository may be absent from the registry; the screen then simply does not follow
    // its changes.
    if (auto *archers = services.find<ArcherRepository>())
        connect(archers, &ArcherRepository::changed, this, queue);
    if (auto *profiles = services.find<ProfileRepository>())
        connect(profiles, &ProfileRepository::changed, this, queue);
    // Both calls need the widgets made above: the first fills the holder's layout, the second
    // writes to the dots and the two buttons.
    rebuildSetupPage();
    refresh();
}

WalkthroughScreen::~WalkthroughScreen()
{
    // The timer hangs on the application, not on this object, which is going away; the lambda
    // captures nothing of it. A screen that was never shown leaves the flag alone.
    if (_announced)
        QTimer::singleShot(0, qApp, [] { onScreen().set(false); });
}

void WalkthroughScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _main->setFocus(Qt::OtherFocusReason);
    if (_announced)
        return;
    // Set at once, while the flag itself waits for the timer, so being covered and shown again
    // does not announce the screen a second time.
    _announced = true;
    QPointer<WalkthroughScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            onScreen().set(true);
    });
}

void WalkthroughScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!_announced)
        return;
    // Taken off its page stack (not merely covered by a page above it): off screen
    // from the next frame.
    QPointer<WalkthroughScreen> self(this);
    // Asked one turn of the event loop later, since at the moment of hiding the page may still be
    // in its stack. A page merely covered is still found there and the flag stays set; one
    // destroyed meanwhile leaves `self` null and counts as removed.
    QTimer::singleShot(0, qApp, [self] {
        const auto *stack = self ? qobject_cast<const QStackedWidget *>(self->parentWidget()) : nullptr;
        if (!self || !stack || stack->indexOf(self) < 0)
            onScreen().set(false);
    });
}

void WalkthroughScreen::rebuildSetupPage()
{
    QLayout *holder = _setupHolder->layout();
    // takeAt hands the item over and deleting an item does not delete its widget, so both are
    // deleted here. The widgets go immediately, not later: this must not run inside a signal of
    // something on the setup page, which is why repository changes come through _refreshSoon.
    while (QLayoutItem *item = holder->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Read once, so that the badge, the title and the text agree with each other.
    const bool complete = walkthroughSetupComplete(_services);
    holder->addWidget(pageColumn([this, complete](QVBoxLayout *column) {
        column->addWidget(new HeroBadge(complete ? QStringLiteral("emoji_events") : QStringLiteral("checklist"), 72,
                                        FrameTime::of(_services)), 0,
                          Qt::AlignHCenter);
        column->addWidget(centredText(complete ? QStringLiteral("You're all set") : QStringLiteral("Let's get you set up"),
                                      1.45, true));
        column->addWidget(centredText(
            complete ? QStringLiteral("Your profile and gear are in. Start with the first stage of tuning -- the app "
                                      "will lead you through the rest.")
                     : QStringLiteral("This is what makes the tuning, coaching and speed tools fit you. Every session is "
                                      "tied to the bow and arrow you pick here."),
            1.0, false, "muted"));
        // The old checklist went with the old page, which cleared the QPointer; from here on it
        // names the new one.
        _checklist = makeWalkthroughChecklist(_services);
        column->addWidget(_checklist);
    }));
}

void WalkthroughScreen::followSetup()
{
    // A step done builds the setup page anew: the keys that were on it, or went with
    // it, go on.
    const bool keysGoOn = isVisible() && FocusLanding::keysLostOrInsideUnderDialog(_setupHolder);
    rebuildSetupPage();
    // Comes before the keys are handed on: handSetupKeysOn gives them to the main button only if
    // it is enabled, and that is settled here.
    refresh();
    if (keysGoOn)
        handSetupKeysOn();
}

void WalkthroughScreen::handSetupKeysOn()
{
    if (!walkthroughSetupComplete(_services)) {
        if (_checklist)
            _checklist->handKeysToNextStep();
        return;
    }
    // Everything is checked again inside the callback, because by the time it runs the screen may
    // be gone or hidden, or the button disabled.
    FocusLanding::whenNoDialogOpen(this, [self = QPointer<WalkthroughScreen>(this)] {
        if (!self || !self->isVisible() || !self->_main->isEnabled())
            return;
        if (const QWidget *focus = QApplication::focusWidget(); focus && focus->window() != self->window())
            return; // another window has the keys
        self->_main->setFocus(Qt::OtherFocusReason);
    });
}

void WalkthroughScreen::refresh()
{
    _dots->setCurrent(_page);
    _skip->setText(_last() ? QStringLiteral("Do this later") : QStringLiteral("Skip"));
    // Before the last page the button just pages on, so it is enabled whatever the state of the
    // setup. This also undoes the text, icon and disabled state left by a visit to the setup page.
    if (!_last()) {
        _main->setText(QStringLiteral("Next"));
        _main->setIcon(QIcon());
        _main->setEnabled(true);
        return;
    }
    const bool complete = walkthroughSetupComplete(_services);
    _main->setIcon(stockIcon(QStringLiteral("build"), QPalette::HighlightedText));
    _main->setText(complete ? QStringLiteral("Start tuning my bow") : QStringLiteral("Finish the checklist to start tuning"));
    // The main button that brought the keys here waits for the checklist: they go to
    // its next step rather than on to whatever follows the button.
    if (!complete && _main->hasFocus()) {
        if (QWidget *next = _checklist ? _checklist->nextStepButton() : nullptr)
            next->setFocus(Qt::OtherFocusReason);
    }
    // Disabled only after the focus has moved: Qt takes the focus off a widget as it disables it
    // and would choose the next one itself.
    _main->setEnabled(complete);
}

void WalkthroughScreen::_next()
{
    if (_last())
        return;
    _slider->slideTo(_page + 1);
}

void WalkthroughScreen::goTo(int index)
{
    _slider->slideTo(index);
}

void WalkthroughScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right) {
        _next();
        return;
    }
    if (event->key() == Qt::Key_Left) {
        _slider->slideTo(_page - 1);
        return;
    }
    // Other keys go to the base class, which ignores them so that they can reach the parent.
    QWidget::keyPressEvent(event);
}

void WalkthroughScreen::_finish(bool startTuning)
{
    std::optional<ArcherProfile> archer;
    // Read before the pop, together with the stack and the registry below. The pop may end this
    // screen's life, so nothing after it touches a member.
    if (auto *archers = _services.find<ArcherRepository>())
        archer = archers->active();
    NavigationStack *stack = NavigationStack::of(this);
    ServiceRegistry &services = _services;
    // Pops only while this screen is on top, so that a second call or a page lying above does not
    // remove the wrong page.
    if (stack && stack->top() == this)
        stack->pop();
    // Without an active archer or a selected bow the walkthrough just closes.
    if (startTuning && archer && archer->activeBowId && stack)
        stack->push(PageBuilders::of(services).makeTuning(archer->activeBowId));
}

void WalkthroughScreen::showIfPending(QWidget *context, ServiceRegistry &services)
{
    auto *db = services.find<AppDatabase>();
    if (!db)
        return;
    try {
        if (db->getSetting(QString::fromLatin1(pendingKey)) != QStringLiteral("1"))
            return;
        // Stored before anything is shown, so the offer is used up even if `context` is no longer
        // visible below. If the write throws, nothing is shown.
        db->setSetting(QString::fromLatin1(pendingKey), QStringLiteral("0"));
    } catch (const std::exception &) {
        return;
    }
    if (context && context->isVisible())
        show(context, services);
}

WalkthroughScreen *WalkthroughScreen::show(QWidget *context, ServiceRegistry &services)
{
    NavigationStack *root = NavigationStack::outermostOf(context);
    // Checked before the page is made, so that no page is created without a stack to take it.
    if (!root)
        return nullptr;
    auto *page = new WalkthroughScreen(services);
    root->push(page);
    return page;
}

HeroBadge::HeroBadge(QString icon, int size, FrameTime time, QWidget *parent)
    : QWidget(parent), _icon(std::move(icon)), _size(size), _time(time)
{
    setFixedSize(extent(size), extent(size));
    // It fills its square with the page's own colour: what lies under it is never painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A bob each time it shows; then it rests down, exactly in its place, and a badge
    // left on screen costs nothing.
    _frames = new FramePacer(this, [this] {
        const std::optional<qint64> ms = bobbedMs();
        if (!ms || paintedStep(t()) != _paintedStep)
            update();
        if (!ms) {
            _frames->setMoving(false);
            return;
        }
        // Nothing changes on screen before the next step is due.
        _frames->delayNextFrame(int(nextStepMs(*ms) - *ms));
    }, _time.timers, frameMs);
    connect(&AccessibilitySettings::instance(), &AccessibilitySettings::changed, this, &HeroBadge::follow);
}

bool HeroBadge::moving() const
{
    return _frames->isMoving();
}

// Empty both before a bob and after it. With one bob of 2600 ms each way, 5199 ms still counts and
// 5200 ms does not. A clock set back gives 0, not a negative time.
std::optional<qint64> HeroBadge::bobbedMs() const
{
    if (!_since)
        return std::nullopt;
    const qint64 ms = std::max<qint64>(0, _time.clockOrSystem().nowMs() - *_since);
    if (ms >= 2LL * bobsPerShow * cycleMs)
        return std::nullopt;
    return ms;
}

double HeroBadge::t() const
{
    const std::optional<qint64> ms = bobbedMs();
    if (_reducedMotion || !ms)
        return 0;
    return easedAt(*ms);
}

// With a cycle of 2600 ms, 1300 ms gives phase 0.5 and position 0.5. At 3900 ms the phase is 1.5,
// mirrored to 0.5, so the badge is halfway again, on its way back.
double HeroBadge::easedAt(qint64 ms)
{
    // Forward over one cycle, then back.
    const double phase = double(ms % (2 * cycleMs)) / cycleMs;
    return QEasingCurve(QEasingCurve::InOutSine).valueForProgress(phase <= 1 ? phase : 2 - phase);
}

void HeroBadge::follow()
{
    _reducedMotion = AccessibilitySettings::instance().reducedMotion();
    const bool bobs = !_reducedMotion && isVisible();
    // The start is kept if there is one, so a palette change in the middle of a bob, or after it,
    // repaints without starting it over. Hiding clears it, which gives the next showing a new bob.
    if (bobs && !_since)
        _since = _time.clockOrSystem().nowMs();
    _frames->setMoving(bobs && bobbedMs());
    update();
}

void HeroBadge::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _since.reset();
    _frames->setMoving(false);
    // The pictures are needed only while the badge is seen; the next bob prepares them again.
    _pictures.release();
}

void HeroBadge::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        follow();
}

void HeroBadge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
}

// Rounding makes step k reach from (k - 0.5) to (k + 0.5) of stepsPerWay; nextStepMs computes its
// times from these half steps, so the two must change together.
int HeroBadge::paintedStep(double t)
{
    return qRound(t * BadgePictures::stepsPerWay);
}

qint64 HeroBadge::nextStepMs(qint64 ms)
{
    // On the way up the eased position is (1 - cos(pi p)) / 2 at the phase p of the
    // cycle; a step begins where it crosses a half step.
    const auto wayMsAt = [](double t) { return cycleMs * std::acos(1 - 2 * t) / std::numbers::pi; };
    const qint64 bobStart = ms - ms % (2 * cycleMs);
    const qint64 into = ms - bobStart;
    const int step = paintedStep(easedAt(into));
    constexpr double steps = BadgePictures::stepsPerWay;
    // Stands when the badge is back at step 0 on the way down: nothing changes any more until the
    // bob ends.
    double due = 2 * cycleMs;
    if (into < cycleMs && step < steps)
        due = wayMsAt((step + 0.5) / steps);
    else if (step > 0)
        due = 2 * cycleMs - wayMsAt((step - 0.5) / steps);
    // A millisecond past the crossing, so that the step has surely begun.
    return bobStart + qint64(std::ceil(due)) + 1;
}

// Gathered afresh for each paint, so that new colours or a move to a screen of another pixel
// density reach the pictures.
BadgePictures::Look HeroBadge::look() const
{
    const ColorScheme scheme = schemeOf(this);
    return {_icon,
            _size,
            QColor::fromRgba(scheme.primary),
            palette().color(QPalette::Window),
            QColor::fromRgba(scheme.primaryContainer),
            QColor::fromRgba(scheme.onPrimaryContainer),
            devicePixelRatioF()};
}

void HeroBadge::paintEvent(QPaintEvent *)
{
    // Noted here and not in the frame callback, so that repaints from any cause count and the
    // callback compares with what is really on screen.
    _paintedStep = paintedStep(_reducedMotion ? 0 : t());
    const BadgePictures::Look look = this->look();
    // The first frame of a bob, while the page comes in, draws every picture of it:
    // the bob itself only copies.
    if (moving())
        _pictures.prepare(look);
    QPainter painter(this);
    _pictures.paint(painter, look, _paintedStep);
}

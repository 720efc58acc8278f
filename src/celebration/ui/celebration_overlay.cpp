/*
 * Shows the first queued celebration over the host's child and holds the keyboard until it ends.
 * The host's rebuild() creates and replaces the overlays, and runs when the service or the
 * walkthrough flag changes. An overlay maps one progress value, _t, to dimming, confetti, burst,
 * badge, text and button, most of them with their own slice of 0 to 1. A click, a key, the button
 * or the timer leads to finish(), whose callback dismisses the celebration in the service; the
 * resulting signal brings control back to rebuild().
 */
#include "celebration/ui/celebration_overlay.h"

#include "celebration/celebration_painters.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "platform/accessibility_settings.h"
#include "platform/haptics.h"
#include "support/timer_scheduler.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/focus_landing.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr double badgeBoxSize = 190;
constexpr double badgeDiameter = 112;
constexpr double inset = 32;
const QColor gold(0xFF, 0xC8, 0x3D);

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

QFont textFont(const QWidget *widget, double pixelSize, int weight)
{
    QFont font = widget->font();
    font.setPixelSize(int(pixelSize));
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

CelebrationOverlay::CelebrationOverlay(Celebration celebration, std::function<void()> done, TimerScheduler &timers,
                                       QWidget *parent)
    : QWidget(parent), _celebration(std::move(celebration)), _done(std::move(done)), _timers(timers),
      _animation(new QVariantAnimation(this)), _button(new QPushButton(QStringLiteral("Nice!"), this)),
      _buttonOpacity(new QGraphicsOpacityEffect(_button))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The keys go to its button, never to the layer over the whole window.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(_celebration.heading + QLatin1Char(' ') + _celebration.title + QStringLiteral(". ")
                      + _celebration.subtitle);
    _button->setCursor(Qt::PointingHandCursor);
    _button->setFocusPolicy(Qt::StrongFocus);
    _button->setStyleSheet(QStringLiteral("QPushButton { background: #FFC83D; color: #3A2600; font-size: 16px; "
                                          "font-weight: 800; padding: 14px 36px; border: none; border-radius: 22px; }"));
    _button->setGraphicsEffect(_buttonOpacity);
    connect(_button, &QPushButton::clicked, this, &CelebrationOverlay::finish);

    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDuration(animationMs);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _t = value.toDouble();
        // Fades in from _t 0.55 to 0.75, after the text: at 0.65 easeOut(0.5) gives 0.875.
        _buttonOpacity->setOpacity(easeOut((_t - 0.55) / 0.2));
        update();
    });

    Haptics::heavyImpact();
    _timer = _timers.schedule(displayMs, [this] {
        _timer.reset();
        finish();
    });
    connect(&AccessibilitySettings::instance(), &AccessibilitySettings::changed, this,
            &CelebrationOverlay::applyMotionSetting);
    applyMotionSetting();
}

CelebrationOverlay::~CelebrationOverlay()
{
    if (_timer)
        _timers.cancel(*_timer);
    _animation->stop();
}

// Runs at construction and again when the accessibility settings change. With reduced motion the
// final picture shows at once. Otherwise the animation starts only if it is stopped at _t 0, so
// switching the setting back later does not replay it.
void CelebrationOverlay::applyMotionSetting()
{
    _reducedMotion = AccessibilitySettings::instance().reducedMotion();
    if (_reducedMotion) {
        setProgress(1.0);
    } else if (_animation->state() == QAbstractAnimation::Stopped && _t == 0) {
        _animation->start();
    }
    update();
}

void CelebrationOverlay::setProgress(double t)
{
    _animation->stop();
    _t = clamp01(t);
    // Setting _t directly sends no valueChanged, so the button's opacity is worked out here too.
    _buttonOpacity->setOpacity(easeOut((_t - 0.55) / 0.2));
    update();
}

void CelebrationOverlay::finish()
{
    // Several routes can end the same overlay. A second _done() would dismiss the next celebration
    // in the queue before it was seen.
    if (_finished)
        return;
    _finished = true;
    if (_timer) {
        _timers.cancel(*_timer);
        _timer.reset();
    }
    if (_done)
        _done();
}

QList<QColor> CelebrationOverlay::confettiColors() const
{
    const QPalette pal = palette();
    return {pal.color(QPalette::Highlight), pal.color(QPalette::Link), QColor(0xFF, 0xC8, 0x3D),
            QColor(0xFF, 0x6B, 0x5E), QColor(Qt::white)};
}

void CelebrationOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButton();
}

void CelebrationOverlay::layoutButton()
{
    // The column: badge box, 8, text block, 28, button; centred vertically.
    const QFont headingFont = textFont(this, 14, 800), titleFont = textFont(this, 28, 800), bodyFont = textFont(this, 16, 400);
    const double width = std::max(0.0, double(this->width()) - 2 * inset);
    const QFontMetricsF title(titleFont), body(bodyFont), heading(headingFont);
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    const double titleH = title.boundingRect(QRectF(0, 0, width, 1e6), flags, _celebration.title).height();
    const double bodyH = body.boundingRect(QRectF(0, 0, width, 1e6), flags, _celebration.subtitle).height();
    // The two gaps of 10 are repeated in paintEvent and must stay equal to those there.
    const double textH = heading.height() + 10 + titleH + 10 + bodyH;
    const QSize buttonSize = _button->sizeHint();
    const double columnH = badgeBoxSize + 8 + textH + 28 + buttonSize.height();
    // With text 100 high, a button 50 high and a window 600 high the column is 376, so top is 112
    // and the button starts at 438. A window too short for the column gives top 0, which keeps the
    // badge in view and lets the lower end run out.
    const double top = std::max(0.0, (height() - columnH) / 2);
    _badgeBox = QRectF((this->width() - badgeBoxSize) / 2, top, badgeBoxSize, badgeBoxSize);
    _button->setGeometry(int((this->width() - buttonSize.width()) / 2), int(top + columnH - buttonSize.height()),
                         buttonSize.width(), buttonSize.height());
}

void CelebrationOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = _t;
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(0.78 * easeOut(t / 0.15))));
    if (!_reducedMotion)
        ConfettiPainter(t, confettiColors()).paint(p, size());

    // Burst and badge.
    if (!_reducedMotion) {
        p.save();
        p.translate(_badgeBox.topLeft());
        BurstPainter(clamp01((t - 0.08) / 0.45), gold).paint(p, _badgeBox.size());
        p.restore();
    }
    // Up to t 0.08 this is 0 and the badge is skipped. At 0.16 it is elasticOut(0.2) = 1.25, the
    // overshoot, and from 0.48 on it stays 1.
    const double scale = _reducedMotion ? 1.0 : elasticOut((t - 0.08) / 0.4);
    if (scale > 0) {
        p.save();
        p.translate(_badgeBox.center());
        p.scale(scale, scale);
        const QRectF circle(-badgeDiameter / 2, -badgeDiameter / 2, badgeDiameter, badgeDiameter);
        // Glow: colour 0x88FFC83D, blur 36, spread 6.
        QRadialGradient glow(QPointF(0, 0), badgeDiameter / 2 + 6 + 36);
        // The glow keeps full strength out to 62 of its 98 pixel radius, a stop at about 0.63,
        // then fades to nothing at the rim.
        const double solid = (badgeDiameter / 2 + 6) / (badgeDiameter / 2 + 6 + 36);
        glow.setColorAt(0, QColor(0xFF, 0xC8, 0x3D, 0x88));
        glow.setColorAt(solid, QColor(0xFF, 0xC8, 0x3D, 0x88));
        glow.setColorAt(1, QColor(0xFF, 0xC8, 0x3D, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(0, 0), badgeDiameter / 2 + 42, badgeDiameter / 2 + 42);
        QLinearGradient fill(circle.topLeft(), circle.bottomRight());
        fill.setColorAt(0, QColor(0xFF, 0xE0, 0x8A));
        fill.setColorAt(1, QColor(0xE6, 0xA1, 0x00));
        p.setBrush(fill);
        p.drawEllipse(circle);
        paintStockIcon(p, _celebration.icon, QRectF(-29, -29, 58, 58), QColor(0x5A, 0x3A, 0x00));
        p.restore();
    }

    // Text block: fades in while rising 14 pixels into place.
    const double a = easeOut((t - 0.3) / 0.25);
    if (a > 0) {
        p.save();
        p.setOpacity(a);
        const double width = std::max(0.0, double(this->width()) - 2 * inset);
        // layoutButton leaves the same 8 below the badge box; the rise is an extra that reaches 0
        // when a is 1, so the text ends where it was measured.
        double y = _badgeBox.bottom() + 8 + (1 - a) * 14;
        const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
        QFont heading = textFont(this, 14, 800);
        heading.setLetterSpacing(QFont::AbsoluteSpacing, 2.4);
        p.setFont(heading);
        p.setPen(gold);
        const QRectF headingBox(inset, y, width, QFontMetricsF(heading).height());
        p.drawText(headingBox, flags, _celebration.heading.toUpper());
        y = headingBox.bottom() + 10;
        const QFont title = textFont(this, 28, 800);
        p.setFont(title);
        p.setPen(Qt::white);
        const QRectF titleBox = p.boundingRect(QRectF(inset, y, width, 1e6), flags, _celebration.title);
        p.drawText(QRectF(inset, y, width, titleBox.height()), flags, _celebration.title);
        y += titleBox.height() + 10;
        p.setFont(textFont(this, 16, 400));
        p.setPen(QColor::fromRgbF(1, 1, 1, 0.7f));
        p.drawText(QRectF(inset, y, width, 1e6), flags, _celebration.subtitle);
        p.restore();
    }
}

void CelebrationOverlay::mousePressEvent(QMouseEvent *event)
{
    // Accepted so that the click does not pass on to the host below; the matching release does the
    // finishing.
    _pressed = true;
    event->accept();
}

void CelebrationOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Only a click that started here counts: the second half of a double click that
    // finished the previous celebration does not finish this one.
    if (_pressed)
        finish();
    _pressed = false;
}

// QWidget's own handler would treat this as a press and so set _pressed. A double click arrives as
// press, release, double click, release, and the last release must find _pressed false.
void CelebrationOverlay::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void CelebrationOverlay::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        finish();
}

CelebrationHost::CelebrationHost(QWidget *child, CelebrationService &service, TimerScheduler *timers, QWidget *parent)
    : QWidget(parent), _child(child), _service(service)
{
    if (!timers) {
        _ownTimers = std::make_unique<QtTimerScheduler>();
        timers = _ownTimers.get();
    }
    _timers = timers;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    connect(&service, &CelebrationService::changed, this, &CelebrationHost::rebuild);
    connect(&WalkthroughScreen::onScreen(), &OnScreenFlag::changed, this, &CelebrationHost::rebuild);
    qApp->installEventFilter(this);
    rebuild();
}

CelebrationHost::~CelebrationHost()
{
    qApp->removeEventFilter(this);
    // Overlays, the shown one and any still waiting for deletion, cancel their timers as
    // they go: before the scheduler this host may own goes with its members.
    qDeleteAll(findChildren<CelebrationOverlay *>(Qt::FindDirectChildrenOnly));
}

// Brings the overlay in line with the head of the queue. An unchanged celebration keeps its
// overlay, so its animation and timer run on; a different one replaces it. While the walkthrough
// is on screen nothing shows, but the queue is untouched, so the same celebration starts afresh
// afterwards.
void CelebrationHost::rebuild()
{
    const std::optional<Celebration> current = _service.current();
    const bool show = current && !WalkthroughScreen::onScreen().value();
    const bool wasShown = _overlay;
    if (_overlay && (!show || !(_overlay->celebration() == *current))) {
        // The last one going: the keys go back to where they were before the first
        // showed, or to the control built in its place on the page under, before the
        // overlay hides (Qt would throw them to the window's first control).
        if (!show && FocusLanding::keysLostOrInside(_overlay))
            giveKeysBack();
        // This can be reached from inside the overlay's own event handler, through finish() and
        // the service, so deleting it at once would destroy an object still in use.
        _overlay->hide();
        _overlay->deleteLater();
        _overlay = nullptr;
    }
    if (!show) {
        _keysBefore = nullptr;
        _placeBefore = {};
        return;
    }
    if (_overlay)
        return;
    // Only the first overlay of a run records the focus; for the next ones the focus may be on a
    // button that is going away.
    if (QWidget *focus = QApplication::focusWidget(); !wasShown && focus && isAncestorOf(focus)) {
        _keysBefore = focus;
        _placeBefore = FocusMemory::of(focus, _child);
    }
    // Filters installed later run first (the shell's keys): the overlay's own filter
    // goes to the front while it shows, so Escape closes it before any page sees it.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    CelebrationService *service = &_service;
    _overlay = new CelebrationOverlay(*current, [service] { service->dismiss(); }, *_timers, this);
    _overlay->setGeometry(rect());
    _overlay->show();
    _overlay->raise();
    _overlay->button()->setFocus(Qt::OtherFocusReason);
}

// Tries three targets in turn: the widget that had the focus, if it can still take it, then the
// remembered place in the child, then the first control there. rebuild() calls it while the
// overlay is not yet hidden.
void CelebrationHost::giveKeysBack()
{
    if (_keysBefore && _keysBefore->isVisible() && _keysBefore->isEnabled() && FocusLanding::isControl(_keysBefore)) {
        _keysBefore->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (_placeBefore.restore(_child))
        return;
    if (QWidget *first = FocusLanding::firstControl(_child))
        first->setFocus(Qt::OtherFocusReason);
}

void CelebrationHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is not in the layout, so it has to follow the size by hand.
    if (_overlay)
        _overlay->setGeometry(rect());
}

bool CelebrationHost::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // ShortcutOverride comes before a key press; accepting it below stops Qt from running a
    // shortcut and has the key sent as a plain press, which this filter then takes.
    if (!_overlay || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
        return false;
    // Other windows, such as dialogs, keep their keys. The type test has to come first, as a
    // filter on the application also sees objects that are no widgets, for which the cast would be
    // invalid.
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != window())
        return false;
    // No key reaches the page below the overlay, nor the filters of the pages (the
    // shell's Escape goes back); Enter and Escape finish it, wherever the focus is.
    // Quitting the program is no key of the page: it still quits.
    auto *key = static_cast<QKeyEvent *>(event);
    if (QKeySequence(key->keyCombination()) == DesktopKeys::quitKeys())
        return false;
    if (type == QEvent::KeyPress) {
        // The press is swallowed here and does not reach the button, so Space has to be carried
        // out in its place.
        const bool pressesButton = key->key() == Qt::Key_Space && _overlay->button()->hasFocus();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape
            || pressesButton)
            _overlay->finish();
    }
    // finish() may have removed or replaced _overlay through rebuild(), so nothing from here on
    // uses it.
    event->accept();
    return true;
}

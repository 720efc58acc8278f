/*
 * Shows a strip while guest mode is active, opens the account page from it, and puts a single
 * question about making an account. Changes of the guest mode or the account lead to rebuild(),
 * which makes the row anew or collapses the strip to nothing. When a prompt is due, rebuild() and
 * showEvent() both go through queueAsk(), which checks again one event-loop turn later before
 * _ask() opens the dialog. A click on the strip, its keys and an accepted dialog all end in
 * openAccountScreen(), whose page pops itself after sign-in.
 */
#include "features/onboarding/ui/guest_banner.h"

#include "features/onboarding/guest_mode.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/service_registry.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "theme/ui/theme_follower.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/brand_app_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/keyboard/tap_keys.h"
#include "widgets/placed_visibility.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace profiles;

namespace {

// A small glyph drawn in the banner's text colour (read when painted): a cloud crossed
// out, or a chevron.
class BannerGlyph : public QWidget
{
public:
    enum class Kind { cloudOff, chevron };
    // The colour is kept as a role, not a value, so each paint looks up the scheme in force at
    // that time.
    BannerGlyph(Kind kind, int size, SchemeRole color) : _kind(kind), _color(color) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = width();
        // The line grows with the glyph but has a floor: 1.4 wide at size 14, 1.6 at size 16, and
        // 1.2 for sizes under 12.
        p.setPen(QPen(schemeColor(this, _color), std::max(1.2, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (_kind == Kind::chevron) {
            p.drawPolyline(QPolygonF{{s * 0.38, s * 0.22}, {s * 0.66, s * 0.5}, {s * 0.38, s * 0.78}});
            return;
        }
        // Three arcs from left to right, given as fractions of the width. Qt counts angles
        // counterclockwise from three o'clock, so the negative sweeps run clockwise over the top:
        // the first climbs from the bottom (270) to the top (90) of the left puff. arcTo() joins
        // each arc to the last by a straight line, and closing the path draws the flat base at
        // 0.78.
        QPainterPath cloud;
        cloud.moveTo(s * 0.25, s * 0.78);
        cloud.arcTo(QRectF(s * 0.05, s * 0.45, s * 0.36, s * 0.33), 270, -180);
        cloud.arcTo(QRectF(s * 0.25, s * 0.2, s * 0.46, s * 0.46), 160, -150);
        cloud.arcTo(QRectF(s * 0.6, s * 0.44, s * 0.34, s * 0.34), 90, -180);
        cloud.closeSubpath();
        p.drawPath(cloud);
        p.drawLine(QPointF(s * 0.12, s * 0.1), QPointF(s * 0.9, s * 0.9));
    }

private:
    Kind _kind;
    SchemeRole _color;
};

// The account page: the account card alone, closing itself once a user is signed in.
class AccountPage : public QWidget
{
public:
    explicit AccountPage(ServiceRegistry &services) : _services(services)
    {
        setObjectName(QStringLiteral("AccountPage"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        BrandAppBar::Options bar;
        bar.title = QStringLiteral("Create your free account");
        column->addWidget(new BrandAppBar(bar));
        auto *content = new QWidget;
        auto *centre = new QHBoxLayout(content);
        centre->setContentsMargins(16, 16, 16, 16);
        auto *card = new AccountCard(services);
        card->setMaximumWidth(480);
        centre->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(scrolling(content), 1);
        // The account service may be absent; the page then still shows, but nothing closes it by
        // itself.
        if (auto *account = services.find<AccountLink>())
            connect(account, &AccountLink::changed, this, &AccountPage::authChanged);
    }

private:
    // Runs on every change of the account, and goes on just when somebody is signed in.
    void authChanged()
    {
        auto *account = _services.find<AccountLink>();
        if (!account || !account->signedIn())
            return;
        QPointer<AccountPage> self(this);
        // The page leaves one event-loop turn later, so that it is not taken away while the signal
        // is still being delivered. By then it may have been closed or covered, so it pops the
        // stack only when it is the top page itself; otherwise some other page would go.
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->isVisible())
                return;
            if (NavigationStack *stack = NavigationStack::of(self); stack && stack->top() == self)
                stack->pop();
        });
    }

    ServiceRegistry &_services;
};

} // namespace

void openAccountScreen(QWidget *context, ServiceRegistry &services, std::function<void()> closed)
{
    // Logged before the stack is looked up, so the event counts the request, even when there is no
    // stack to show the page on.
    if (auto *funnel = services.find<FunnelSink>())
        funnel->log(QStringLiteral("guest_account_opened"));
    NavigationStack *root = NavigationStack::outermostOf(context);
    if (!root)
        return;
    auto *page = new AccountPage(services);
    // Tied to the destruction of the page, so `closed` runs whichever way the page goes: by the
    // back button or by its own pop after sign-in. Without a navigation stack no page is made and
    // `closed` is not called.
    if (closed)
        QObject::connect(page, &QObject::destroyed, root, [closed] { closed(); });
    root->push(page);
}

GuestBanner::GuestBanner(ServiceRegistry &services, QWidget *parent)
    : QWidget(parent), _services(services), _row(nullptr)
{
    setObjectName(QStringLiteral("GuestBanner"));
    setCursor(Qt::PointingHandCursor);
    // Gives the keyboard the same action as the click in mouseReleaseEvent().
    TapKeys::install(this, [this] { openAccountScreen(this, _services); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (GuestMode *guest = GuestMode::maybeOf(services))
        connect(guest, &GuestMode::changed, this, &GuestBanner::rebuild);
    if (auto *account = services.find<AccountLink>())
        connect(account, &AccountLink::changed, this, &GuestBanner::rebuild);
    rebuild();
}

void GuestBanner::rebuild()
{
    // Row and layout both have to go before new ones are made: a QWidget takes no second layout
    // while it has one. On the first call both are null, and deleting null does nothing.
    delete _row;
    _row = nullptr;
    delete layout();
    GuestMode *guest = GuestMode::maybeOf(_services);
    if (!guest || !guest->active()) {
        // This sets the minimum and the maximum height to 0, and the strip could not grow again
        // until both are released further down.
        setFixedHeight(0);
        hide();
        return;
    }
    // Reached just in active guest mode; the question itself waits until this rebuild is over.
    if (guest->promptDue())
        queueAsk();
    const SchemeRole ink = &ColorScheme::onSecondaryContainer;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 2, 12, 6);
    _row = new QWidget;
    auto *row = new QHBoxLayout(_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new BannerGlyph(BannerGlyph::Kind::cloudOff, 14, ink));
    auto *label = new QLabel(QString::fromUtf8(text));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setWordWrap(true);
    // The label follows the scheme by itself, so a change of theme needs no rebuild.
    followSchemeColor(label, QPalette::WindowText, ink);
    row->addWidget(label, 1);
    row->addWidget(new BannerGlyph(BannerGlyph::Kind::chevron, 16, ink));
    outer->addWidget(_row);
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    // Comes last, when the height limits are lifted and the row is in place.
    setVisibleInPage(this, true);
    update();
}

void GuestBanner::queueAsk()
{
    // Several changes within one turn lead to one timer, and once the question was put no more are
    // started.
    if (_askQueued || _asked)
        return;
    _askQueued = true;
    QPointer<GuestBanner> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the checks, so that a try that fails can be repeated. A change made while
        // the window is hidden ends here without a question; _asked is still false, and the next
        // showEvent() queues it again.
        self->_askQueued = false;
        const GuestMode *guest = GuestMode::maybeOf(self->_services);
        if (guest && guest->promptDue() && self->onScreen())
            self->_ask();
    });
}

bool GuestBanner::onScreen() const
{
    // Asks the window, since the banner itself is not visible under a page that covers it. Qt
    // counts a minimized window as visible too.
    return window()->isVisible();
}

void GuestBanner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A change made while the window was away is asked about once it is back.
    if (const GuestMode *guest = GuestMode::maybeOf(_services); guest && guest->promptDue())
        queueAsk();
}

void GuestBanner::paintEvent(QPaintEvent *)
{
    if (height() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(schemeOf(this).secondaryContainer));
}

void GuestBanner::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the strip before the release does nothing. Clicks on the label
    // and the glyphs arrive here too, because those widgets leave mouse events to their parent.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openAccountScreen(this, _services);
}

void GuestBanner::_ask()
{
    if (_asked)
        return;
    // Set before anything else, so a second call returns at once. The question counts as asked
    // even if the window turns out not to be on screen below, which is why queueAsk() tests that
    // before it calls.
    _asked = true;
    GuestMode *guest = GuestMode::maybeOf(_services);
    if (!guest)
        return;
    guest->markPrompted();
    if (!onScreen())
        return;
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("KeepWhatYouMade"));
    dialog->setWindowTitle(QStringLiteral("Keep what you just made"));
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(titleLabel(QStringLiteral("Keep what you just made"), 1.3));
    auto *body = new QLabel(QStringLiteral("Make a free account and your bows, sight tapes and scores are backed up and "
                                           "follow you to every device. It takes a few seconds."));
    body->setWordWrap(true);
    column->addWidget(body);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *notNow = textButton(QStringLiteral("Not now"));
    auto *create = filledButton(QStringLiteral("Create account"));
    connect(notNow, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(create, &QPushButton::clicked, dialog, &QDialog::accept);
    actions->addWidget(notNow);
    actions->addWidget(create);
    column->addLayout(actions);
    dialog->setMinimumWidth(380);
    dialog->setMaximumWidth(460);
    // A guarded pointer, so question() gives null once the dialog has been deleted.
    _question = dialog;
    QPointer<GuestBanner> self(this);
    // open() returns at once without an answer, so the result is handled here. The banner or its
    // window may have gone while the dialog was up; then an accepted dialog opens nothing.
    whenDialogFinishes(dialog, this, [self](int result) {
        if (result == QDialog::Accepted && self && self->onScreen())
            openAccountScreen(self, self->_services);
    });
    dialog->open();
}

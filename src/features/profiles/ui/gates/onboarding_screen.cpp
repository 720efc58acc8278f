/*
 * Decides what a person sees until an archer profile is set up, and moves between those steps.
 * OnboardingScreen picks one of three: signed in waits for the first sync, guest mode goes
 * straight to the profile form, and otherwise the signed-out flow shows the preview tour or the
 * account screen. It picks again whenever the account or guest mode reports a change. Steps
 * replace their content by hiding the old widget and deleting it later, because the call often
 * comes from a button inside it. Callbacks that can arrive late hold a QPointer and do nothing
 * once their widget is gone.
 */
#include "features/profiles/ui/gates/onboarding_screen.h"

#include "cloud/device_id.h"
#include "data/app_database.h"
#include "features/onboarding/guest_mode.h"
#include "features/onboarding/preview_tour.h"
#include "features/onboarding/ui/preview_tour_screen.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/profile_widgets.h"
#include "widgets/archer_avatar.h"
#include "widgets/brand/brand_marks.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/question_dialog.h"
#include "support/after_event.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "support/timer_scheduler.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace profiles;

namespace {

// The sink is optional; without one in the registry the event is dropped.
void logFunnel(ServiceRegistry &services, const QString &event, const QJsonObject &properties = {})
{
    if (auto *funnel = services.find<FunnelSink>())
        funnel->log(event, properties);
}

QWidget *ring(int size)
{
    auto *bar = new QProgressBar;
    // A range from 0 to 0 makes the bar a busy indicator without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(size, size);
    bar->setAccessibleName(QStringLiteral("Working"));
    return bar;
}

// A centred column at most `maxWidth` wide, scrolling when taller than the page.
QWidget *centred(const std::vector<QWidget *> &children, int maxWidth)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *outer = new QHBoxLayout(page);
    auto *inner = new QWidget;
    inner->setMaximumWidth(maxWidth);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // This stretch and the one after the children share the spare height, which keeps the column
    // in the middle until it is taller than the page.
    column->addStretch();
    for (QWidget *child : children) {
        // A label spans the column and centres its own lines: aligned in the layout,
        // it would get its one-line width and a wrapped second line would be cut.
        if (auto *label = qobject_cast<QLabel *>(child))
            label->setAlignment(Qt::AlignCenter);
        // Only narrow children are centred; the others take the column's width. ring(36) has a
        // maximum width of 36 and is centred, while the account card with 480 is not below 200 and
        // spans the column.
        column->addWidget(child, 0,
                          !qobject_cast<QLabel *>(child) && child->maximumWidth() < 200 ? Qt::AlignHCenter
                                                                                          : Qt::Alignment());
    }
    column->addStretch();
    outer->addWidget(inner);
    scroll->setWidget(page);
    return scroll;
}

// Puts `next` in place of `body`; keys that were in the old body (or lost) go on
// to the first control of the new one.
void replaceBody(QWidget *owner, QWidget *&body, QWidget *next)
{
    // Asked before the old body is hidden, since hiding a widget takes the keyboard focus away
    // from it and the answer would no longer tell where the keys were.
    const bool handKeysOn = FocusLanding::keysLostOrInside(body);
    if (body) {
        // Deleted later because a click inside this very body may have led here, as Retry on the
        // account screen does. Hiding it at once keeps both bodies from showing together.
        body->hide();
        body->deleteLater();
    }
    body = next;
    owner->layout()->addWidget(next);
    if (handKeysOn)
        FocusLanding::focusFirstControlSoon(next); // once it shows
}

QVBoxLayout *bareColumn(QWidget *owner)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

} // namespace

OnboardingScreen::OnboardingScreen(ServiceRegistry &services, QWidget *parent)
    : QWidget(parent), _services(services), _column(bareColumn(this))
{
    // Services missing from the registry are replaced by own ones. The timers come first because
    // the own host lookup is built on whichever timers are in use.
    if (!services.find<TimerScheduler>())
        _ownTimers = std::make_unique<QtTimerScheduler>();
    if (!services.find<HostLookup>())
        _ownLookup = std::make_unique<SystemHostLookup>(_ownTimers ? *_ownTimers : services.get<TimerScheduler>());
    // Changes ask for a rebuild through _rebuildSoon; only the first step is built directly, at
    // the end of this constructor.
    const auto queue = [this] { _rebuildSoon.request(); };
    if (auto *account = services.find<AccountLink>())
        connect(account, &AccountLink::changed, this, queue);
    if (auto *guest = services.find<GuestMode>())
        connect(guest, &GuestMode::changed, this, queue);
    rebuild();
}

OnboardingScreen::~OnboardingScreen()
{
    // The step is deleted here, while the members still exist. AfterSignIn cancels its timer in
    // its destructor, and that timer may belong to _ownTimers; left to the QWidget base class, the
    // child would be deleted after _ownTimers had gone.
    delete _current;
}

// Being signed in wins over guest mode. A registry without an account or guest service counts as
// signed out. Each call makes a new step even if the kind is the same, so whatever state the old
// step held is dropped with it.
void OnboardingScreen::rebuild()
{
    TimerScheduler &timers = _ownTimers ? *_ownTimers : _services.get<TimerScheduler>();
    HostLookup &lookup = _ownLookup ? *_ownLookup : _services.get<HostLookup>();
    auto *account = _services.find<AccountLink>();
    auto *guest = _services.find<GuestMode>();
    QWidget *next = nullptr;
    if (account && account->signedIn())
        next = new AfterSignIn(_services, timers);
    else if (guest && guest->active())
        next = new ProfileGate(_services, true);
    else
        next = new SignedOutFlow(_services, timers, lookup);
    // A new gate (the first profile after the code was verified) takes the keys
    // that were in the old one.
    const bool handKeysOn = FocusLanding::keysLostOrInside(_current);
    if (_current) {
        _current->hide();
        _current->deleteLater();
    }
    _current = next;
    _column->addWidget(next);
    if (handKeysOn)
        FocusLanding::focusFirstControlSoon(next); // once it shows
}

SignedOutFlow::SignedOutFlow(ServiceRegistry &services, TimerScheduler &timers, HostLookup &lookup, QWidget *parent)
    : QWidget(parent), _services(services), _timers(timers), _lookup(lookup)
{
    bareColumn(this);
    // The choice waits for the event loop, when rebuild() has already put this widget in place.
    // _decide() can start guest mode, a state the parent listens to for its own rebuild. If this
    // widget is destroyed first, the call is dropped.
    QTimer::singleShot(0, this, &SignedOutFlow::_decide);
}

void SignedOutFlow::_decide()
{
    AppDatabase *db = _services.find<AppDatabase>();
    const std::optional<QString> device = DeviceId::get();
    const QString arm = PreviewTour::arm(db, device);
    const bool showTour = PreviewTour::shouldShow(db, device);
    GuestMode *guest = _services.find<GuestMode>();
    // The "guest" arm skips the account screen, but only while the user hasn't decided about guest
    // mode. Nothing is laid out here in that case: the onboarding screen replaces this whole flow
    // with the profile form once guest mode is active.
    if (arm == QLatin1String("guest") && guest && !guest->decided()) {
        guest->start();
        return;
    }
    _arm = arm;
    _showTour = showTour;
    _decided = true;
    if (!showTour) {
        layout()->addWidget(new AccountGate(_services, _lookup, _arm));
        return;
    }
    // The tour calls this when it ends. It is hidden and deleted later, since the call may come
    // from inside the tour, and the account screen then takes its place in the layout.
    QPointer<SignedOutFlow> self(this);
    auto *tour = new PreviewTourScreen(_services, [self] {
        if (!self)
            return;
        if (self->_tour) {
            self->_tour->hide();
            self->_tour->deleteLater();
        }
        self->_tour = nullptr;
        self->_showTour = false;
        self->layout()->addWidget(new AccountGate(self->_services, self->_lookup, self->_arm));
    });
    _tour = tour;
    layout()->addWidget(tour);
}

AccountGate::AccountGate(ServiceRegistry &services, HostLookup &lookup, QString arm, QWidget *parent)
    : QWidget(parent), _services(services), _lookup(lookup), _arm(std::move(arm))
{
    bareColumn(this);
    _checkConnectivity();
}

// Each check takes the next number, and an answer is used only if its number is still the latest.
// If check 1 is slow and check 2 starts meanwhile, the counter is 2 and the late answer carrying 1
// is ignored. _checking is set before redraw() so that the busy ring shows while waiting.
void AccountGate::_checkConnectivity()
{
    _checking = true;
    redraw();
    const int generation = ++*_generation;
    QPointer<AccountGate> self(this);
    _lookup.lookup(productWebHost(), [self, generation](bool online) {
        if (!self || generation != *self->_generation)
            return;
        self->_online = online;
        self->_checking = false;
        self->redraw();
        // Logged after the answer was accepted, so an outdated or orphaned answer doesn't count as
        // a viewed screen.
        logFunnel(self->_services,
                  online ? QStringLiteral("account_screen_viewed") : QStringLiteral("account_screen_offline"),
                  {{QStringLiteral("arm"), self->_arm}});
    });
}

// Why the backend signed this computer out, until the user dismisses it (or signs in).
QWidget *AccountGate::signedOutNotice(AccountLink &account)
{
    auto *notice = new QWidget;
    auto *row = new QHBoxLayout(notice);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *text = mutedLabel(QString::fromUtf8(account.accountDeletedByBackend() ? AccountLink::accountDeletedNotice
                                                                                  : AccountLink::signedOutByBackendNotice));
    text->setObjectName(QStringLiteral("signedOutByBackendNotice"));
    row->addWidget(text, 1);
    QPushButton *dismiss = textButton(QStringLiteral("Dismiss"));
    dismiss->setObjectName(QStringLiteral("dismissSignedOutNotice"));
    row->addWidget(dismiss, 0, Qt::AlignTop);
    // The account link may go away before the put-off call below runs, so it is held weakly.
    QPointer<AccountLink> link(&account);
    connect(dismiss, &QPushButton::clicked, notice, [notice, link] {
        // The notice disappears at once, but the account is told only after the click has been
        // handled. A change reported by the account can rebuild the screen, and with it the button
        // whose click is still being processed.
        notice->hide();
        afterThisEvent(notice, [link] {
            if (link)
                link->dismissSignedOutNotice();
        });
    });
    return notice;
}

// Returns null when there is no sync service or nothing to report, so callers test the result
// before adding it.
QLabel *AccountGate::unsentAtSignOutNotice() const
{
    const auto *sync = _services.find<SyncLink>();
    const std::optional<QString> notice = sync ? sync->unsentAtSignOut() : std::nullopt;
    if (!notice)
        return nullptr;
    // A backup's path is one long word: it may break after each folder.
    QString shown = *notice;
    // A zero-width space after each separator gives the label places to wrap. The accessible name
    // below takes the text without these invisible characters.
    shown.replace(QDir::separator(), QString(QDir::separator()) + QChar(0x200B));
    QLabel *label = plainLabel(shown);
    label->setObjectName(QStringLiteral("unsentAtSignOutNotice"));
    label->setAccessibleName(*notice);
    return label;
}

// Draws one of three states from _checking and _online. _checking is tested first because _online
// may still hold the result of the previous check.
void AccountGate::redraw()
{
    QWidget *next;
    if (_checking) {
        next = centred({ring(36)}, 480);
    } else if (_online) {
        auto *card = new AccountCard(_services);
        card->setMaximumWidth(480);
        std::vector<QWidget *> column{new BrandMark(72), titleLabel(QStringLiteral("Welcome to Quivora"), 1.6)};
        if (const auto *account = _services.find<AccountLink>(); account && account->earlierSignInUnreadable()) {
            QLabel *unreadable = mutedLabel(QStringLiteral("Your sign-in couldn't be read from the system keyring."));
            unreadable->setObjectName(QStringLiteral("unreadableSignInNotice"));
            column.push_back(unreadable);
        }
        // The backend notice goes above the card, and so does the unsent one below, so that the
        // reason for being signed out is read before signing in again.
        if (auto *account = _services.find<AccountLink>(); account && account->signedOutByBackend())
            column.push_back(signedOutNotice(*account));
        if (QLabel *unsent = unsentAtSignOutNotice())
            column.push_back(unsent);
        column.push_back(card);
        next = centred(column, 480);
    } else {
        auto *retry = filledButton(QStringLiteral("Retry"));
        connect(retry, &QPushButton::clicked, this, &AccountGate::_checkConnectivity);
        std::vector<QWidget *> column{new BrandMark(72), titleLabel(QStringLiteral("No internet connection"), 1.4),
                                      mutedLabel(QStringLiteral("Quivora needs an internet connection to set up your "
                                                                "account. Connect and try again."))};
        // Shown offline as well: what was left unsent at sign-out doesn't depend on the
        // connection.
        if (QLabel *unsent = unsentAtSignOutNotice())
            column.push_back(unsent);
        column.push_back(retry);
        next = centred(column, 480);
    }
    replaceBody(this, _body, next);
}

// The slow timer starts before the first redraw(), which cancels it again if the profile form can
// be shown right away.
AfterSignIn::AfterSignIn(ServiceRegistry &services, TimerScheduler &timers, QWidget *parent)
    : QWidget(parent), _services(services), _timers(timers)
{
    bareColumn(this);
    startTimer();
    if (auto *sync = services.find<SyncLink>())
        connect(sync, &SyncLink::changed, this, &AfterSignIn::redraw);
    redraw();
}

// The scheduler is held by reference and must outlive this widget.
AfterSignIn::~AfterSignIn()
{
    if (_timer)
        _timers.cancel(*_timer);
}

void AfterSignIn::startTimer()
{
    // At most one slow timer is pending: a retry cancels the old one, so that its remaining time
    // doesn't cut the new wait short.
    if (_timer)
        _timers.cancel(*_timer);
    QPointer<AfterSignIn> self(this);
    _timer = _timers.schedule(slowMs, [self] {
        if (!self)
            return;
        // The timer has fired, so its handle is dropped first; otherwise a later retry or the
        // destructor would cancel a timer that is already done.
        self->_timer.reset();
        self->_slow = true;
        self->redraw();
    });
}

// Goes back to the plain waiting text and gives the new attempt the full time before it counts as
// slow. redraw() is called here too, so that the cleared _slow shows even if the sync service
// reports no change.
void AfterSignIn::retry()
{
    _slow = false;
    startTimer();
    if (auto *sync = _services.find<SyncLink>())
        sync->sync();
    redraw();
}

void AfterSignIn::redraw()
{
    SyncLink *sync = _services.find<SyncLink>();
    const bool finished = sync && sync->firstSyncFinished();
    // Archers count only once the first sync has finished; until then the waiting screen stays.
    const bool archers = finished && sync->archersSynced();
    QWidget *next;
    // Without a sync service nothing will come down: go straight to the first profile.
    if (_startNew || archers || !sync) {
        // Once up, the form stays: a later sync notice or the slow timer must not wipe what was typed.
        if (qobject_cast<ProfileGate *>(_body))
            return;
        // The waiting is over, so the slow timer has no more use.
        if (_timer) {
            _timers.cancel(*_timer);
            _timer.reset();
        }
        next = new ProfileGate(_services, false);
    } else {
        QPointer<AfterSignIn> self(this);
        // This branch is reached with finished true only if no archers were synced, which is why
        // finished is passed as the failed flag. Slow is passed only while the first sync is still
        // running, so the two are not both true.
        next = new GettingReady(
            finished, !finished && _slow, [self] { if (self) self->retry(); },
            // The questions open without waiting, over the window and answered to this
            // step: the body they are asked from is replaced whenever the sync moves on.
            [self] {
                if (!self)
                    return;
                QuestionButtons buttons;
                buttons.cancel = QStringLiteral("Keep waiting");
                buttons.action = QStringLiteral("Set up a new profile");
                buttons.actionVariant = "";
                // By the time the answer comes, the waiting screen may have been replaced and this
                // step may be gone, hence the second test of self.
                askQuestion(self, QStringLiteral("Set up a new profile?"),
                            QStringLiteral("If you already have a Quivora account, your profile is probably still on "
                                           "its way. Starting a new one now could leave you with two. Only continue if "
                                           "this is a brand-new account."),
                            buttons, [self](bool yes) {
                                if (yes && self)
                                    self->startNew();
                            });
            },
            [self] {
                if (!self)
                    return;
                confirmSignOut(self, [self](bool yes) {
                    if (!yes || !self)
                        return;
                    if (auto *account = self->_services.find<AccountLink>())
                        account->signOut([](const std::optional<AccountFailure> &) {});
                });
            });
    }
    replaceBody(this, _body, next);
}

// Shows one of three states: waiting, slow or failed. The busy ring is left out only on failure,
// and failure wins over slow in the text. Retry and the new profile appear once waiting has gone
// wrong or on too long, while signing out is offered in each state.
GettingReady::GettingReady(bool failed, bool slow, std::function<void()> onRetry, std::function<void()> onNewProfile,
                           std::function<void()> onSignOut, QWidget *parent)
    : QWidget(parent)
{
    std::vector<QWidget *> children{new BrandMark(72)};
    if (!failed)
        children.push_back(ring(28));
    children.push_back(titleLabel(failed ? QStringLiteral("We couldn't load your account")
                                         : QStringLiteral("Getting your account ready…"),
                                  1.4));
    children.push_back(mutedLabel(
        failed ? QStringLiteral("Check your connection and try again. If you already have an account, your profile will "
                                "come down once it connects.")
        : slow ? QStringLiteral("This is taking longer than usual. The server is probably still putting its boots on.")
               : QStringLiteral("Syncing your profile and gear.")));
    if (failed || slow) {
        auto *retry = filledButton(QStringLiteral("Try again"));
        connect(retry, &QPushButton::clicked, this, [onRetry] { onRetry(); });
        auto *fresh = textButton(QStringLiteral("Set up a new profile instead"));
        connect(fresh, &QPushButton::clicked, this, [onNewProfile] { onNewProfile(); });
        children.push_back(retry);
        children.push_back(fresh);
    }
    auto *signOut = textButton(QStringLiteral("Not you? Sign out"));
    DestructiveControls::mark(signOut);
    connect(signOut, &QPushButton::clicked, this, [onSignOut] { onSignOut(); });
    children.push_back(signOut);
    bareColumn(this)->addWidget(centred(children, 480));
}

namespace {

// Signs out from the profile gate.
void signOutConfirmed(ServiceRegistry &registry)
{
    // Takes back the flag that ProfileGate set when it opened, as no profile was made. A failed
    // write is logged and doesn't keep the user from signing out.
    if (auto *db = registry.find<AppDatabase>()) {
        try {
            db->setSetting(QStringLiteral("walkthrough_pending"), QStringLiteral("0"));
        } catch (const std::exception &error) {
            ErrorLog::record(QStringLiteral("Walkthrough"), error);
        }
    }
    if (auto *account = registry.find<AccountLink>())
        account->signOut([](const std::optional<AccountFailure> &) {});
}

// Asks over `gate` whether to sign out, and signs out when confirmed.
void signOutFromGate(ServiceRegistry &registry, const QPointer<ProfileGate> &gate)
{
    if (!gate)
        return;
    // The answer comes after this function has returned, so the registry is captured as a pointer
    // and must outlive the question. If the gate has gone meanwhile, a yes has no effect.
    confirmSignOut(gate, [registry = &registry, gate](bool yes) {
        if (yes && gate)
            signOutConfirmed(*registry);
    });
}

} // namespace

ProfileGate::ProfileGate(ServiceRegistry &services, bool forGuest, QWidget *parent) : QWidget(parent)
{
    // Marks the walkthrough as pending before the form is filled in; signing out from this gate
    // sets it back to "0". An error while writing is logged, so that the form still opens.
    if (auto *db = services.find<AppDatabase>()) {
        try {
            db->setSetting(QStringLiteral("walkthrough_pending"), QStringLiteral("1"));
        } catch (const std::exception &error) {
            ErrorLog::record(QStringLiteral("Walkthrough"), error);
        }
    }
    logFunnel(services, QStringLiteral("profile_screen_viewed"));
    ArcherFormOptions options;
    options.firstRun = true;
    auto *account = services.find<AccountLink>();
    // Name and email are suggested only from a signed-in account, and an empty one leaves its
    // option unset instead of passing on a blank.
    if (account && account->signedIn()) {
        if (!account->displayName().isEmpty())
            options.suggestedName = account->displayName();
        if (!account->email().isEmpty())
            options.suggestedEmail = account->email();
    }
    ServiceRegistry *registry = &services;
    QPointer<ProfileGate> self(this);
    // The second button depends on how the user got here. A guest can switch to an account at
    // once, while a signed-in user is asked to confirm before being signed out.
    if (forGuest) {
        options.secondaryLabel = QStringLiteral("Sign in");
        options.onSecondary = [registry] {
            logFunnel(*registry, QStringLiteral("guest_signin_tapped"));
            if (auto *guest = registry->find<GuestMode>())
                guest->chooseAccount();
        };
    } else {
        options.secondaryLabel = QStringLiteral("Sign out");
        options.onSecondary = [registry, self] {
            logFunnel(*registry, QStringLiteral("profile_signout_tapped"));
            signOutFromGate(*registry, self);
        };
    }
    _form = new ArcherForm(services, options);
    // At 560 the form isn't below the 200 limit in centred(), so it fills the column instead of
    // shrinking to its own width.
    _form->setMaximumWidth(560);
    bareColumn(this)->addWidget(
        centred({new BrandMark(72), titleLabel(QStringLiteral("Set up your archer profile"), 1.5),
                 mutedLabel(QStringLiteral("You can add more profiles later for family or teammates.")), _form},
                560));
}

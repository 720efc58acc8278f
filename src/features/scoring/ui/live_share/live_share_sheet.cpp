/*
 * Lets a user create, copy, share and stop a live link to one round, and shows a strip when that
 * link may lag behind the scores. LiveShareSheet syncs first, asks the backend for a token, stores
 * it in the round's options and redraws itself from _token, _busy and _error. Stopping runs the
 * other way: revoke first, then remove the stored token. Both widgets reach the services through
 * the callbacks in LiveShareServices, and the changed() signals of its notifiers reach them
 * through onServiceChanged(). registerLiveSharePages() hooks both into PageBuilders.
 */
#include "features/scoring/ui/live_share/live_share_sheet.h"

#include "build_config.h"
#include "cloud/auth_service.h"
#include "cloud/connectivity_service.h"
#include "cloud/round_share_repository.h"
#include "cloud/sync_service.h"
#include "data/shoot_repository.h"
#include "features/scoring/rounds/round_share_status.h"
#include "platform/ui/desktop_share_sheet.h"
#include "support/future_then.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/message_bar.h"
#include "widgets/page_builders.h"
#include "widgets/placed_visibility.h"
#include "widgets/run_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Serves twice: as the standing hint beside a disabled create button, and as the error when
// startSharing() finds nobody signed in.
const QString signInHint = QStringLiteral("Sign in from the Profile tab to share a live link.");
const QString offlineHint = QStringLiteral("You're offline. Connect to the internet to create a live link.");
const QString missingRound = QStringLiteral("Couldn't find this round to share -- try again in a moment.");
// Covers each failure that isn't a format error, whether it came from the sync or the share
// request, and also a failure to store the token.
const QString createFailed = QStringLiteral("Couldn't create the link. Check your connection and try again.");
const QString stopFailed = QStringLiteral("Couldn't stop sharing. Check your connection and try again.");

// Tells whether a reply couldn't be understood, as opposed to not arriving. The type inside an
// exception_ptr can be read only by rethrowing it, hence the try block. The pointer must not be
// null; the callers test that first.
bool isFormatError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransportError &e) {
        return e.kind() == TransportError::Kind::format;
    } catch (const QJsonParseError &) {
        return true;
    } catch (...) {
        return false;
    }
}

void colourAsError(QLabel *label)
{
    setStyleRole(label, "alertText");
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Stores (or with none, removes) the token on the round as it is stored now, so that
// options another writer (the sync) changed meanwhile stay.
void storeShareToken(ShootRepository &rounds, qint64 roundId, const std::optional<QString> &token)
{
    // Reads the round afresh rather than taking options from the caller. A round that is no longer
    // stored is skipped silently, so callers see success in that case.
    const std::optional<ShootRound> current = rounds.byId(roundId);
    if (!current)
        return;
    QJsonObject options = current->options;
    if (token)
        options.insert(QStringLiteral("shareToken"), *token);
    else
        options.remove(QStringLiteral("shareToken"));
    // Only options is set on the change object; the whole options object is written back, with the
    // other keys as just read.
    RoundChanges changes;
    changes.options = options;
    rounds.updateRound(roundId, changes);
}

} // namespace

// Wraps the registered services in callbacks, so the widgets never touch the registry. A service
// that isn't registered gives a null pointer, which each callback tests: without auth nobody is
// signed in, without connectivity the app counts as online, and without sync there is nothing
// running and no problem. The captured pointers are not owned, so the services must outlive the
// callbacks.
LiveShareServices LiveShareServices::fromRegistry(ServiceRegistry &registry)
{
    LiveShareServices s;
    AuthService *auth = registry.find<AuthService>();
    ConnectivityService *connectivity = registry.find<ConnectivityService>();
    SyncService *sync = registry.find<SyncService>();
    RoundShareRepository *shares = registry.find<RoundShareRepository>();
    s.signedIn = [auth] { return auth && auth->signedIn(); };
    s.offline = [connectivity] { return connectivity && connectivity->offline(); };
    s.syncRunning = [sync] { return sync && sync->running(); };
    s.syncProblem = [sync] { return sync ? sync->lastMessage() : std::nullopt; };
    // With no sync service an already finished future is returned, so startSharing() goes straight
    // on to the share request.
    s.sync = [sync] { return sync ? sync->syncFresh() : doneFuture(); };
    s.share = [shares](const QString &uuid) {
        // A missing repository is reported through a failed future, not a throw, so the caller
        // handles it in the same place as a failed request.
        return shares ? shares->share(uuid)
                      : failedFuture<QString>(std::make_exception_ptr(RoundShareException(QStringLiteral("Not available."))));
    };
    s.revoke = [shares](const QString &uuid) {
        return shares ? shares->revoke(uuid)
                      : failedFuture<void>(std::make_exception_ptr(RoundShareException(QStringLiteral("Not available."))));
    };
    // The casts give the three pointers one common type for the list. Null ones are dropped,
    // because the widgets connect to each entry without testing it.
    for (QObject *o : {static_cast<QObject *>(auth), static_cast<QObject *>(connectivity), static_cast<QObject *>(sync)})
        if (o)
            s.notifiers.append(o);
    return s;
}

// Builds the address viewers open. Trailing slashes are cut first so the path never starts with
// two: site "host//" and token "abc" give "host/live/abc".
QString liveShareLink(const QString &token, const QString &site)
{
    QString base = site;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/live/") + token;
}

LiveShareSheet::LiveShareSheet(const ShootRound &round, ShootRepository &rounds, LiveShareServices services,
                               QString site, QWidget *parent)
    : QWidget(parent), _round(round), _rounds(rounds), _services(std::move(services)), _site(std::move(site))
{
    setObjectName(QStringLiteral("liveShareSheet"));
    // A round that already carries a token opens with its link shown instead of the create button.
    _token = RoundShareStatus::shareToken(round);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    auto *icon = new StockIconBox(QStringLiteral("sensors"), 24, &ColorScheme::primary, this);
    auto *title = new QLabel(QStringLiteral("Share live scoring"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    title->setFont(big);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    _explain = wrapped({}, this);
    _explain->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(_explain);
    _hint = wrapped({}, this);
    _hint->setObjectName(QStringLiteral("hint"));
    colourAsError(_hint);
    column->addWidget(_hint);
    _errorLabel = wrapped({}, this);
    _errorLabel->setObjectName(QStringLiteral("error"));
    colourAsError(_errorLabel);
    QFont small = _errorLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    _errorLabel->setFont(small);
    column->addWidget(_errorLabel);

    _create = new QPushButton(this);
    _create->setObjectName(QStringLiteral("create"));
    _create->setProperty("filled", true);
    // The RunState belongs to the button, and rebuild() fetches it again with RunState::of(), so
    // it has to exist before the first rebuild().
    connect(new RunState(_create), &RunState::run, this, &LiveShareSheet::startSharing);
    column->addWidget(_create);

    _linkBox = new QWidget(this);
    _linkBox->setObjectName(QStringLiteral("linkBox"));
    // A plain child widget doesn't paint its own background, so without this the AlternateBase
    // role set next would have no visible effect.
    _linkBox->setAutoFillBackground(true);
    _linkBox->setBackgroundRole(QPalette::AlternateBase);
    auto *linkRow = new QHBoxLayout(_linkBox);
    linkRow->setContentsMargins(12, 6, 6, 6);
    _linkText = new QLabel(_linkBox);
    _linkText->setObjectName(QStringLiteral("link"));
    _linkText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _linkText->setMinimumWidth(80);
    linkRow->addWidget(_linkText, 1);
    auto *copy = new QToolButton(_linkBox);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setIcon(stockIcon(QStringLiteral("content_copy_outlined"), QPalette::ButtonText));
    copy->setToolTip(QStringLiteral("Copy link"));
    copy->setAccessibleName(QStringLiteral("Copy link"));
    connect(copy, &QToolButton::clicked, this, &LiveShareSheet::copyLink);
    linkRow->addWidget(copy);
    column->addWidget(_linkBox);

    auto *buttons = new QHBoxLayout;
    _share = new QPushButton(QStringLiteral("Share link"), this);
    _share->setObjectName(QStringLiteral("share"));
    _share->setProperty("filled", true);
    _share->setIcon(stockIcon(QStringLiteral("share"), QPalette::ButtonText));
    connect(_share, &QPushButton::clicked, this, &LiveShareSheet::shareLink);
    _stop = new QPushButton(QStringLiteral("Stop sharing"), this);
    _stop->setObjectName(QStringLiteral("stop"));
    connect(_stop, &QPushButton::clicked, this, &LiveShareSheet::confirmStopSharing);
    buttons->addWidget(_share, 1);
    buttons->addWidget(_stop, 1);
    column->addLayout(buttons);
    _status = wrapped({}, this);
    _status->setObjectName(QStringLiteral("status"));
    _status->setForegroundRole(QPalette::PlaceholderText);
    _status->setFont(small);
    column->addWidget(_status);
    column->addStretch(1);

    // The notifiers are plain QObject pointers of different classes, so the connection goes by
    // name. Qt checks the names at run time, not at compile time: each notifier must declare a
    // changed() signal.
    for (QObject *notifier : _services.notifiers)
        connect(notifier, SIGNAL(changed()), this, SLOT(onServiceChanged()));
    // Comes last because rebuild() writes to nearly all the widgets created above.
    rebuild();
}

// Empty while there is no token; the copy and share buttons are hidden in that state.
QString LiveShareSheet::link() const { return _token ? liveShareLink(*_token, _site) : QString(); }

// Brings all the widgets in line with the current token, busy flag, error and service state. It
// changes none of these, so it can be called after any change, and must be called after each one
// for the sheet to show it.
void LiveShareSheet::rebuild()
{
    const bool linked = _token.has_value();
    _explain->setText(linked ? QStringLiteral("Anyone with this link can watch ") + _round.name
                                   + QStringLiteral("'s scores live, no account needed. It updates as you score each end.")
                             : QStringLiteral("Get a link anyone can open to watch this round's scores update as you "
                                              "shoot -- no account or app install needed on their end."));
    // One reason at a time, sign-in first: someone both signed out and offline is told to sign in.
    // With a link present no hint is needed, as the create button is hidden.
    QString hint;
    if (!linked) {
        if (!_services.signedIn())
            hint = signInHint;
        else if (_services.offline())
            hint = offlineHint;
    }
    _hint->setText(hint);
    _hint->setVisible(!hint.isEmpty());
    _errorLabel->setText(_error.value_or(QString()));
    _errorLabel->setVisible(_error.has_value());

    _create->setVisible(!linked);
    // Drawn icons: a glyph the fonts may lack shows as an empty box.
    _create->setText(_busy ? QStringLiteral("Creating link…") : QStringLiteral("Create share link"));
    RunState *creating = RunState::of(_create);
    creating->setIdleIcon(stockIcon(QStringLiteral("link"), QPalette::ButtonText), QSize(16, 16));
    creating->setRunning(_busy && !linked);
    // Stays enabled during a run even if a hint appears meanwhile, such as on losing the
    // connection. A second press then does nothing, since startSharing() returns while _busy is
    // set.
    _create->setEnabled(_busy || hint.isEmpty());

    _linkBox->setVisible(linked);
    _share->setVisible(linked);
    _stop->setVisible(linked);
    _status->setVisible(linked);
    if (linked) {
        const QString full = link();
        _linkText->setToolTip(full);
        // The width is taken as at least 120 pixels, as the label may be narrower before layout:
        // 80 is treated as 120, while 300 stays 300. The tooltip keeps the full link.
        _linkText->setText(_linkText->fontMetrics().elidedText(full, Qt::ElideRight, std::max(120, _linkText->width())));
        _share->setEnabled(!_busy);
        _stop->setEnabled(!_busy);
        QString status;
        // The first match wins: being offline outranks a running sync, and a running sync outranks
        // an earlier problem, since it may be about to clear it.
        if (_services.offline())
            status = QStringLiteral("You're offline: viewers will see your scores once you're back online.");
        else if (_services.syncRunning())
            status = QStringLiteral("Updating the link…");
        else if (!_services.syncProblem())
            status = QStringLiteral("The link updates each time you score.");
        else
            status = QStringLiteral("The link's last update didn't go through; it will retry.");
        _status->setText(status);
    }
}

// Creates the link in three steps, each started only if the one before succeeded: sync, share
// request, store the token. Each path that finds the sheet still open finishes through end(),
// which releases _busy.
void LiveShareSheet::startSharing()
{
    if (_busy)
        return;
    _busy = true;
    _error.reset();
    rebuild();
    QPointer<LiveShareSheet> self(this);
    // The one way out of a run. Both fields are set before rebuild(), which reads them to choose
    // the texts and to enable buttons. The guarded pointer makes this a no-op once the sheet is
    // gone.
    const auto end = [self](const std::optional<QString> &error) {
        if (!self)
            return;
        self->_error = error;
        self->_busy = false;
        self->rebuild();
    };
    if (!_services.signedIn())
        return end(signInHint);
    // The backend knows the round by its uuid, so without one there is nothing to ask for.
    if (!_round.uuid || _round.uuid->isEmpty())
        return end(missingRound);
    const QString uuid = *_round.uuid;
    // Copied into locals because the steps below can finish after the sheet is destroyed, when its
    // members can't be read.
    ShootRepository *rounds = &_rounds;
    const qint64 roundId = _round.id;
    const LiveShareServices services = _services;
    // The sync comes before the share request so that the round has been sent up by the time a
    // link to it is asked for. The repository, not the sheet, is passed as context, because the
    // last step must still run after the sheet closes.
    whenFinished(&_rounds, _services.sync(), [self, end, uuid, services, rounds, roundId](QFuture<void> synced) {
        // Closing the sheet during the sync abandons the attempt: no link has been requested yet,
        // so nothing needs storing.
        if (!self)
            return;
        if (std::exception_ptr error = exceptionOf(synced))
            return end(isFormatError(error) ? missingRound : createFailed);
        whenFinished(rounds, services.share(uuid), [self, end, rounds, roundId](QFuture<QString> shared) {
            if (std::exception_ptr error = exceptionOf(shared)) {
                end(isFormatError(error) ? missingRound : createFailed);
                return;
            }
            const QString token = shared.result();
            // The link is live on the backend now: keep its token even when the sheet has closed.
            try {
                storeShareToken(*rounds, roundId, token);
            } catch (...) {
                return end(createFailed);
            }
            // Set before end(), so that its rebuild() already switches to the link view.
            if (self)
                self->_token = token;
            const std::optional<QString> noError;
            end(noError);
        });
    });
}

void LiveShareSheet::confirmStopSharing()
{
    // The answer arrives through a callback, and the sheet may have been closed by then.
    QPointer<LiveShareSheet> self(this);
    confirmDelete(this, QStringLiteral("Stop sharing?"),
                  QStringLiteral("The link will stop working for anyone who has it. You can create a new link later."),
                  [self](bool confirmed) {
                      if (confirmed && self)
                          self->stopSharing();
                  },
                  QStringLiteral("Stop sharing"));
}

// Revokes on the backend first and forgets the token only when that succeeded. After a failed
// revoke both the stored token and _token stay, so the link is still shown and stopping can be
// tried again.
void LiveShareSheet::stopSharing()
{
    _busy = true;
    _error.reset();
    rebuild();
    QPointer<LiveShareSheet> self(this);
    ShootRepository *rounds = &_rounds;
    const qint64 roundId = _round.id;
    const auto removeToken = [rounds, roundId] { storeShareToken(*rounds, roundId, std::nullopt); };
    // Takes a null pointer for success. The stored token is removed before self is tested, and an
    // exception from that step is turned into the same error as a failed revoke.
    const auto done = [self, removeToken](std::exception_ptr error) {
        if (!error) {
            // The link is dead on the backend: never leave it shown as live, sheet open or not.
            try {
                removeToken();
            } catch (...) {
                error = std::current_exception();
            }
        }
        if (!self)
            return;
        if (error) {
            self->_error = stopFailed;
        } else {
            self->_token.reset();
        }
        self->_busy = false;
        self->rebuild();
    };
    // With no uuid there is nothing to revoke, so this counts as success and just clears the
    // token.
    if (!_round.uuid || _round.uuid->isEmpty())
        return done(nullptr);
    whenFinished(rounds, _services.revoke(*_round.uuid), [done](QFuture<void> revoked) { done(exceptionOf(revoked)); });
}

void LiveShareSheet::copyLink()
{
    // Uses link() and not the label's text, which may be shortened with an ellipsis.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(link());
    showMessageBar(this, QStringLiteral("Link copied"));
}

void LiveShareSheet::shareLink()
{
    // A message is shown when the text went to the clipboard instead, as the user would otherwise
    // see nothing happen, or when sharing threw a ShareError. Other outcomes stay silent.
    try {
        if (appShareSheet().shareText(this, link(), _round.name + QStringLiteral(" -- live scoring"))
            == TextShared::toClipboard)
            showMessageBar(this, QStringLiteral("Copied the link to the clipboard."));
    } catch (const ShareError &) {
        showMessageBar(this, QStringLiteral("Couldn't open the share sheet."));
    }
}

LiveShareSheet *showLiveShareSheet(QWidget *context, const ShootRound &round, ShootRepository &rounds,
                                   LiveShareServices services, const QString &site)
{
    LiveShareSheet *made = nullptr;
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    // The builder captures locals by reference and moves services out, so it has to run once and
    // before this function returns. If it doesn't run, the result is null.
    openAdaptiveSheet(
        [&](AdaptiveSheet &sheet) {
            made = new LiveShareSheet(round, rounds, std::move(services), site, &sheet);
            return made;
        },
        context, [](const std::optional<QVariant> &) {}, options);
    return made;
}

SharedSyncNotice::SharedSyncNotice(const ShootRound &round, LiveShareServices services, QWidget *parent)
    : QWidget(parent), _round(round), _services(std::move(services))
{
    setObjectName(QStringLiteral("sharedSyncNotice"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    _label = new QLabel(this);
    _label->setWordWrap(true);
    QFont small = _label->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    _label->setFont(small);
    row->addWidget(_label);
    for (QObject *notifier : _services.notifiers)
        connect(notifier, SIGNAL(changed()), this, SLOT(onServiceChanged()));
    refresh();
}

// Gives the warning to show, or none when the strip should be hidden: the round isn't shared, or
// no trouble is known. Offline is tested first, since it explains why a sync would fail.
std::optional<QString> SharedSyncNotice::text() const
{
    if (!RoundShareStatus::isSharedLive(_round))
        return std::nullopt;
    if (_services.offline())
        return QStringLiteral("You're offline -- people watching your live link will see these scores once you're back online.");
    if (_services.syncProblem())
        return QStringLiteral("Your latest scores haven't reached the live link yet. It will keep retrying.");
    return std::nullopt;
}

// Sets the text and colours before the visibility, so the strip never appears with an old message.
void SharedSyncNotice::refresh()
{
    const std::optional<QString> shown = text();
    _label->setText(shown.value_or(QString()));
    applyColours();
    setVisibleInPage(this, shown.has_value());
}

// The strip is in the secondary container colour, its text in the matching
// foreground; both follow a light/dark switch.
void SharedSyncNotice::applyColours()
{
    QPalette pal = _label->palette();
    pal.setColor(QPalette::WindowText, QColor(themeColors(this).onSecondaryContainer));
    _label->setPalette(pal);
    // Setting the label's palette repaints the label only; the strip's background is drawn in
    // paintEvent(), so it needs its own repaint.
    update();
}

void SharedSyncNotice::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(themeColors(this).secondaryContainer));
}

void SharedSyncNotice::changeEvent(QEvent *event)
{
    // applyColours() changes the label's palette, not this widget's, so it doesn't trigger this
    // handler again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
    QWidget::changeEvent(event);
}

// Installs the two builders that other pages call. They keep a reference to the registry, which
// must outlive them, and look the services up on each call, so a service registered later is still
// found.
void registerLiveSharePages(ServiceRegistry &registry)
{
    PageBuilders &pages = registry.get<PageBuilders>();
    const QString site = QString::fromUtf8(BuildConfig::websiteUrl);
    pages.showLiveShareSheet = [&registry, site](QWidget *context, const ShootRound &round) {
        showLiveShareSheet(context, round, registry.get<ShootRepository>(), LiveShareServices::fromRegistry(registry), site);
    };
    pages.sharedSyncNotice = [&registry](const ShootRound &round) -> QWidget * {
        // Returns null for a round that isn't shared, so callers must test the result. The notice
        // is made without a parent, which leaves its ownership to the caller.
        if (!RoundShareStatus::isSharedLive(round))
            return nullptr;
        return new SharedSyncNotice(round, LiveShareServices::fromRegistry(registry));
    };
}

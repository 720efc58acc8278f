/*
 * Drives a page whose state lives in a few members (_invites, _athletes, _names, _error and the
 * busy flags) and is drawn from scratch by rebuild() after a change. User actions send a request
 * to CoachLinkRepository, and the reply handler updates the state and then redraws or starts
 * refresh(), which reads both lists again. createInvite() and redeem() stay busy until that
 * refresh has ended, so its callback must run on failure as well. Flags and errors have to be set
 * before rebuild(), because it copies them into the widgets. The athlete sheet is separate: it
 * makes its own request and fills itself once.
 */
#include "features/coaching/ui/coach_link_screen.h"

#include "cloud/auth_service.h"
#include "data/archer_repository.h"
#include "features/coaching/coaching_dates.h"
#include "features/coaching/team_board.h"
#include "features/coaching/ui/coaching_parts.h"
#include "features/coaching/ui/team_leaderboard_screen.h"
#include "platform/ui/desktop_share_sheet.h"
#include "support/future_then.h"
#include "support/service_registry.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/frame_pacer.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/list_parts.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/progress_ring.h"
#include "widgets/run_state.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace coaching_parts;

namespace {

const QString unreachable = QStringLiteral("Couldn't reach the server. Check your connection and try again.");

// Sorts the error by rethrowing it, since an exception_ptr can't be looked into directly. A
// CoachLinkException yields its own message; any other type yields nullopt, and the caller then
// falls back to the text about the connection. The pointer must not be null, so callers test
// exceptionOf() first.
std::optional<QString> linkMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CoachLinkException &e) {
        return e.message();
    } catch (...) {
    }
    return std::nullopt;
}

// Puts a divider before each row but the first, so three rows get two lines and one row gets none.
// An empty list would give a bare card; both callers check for that beforehand.
QFrame *rowsCard(const QList<QWidget *> &rows)
{
    QFrame *card = listparts::card(nullptr, 10, 0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setProperty("role", QStringLiteral("divider"));
            listparts::cardLayout(card)->addWidget(line);
        }
        listparts::cardLayout(card)->addWidget(rows[i]);
    }
    return card;
}

} // namespace

CoachLinkScreen::CoachLinkScreen(ServiceRegistry &registry, QWidget *parent) : QWidget(parent), _registry(registry)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Coach links");
    bar.icon = QStringLiteral("supervisor_account");
    bar.showBackAtRoot = true;
    bar.tutorialKey = QStringLiteral("Coach links");
    bar.actions = {refreshAction(this, [this] { refresh(); })};
    outer->addWidget(new BrandAppBar(bar, this));
    _area = new RebuildArea(this);
    outer->addWidget(_area, 1);

    // The code row is made once and kept outside the rebuilt area, so the typed code survives a
    // redraw. rebuild() moves it into the new content when it is wanted.
    _codeRow = new QWidget(this);
    _codeRow->hide();
    auto *row = new QHBoxLayout(_codeRow);
    row->setContentsMargins(0, 0, 0, 0);
    _code = new QLineEdit(_codeRow);
    _code->setObjectName(QStringLiteral("inviteCode"));
    _code->setPlaceholderText(QStringLiteral("Invite code"));
    _code->setAccessibleName(QStringLiteral("Invite code"));
    // setText() puts the cursor at the end, so its place is saved first and put back: a "b" typed
    // between A and C leaves the cursor at 2, not 3. setText() doesn't emit textEdited, so this
    // handler isn't called again by its own change.
    connect(_code, &QLineEdit::textEdited, _code, [this](const QString &typed) {
        const int at = _code->cursorPosition();
        _code->setText(typed.toUpper());
        _code->setCursorPosition(at);
    });
    connect(_code, &QLineEdit::returnPressed, this, &CoachLinkScreen::redeem);
    row->addWidget(_code, 1);
    _add = new QPushButton(QStringLiteral("Add"), _codeRow);
    _add->setObjectName(QStringLiteral("addAthlete"));
    _add->setProperty("variant", QStringLiteral("filled"));
    connect(new RunState(_add, FrameTime::of(_registry).timers, RunState::Ring::onPrimary), &RunState::run, this,
            &CoachLinkScreen::redeem);
    row->addWidget(_add);

    if (auto *auth = registry.find<AuthService>())
        connect(auth, &AuthService::changed, this, &CoachLinkScreen::rebuild);
    connect(&registry.get<ArcherRepository>(), &ArcherRepository::changed, this, &CoachLinkScreen::rebuild);
    rebuild();
    refresh();
}

// Without an AuthService in the registry the user counts as signed out.
bool CoachLinkScreen::signedIn() const
{
    const auto *auth = _registry.find<AuthService>();
    return auth && auth->signedIn();
}

// Fetches invites, then athletes, then missing names, each step started from the reply to the one
// before. Lists from an earlier load stay on screen until both new ones have come.
void CoachLinkScreen::refresh(std::function<void()> then)
{
    CoachLinkRepository &links = _registry.get<CoachLinkRepository>();
    _error.reset();
    // A counter and not a flag, as loads can overlap: with two running it is 2, and when the first
    // ends it drops to 1, so loading() stays true.
    ++_loads;
    rebuild();
    // Shared by both requests. It leaves _invites and _athletes as they were and still runs
    // `then`, because createInvite() and redeem() clear their busy flags there; without that their
    // buttons would stay at work after a failed load.
    const auto failed = [this, then] {
        --_loads;
        _error = QStringLiteral("Couldn't load your coach links. Check your connection and pull to refresh or reopen "
                                "this page.");
        rebuild();
        if (then)
            then();
    };
    whenFinished(this, links.myInvites(), [this, then, failed, &links](QFuture<QList<CoachLink>> invites) {
        if (exceptionOf(invites))
            return failed();
        // The invites future is carried along and not stored yet, so a failure here can't leave
        // new invites beside old athletes.
        whenFinished(this, links.myCoachedAthletes(), [this, then, failed, invites](QFuture<QList<CoachLink>> athletes) {
            if (exceptionOf(athletes))
                return failed();
            --_loads;
            _invites = invites.result();
            _athletes = athletes.result();
            rebuild();
            // Names are kept by link id across loads, so a refresh asks just for those it lacks.
            QList<CoachLink> unnamed;
            for (const CoachLink &link : *_athletes)
                if (!_names.contains(link.id))
                    unnamed.append(link);
            loadNames(unnamed, then);
        });
    });
}

// Works through the list one request at a time: it takes the first link, and the reply handler
// calls this method again with the rest. Three unnamed athletes mean three requests in a row, then
// a fourth call with an empty list, which runs `then`. A failed name doesn't stop the others.
void CoachLinkScreen::loadNames(QList<CoachLink> pending, std::function<void()> then)
{
    if (pending.isEmpty()) {
        if (then)
            then();
        return;
    }
    const CoachLink link = pending.takeFirst();
    whenFinished(this, _registry.get<CoachLinkRepository>().athleteSummary(link.athleteUuid),
                 [this, link, pending, then](QFuture<QJsonObject> reply) {
                     // A name that cannot be fetched keeps the row's fallback; the next load tries again.
                     if (!exceptionOf(reply)) {
                         _names.insert(link.id, team::athleteName(reply.result()));
                         // Redrawn per name, so rows get their names as these arrive and not all
                         // at the end.
                         rebuild();
                     }
                     loadNames(pending, then);
                 });
}

// _creating covers the whole chain of request, refresh and sharing, so a second call in that time
// does nothing, for this archer or another.
void CoachLinkScreen::createInvite(const QString &athleteUuid)
{
    if (_creating)
        return;
    _creating = true;
    _error.reset();
    rebuild();
    whenFinished(this, _registry.get<CoachLinkRepository>().createInvite(athleteUuid), [this](QFuture<QString> done) {
        if (const std::exception_ptr error = exceptionOf(done)) {
            _error = linkMessage(error).value_or(QStringLiteral("Couldn't create the invite. ") + unreachable);
            _creating = false;
            rebuild();
            return;
        }
        const QString code = done.result();
        // Sharing waits for the refresh, so the new invite can be in the list by then. If the
        // refresh fails the code is shared all the same, as it came with the earlier reply.
        refresh([this, code] {
            try {
                const TextShared where = appShareSheet().shareText(
                    this, team::inviteShareText(code), QStringLiteral("Quivora coach invite"));
                if (where == TextShared::toClipboard)
                    showMessageBar(this, QStringLiteral("Invite copied to the clipboard."));
            } catch (const std::exception &) {
                _error = QStringLiteral("Couldn't create the invite. ") + unreachable;
            }
            _creating = false;
            rebuild();
        });
    });
}

void CoachLinkScreen::redeem()
{
    if (_redeeming)
        return;
    const QString code = _code->text().trimmed();
    // Checked before _redeeming is set, so a field that is empty or holds just spaces leads to a
    // hint and no request.
    if (code.isEmpty()) {
        _error = QStringLiteral("Type or paste the invite code the athlete sent you, then tap Add.");
        rebuild();
        return;
    }
    _redeeming = true;
    _error.reset();
    rebuild();
    whenFinished(this, _registry.get<CoachLinkRepository>().redeem(code), [this](QFuture<void> done) {
        if (const std::exception_ptr error = exceptionOf(done)) {
            _error = linkMessage(error).value_or(QStringLiteral("Couldn't add that athlete. ") + unreachable);
            _redeeming = false;
            rebuild();
            return;
        }
        // Emptied on success alone; after an error the code stays in the field to be corrected.
        _code->clear();
        refresh([this] {
            _redeeming = false;
            rebuild();
        });
    });
}

void CoachLinkScreen::revoke(const CoachLink &link)
{
    const team::RevokeQuestion question = team::revokeQuestion(link);
    // link refers to the copy held by the row button's handler, which a rebuild may delete while
    // the question is open. The callbacks therefore take their own copy of the id.
    const QString id = link.id;
    confirmDelete(this, question.title, question.message, [this, id](bool confirmed) {
        if (!confirmed)
            return;
        whenFinished(this, _registry.get<CoachLinkRepository>().revoke(id), [this](QFuture<void> done) {
            if (exceptionOf(done)) {
                _error = QStringLiteral("Couldn't update that invite. ") + unreachable;
                rebuild();
                return;
            }
            refresh();
        });
    }, question.action);
}

void CoachLinkScreen::showAthleteSummary(const CoachLink &link)
{
    CoachLinkRepository *links = &_registry.get<CoachLinkRepository>();
    const QString uuid = link.athleteUuid;
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    openAdaptiveSheet([links, uuid](AdaptiveSheet &) { return new AthleteSummaryView(*links, uuid); }, this, {},
                      options);
}

void CoachLinkScreen::rebuild()
{
    // The code row may sit in the old content, which goes away with its children when the area is
    // rebuilt. Taking it back first saves the field, its text and the widgets behind _code and
    // _add.
    _codeRow->setParent(this);
    _codeRow->hide();
    // The Add button outlives redraws, so its busy state is set here; invite buttons are new each
    // time and get theirs when made.
    RunState::of(_add)->setRunning(_redeeming);
    _area->rebuild([this](QVBoxLayout *column) {
        // Signed out, the page ends here: a stored error isn't shown and the code row stays hidden
        // under the screen.
        if (!signedIn()) {
            QLabel *signIn = text(QStringLiteral("Sign in from the Profile tab first -- coach links work between two "
                                                 "accounts, so you need to be signed in. Then come back to this page."));
            signIn->setObjectName(QStringLiteral("signInText"));
            column->addWidget(signIn);
            return;
        }
        if (_error) {
            QLabel *error = errorText(*_error, false);
            error->setObjectName(QStringLiteral("linkError"));
            column->addWidget(error);
        }
        column->addWidget(new SectionNote(QStringLiteral("This page does two jobs. If you are the archer, invite your "
                                                         "coach below with a code. If you are the coach, scroll to "
                                                         "\"Athletes you coach\" and type in the code your archer sent "
                                                         "you.")));
        column->addWidget(new SectionHeader(QStringLiteral("Invite a coach")));
        column->addWidget(text(QStringLiteral("A coach who redeems your code can see a summary of your recent rounds and "
                                              "draw-cycle sessions -- nothing else in the app."),
                               true, true));
        for (const ArcherProfile &archer : _registry.get<ArcherRepository>().archers()) {
            if (!archer.uuid)
                continue;
            auto *invite = new QPushButton(stockIcon(QStringLiteral("person_add"), QPalette::Highlight),
                                           QStringLiteral("Invite a coach for ") + archer.name);
            invite->setObjectName(QStringLiteral("invite:") + *archer.uuid);
            invite->setProperty("variant", QStringLiteral("outlined"));
            const QString uuid = *archer.uuid;
            // At work while an invite is made (for whichever archer): a press then makes none.
            auto *inviting = new RunState(invite, FrameTime::of(_registry).timers);
            inviting->setRunning(_creating);
            connect(inviting, &RunState::run, this, [this, uuid] { createInvite(uuid); });
            column->addWidget(invite, 0, Qt::AlignLeft);
        }
        if (_invites && !_invites->isEmpty()) {
            QList<QWidget *> rows;
            for (const CoachLink &link : *_invites) {
                RowOptions row;
                row.title = link.inviteCode;
                row.subtitle = team::inviteSubtitle(link);
                // These two statuses can be ended: pending offers "Cancel invite", active "Remove
                // coach", and any other status leaves the row without a button.
                if (link.status == QLatin1String("pending") || link.status == QLatin1String("active")) {
                    QToolButton *off = listparts::iconButton(
                        QStringLiteral("link_off"), link.status == QLatin1String("pending") ? QStringLiteral("Cancel invite")
                                                                                          : QStringLiteral("Remove coach"));
                    off->setObjectName(QStringLiteral("revoke"));
                    DestructiveControls::mark(off);
                    // link is captured by value because the loop refers into _invites, which the
                    // next load replaces.
                    connect(off, &QToolButton::clicked, this, [this, link] { revoke(link); });
                    row.trailing = {off};
                }
                QWidget *view = denseRow(row);
                view->setObjectName(QStringLiteral("inviteRow"));
                rows.append(view);
            }
            column->addWidget(rowsCard(rows));
        }
        QPushButton *board = textButton(QStringLiteral("Team leaderboard"), QStringLiteral("leaderboard"));
        board->setObjectName(QStringLiteral("teamLeaderboard"));
        ServiceRegistry *registry = &_registry;
        connect(board, &QPushButton::clicked, this, [this, registry] {
            if (NavigationStack *stack = NavigationStack::of(this))
                stack->push(new TeamLeaderboardScreen(*registry));
        });
        column->addWidget(new SectionHeader(QStringLiteral("Athletes you coach"), board));
        // Adding the row to the column hands it to the new content; it was hidden above, so it has
        // to be shown again.
        column->addWidget(_codeRow);
        _codeRow->show();
        // Athletes not loaded yet get the same note as none at all. The return leaves out just the
        // athlete card, the last part of the page.
        if (!_athletes || _athletes->isEmpty()) {
            column->addWidget(new SectionNote(QStringLiteral("No athletes yet -- enter a code they've shared with you. (To "
                                                             "stop coaching an athlete, ask them to remove you from their "
                                                             "side of this page.)")));
            return;
        }
        QList<QWidget *> rows;
        for (const CoachLink &link : *_athletes) {
            RowOptions row;
            row.icon = QStringLiteral("person_outlined");
            row.title = team::athleteTitle(link, _names);
            row.subtitle = team::linkedSince(link);
            row.trailing = {new StockIconBox(QStringLiteral("chevron_right"), 20)};
            row.onTap = [this, link] { showAthleteSummary(link); };
            QWidget *view = denseRow(row);
            view->setObjectName(QStringLiteral("athleteRow"));
            rows.append(view);
        }
        column->addWidget(rowsCard(rows));
    });
}

// ---- AthleteSummaryView

AthleteSummaryView::AthleteSummaryView(CoachLinkRepository &links, const QString &athleteUuid, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("athleteSummary"));
    auto *column = new QVBoxLayout(this);
    // Shown until the reply comes; show() and showFailure() both clear the layout before adding
    // their own widgets.
    column->addWidget(new ProgressRing(this, 28), 0, Qt::AlignCenter);
    whenFinished(this, links.athleteSummary(athleteUuid), [this](QFuture<QJsonObject> reply) {
        if (const std::exception_ptr error = exceptionOf(reply)) {
            const std::optional<QString> message = linkMessage(error);
            showFailure(message ? QStringLiteral("Couldn't load this athlete's summary: ") + *message
                                : QStringLiteral("Couldn't load this athlete's summary. ") + unreachable);
            return;
        }
        show(reply.result());
    });
}

void AthleteSummaryView::showFailure(const QString &message)
{
    clear(layout());
    auto *label = errorText(message, false);
    label->setObjectName(QStringLiteral("summaryError"));
    layout()->addWidget(label);
    // Set after a failure too: loaded() means that the wait is over, not that data came.
    _loaded = true;
}

void AthleteSummaryView::show(const QJsonObject &reply)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    clear(column);
    column->setSpacing(6);
    QLabel *name = boldText(team::athleteName(reply), 1.4);
    name->setObjectName(QStringLiteral("athleteName"));
    column->addWidget(name);
    column->addWidget(text(QStringLiteral("Recent rounds and draw-cycle sessions this athlete has shared by linking you "
                                          "as a coach."),
                           true, true));
    // Adds a heading and one row per item, with rowOf turning the JSON object into a row. A
    // missing or wrongly typed list becomes an empty array through toArray() and so reads "None
    // yet."
    const auto section = [column](const QString &label, const QJsonArray &items,
                                  const std::function<RowOptions(const QJsonObject &)> &rowOf) {
        column->addWidget(boldText(label));
        if (items.isEmpty()) {
            QLabel *none = text(QStringLiteral("None yet."), true, true);
            none->setObjectName(QStringLiteral("noneYet"));
            column->addWidget(none);
            return;
        }
        for (const QJsonValue &item : items)
            column->addWidget(denseRow(rowOf(item.toObject())));
    };
    // JSON numbers are read as doubles. Format 'g' with 15 digits drops idle zeros and keeps large
    // counts whole: 290 gives "290" and 1234567 gives "1234567", where the default of 6 digits
    // would give "1.23457e+06". A missing value gives an empty text.
    const auto shown = [](const QJsonValue &value) {
        return value.isDouble() ? QString::number(value.toDouble(), 'g', 15) : value.toVariant().toString();
    };
    // Present-day milliseconds since 1970 are too large for a 32-bit int, so they are read as a
    // double, which holds them exactly, and cast to qint64. The day is that of the local time
    // zone.
    const auto day = [](const QJsonValue &ms) { return yearMonthDay(QDateTime::fromMSecsSinceEpoch(qint64(ms.toDouble()))); };
    section(QStringLiteral("Recent rounds"), reply.value(QStringLiteral("recent_rounds")).toArray(),
            [shown, day](const QJsonObject &round) {
                RowOptions row;
                row.title = shown(round.value(QStringLiteral("name"))) + QStringLiteral(" \u00b7 ")
                            + shown(round.value(QStringLiteral("total_points"))) + QStringLiteral(" pts");
                row.subtitle = shown(round.value(QStringLiteral("arrows"))) + QStringLiteral(" arrows \u00b7 ")
                               + day(round.value(QStringLiteral("started_at")));
                return row;
            });
    section(QStringLiteral("Draw-cycle sessions"), reply.value(QStringLiteral("draw_cycles")).toArray(),
            [day](const QJsonObject &cycle) {
                RowOptions row;
                // Rounded to a whole number first, so 84.6 shows as "Overall 85/100".
                row.title = QStringLiteral("Overall ")
                            + QString::number(std::round(cycle.value(QStringLiteral("overall")).toDouble()))
                            + QStringLiteral("/100");
                row.subtitle = day(cycle.value(QStringLiteral("recorded_at")));
                return row;
            });
    column->addStretch(1);
    _loaded = true;
}

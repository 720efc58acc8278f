/*
 * Draws the account card and drives signing up, signing in, confirming a code, signing out and
 * deleting the account. The card is a set of state fields (mode, busy flag, texts) that redraw()
 * turns into a fresh body, while the three input fields are kept and moved from body to body.
 * Buttons and Enter lead to methods that check the input and hand an action to _run(), which marks
 * the card busy, starts the action and settles the state when the account link reports back. The
 * address that waits for a code is also kept in the settings, so a new card can reopen the code
 * form. The confirmation dialogs answer through callbacks after their functions have returned.
 */
#include "features/profiles/ui/account/account_card.h"

#include "data/app_database.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/profile_widgets.h"
#include "platform/keyring_with_file_fallback.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/brand/brand_marks.h"
#include "widgets/frame_pacer.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/tab_order.h"
#include "widgets/run_state.h"
#include "widgets/typed_input.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace profiles;

namespace {
// Settings key of the address that waits for a code. An empty value means the same as no value:
// nothing is waiting.
const QString pendingKey = QStringLiteral("pending_confirmation_email");
// Shown for failures of kind Other. submitSignUp() looks for the word "connection" in the shown
// text to log the reason as network, so rewording this changes what is logged.
const QString connectionSentence = QStringLiteral("Something went wrong. Check your connection and try again.");
// How long after a verified code a click on the card is taken for a late click on Verify.
constexpr qint64 verifySettleMs = 800;

// What the action of an account question does to the account.
enum class AnswerDoes { keep, end };

// A small alert: title, scrollable text, a text button that closes with false and
// the action that closes with true. The action is the default button unless
// `keepIsDefault`. An action that ends something (signing out) is never where the
// keys start: the keeping answer takes them.
QDialog *askAccount(QWidget *context, const QString &title, const QString &text, const QString &keep,
                    const QString &action, const char *actionVariant, AnswerDoes does, std::function<void(bool)> answer,
                    bool keepIsDefault = false)
{
    // Parented to the whole window rather than to the card, so a redraw of the card does not take
    // the dialog with it. A null context gives a dialog without a parent.
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("accountConfirm"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(titleLabel(title, 1.3));
    auto *body = new QLabel(text);
    body->setWordWrap(true);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    scroll->setMinimumWidth(360);
    layout->addWidget(scroll);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *no = buttons->addButton(keep, QDialogButtonBox::RejectRole);
    setButtonVariant(no, "text");
    QPushButton *yes = buttons->addButton(action, QDialogButtonBox::AcceptRole);
    setButtonVariant(yes, actionVariant);
    if (does == AnswerDoes::end)
        DestructiveControls::mark(yes);
    yes->setObjectName(QStringLiteral("confirmAction"));
    no->setObjectName(QStringLiteral("confirmCancel"));
    // Set before the box shows, which would make its accept button the default.
    if (keepIsDefault)
        no->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Only Accepted counts as yes. Escape ends a QDialog as rejected, so it answers false just
    // like the keeping button. An empty callback is allowed.
    whenDialogFinishes(dialog, context, [answer = std::move(answer)](int result) {
        if (answer)
            answer(result == QDialog::Accepted);
    });
    // open() returns at once, so the caller gets the dialog while the question is still
    // unanswered; what depends on the answer belongs in the callback.
    dialog->open();
    return dialog;
}

// The double click is included because Qt sends the second press of a quick pair as
// MouseButtonDblClick, not as another MouseButtonPress.
bool isClickEvent(const QEvent *event)
{
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
           || event->type() == QEvent::MouseButtonDblClick;
}

// Tells whether an event asks to go back: Escape, Alt+Left or the mouse's back button.
bool isBackEvent(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A held key sends repeated presses. Counting just the first means that holding Escape
        // goes back one step.
        return !key->isAutoRepeat()
               && (key->key() == Qt::Key_Escape
                   || (key->key() == Qt::Key_Left && key->modifiers().testFlag(Qt::AltModifier)));
    }
    // The release is used and the press ignored, so one click of the back button counts once.
    return event->type() == QEvent::MouseButtonRelease
           && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
}
} // namespace

// The answer is true for signing out. AnswerDoes::end has that button marked as destructive.
QDialog *confirmSignOut(QWidget *context, std::function<void(bool)> answer)
{
    return askAccount(context, QStringLiteral("Sign out?"),
                      QStringLiteral("Your archers, bows and scores stay safe in your account. You will need your "
                                     "email and password, or Google, to sign back in."),
                      QStringLiteral("Stay signed in"), QStringLiteral("Sign out"), "filled", AnswerDoes::end,
                      std::move(answer));
}

// Works like confirmSignOut(), with true meaning that the account is to be deleted. Nothing is
// deleted here; the caller acts on the answer.
QDialog *confirmDeleteAccount(QWidget *context, std::function<void(bool)> answer)
{
    return askAccount(context, QStringLiteral("Delete your account?"),
                      QStringLiteral("This permanently deletes your account and all online data. This includes synced "
                                     "archers, bows, scores, tuning, notes, and photos. You cannot undo this. This "
                                     "email and device cannot create a new account.\n\nData saved only on this device "
                                     "stays here until you uninstall the app."),
                      QStringLiteral("Keep my account"), QStringLiteral("Delete permanently"), "destructiveText",
                      AnswerDoes::end, std::move(answer));
}

// Asks whether changes made while signed out should join nextAccount; true means add them. An
// empty previousAccount leaves out the sentence about changes that belong to an earlier account.
QDialog *askKeepUnsentChanges(QWidget *context, int rows, const QString &previousAccount, const QString &nextAccount,
                              std::function<void(bool)> answer)
{
    // Picks the singular or plural wording throughout. With rows = 1 the text starts "1 change
    // made on this computer while signed out is in no account yet", with rows = 3 it starts "3
    // changes made on this computer while signed out are in no account yet".
    const bool one = rows == 1;
    const QString changes = one ? QStringLiteral("1 change") : QStringLiteral("%1 changes").arg(rows);
    QString text = changes + QStringLiteral(" made on this computer while signed out ")
                   + (one ? QStringLiteral("is in no account yet. Add it to ")
                          : QStringLiteral("are in no account yet. Add them to "))
                   + nextAccount
                   + (one ? QStringLiteral(", the account signing in now? If not, it is kept in a backup file, and "
                                           "the sync status tells you where.")
                          : QStringLiteral(", the account signing in now? If not, they are kept in a backup file, and "
                                           "the sync status tells you where."));
    // One arg() call fills the three %1 places, since QString::arg replaces each occurrence of the
    // lowest-numbered marker.
    if (!previousAccount.isEmpty())
        text += QStringLiteral(" Changes made as %1 stay on this computer for %1 and are sent the next time you sign "
                               "in as %1.")
                    .arg(previousAccount);
    // Adding is a choice the user makes: Enter keeps the changes out of this account.
    return askAccount(context, QStringLiteral("Add changes to this account?"), text,
                      QStringLiteral("Keep them in the backup"), QStringLiteral("Add to this account"), "filled",
                      AnswerDoes::keep, std::move(answer), true);
}

// The fields are made once and live as long as the card, so typed text survives the rebuilding of
// the body around them. The account link may be null: the card then still draws its signed-out
// forms, and _run() reports the failure.
AccountCard::AccountCard(ServiceRegistry &services, QWidget *parent)
    : QFrame(parent),
      _services(services),
      _account(services.find<AccountLink>()),
      _email(new QLineEdit(this)),
      _password(new QLineEdit(this)),
      _code(new QLineEdit(this)),
      _column(new QVBoxLayout(this))
{
    setProperty("role", QStringLiteral("card"));
    _column->setContentsMargins(16, 16, 16, 16);
    _email->setPlaceholderText(QStringLiteral("Email"));
    _email->setAccessibleName(QStringLiteral("Email"));
    _password->setPlaceholderText(QStringLiteral("Password"));
    _password->setAccessibleName(QStringLiteral("Password"));
    _password->setEchoMode(QLineEdit::Password);
    _code->setPlaceholderText(QStringLiteral("6-digit code"));
    _code->setMaxLength(6);
    // Zero to six digits are accepted so that a half-typed code is valid while typing;
    // verifyCode() is where the full length is required.
    _code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), _code));
    // The sixth digit submits the code by itself. textEdited fires for the user's edits and not
    // for clear() or setText(), so emptying the field from code starts nothing.
    connect(_code, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.trimmed().size() == 6 && !_busy)
            verifyCode();
    });
    _password->setEchoMode(QLineEdit::Password);
    // Enter in a field submits what the card shows; the card's keys are its own.
    setProperty("ownsEnter", true);
    // Does nothing in the home and code modes. The signed-in test is needed because _mode keeps
    // its last value after signing in and does not tell that the form is gone.
    const auto submit = [this] {
        if (_busy || (_account && _account->signedIn()))
            return;
        if (_mode == Mode::signIn)
            submitSignIn();
        else if (_mode == Mode::signUp)
            submitSignUp();
    };
    connect(_email, &QLineEdit::returnPressed, this, submit);
    connect(_password, &QLineEdit::returnPressed, this, submit);
    connect(_code, &QLineEdit::returnPressed, this, [this] {
        if (!_busy && _mode == Mode::pending)
            verifyCode();
    });
    // The sign-up form offers a new code for an address that waits for one.
    connect(_email, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The pointer is null unless the sign-up form is drawn: redraw() resets it before it
        // builds the next body. Toggling the button here avoids a full redraw for each typed
        // letter.
        if (_signUpResend)
            _signUpResend->setVisible(awaitsCode(text));
    });
    if (_account)
        connect(_account, &AccountLink::changed, this, &AccountCard::redraw);
    // Filtering on the application, not on the card, is what lets the card see clicks on its child
    // widgets and keys pressed while the focus is elsewhere in the window.
    qApp->installEventFilter(this);
    redraw();
    _restorePending();
}

// Does two separate jobs: it swallows a late click after an accepted code, and it turns a back key
// or button into a return to the home form. Returning true stops the event from reaching its
// target.
bool AccountCard::eventFilter(QObject *watched, QEvent *event)
{
    // _verified is running only after verifyCode() succeeded. By then the signed-in body can have
    // replaced the form, and a click meant for Verify could land on Sign out or Delete account.
    // The type test must come before the cast, as the application also delivers events to objects
    // that are not widgets.
    if (_verified.isValid() && isClickEvent(event) && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget *>(watched))) {
        // With the limit at 800 ms, a click 500 ms after the code was accepted is swallowed, while
        // one after 900 ms passes.
        if (_verified.elapsed() < verifySettleMs)
            return true;
        // The first click on the card's contents after the settling time ends the watch, so later
        // clicks skip the timing test.
        _verified.invalidate();
    }
    // The home form and the signed-in card have nothing to go back to, and a hidden card must not
    // take keys from what is shown instead.
    if (_mode == Mode::home || (_account && _account->signedIn()) || !isVisible() || !watched->isWidgetType()
        || !isBackEvent(event))
        return false;
    // The cast relies on the isWidgetType() test above. Events of another window are left alone,
    // and an open dialog or popup keeps its Escape, which would otherwise close the form behind
    // it.
    auto *target = static_cast<QWidget *>(watched);
    if (target->window() != window() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    // Fields elsewhere on the page keep their keys.
    QWidget *focus = QApplication::focusWidget();
    // Applies to keys alone. A field inside the card does not hold Escape back, and the mouse's
    // back button works wherever the focus is.
    if (event->type() == QEvent::KeyPress && focus && !isAncestorOf(focus) && qobject_cast<QLineEdit *>(focus))
        return false;
    backToHome();
    return true;
}

// The notice is dropped here because setMode() clears just the error. _awaitingCode is kept, so
// the sign-up form can still offer a new code for that address.
void AccountCard::backToHome()
{
    _doneText.reset();
    setMode(Mode::home);
}

// Without a registered sink the event is dropped silently, so callers need no check of their own.
void AccountCard::log(const QString &event, const QJsonObject &properties)
{
    if (auto *funnel = _services.find<FunnelSink>())
        funnel->log(event, properties);
}

// Looked up on each call and possibly null; callers must test the result.
AppDatabase *AccountCard::_db() const
{
    return _services.find<AppDatabase>();
}

// An error belongs to the form it arose in, so it goes with the change of mode. _doneText stays; a
// caller that wants it gone resets it before calling, since the redraw happens here.
void AccountCard::setMode(Mode mode)
{
    _mode = mode;
    _errorText.reset();
    redraw();
}

// Clears the stored address so that a card built later does not open on the code form. A card that
// already exists keeps its own copy in _awaitingCode. A failing database is logged and not passed
// on to the caller.
void forgetEarlierCodeRequest(AppDatabase &database)
{
    try {
        // Writes just when an address is stored; a missing or already empty value is left as it
        // is.
        if (!database.getSetting(pendingKey).value_or(QString()).isEmpty())
            database.setSetting(pendingKey, QString());
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Sign in/up"), error);
    }
}

// Reopens the code form for a sign-up begun earlier. Without a database, without a stored address
// or when reading fails, the card stays as the constructor drew it.
void AccountCard::_restorePending()
{
    AppDatabase *db = _db();
    if (!db)
        return;
    std::optional<QString> pending;
    try {
        pending = db->getSetting(pendingKey);
    } catch (const std::exception &) {
        return;
    }
    if (pending && !pending->isEmpty()) {
        _awaitingCode = *pending;
        // The email field carries the address although the code form does not show it: the form's
        // text, resend() and verifyCode() read it from there.
        _email->setText(*pending);
        _mode = Mode::pending;
        redraw();
    }
}

// The common path of the account requests. It shows the card as busy, starts the action and lets
// finish settle everything. For a sign-up, onSuccess is Mode::pending: success switches to the
// code form, while failure leaves the mode alone and sets the error text. `after` runs in both
// cases, provided the card still exists.
void AccountCard::_run(const Action &action, std::optional<QString> working, std::optional<QString> done,
                       std::optional<Mode> onSuccess, std::function<void()> after)
{
    // The state is set and drawn before the action starts, so the buttons are already off while it
    // runs and also if it reports back at once.
    _busy = true;
    _errorText.reset();
    _doneText.reset();
    _workingText = working;
    redraw();
    // The card can be destroyed while the request runs, so finish reaches it through this guarded
    // pointer and not through `this`.
    QPointer<AccountCard> self(this);
    // Messages of kind Auth are put into plain words for the user; kind Other gets the general
    // sentence and its real message goes to the log, even when the card is gone. A failure of
    // another kind shows no text and just ends the busy state.
    const auto finish = [self, done, onSuccess, after](const std::optional<AccountFailure> &failure) {
        if (!failure) {
            if (self && onSuccess)
                self->_mode = *onSuccess;
            if (self && done)
                self->_doneText = done;
        } else if (failure->kind == AccountFailure::Kind::Auth) {
            if (self)
                self->_errorText = _plainAuthMessage(failure->message);
        } else if (failure->kind == AccountFailure::Kind::Other) {
            ErrorLog::record(QStringLiteral("Sign in/up"), failure->message);
            if (self)
                self->_errorText = connectionSentence;
        }
        if (!self)
            return;
        self->_busy = false;
        self->_workingText.reset();
        self->_googleWaiting = false;
        // Drawn before `after` runs, so that callback finds the request settled: _busy is false,
        // and _mode and _errorText hold the outcome.
        self->redraw();
        if (after)
            after();
    };
    // Goes through finish rather than returning early, since the card was already marked busy and
    // finish is what releases it.
    if (!_account) {
        finish(AccountFailure{AccountFailure::Kind::Other, QStringLiteral("No account service")});
        return;
    }
    // The action has to see that finish gets called, or the card stays busy. It runs before _run()
    // returns, which is why the actions may capture `this`, while callbacks that come later use a
    // QPointer.
    action(finish);
}

// Bad input ends here with a message and without a request. The event signup_started is logged
// after both checks, so refused input is not counted as a start.
void AccountCard::submitSignUp()
{
    if (const std::optional<QString> problem = emailProblem(_email->text())) {
        _errorText = problem;
        return redraw();
    }
    if (const std::optional<QString> problem = passwordProblem(_password->text())) {
        _errorText = problem;
        return redraw();
    }
    // The address is trimmed but the password is sent exactly as typed, because spaces can be part
    // of it.
    const QString email = _email->text().trimmed();
    const QString password = _password->text();
    log(QStringLiteral("signup_started"), {{QStringLiteral("method"), QStringLiteral("email")}});
    QPointer<AccountCard> self(this);
    _run(
        [this, email, password](AccountLink::Done done) { _account->signUp(email, password, std::move(done)); },
        std::nullopt, std::nullopt, Mode::pending, [self, email] {
            if (!self)
                return;
            // The mode tells success from failure here: the form was in signUp, and _run() moves
            // it to pending only when no failure came back. The address is stored at this point
            // and not earlier, so a failed sign-up leaves nothing to restore.
            if (self->_mode == Mode::pending) {
                self->storePending(email);
                self->log(QStringLiteral("signup_confirm_sent"));
            } else if (self->_errorText) {
                // The logged reason is derived from the message on screen, and the first match
                // wins. The general sentence contains "connection", so it is logged as network.
                // The text is put in lower case first because contains() is case-sensitive.
                const QString text = self->_errorText->toLower();
                const QString reason = text.contains(QStringLiteral("already"))        ? QStringLiteral("exists")
                                       : text.contains(QStringLiteral("can't create")) ? QStringLiteral("blocked")
                                       : text.contains(QStringLiteral("connection"))   ? QStringLiteral("network")
                                                                                       : QStringLiteral("other");
                self->log(QStringLiteral("signup_failed"), {{QStringLiteral("reason"), reason}});
            }
        });
}

// Needs just a valid address, not a password. The mode stays as it is, so the notice appears on
// the sign-in form.
void AccountCard::forgotPassword()
{
    // The address check is used as a yes or no; its own message is replaced by one that says what
    // to do next.
    if (emailProblem(_email->text())) {
        _errorText = QStringLiteral("Type your email address above first, then tap \"Forgot password?\" again.");
        _doneText.reset();
        return redraw();
    }
    const QString email = _email->text().trimmed();
    // The notice is worded with "if" so that it does not tell whether the address has an account.
    _run([this, email](AccountLink::Done done) { _account->sendPasswordReset(email, std::move(done)); },
         QStringLiteral("Sending a reset link…"),
         QStringLiteral("If there is an account for ") + email
             + QStringLiteral(", we have emailed a link to reset the password. Check your spam folder if it does not "
                              "arrive in a few minutes."));
}

// Serves both the sign-up form and the code form. The address is not checked again: the sign-up
// form shows the button just for an address that awaitsCode() recognises.
void AccountCard::resend()
{
    const QString email = _email->text().trimmed();
    // From the sign-up form, a code sent opens the code entry for it.
    QPointer<AccountCard> self(this);
    _run([this, email](AccountLink::Done done) { _account->resendCode(email, std::move(done)); },
         QStringLiteral("Sending…"), QStringLiteral("We sent a new code to ") + email + QStringLiteral("."), Mode::pending,
         [self, email] {
             // Called from the code form, the mode was pending before the request too, so the mode
             // alone does not prove success; the error text has to be absent as well.
             if (self && self->_mode == Mode::pending && !self->_errorText)
                 self->storePending(email);
         });
}

// Ignores case and surrounding spaces. The first test matters: without it an empty field would
// equal an empty _awaitingCode and count as waiting.
bool AccountCard::awaitsCode(const QString &email) const
{
    return !_awaitingCode.isEmpty() && email.trimmed().compare(_awaitingCode, Qt::CaseInsensitive) == 0;
}

void AccountCard::signInWithGoogle()
{
    log(QStringLiteral("signup_started"), {{QStringLiteral("method"), QStringLiteral("google")}});
    // Set before _run(), whose first redraw then already shows the browser hint and the Cancel
    // button. finish resets it whatever the outcome.
    _googleWaiting = true;
    _run([this](AccountLink::Done done) { _account->signInWithGoogle(std::move(done)); });
}

void AccountCard::confirmAndSignOut()
{
    // The dialog stays open while the program goes on, so the card may be gone by the time the
    // answer comes.
    QPointer<AccountCard> self(this);
    confirmSignOut(this, [self](bool yes) {
        if (yes && self)
            self->_run([self](AccountLink::Done done) { self->_account->signOut(std::move(done)); });
    });
}

void AccountCard::confirmAndDeleteAccount()
{
    QPointer<AccountCard> self(this);
    confirmDeleteAccount(this, [self](bool yes) {
        // Unlike signing out, this passes a working text, which redraw() shows below the signed-in
        // card while the request runs.
        if (yes && self)
            self->_run([self](AccountLink::Done done) { self->_account->deleteAccount(std::move(done)); },
                       QStringLiteral("Deleting your account…"));
    });
}

// An empty address means that nothing waits any more. The member is set first, so the card works
// for now even if there is no database or the write fails; a failed write costs just the restoring
// in a later card.
void AccountCard::storePending(const QString &email)
{
    _awaitingCode = email;
    if (AppDatabase *db = _db()) {
        try {
            db->setSetting(pendingKey, email);
        } catch (const std::exception &error) {
            ErrorLog::record(QStringLiteral("Sign in/up"), error);
        }
    }
}

void AccountCard::submitSignIn()
{
    if (const std::optional<QString> problem = emailProblem(_email->text())) {
        _errorText = problem;
        return redraw();
    }
    // Checked for being empty and nothing more. The rules of passwordProblem() apply to choosing a
    // new password, and an existing one is for the account service to judge.
    if (_password->text().isEmpty()) {
        _errorText = QStringLiteral("Enter your password.");
        return redraw();
    }
    const QString email = _email->text().trimmed();
    const QString password = _password->text();
    QPointer<AccountCard> self(this);
    _run([this, self, email, password](AccountLink::Done done) {
        // Wraps the result on its way to finish, so _awaitingCode is set before the card is
        // redrawn. It is kept in memory and not stored: the sign-up form can offer a new code, but
        // a later card does not open on the code form because of it.
        _account->signIn(email, password, [self, email, done](const std::optional<AccountFailure> &failure) {
            // Its sign-up waits for a code: the sign-up form offers a new one.
            if (self && failure && failure->kind == AccountFailure::Kind::Auth && saysEmailNotConfirmed(failure->message))
                self->_awaitingCode = email;
            done(failure);
        });
    });
}

// Reached from the Verify button, from Enter and from the sixth digit, so two of them can follow
// each other closely; the guard below lets the first one through.
void AccountCard::verifyCode()
{
    if (_busy || (_account && _account->signedIn()))
        return; // a second press while the code is checked, or once it was accepted
    const QString code = _code->text().trimmed();
    if (code.size() != 6) {
        _errorText = QStringLiteral("Enter the 6-digit code from the email.");
        return redraw();
    }
    // Read from the field that the code form keeps hidden, which holds the address the code was
    // sent to.
    const QString email = _email->text().trimmed();
    _run([this, email, code](AccountLink::Done done) {
        QPointer<AccountCard> self(this);
        _account->verifyCode(email, code, [self, done](const std::optional<AccountFailure> &failure) {
            if (!failure && self) {
                // Both steps come before done(), which redraws the card: the stored address is
                // cleared so the code form is not restored later, and the settling time starts
                // before the next body can be clicked.
                self->storePending(QString());
                self->_verified.start();
            }
            done(failure);
        });
    });
}

// Prepares a button that starts a request and shows it as running. `start` is called through
// RunState's run signal instead of the button's clicked signal.
QPushButton *AccountCard::workButton(QPushButton *button, Work work, std::function<void()> start)
{
    auto *state = new RunState(button, FrameTime::of(_services).timers);
    // A redraw replaces the button in the middle of a request, so the running look is derived
    // again from _busy and _working and is not kept in the button.
    const bool mine = _busy && _working == work;
    state->setRunning(mine);
    // While a request runs, the button that stands for it stays enabled and the others go off.
    // Disabling it would make it lose the keyboard focus.
    button->setEnabled(!_busy || mine);
    connect(state, &RunState::run, this, [this, work, start = std::move(start)] {
        // Recorded before start(), because _run() redraws right away and the new button has to
        // recognise its own work.
        _working = work;
        start();
    });
    return button;
}

// Rebuilds the body from the current state. The order carries the focus handling: note where the
// keys are, build and insert the new body, place the keys in it, and then discard the old one.
// What was drawn is recorded last, so the steps before can compare with the previous drawing.
void AccountCard::redraw()
{
    // Asked first, because the lines below move the focus themselves and would falsify the answer.
    const bool keysHere = FocusLanding::keysLostOrInside(this);
    // A field typed in moves to the new body; moving it would hide it and have Qt throw
    // the keys along the chain, so the card holds them meanwhile.
    QWidget *const typing = QApplication::focusWidget();
    const bool holdTyping = typing == _email || typing == _password || typing == _code;
    if (holdTyping)
        setFocus(Qt::OtherFocusReason);
    // The old body goes once the new one shows and the keys are on their place in it,
    // so that they move there straight, not through whatever Qt would give them to.
    QWidget *const old = _body;
    _body = new QWidget(this);
    _signUpResend = nullptr;
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // For plain buttons that start no request of their own; they are simply off while one runs.
    const auto button = [this, column](QPushButton *b, const std::function<void()> &run) {
        b->setEnabled(!_busy);
        connect(b, &QPushButton::clicked, this, run);
        column->addWidget(b);
        return b;
    };
    const auto showEdit = [column](QLineEdit *edit) {
        column->addWidget(edit);
        edit->show();
    };
    // Being signed in outranks _mode, which may still name the form that led here.
    const bool signedIn = _account && _account->signedIn();
    if (signedIn) {
        // The sign-in is done: what was typed for it is used, and no field keeps the
        // password or the code.
        _password->clear();
        _code->clear();
        forgetTypedInput(this);
        column->addWidget(titleLabel(_account->email().isEmpty() ? QStringLiteral("Signed in") : _account->email(), 1.0));
        column->addWidget(mutedLabel(QStringLiteral("Your archers, bows and scores sync to this login")));
        // The notice appears just when the sign-in is kept in a file. keyringSilent() chooses
        // between a keyring that gave no answer and one that was not found.
        if (const auto *storage = _services.find<KeyringWithFileFallback>(); storage && storage->keptInFile()) {
            QLabel *where = mutedLabel(
                storage->keyringSilent()
                    ? QStringLiteral("The system keyring didn't answer, so for now your sign-in is kept in a file only "
                                     "you can read.")
                    : QStringLiteral("No system keyring was found, so your sign-in is kept in a file only you can read."));
            where->setObjectName(QStringLiteral("signInFileNotice"));
            column->addWidget(where);
        }
        auto *row = new QHBoxLayout;
        auto *signOut = textButton(QStringLiteral("Sign out"));
        DestructiveControls::mark(signOut);
        auto *remove = textButton(QStringLiteral("Delete account"));
        setButtonVariant(remove, "destructiveText");
        DestructiveControls::mark(remove);
        for (QPushButton *b : {signOut, remove}) {
            b->setEnabled(!_busy);
            row->addWidget(b);
        }
        row->addStretch();
        connect(signOut, &QPushButton::clicked, this, &AccountCard::confirmAndSignOut);
        connect(remove, &QPushButton::clicked, this, &AccountCard::confirmAndDeleteAccount);
        column->addLayout(row);
    } else if (_mode == Mode::home) {
        QPushButton *google = filledButton(QStringLiteral("Continue with Google"));
        google->setAccessibleName(QStringLiteral("Continue with Google"));
        // The one-colour G at the left of the button's text, in its text colour; the ring
        // takes its place while the sign-in runs.
        auto *mark = new GoogleIcon(18, &ColorScheme::onPrimary, google);
        // Centres the 18-pixel mark vertically: a button 40 pixels high gives (40 - 18) / 2 = 11
        // pixels from the top. The mark is a child of the button placed by hand, outside its
        // layout.
        mark->move(16, (google->sizeHint().height() - 18) / 2);
        column->addWidget(workButton(google, Work::google, [this] { signInWithGoogle(); }));
        // Has to follow workButton(), which creates the RunState that is looked up here.
        mark->setVisible(!RunState::of(google)->isRunning());
        if (_googleWaiting) {
            column->addWidget(mutedLabel(QStringLiteral("Finish signing in with Google in your browser, then come back "
                                                        "here. This waits up to 5 minutes.")));
            auto *cancel = textButton(QStringLiteral("Cancel"));
            // Changes no state of the card. The waiting text and this button go once the sign-in
            // reports back and finish resets _googleWaiting. Cancel is not disabled while busy,
            // since that is when it is needed.
            connect(cancel, &QPushButton::clicked, this, [this] {
                if (_account)
                    _account->cancelGoogle();
            });
            column->addWidget(cancel, 0, Qt::AlignLeft);
        }
        auto *row = new QHBoxLayout;
        auto *create = textButton(QStringLiteral("Create account with email"));
        auto *signIn = textButton(QStringLiteral("Sign in with email"));
        create->setEnabled(!_busy);
        signIn->setEnabled(!_busy);
        connect(create, &QPushButton::clicked, this, [this] { setMode(Mode::signUp); });
        connect(signIn, &QPushButton::clicked, this, [this] { setMode(Mode::signIn); });
        row->addWidget(create);
        row->addWidget(new QLabel(QStringLiteral("·")));
        row->addWidget(signIn);
        column->addLayout(row);
    } else if (_mode == Mode::signIn || _mode == Mode::signUp) {
        const bool up = _mode == Mode::signUp;
        button(textButton(QStringLiteral("Back")), [this] { backToHome(); });
        column->addWidget(titleLabel(up ? QStringLiteral("Create account with email") : QStringLiteral("Sign in with email"), 1.1));
        showEdit(_email);
        {
            auto *row = new QHBoxLayout;
            row->addWidget(_password, 1);
            _password->show();
            _password->setEchoMode(_obscure ? QLineEdit::Password : QLineEdit::Normal);
            auto *eye = new QToolButton;
            eye->setObjectName(QStringLiteral("showPassword"));
            eye->setText(_obscure ? QStringLiteral("Show") : QStringLiteral("Hide"));
            eye->setToolTip(_obscure ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
            eye->setAutoRaise(true);
            // The rebuild puts the same field into the new body, so the typed password is kept and
            // just its echo mode changes.
            connect(eye, &QToolButton::clicked, this, [this] {
                _obscure = !_obscure;
                redraw();
            });
            row->addWidget(eye);
            column->addLayout(row);
        }
        // No verdict is shown on an empty field. submitSignUp() applies the same passwordProblem()
        // rule, so the hint and the check agree.
        if (up && !_password->text().isEmpty()) {
            const std::optional<QString> problem = passwordProblem(_password->text());
            QLabel *strength = mutedLabel(problem.value_or(QStringLiteral("Looks good.")));
            if (!problem)
                strength->setStyleSheet(QStringLiteral("color: palette(highlight);"));
            column->addWidget(strength);
        }
        auto *row = new QHBoxLayout;
        QPushButton *submit = workButton(filledButton(up ? QStringLiteral("Create account") : QStringLiteral("Sign in")),
                                         Work::submit, [this, up] { up ? submitSignUp() : submitSignIn(); });
        row->addWidget(submit);
        row->addStretch();
        if (!up) {
            QPushButton *forgot =
                workButton(textButton(QStringLiteral("Forgot password?")), Work::forgot, [this] { forgotPassword(); });
            row->addWidget(forgot);
        } else {
            // Where the message of an unconfirmed sign-in sends the user.
            _signUpResend = textButton(QStringLiteral("Resend code"));
            _signUpResend->setObjectName(QStringLiteral("signUpResend"));
            workButton(_signUpResend, Work::resend, [this] { resend(); });
            // Sets the state for the address already in the field; from then on the textChanged
            // handler made in the constructor keeps it up to date.
            _signUpResend->setVisible(awaitsCode(_email->text()));
            row->addWidget(_signUpResend);
        }
        column->addLayout(row);
        // Switches between the two forms. Both show the same field objects, so the address and
        // password typed so far carry over.
        button(textButton(up ? QStringLiteral("Already have an account? Sign in") : QStringLiteral("New here? Create an account")),
               [this, up] { setMode(up ? Mode::signIn : Mode::signUp); });
    } else {
        column->addWidget(titleLabel(QStringLiteral("Check your email"), 1.1));
        column->addWidget(plainLabel(QStringLiteral("We sent a 6-digit code to ") + _email->text()
                                     + QStringLiteral(". Type it here to finish. If it doesn't arrive within a minute, "
                                                      "check your spam folder.")));
        showEdit(_code);
        column->addWidget(workButton(filledButton(QStringLiteral("Verify")), Work::verify, [this] { verifyCode(); }));
        auto *row = new QHBoxLayout;
        auto *wrong = textButton(QStringLiteral("Wrong email?"));
        QPushButton *again = workButton(textButton(QStringLiteral("Resend code")), Work::resend, [this] { resend(); });
        wrong->setEnabled(!_busy);
        // Forgets the address before setMode() redraws, so the sign-up form does not offer a new
        // code for it. The email field is left filled for the user to correct.
        connect(wrong, &QPushButton::clicked, this, [this] {
            storePending(QString());
            _code->clear();
            _doneText.reset();
            setMode(Mode::signUp);
        });
        row->addWidget(wrong);
        row->addWidget(again);
        row->addStretch();
        column->addLayout(row);
    }
    if (_workingText)
        column->addWidget(mutedLabel(*_workingText));
    // Notices belong to the signed-out forms. The working and error texts have no such limit,
    // because signing out or deleting can also run and fail.
    if (_doneText && !signedIn) {
        QLabel *notice = plainLabel(*_doneText);
        notice->setObjectName(QStringLiteral("accountNotice"));
        notice->setStyleSheet(QStringLiteral("color: palette(highlight);"));
        column->addWidget(notice);
    }
    if (_errorText) {
        auto *error = plainLabel(*_errorText);
        error->setObjectName(QStringLiteral("accountError"));
        error->setProperty("role", QStringLiteral("errorText"));
        column->addWidget(error);
    }
    // The fields this form does not show wait hidden on the card.
    for (QLineEdit *edit : {_email, _password, _code}) {
        // A field left in the old body would be deleted with it, as Qt deletes a widget's
        // children. Taking the card as parent keeps it for the next form.
        if (!_body->isAncestorOf(edit)) {
            edit->setParent(this);
            edit->hide();
        }
    }
    // In the old body's place.
    _column->insertWidget(old ? _column->indexOf(old) : _column->count(), _body);
    // Shown now or with the card: the card may be between two places on a page being rebuilt.
    _body->show();
    // Gives the keys back to the field only if the card still holds them and the new form shows
    // that field; if the focus has moved on in the meantime, it is left there.
    if (holdTyping && QApplication::focusWidget() == this && _body->isAncestorOf(typing))
        typing->setFocus(Qt::OtherFocusReason);
    // A form that appears takes the keys at its first field.
    if (_drawnMode != _mode && !signedIn) {
        // With the address already filled in, the password field is next, otherwise the address
        // comes first. The home form takes no focus. A redraw in the same mode does not get here,
        // so it does not pull the keys away from where the user is.
        if (_mode == Mode::pending)
            _code->setFocus(Qt::OtherFocusReason);
        else if (_mode != Mode::home)
            (_email->text().isEmpty() ? _email : _password)->setFocus(Qt::OtherFocusReason);
    }
    // Signed in just now: the keys that were in the form go on to the page's first
    // control that ends nothing (the card offers only Sign out and Delete account).
    // Where the page has none (the welcome, about to give way), they wait on nothing
    // for what the page shows next, rather than go along the chain to Sign out.
    if (_drawnMode && signedIn && !_drawnSignedIn && keysHere) {
        // First in the order the page shows its controls: the parts of a page kept
        // across its rebuilds joined the focus chain in the order they were made.
        QWidget *const page = FocusLanding::pageOf(this);
        TabOrder::followLayout(page);
        if (QWidget *control = DestructiveControls::firstSafeControl(page, old))
            control->setFocus(Qt::OtherFocusReason);
        else if (QWidget *focus = QApplication::focusWidget(); focus && old && old->isAncestorOf(focus))
            focus->clearFocus();
    }
    if (old) {
        // Deleted later and not at once, because redraw() can run inside the click handler of a
        // button in this very body.
        _column->removeWidget(old);
        old->hide();
        old->deleteLater();
        // The page laid out around the new body now: its controls are where they
        // show from now on, for a click that comes before the next turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Kept for the next redraw, which compares them with the new state to notice a form that has
    // just appeared or a sign-in that has just happened.
    _drawnMode = _mode;
    _drawnSignedIn = signedIn;
}

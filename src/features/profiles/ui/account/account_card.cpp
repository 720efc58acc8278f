#include "features/profiles/ui/account/account_card.h"

#include "data/app_database.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/error_log.h"
#include "support/service_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace profiles;

namespace {
const QString pendingKey = QStringLiteral("pending_confirmation_email");
const QString connectionSentence = QStringLiteral("Something went wrong. Check your connection and try again.");
} // namespace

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
    _code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), _code));
    connect(_code, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.trimmed().size() == 6 && !_busy)
            verifyCode();
    });
    if (_account)
        connect(_account, &AccountLink::changed, this, &AccountCard::redraw);
    redraw();
    _restorePending();
}

AppDatabase *AccountCard::_db() const
{
    return _services.find<AppDatabase>();
}

void AccountCard::setMode(Mode mode)
{
    _mode = mode;
    _errorText.reset();
    redraw();
}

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
        _email->setText(*pending);
        _mode = Mode::pending;
        redraw();
    }
}

void AccountCard::_run(const Action &action, std::optional<QString> working, std::optional<QString> done,
                       std::optional<Mode> onSuccess)
{
    _busy = true;
    _errorText.reset();
    _doneText.reset();
    _workingText = working;
    redraw();
    QPointer<AccountCard> self(this);
    const auto finish = [self, done, onSuccess](const std::optional<AccountFailure> &failure) {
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
        self->redraw();
    };
    if (!_account) {
        finish(AccountFailure{AccountFailure::Kind::Other, QStringLiteral("No account service")});
        return;
    }
    action(finish);
}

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
    const QString email = _email->text().trimmed();
    const QString password = _password->text();
    _run(
        [this, email, password](AccountLink::Done done) {
            QPointer<AccountCard> self(this);
            _account->signUp(email, password, [self, email, done](const std::optional<AccountFailure> &failure) {
                if (!failure && self)
                    self->storePending(email);
                done(failure);
            });
        },
        std::nullopt, std::nullopt, Mode::pending);
}

void AccountCard::storePending(const QString &email)
{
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
    if (_password->text().isEmpty()) {
        _errorText = QStringLiteral("Enter your password.");
        return redraw();
    }
    const QString email = _email->text().trimmed();
    const QString password = _password->text();
    _run([this, email, password](AccountLink::Done done) { _account->signIn(email, password, std::move(done)); });
}

void AccountCard::verifyCode()
{
    const QString code = _code->text().trimmed();
    if (code.size() != 6) {
        _errorText = QStringLiteral("Enter the 6-digit code from the email.");
        return redraw();
    }
    const QString email = _email->text().trimmed();
    _run([this, email, code](AccountLink::Done done) {
        QPointer<AccountCard> self(this);
        _account->verifyCode(email, code, [self, done](const std::optional<AccountFailure> &failure) {
            if (!failure && self)
                self->storePending(QString());
            done(failure);
        });
    });
}

void AccountCard::redraw()
{
    if (_body) {
        for (QLineEdit *edit : {_email, _password, _code})
            edit->setParent(this);
        _body->hide();
        _body->deleteLater();
    }
    for (QLineEdit *edit : {_email, _password, _code})
        edit->hide();
    _body = new QWidget(this);
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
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
    const bool signedIn = _account && _account->signedIn();
    if (signedIn) {
        column->addWidget(titleLabel(_account->email().isEmpty() ? QStringLiteral("Signed in") : _account->email(), 1.0));
        column->addWidget(mutedLabel(QStringLiteral("Your archers, bows and scores sync to this login")));
        button(textButton(QStringLiteral("Sign out")), [this] {
            _run([this](AccountLink::Done done) { _account->signOut(std::move(done)); });
        });
    } else if (_mode == Mode::home) {
        button(filledButton(QStringLiteral("Continue with Google")), [this] {
            _googleWaiting = true;
            _run([this](AccountLink::Done done) { _account->signInWithGoogle(std::move(done)); });
        });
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
        button(textButton(QStringLiteral("Back")), [this] {
            _doneText.reset();
            setMode(Mode::home);
        });
        column->addWidget(titleLabel(up ? QStringLiteral("Create account with email") : QStringLiteral("Sign in with email"), 1.1));
        showEdit(_email);
        showEdit(_password);
        if (up && !_password->text().isEmpty()) {
            const std::optional<QString> problem = passwordProblem(_password->text());
            column->addWidget(mutedLabel(problem.value_or(QStringLiteral("Looks good."))));
        }
        button(filledButton(up ? QStringLiteral("Create account") : QStringLiteral("Sign in")),
               [this, up] { up ? submitSignUp() : submitSignIn(); });
        button(textButton(up ? QStringLiteral("Already have an account? Sign in") : QStringLiteral("New here? Create an account")),
               [this, up] { setMode(up ? Mode::signIn : Mode::signUp); });
    } else {
        column->addWidget(titleLabel(QStringLiteral("Check your email"), 1.1));
        column->addWidget(plainLabel(QStringLiteral("We sent a 6-digit code to ") + _email->text()
                                     + QStringLiteral(". Type it here to finish. If it doesn't arrive within a minute, "
                                                      "check your spam folder.")));
        showEdit(_code);
        button(filledButton(QStringLiteral("Verify")), [this] { verifyCode(); });
        button(textButton(QStringLiteral("Wrong email?")), [this] {
            storePending(QString());
            _code->clear();
            setMode(Mode::signUp);
        });
    }
    if (_workingText)
        column->addWidget(mutedLabel(*_workingText));
    if (_doneText && !signedIn)
        column->addWidget(plainLabel(*_doneText));
    if (_errorText) {
        auto *error = plainLabel(*_errorText);
        error->setObjectName(QStringLiteral("accountError"));
        error->setProperty("role", QStringLiteral("errorText"));
        column->addWidget(error);
    }
    _column->addWidget(_body);
}

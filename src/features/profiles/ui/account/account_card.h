#pragma once

#include "features/profiles/profile_links.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>

class AppDatabase;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ServiceRegistry;

// Sign-in, sign-up with an e-mailed code, password reset, sign-out and account
// deletion. Every account operation runs through `_run`. Without an account
// service the card is signed out and its actions report the connection sentence.
class AccountCard : public QFrame
{
    Q_OBJECT
public:
    enum class Mode { home, signIn, signUp, pending };

    explicit AccountCard(ServiceRegistry &services, QWidget *parent = nullptr);

    Mode mode() const { return _mode; }
    void setMode(Mode mode);
    bool busy() const { return _busy; }
    std::optional<QString> errorText() const { return _errorText; }
    std::optional<QString> doneText() const { return _doneText; }
    QLineEdit *emailEdit() const { return _email; }
    QLineEdit *passwordEdit() const { return _password; }
    QLineEdit *codeEdit() const { return _code; }

    using Action = std::function<void(AccountLink::Done)>;
    void _run(const Action &action, std::optional<QString> working = std::nullopt,
              std::optional<QString> done = std::nullopt, std::optional<Mode> onSuccess = std::nullopt,
              std::function<void()> after = nullptr);
    void _restorePending();

    void submitSignUp();
    void submitSignIn();
    void verifyCode();
    void forgotPassword();
    void resend();
    void signInWithGoogle();
    // Ask first; the operation runs when the answer is yes and the card is still shown.
    void confirmAndSignOut();
    void confirmAndDeleteAccount();
    // Back to the choice of sign-in method, clearing the error and notice lines.
    void backToHome();

protected:
    // While a signed-out form is shown, Esc, Alt+Left and the mouse's back button go
    // back to the choice of sign-in method instead of leaving the page. Just after a
    // code is verified, clicks on the card are dropped: a click meant for Verify
    // (the code verifies itself at its sixth digit) must not press what took its place.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The buttons that start an account operation; the one pressed stays itself while
    // it runs (RunState), the others wait.
    enum class Work { none, submit, forgot, resend, google, verify };
    // Makes `button` start `work` by `start`, at work while it runs.
    QPushButton *workButton(QPushButton *button, Work work, std::function<void()> start);

    void redraw();
    void log(const QString &event, const QJsonObject &properties = {});
    void storePending(const QString &email);
    // Whether the sign-up of `email` is known to wait for its code: the backend said
    // so at a sign-in, or a sign-up of this run asked for it.
    bool awaitsCode(const QString &email) const;
    AppDatabase *_db() const;

    ServiceRegistry &_services;
    AccountLink *_account;
    Mode _mode = Mode::home;
    std::optional<Mode> _drawnMode; // the mode of the last build, to focus a new mode's first field
    bool _drawnSignedIn = false;
    bool _busy = false;
    Work _working = Work::none; // the button whose operation runs while busy
    bool _googleWaiting = false;
    bool _obscure = true;
    QElapsedTimer _verified; // since the code was accepted
    std::optional<QString> _errorText;
    std::optional<QString> _doneText;
    std::optional<QString> _workingText;
    QLineEdit *_email;
    QLineEdit *_password;
    QLineEdit *_code;
    QString _awaitingCode; // the address whose sign-up waits for its code, or empty
    QPointer<QPushButton> _signUpResend; // "Resend code" of the sign-up form while it shows
    QWidget *_body = nullptr;
    QVBoxLayout *_column;
};

// A new run has asked for no code yet: the code entry of an earlier run (a crash,
// a quit before the code came) does not come back on its own.
void forgetEarlierCodeRequest(AppDatabase &database);

// Asks before signing out or deleting the account. Both open without blocking and
// call `answer` with true only for "Sign out" / "Delete permanently"; nothing is
// called once `context` is gone.
QDialog *confirmSignOut(QWidget *context, std::function<void(bool)> answer);
QDialog *confirmDeleteAccount(QWidget *context, std::function<void(bool)> answer);
// Asks, when `nextAccount` signs in, whether the `rows` changes made while signed out
// join it; false (also the default button) keeps them only in the account-switch
// backup. The changes of `previousAccount`, the owner of the data (empty when
// unknown), are not in question: they are kept for it.
QDialog *askKeepUnsentChanges(QWidget *context, int rows, const QString &previousAccount, const QString &nextAccount,
                              std::function<void(bool)> answer);

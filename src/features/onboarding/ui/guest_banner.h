#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

class GuestMode;

class QLabel;
class ServiceRegistry;

// The strip at the top of the shell while guest mode is active: "Not backed up
// yet…", a tap opens the account page. Once the guest has changed their data it
// asks once, after the frame, whether to make an account: at once when the window
// is on screen (also under a page pushed over the shell, such as the walkthrough
// where the first gear is often added), else as soon as it shows.
class GuestBanner : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *text = "Not backed up yet. Create a free account to keep everything.";

    explicit GuestBanner(ServiceRegistry &services, QWidget *parent = nullptr);

    bool asked() const { return _asked; }
    // The one-time question while it is open.
    QDialog *question() const { return _question; }
    void _ask();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    // `_ask` after the current frame, when the question is still due then.
    void queueAsk();
    // The banner's window is shown: the guest sees the program, if not the banner.
    bool onScreen() const;

    ServiceRegistry &_services;
    bool _asked = false;
    bool _askQueued = false;
    QPointer<QDialog> _question;
    QWidget *_row;
};

// Logs "guest_account_opened" and pushes the account page ("Create your free
// account") on the outermost navigation stack. `closed` runs when the page goes.
void openAccountScreen(QWidget *context, ServiceRegistry &services, std::function<void()> closed = {});

#pragma once
// Watches where the keys go in every widget test: a test fails when they reach the
// section rail without a key or click of the user's aimed there (a click on the rail,
// Tab or Backtab, a key delivered to the rail), or when, once the turn that moved them
// is over, the program's window is active with the keys on no control.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QEvent;

class FocusWatch final : public QObject
{
public:
    // While one lives, the test itself moves the keys artificially (clears them to
    // compare a control's look without them): the watch looks away.
    class Pause
    {
    public:
        Pause();
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;
    };

    FocusWatch();

    // Called by the application around each event it delivers.
    void delivering(QObject *receiver, const QEvent *event);
    void delivered(const QEvent *event);

protected:
    void customEvent(QEvent *event) override;

private:
    // A key or a click of the user's on its way to `target`.
    struct Aim
    {
        const QEvent *event;
        QPointer<QWidget> target;
        bool tab;
    };

    void focusIn(QWidget *now);
    void focusChanged(QWidget *old, QWidget *now);
    void checkSoon();
    bool userAimsAtRail() const;
    static bool isOnRail(const QWidget *widget);
    static bool isProgramWindow(const QWidget *window);
    static void fail(const QString &what);
    static bool isControl(const QWidget *widget);

    std::vector<Aim> _aims;
    QPointer<QWidget> _last; // the control that had the keys before the current move
    QPointer<QWidget> _railChosen; // a rail button the user gave the keys to
    unsigned _changes = 0; // the checks queued; the latest alone is read
    bool _checkPending = false;
    bool _checkWanted = false; // the keys rest on no control
};

// Every control that ends something (a Sign out, a Delete) the keys came to while it
// lives, however briefly: for a test whose user never moves them there.
class EndingLandings final : public QObject
{
public:
    EndingLandings();

    bool none() const { return _seen.isEmpty(); }
    std::string described() const;

private:
    QStringList _seen;
};

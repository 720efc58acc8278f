#pragma once
// Watches where the keys go in every widget test: a test fails when they reach the
// section rail without a key or click of the user's aimed there (a click on the rail,
// Tab or Backtab, a key delivered to the rail), even for one turn of the event loop.

#include <QObject>
#include <QPointer>
#include <QWidget>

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

private:
    // A key or a click of the user's on its way to `target`.
    struct Aim
    {
        const QEvent *event;
        QPointer<QWidget> target;
        bool tab;
    };

    void focusIn(QWidget *now, Qt::FocusReason reason);
    bool userAimsAtRail() const;
    static bool isOnRail(const QWidget *widget);
    static void fail(const QString &what);

    std::vector<Aim> _aims;
    QPointer<QWidget> _last; // the control that had the keys before the current move
    QPointer<QWidget> _railChosen; // a rail button the user gave the keys to
};

#pragma once

#include "data/models/shoot_round.h"

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class ServiceRegistry;
class ShootRepository;

// What the share sheet and the live-link notice read and call: the sign-in state,
// connectivity, the sync service and the two share calls. `notifiers` are the
// services whose changed() signal makes them rebuild.
struct LiveShareServices
{
    std::function<bool()> signedIn;
    std::function<bool()> offline;
    std::function<bool()> syncRunning;
    // The problem message of the last sync run, if any.
    std::function<std::optional<QString>()> syncProblem;
    // A full sync run that starts after the call.
    std::function<QFuture<void>()> sync;
    std::function<QFuture<QString>(const QString &uuid)> share;
    std::function<QFuture<void>(const QString &uuid)> revoke;
    QList<QObject *> notifiers;

    static LiveShareServices fromRegistry(ServiceRegistry &registry);
};

// The watch link of a share token: the web site, "/live", "/" and the token.
QString liveShareLink(const QString &token, const QString &site);

// The sheet that creates, copies, shares and stops the public watch link of a round.
class LiveShareSheet : public QWidget
{
    Q_OBJECT
public:
    LiveShareSheet(const ShootRound &round, ShootRepository &rounds, LiveShareServices services, QString site,
                   QWidget *parent = nullptr);

    const std::optional<QString> &token() const { return _token; }
    bool busy() const { return _busy; }
    const std::optional<QString> &error() const { return _error; }
    QString link() const;

    void startSharing();
    void confirmStopSharing();
    void stopSharing();
    void copyLink();
    void shareLink();

    QPushButton *createButton() const { return _create; }
    QPushButton *shareButton() const { return _share; }
    QPushButton *stopButton() const { return _stop; }
    QLabel *hintLabel() const { return _hint; }
    QLabel *statusLabel() const { return _status; }

private slots:
    void onServiceChanged() { rebuild(); }

private:
    void rebuild();

    ShootRound _round;
    ShootRepository &_rounds;
    LiveShareServices _services;
    QString _site;
    bool _busy = false;
    std::optional<QString> _error;
    std::optional<QString> _token;
    QLabel *_explain = nullptr;
    QLabel *_hint = nullptr;
    QLabel *_errorLabel = nullptr;
    QPushButton *_create = nullptr;
    QWidget *_linkBox = nullptr;
    QLabel *_linkText = nullptr;
    QPushButton *_share = nullptr;
    QPushButton *_stop = nullptr;
    QLabel *_status = nullptr;
};

// Opens the sheet for `round` as an adaptive sheet; returns it (it deletes itself on close).
LiveShareSheet *showLiveShareSheet(QWidget *context, const ShootRound &round, ShootRepository &rounds,
                                   LiveShareServices services, const QString &site);

// The strip under a scorecard's app bar of a round shared live: offline, or the last
// update did not reach the link. Hidden otherwise.
class SharedSyncNotice : public QWidget
{
    Q_OBJECT
public:
    SharedSyncNotice(const ShootRound &round, LiveShareServices services, QWidget *parent = nullptr);
    // The text shown, or none while hidden.
    std::optional<QString> text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onServiceChanged() { refresh(); }

private:
    void refresh();
    void applyColours();

    ShootRound _round;
    LiveShareServices _services;
    QLabel *_label;
};

// Fills the page table's share sheet and notice entries.
void registerLiveSharePages(ServiceRegistry &registry);

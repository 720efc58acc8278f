#pragma once

#include "cloud/update/update_policy.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>

class Clock;
class PlatformUpdateInstaller;
class QLabel;
class QPushButton;
class UpdateFlow;
class UpdateService;
class UrlOpener;

// The update verdict on screen, wrapped around the whole root of the window: a
// blocking page in place of everything when this build is too old, a banner
// floating over the child when a newer version is out, and a restart bar when
// an update is downloaded. The bars float at the bottom, 12 px from the left,
// right and bottom edges. Each return to the foreground checks the policy again.
class UpdateGate : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // The product web site: its "/download" page is where updates come from.
        QUrl website;
        // Where the snooze file lives.
        QString supportDirectory;
        // The system clock when none.
        const Clock *clock = nullptr;
    };

    UpdateGate(QWidget *child, UpdateService &service, UrlOpener &opener, Options options, QWidget *parent = nullptr);
    ~UpdateGate() override;

    static constexpr int barMargin = 12;

    // What the gate shows now.
    bool blockingPageShown() const;
    bool bannerShown() const;
    bool restartBarShown() const;
    bool dismissed() const { return _dismissed; }

    QWidget *child() const { return _child; }
    UpdateFlow &flow() const { return *_flow; }

    // The app came back to the foreground: check the policy, then resume a store update.
    void resumed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void resumeStoreUpdate();
    void placeBars();
    void restyle();

    UpdateService &_service;
    std::unique_ptr<PlatformUpdateInstaller> _installer;
    std::unique_ptr<UpdateFlow> _flow;
    QPointer<QWidget> _child;
    QWidget *_page;
    QWidget *_pageColumn;
    QLabel *_pageText;
    QPushButton *_updateNow;
    QWidget *_banner;
    QLabel *_bannerText;
    QWidget *_restartBar;
    bool _dismissed = false;
    UpdateNeed _seenNeed = UpdateNeed::none;
};

// The texts of the gate, from the build's version and the policy's newest version
// for this platform (empty when it names none).
QString updateRequiredText(const QString &currentVersion, const QString &latestVersion);
QString updateBannerText(const QString &latestVersion);

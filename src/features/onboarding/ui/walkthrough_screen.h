#pragma once

#include "features/onboarding/on_screen_flag.h"
#include "features/onboarding/ui/badge_pictures.h"
#include "support/coalesced_call.h"
#include "widgets/frame_pacer.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class PageDots;
class PageSlider;
class QPushButton;
class ServiceRegistry;
class SetupChecklist;

// The full-screen introduction after the first archer profile: six information
// pages and a seventh that sets up the archer's gear with the setup checklist,
// whose final button can open the tuning hub of the selected bow.
class WalkthroughScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int pageCount = 7;
    static constexpr int slideMs = 320;
    static constexpr const char *pendingKey = "walkthrough_pending";

    explicit WalkthroughScreen(ServiceRegistry &services, QWidget *parent = nullptr);
    ~WalkthroughScreen() override;

    // True while a walkthrough is on screen: from after its first frame until the
    // frame after it is removed.
    static OnScreenFlag &onScreen();
    // When "walkthrough_pending" is "1": stores "0", then shows the walkthrough if
    // `context` is still shown. Nothing on any other value or a settings failure.
    static void showIfPending(QWidget *context, ServiceRegistry &services);
    // Pushes the walkthrough on the outermost navigation stack; the setting is untouched.
    static WalkthroughScreen *show(QWidget *context, ServiceRegistry &services);

    int page() const { return _page; }
    bool _last() const { return _page == pageCount - 1; }
    void _next();
    void _finish(bool startTuning);
    void goTo(int index);

    PageSlider *slider() const { return _slider; }
    PageDots *dots() const { return _dots; }
    QPushButton *skipButton() const { return _skip; }
    QPushButton *mainButton() const { return _main; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void rebuildSetupPage();
    // The archer or the gear changed: the setup page and the main button follow.
    void followSetup();
    // The keys that were on the setup page go on: to the checklist's next step, or
    // to the main button once the setup is complete.
    void handSetupKeysOn();

    ServiceRegistry &_services;
    int _page = 0;
    bool _announced = false;
    PageSlider *_slider;
    PageDots *_dots;
    QPushButton *_skip;
    QPushButton *_main;
    QWidget *_setupHolder;
    QPointer<SetupChecklist> _checklist;
    CoalescedCall _refreshSoon{this, [this] { followSetup(); }};
};

// A gently bobbing icon badge: a circle in the primary container with a soft
// shadow and the icon at 0.55 of the size, moving up to 8 px over 2600 ms forward
// and back, `bobsPerShow` times each time it shows, then resting down. Still (and
// not shifted) under reduced motion; it moves only while it is seen. It is copied
// from pictures drawn when it begins to bob, and a frame comes only when it has moved
// a step, never sooner than `frameMs` after the last.
class HeroBadge : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cycleMs = 2600;
    static constexpr int bobsPerShow = 1;
    // The frames of a bob come no closer than this: where it moves fastest, a frame
    // moves it a step or two.
    static constexpr int frameMs = 100;

    HeroBadge(QString icon, int size, FrameTime time = {}, QWidget *parent = nullptr);
    // The side of a badge of `size`, its shadow included.
    static constexpr int extent(int size) { return BadgePictures::extent(size); }
    bool moving() const;
    // The eased position, 0 to 1.
    double t() const;
    QString icon() const { return _icon; }
    const BadgePictures &pictures() const { return _pictures; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();
    // Milliseconds since the bobbing began, while it bobs.
    std::optional<qint64> bobbedMs() const;
    // The eased position `ms` into the bobbing.
    static double easedAt(qint64 ms);
    // The badge repaints once it moved a step, a quarter pixel: the slow ends of a
    // bob ask for few frames.
    static int paintedStep(double t);
    // When the painted step next changes after `ms` into the bobbing, or the bobbing
    // ends.
    static qint64 nextStepMs(qint64 ms);
    BadgePictures::Look look() const;

    QString _icon;
    int _size;
    FrameTime _time;
    FramePacer *_frames;
    bool _reducedMotion = false;
    // When the bobbing of this showing began.
    std::optional<qint64> _since;
    int _paintedStep = 0;
    BadgePictures _pictures;
};

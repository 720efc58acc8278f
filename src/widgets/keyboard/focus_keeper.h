#pragma once

#include "widgets/keyboard/focus_memory.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

// Keeps the keys on the page when a part of it is built anew. A control that holds
// them and hides or is disabled hands them, as it goes, to the control nearest to
// it on the same page (FocusFallback, from the page stacks); one about to be deleted
// later does so before it goes; one deleted outright drops them to nothing, and they
// land on the same page before anything else runs. Once the control built in the old
// one's place shows, they move on to it. A move the user makes (a click, Tab, a
// shortcut) leaves a control that still shows and works, so it is never undone, and
// neither is a move that code makes after the throw. A page that went as a whole
// gives them to the page shown next; a bar beside the pages (an update banner) that
// goes with them gives them to the page shown. A control disabled while it works gets
// the keys back when it works again, unless they were moved on the page meanwhile (a
// dialog it opened taking them is no such move). The same holds while
// another window has the keys (a picker, a dialog): a part of the page built anew
// meanwhile leaves the window nothing to give them back to, and once it is active
// again they go back to that page. For `window` and the sheets over it, while it lives.
class FocusKeeper : public QObject
{
    Q_OBJECT
public:
    explicit FocusKeeper(QWidget *window);
    ~FocusKeeper() override;

    // For a page that builds a part anew and places the keys itself: puts them on
    // `control`; when the control they were on (`waitingFor`, taken in the old part)
    // is in `root` (the part built anew) but at work, they go back to it once it
    // works again, as if it had thrown them.
    static void handOn(QWidget *control, const FocusMemory &waitingFor, QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    // The keys on their way out of a control that goes.
    struct Throw
    {
        const QWidget *from = nullptr; // compared only: it may be half destroyed
        QPointer<QWidget> page;
        QPointer<QWidget> stack; // what shows the page, for when the page goes
        FocusMemory memory;
        QPointer<QWidget> to; // where Qt put them
        QPointer<QWidget> control; // `from`, while it lives
        // They went to nothing: they land only when the control has gone (a
        // control deleted outright tells nobody before).
        bool dropped = false;
        // Away, and Qt fell back to the first control of the window as it was
        // active again (`to`), the control they left having gone.
        bool fellBack = false;
    };

    bool keeps(const QWidget *widget) const;
    Throw throwFrom(QWidget *control) const;
    // Remembers where the keys are, as `control` is about to lose them.
    void arm(QWidget *control);
    void focusChanged(QWidget *old, QWidget *now);
    void startThrow(Throw thrown, QWidget *to);
    // Gives the keys back to the page, unless someone moved them since.
    void land(unsigned throwId, bool secondTurn);
    // The same for the keys away, once their window has them again (checked once
    // the turn is over).
    void comeBackSoon();
    void comeBack(unsigned returnId, bool secondTurn);
    void giveBack(const Throw &thrown);
    // Runs `then` before anything queued after it (a key pressed meanwhile included).
    void first(std::function<void()> then);
    // The control disabled while it works: the keys wait for it elsewhere.
    struct Lent
    {
        FocusMemory memory;
        QPointer<QWidget> page;
        QPointer<QWidget> landedOn; // where the keys wait
    };
    void lendFrom(const Throw &thrown);
    void returnLentSoon();
    void returnLent();
    // `part`, beside every page stack, hides with the keys: they go to the page shown
    // now, before Qt throws them along the window's chain; true when they did.
    bool leaveBarBesidePages(QWidget *part);
    // The window is active with the keys on nothing: they go to its first control.
    void landFromNothingSoon();
    // Whether `focus` is no control: nothing, the window, or a part holding the keys
    // for want of one.
    bool restsOnNothing(const QWidget *focus) const;
    void landFromNothing();
    void leaveHiddenControl();
    // Where the keys land in the window when nothing tells: on the page shown deepest.
    QWidget *landingOfWindow() const;
    // A page the window shows, for when none shows a control.
    QWidget *shownPage() const;
    // Whether the window of `page` has the keys: active, with no dialog over it.
    static bool hasTheKeys(const QWidget *page);

    QPointer<QWidget> _window;
    std::optional<Throw> _armed;
    std::optional<Throw> _thrown;
    // The keys that left the window, or were thrown while it lacked them.
    std::optional<Throw> _away;
    // Where the keys are now, for a control deleted outright.
    std::optional<Throw> _held;
    // The window of the keys away is active again: the next control it gives them
    // to is where Qt fell back to.
    bool _returning = false;
    std::optional<Lent> _lent;
    bool _returnPending = false;
    bool _giving = false; // the keeper moves the keys itself
    bool _nothingPending = false;
    unsigned _throws = 0;
    unsigned _returns = 0;
};

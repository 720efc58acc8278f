#pragma once

#include "widgets/keyboard/focus_memory.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

// Keeps the keys on the page when a part of it is built anew: a control that
// holds them and is hidden, disabled or deleted has Qt throw them to the next
// control of the window's chain (often the rail beside the page). Once the turn
// is over they go instead to the control built in its place, else to the control
// nearest to where it was on the same page. A move the user makes (a click, Tab,
// a shortcut) leaves a control that still shows and works, so it is never undone,
// and neither is a move that code makes after the throw; a page that went as a
// whole (another section, a page closed) leaves the keys to what showed the next
// one. For `window` and the sheets over it, while it lives.
class FocusKeeper : public QObject
{
    Q_OBJECT
public:
    explicit FocusKeeper(QWidget *window);
    ~FocusKeeper() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The keys on their way out of a control that goes.
    struct Throw
    {
        const QWidget *from = nullptr; // compared only: it may be half destroyed
        QPointer<QWidget> page;
        FocusMemory memory;
        QPointer<QWidget> to; // where Qt put them
    };

    bool keeps(const QWidget *widget) const;
    // Remembers where the keys are, as `control` is about to lose them.
    void arm(QWidget *control);
    void focusChanged(QWidget *old, QWidget *now);
    // Gives the keys back to the page, unless someone moved them since.
    void land(unsigned throwId, bool secondTurn);

    QPointer<QWidget> _window;
    std::optional<Throw> _armed;
    std::optional<Throw> _thrown;
    unsigned _throws = 0;
};

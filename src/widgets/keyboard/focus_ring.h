#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QPalette;

// One focus ring for every control the keyboard reaches: a 2-pixel rounded frame
// just outside the focused control, in the theme's highlight colour, which stands
// out at 3:1 or better against the page and the cards in both themes. Text fields
// keep their own focused border instead. The ring shows after keyboard moves of
// the focus (Tab, shortcuts, a page handing the focus on) and hides after a
// mouse click, as desktop programs do. A control the keyboard reaches inside a
// scrolled list is scrolled into view. The ring follows on the next turn of the
// event loop. One per application, alive as long as its parent.
class FocusRing : public QObject
{
    Q_OBJECT
public:
    explicit FocusRing(QObject *parent = nullptr);
    ~FocusRing() override;

    // The ring's colour under `palette`.
    static QColor ringColor(const QPalette &palette);
    // Whether the ring shows around `widget` now, or is on its way there.
    static bool isShownAround(const QWidget *widget);
    // Whether `widget` draws its own focus (text fields): the ring leaves it alone.
    static bool drawsOwnFocus(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *target);
    void placeSoon();
    void place();
    static void bringIntoView(QWidget *target);

    QPointer<QWidget> _target;
    QMetaObject::Connection _targetGone;
    QPointer<QWidget> _frame;
    bool _keyboard = true;
    bool _scrollToTarget = false;
    bool _placeQueued = false;
};
